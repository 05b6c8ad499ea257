// A console device that records what the writer sends, with the terminal facts a test chooses,
// installed for the lifetime of the object.
#pragma once
#include <string>

#include "shell/console.h"

class TCaptureConsole : public TConsoleDevice {
 public:
  explicit TCaptureConsole(bool terminal, int width = 256) : FTerminal(terminal), FWidth(width) {
    FPrevious = TConsole::SetDevice(this);
  }
  ~TCaptureConsole() override { TConsole::SetDevice(FPrevious); }

  bool StdoutIsTerminal() const override { return FTerminal; }
  bool StderrIsTerminal() const override { return FTerminal; }
  platform::ConsoleSize Size() const override {
    return FTerminal ? platform::ConsoleSize{FWidth, 50} : platform::ConsoleSize{FWidth, 0};
  }
  void WriteStdout(std::string_view text) override { Out.append(text); }
  void WriteStderr(std::string_view text) override { Err.append(text); }
  void ClearScreen() override { Out += "<clear>"; }

  std::string Out;
  std::string Err;

 private:
  bool FTerminal;
  int FWidth;
  TConsoleDevice* FPrevious;
};

// The escape sequence of an attribute, as a terminal receives it.
inline std::string Ansi(TColorAttribute attribute) { return std::string(platform::AnsiColorSequence(attribute)); }
inline std::string Reset() { return std::string(platform::AnsiResetSequence); }
