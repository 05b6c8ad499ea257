// The console writer: plain and coloured writes to standard output and standard error,
// aligned fields, the console size.
//
// When standard output is a terminal, every write reaches it at once, coloured with ANSI
// sequences. When it is a pipe or a file, no colour is ever written and the text collects in a
// buffer until a flush: by WriteLine while AutoFlushRedirectedOutput is set, by Flush (the
// protocol outputs call it at the end of each block), when the buffer grows large (whole lines
// only) and at program exit. Every call appends its text as one piece under a lock, so two
// threads never split each other's writes.
//
// Text is UTF-8 and is written as UTF-8 to terminals, pipes and files alike (the console's code
// page is UTF-8, always); widths count code points.
#pragma once
#include <atomic>
#include <string>
#include <string_view>

#include "platform/console.h"
#include "shell/console_theme.h"
#include "support/table.h"

// Flushes redirected standard output after every WriteLine. The interactive console sets it;
// the engine clears it and flushes once per output block instead.
inline std::atomic<bool> AutoFlushRedirectedOutput{true};

// Where the console writer sends its text and what it knows about the terminal. The default
// device is the process's standard streams; tests install their own.
class TConsoleDevice {
 public:
  virtual ~TConsoleDevice() = default;
  virtual bool StdoutIsTerminal() const { return platform::StdoutIsTerminal(); }
  virtual bool StderrIsTerminal() const { return platform::StderrIsTerminal(); }
  virtual platform::ConsoleSize Size() const { return platform::GetConsoleSize(); }
  virtual void WriteStdout(std::string_view text) { platform::WriteStdout(text); }
  virtual void WriteStderr(std::string_view text) { platform::WriteStderr(text); }
  virtual void ClearScreen() { platform::ClearScreen(); }
};

class TConsole {
 public:
  TConsole() = delete;

  // Installs a device (null: the standard streams) after flushing what the old one holds;
  // returns the previous one. Meant for start-up and tests, while no other thread writes.
  static TConsoleDevice* SetDevice(TConsoleDevice* device);

  // True when standard output is not a terminal.
  static bool IsRedirected();
  static void Write(std::string_view text);
  static void WriteLine(std::string_view text);
  // With a colour attribute: coloured only on a terminal and only when it differs from the
  // theme's default colour; the default is restored right after the text.
  static void Write(std::string_view text, TColorAttribute attribute);
  static void WriteLine(std::string_view text, TColorAttribute attribute);
  // The attribute is the theme's colour of the pair; without a background, the default one.
  static void Write(std::string_view text, TConsoleColor foreground, TConsoleColor background);
  static void WriteLine(std::string_view text, TConsoleColor foreground, TConsoleColor background);
  static void Write(std::string_view text, TConsoleColor foreground);
  static void WriteLine(std::string_view text, TConsoleColor foreground);
  // A line on standard error, in the theme's error colour when standard error is a terminal.
  // Pending standard output goes out first so the two streams keep their order.
  static void WriteErrorLine(std::string_view text);
  // Writes the text padded with blanks to exactly `width` code points; a longer text keeps its
  // first width - 1 code points and ends with "»" in light yellow.
  static void WriteAligned(std::string_view text, std::size_t width, THorizontalAlignment alignment,
                           TConsoleColor foreground, TConsoleColor background);
  static void WriteAligned(std::string_view text, std::size_t width, THorizontalAlignment alignment,
                           TConsoleColor foreground);

  // Sends everything collected for redirected standard output.
  static void Flush();

  // (width, height) of the terminal; 256 × 0 when standard output is not one.
  static platform::ConsoleSize GetSize();
  // The current text attribute: a terminal does not report it, so always the default colour.
  static TColorAttribute GetAttributes() { return DefaultConsoleAttribute; }
  // Clears a terminal and puts the cursor at the top left corner; nothing when redirected.
  static void ClearScreen();
};
