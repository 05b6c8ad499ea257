// The log: loggers by message level, the date-and-time stamp and the program's log file.
//
// A log file is UTF-8 text with a byte-order mark and a header line; each entry is
//   YYYY-MM-DD HH:MM:SS.fffffffff <tab> level letter <tab> message <CR><LF>
// with control characters of the message escaped, so every entry stays on one line.
#pragma once
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <mutex>
#include <string>
#include <string_view>

#include "shell/output_info.h"

// Time of a log entry: nanoseconds since the Unix epoch.
using TLogTime = std::int64_t;

// The level that the environment value of LoggingLevel chooses: empty → information; "0…" →
// none; otherwise the value, first letter upper case and the rest lower case, names a level
// ("Confirmation", "Debug", "Information", "Warning", "Error", "None"); anything else, one-letter
// values and "Fatal Error" included, → debug.
TMessageLevel LoggingLevelFromText(const std::string& value);
// The level from the LoggingLevel environment variable.
TMessageLevel LoggingLevelFromEnvironment();

// The message with control characters escaped (\a \b \t \n \v \f \r \e, "\\" for a backslash,
// \xHH for the other control characters and DEL) and invalid UTF-8 replaced by U+FFFD.
std::string EscapeLogMessage(std::string_view message);
// "YYYY-MM-DD HH:MM:SS." + as many fraction digits as the main timer resolves (cut, not rounded).
std::string FormatLogTime(TLogTime time);

// Base of the loggers: a message is logged when its level is at least the logger's level;
// mlNone logs nothing. The level starts at LoggingLevelFromEnvironment().
class TLogger {
 public:
  TLogger();
  virtual ~TLogger() = default;
  TLogger(const TLogger&) = delete;
  TLogger& operator=(const TLogger&) = delete;

  TMessageLevel LoggingLevel() const noexcept { return FLoggingLevel.load(std::memory_order_relaxed); }
  void SetLoggingLevel(TMessageLevel level) noexcept { FLoggingLevel.store(level, std::memory_order_relaxed); }
  bool Logs(TMessageLevel level) const noexcept;

  virtual void Add(const std::string& line, TMessageLevel level) = 0;
  virtual void Add(TLogTime time, const std::string& line, TMessageLevel level) = 0;
  // message + " (" + class name + ")" at fatal level.
  void AddException(const std::exception& exception);

 protected:
  std::atomic<TMessageLevel> FLoggingLevel;
};

// Stamps every line with the local date and time: the wall clock when the first logger of the
// run was created plus the steady time elapsed since, so the entries of a run never go back.
class TDateTimeLogger : public TLogger {
 public:
  TDateTimeLogger();
  using TLogger::Add;
  void Add(const std::string& line, TMessageLevel level) override;
  static TLogTime Now();
};

// Writes the lines to a file, each line at once (direct write). The file opens with the first
// line; an old file of at least the minimum size is first moved aside to
// "name (YYYY-MM-DD HH-MM-SS).ext" (its modification time). A line that would pass the maximum
// size closes the file and turns logging off for the rest of the run. Any thread may log.
class TFileLogger : public TDateTimeLogger {
 public:
  static constexpr std::uint64_t DefaultMinLogFileSize = 4'194'304;
  static constexpr std::uint64_t DefaultMaxLogFileSize = 16'777'216;

  // Tries the name, then the name with "-1" … "-15" before the extension; raises EInOutError
  // "Can not create logger file \"name\"" when none can be opened for reading and writing.
  explicit TFileLogger(const std::string& fileName, std::uint64_t minLogFileSize = DefaultMinLogFileSize,
                       std::uint64_t maxLogFileSize = DefaultMaxLogFileSize);
  ~TFileLogger() override;

  using TDateTimeLogger::Add;
  void Add(TLogTime time, const std::string& line, TMessageLevel level) override;
  // The name in use (perhaps with a "-n" suffix).
  const std::string& FileName() const noexcept { return FFileName; }

 private:
  void Open();
  void Close() noexcept;
  void WriteBytes(const std::string& bytes);

  std::string FFileName;
  std::FILE* FFile = nullptr;
  bool FOpenFailed = false;
  std::uint64_t FFileSize = 0;
  std::mutex FCriticalSection;
  const std::uint64_t FMinLogFileSize;
  const std::uint64_t FMaxLogFileSize;
};

// The program's log: writes "Started Version <version>" (and, with debug logging, the
// operating system's version) when created and "Finished" when destroyed.
class TLog : public TFileLogger {
 public:
  TLog(const std::string& fileName, const std::string& productVersion,
       std::uint64_t minLogFileSize = DefaultMinLogFileSize, std::uint64_t maxLogFileSize = DefaultMaxLogFileSize);
  ~TLog() override;
};

// The program's log writer; null until the application creates the log. Set and cleared on the
// main thread while no other thread logs.
extern TLogger* GlobalLogger;

// True when the global logger exists and logs the level.
bool GlobalLogs(TMessageLevel level) noexcept;
// Logs through the global logger when it logs the level; never raises.
void GlobalLog(const std::string& line, TMessageLevel level) noexcept;

// Prefixes of mirrored traffic (with the en dash U+2013): lines read from the interface and
// blocks sent to it, both logged at debug level.
constexpr std::string_view LogInputPrefix = "<\xE2\x80\x93: ";
constexpr std::string_view LogOutputPrefix = "\xE2\x80\x93>: ";
void LogInputLine(const std::string& line) noexcept;
void LogOutputBlock(const std::string& text) noexcept;
