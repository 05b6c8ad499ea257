/*
 * Turns messages into one-line, tab-separated entries and appends them to a log file of limited
 * size. A line enters through GlobalLog or a logger's two-argument Add, which drops it if the
 * level is too low and stamps it; the three-argument Add formats it, takes FCriticalSection and
 * writes it. The file is opened by the first accepted entry, not by the constructor, which just
 * settles on a usable name. FFile and FFileSize are shared by the logging threads under that lock,
 * while the level is atomic and can be tested without it.
 */
#include "shell/log.h"

#include <cstdio>

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/os_version.h"
#include "shell/utf8.h"
#include "support/exceptions.h"
#include "support/file_statistics.h"
#include "support/main_timer.h"

TLogger* GlobalLogger = nullptr;

namespace {

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view HeaderLine = ";Local Date Time\tType\tMessage\r\n";

// Wall clock and steady counter taken together when the first logger of the run is created.
struct TLogClockOrigin {
  TLogTime wallClock;
  std::uint64_t counter;
};

const TLogClockOrigin& LogClockOrigin() {
  // A function-local static is initialised once even when several threads arrive together, so
  // every stamp of the run is measured from the same pair of readings.
  static const TLogClockOrigin origin{platform::WallClockNanoseconds(), platform::PerformanceCounter()};
  return origin;
}

void AppendDigits(std::string& text, int value, int width) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%0*d", width, value);
  text += digits;
}

// "YYYY-MM-DD HH:MM:SS" with the given separator between the parts of the time of day.
std::string FormatDateTime(const platform::LocalDateTime& time, char timeSeparator) {
  std::string text;
  AppendDigits(text, time.year, 4);
  text += '-';
  AppendDigits(text, time.month, 2);
  text += '-';
  AppendDigits(text, time.day, 2);
  text += ' ';
  AppendDigits(text, time.hour, 2);
  text += timeSeparator;
  AppendDigits(text, time.minute, 2);
  text += timeSeparator;
  AppendDigits(text, time.second, 2);
  return text;
}

// Position of the extension's dot in the file part of a path, or npos.
std::size_t ExtensionPosition(const std::string& path) {
  const std::size_t dot = path.rfind('.');
  const std::size_t separator = path.rfind(platform::PathSeparator);
  // A dot before the last separator belongs to a directory: in "logs.d/kw" the dot is at 4 and the
  // separator at 6, so the file has no extension.
  if (dot == std::string::npos || (separator != std::string::npos && dot < separator)) return std::string::npos;
  return dot;
}

std::string InsertBeforeExtension(const std::string& path, const std::string& text) {
  const std::size_t dot = ExtensionPosition(path);
  if (dot == std::string::npos) return path + text;
  return path.substr(0, dot) + text + path.substr(dot);
}

// True when the file can be opened for reading and writing; a file that does not exist yet is
// created for the test and removed again, so it is created by the first logged line.
bool CanOpenForReadWrite(const std::string& path) {
  const bool existed = platform::FileExists(path);
  // "r+b" leaves the content of an existing file alone; "w+b" would empty it, so that mode is kept
  // for a file that is absent.
  std::FILE* file = std::fopen(path.c_str(), existed ? "r+b" : "w+b");
  if (file == nullptr) return false;
  std::fclose(file);
  if (!existed) std::remove(path.c_str());
  return true;
}

char LevelLetter(TMessageLevel level) { return MessageLevelName(level)[0]; }

}  // namespace

TMessageLevel LoggingLevelFromText(const std::string& value) {
  if (value.empty()) return TMessageLevel::mlInformation;
  if (value[0] == '0') return TMessageLevel::mlNone;
  if (value.size() == 1) return TMessageLevel::mlDebug;
  std::string normalized = value;
  if (normalized[0] >= 'a' && normalized[0] <= 'z') normalized[0] = static_cast<char>(normalized[0] - 'a' + 'A');
  for (std::size_t i = 1; i < normalized.size(); ++i)
    if (normalized[i] >= 'A' && normalized[i] <= 'Z') normalized[i] = static_cast<char>(normalized[i] - 'A' + 'a');
  // Letters after the first are lower case by now, so a level name with a second capital cannot
  // match and ends as debug.
  for (TMessageLevel level :
       {TMessageLevel::mlConfirmation, TMessageLevel::mlDebug, TMessageLevel::mlInformation, TMessageLevel::mlWarning,
        TMessageLevel::mlError, TMessageLevel::mlFatalError, TMessageLevel::mlNone}) {
    if (normalized == MessageLevelName(level)) return level;
  }
  return TMessageLevel::mlDebug;
}

TMessageLevel LoggingLevelFromEnvironment() { return LoggingLevelFromText(platform::GetEnv("LoggingLevel")); }

// Decodes one code point at a time; utf8::Next moves the position forward. Doubling the backslash
// keeps a typed backslash followed by "n" distinct from an escaped line feed.
std::string EscapeLogMessage(std::string_view message) {
  static constexpr char hexDigits[] = "0123456789ABCDEF";
  std::string escaped;
  escaped.reserve(message.size() + 8);
  for (std::size_t position = 0; position < message.size();) {
    const char32_t codePoint = utf8::Next(message, position);
    switch (codePoint) {
      case '\a': escaped += "\\a"; break;
      case '\b': escaped += "\\b"; break;
      case '\t': escaped += "\\t"; break;
      case '\n': escaped += "\\n"; break;
      case '\v': escaped += "\\v"; break;
      case '\f': escaped += "\\f"; break;
      case '\r': escaped += "\\r"; break;
      case '\x1B': escaped += "\\e"; break;
      case '\\': escaped += "\\\\"; break;
      default:
        // Codes here are at most 0x7F, so two hex digits suffice: 0x7F gives 7 and 15, written as
        // \x7F.
        if (codePoint < 0x20 || codePoint == 0x7F) {
          escaped += "\\x";
          escaped += hexDigits[codePoint >> 4];
          escaped += hexDigits[codePoint & 15];
        } else {
          utf8::Append(escaped, codePoint);
        }
    }
  }
  return escaped;
}

std::string FormatLogTime(TLogTime time) {
  const platform::LocalDateTime local = platform::ToLocalDateTime(time);
  std::string text = FormatDateTime(local, ':');
  int digits = MainTimer().PrecisionDigits();
  // The fraction text has nine digits, so a larger count would copy past its end. With 7 digits,
  // 1234567 ns becomes "001234567" and is cut to "0012345".
  if (digits > 9) digits = 9;
  if (digits > 0) {
    char fraction[16];
    std::snprintf(fraction, sizeof fraction, "%09u", static_cast<unsigned>(local.nanosecond));
    text += '.';
    text.append(fraction, static_cast<std::size_t>(digits));
  }
  return text;
}

TLogger::TLogger() : FLoggingLevel(LoggingLevelFromEnvironment()) {}

bool TLogger::Logs(TMessageLevel level) const noexcept {
  const TMessageLevel current = LoggingLevel();
  // mlNone needs its own test: the comparison alone would let a message of level mlNone through a
  // logger that is switched off.
  return current != TMessageLevel::mlNone && level >= current;
}

void TLogger::AddException(const std::exception& exception) {
  const auto* own = dynamic_cast<const Exception*>(&exception);
  Add(std::string(exception.what()) + " (" + (own != nullptr ? own->ClassName() : "std::exception") + ")",
      TMessageLevel::mlFatalError);
}

// Fixes the clock origin now rather than at the first logged line.
TDateTimeLogger::TDateTimeLogger() { LogClockOrigin(); }

TLogTime TDateTimeLogger::Now() {
  const TLogClockOrigin& origin = LogClockOrigin();
  // Steady time is added unscaled to nanoseconds: origin 1000 with counter 50 gives 1030 once the
  // counter reads 80. Later changes of the wall clock have no effect.
  return origin.wallClock + static_cast<TLogTime>(platform::PerformanceCounter() - origin.counter);
}

void TDateTimeLogger::Add(const std::string& line, TMessageLevel level) {
  if (Logs(level)) Add(Now(), line, level);
}

TFileLogger::TFileLogger(const std::string& fileName, std::uint64_t minLogFileSize, std::uint64_t maxLogFileSize)
    : FMinLogFileSize(minLogFileSize), FMaxLogFileSize(maxLogFileSize) {
  for (int suffix = 0; suffix <= 15; ++suffix) {
    std::string candidate = suffix == 0 ? fileName : InsertBeforeExtension(fileName, "-" + std::to_string(suffix));
    if (CanOpenForReadWrite(candidate)) {
      FFileName = std::move(candidate);
      return;
    }
  }
  throw EInOutError("Can not create logger file \"" + fileName + "\"");
}

TFileLogger::~TFileLogger() { Close(); }

// The caller must hold FCriticalSection. On failure FFile stays null, so that entry is dropped and
// the next one tries again.
void TFileLogger::Open() {
  // The smaller limit decides, so a file already at the maximum is moved aside even when the
  // minimum is set higher.
  const std::uint64_t moveAsideSize = FMinLogFileSize < FMaxLogFileSize ? FMinLogFileSize : FMaxLogFileSize;
  const auto existingSize = platform::FileSize(FFileName);
  if (existingSize && *existingSize >= moveAsideSize) {
    const auto modified = platform::FileModificationTime(FFileName);
    const std::string stamp = FormatDateTime(platform::ToLocalDateTime(modified ? *modified : Now()), '-');
    const std::string asideName = InsertBeforeExtension(FFileName, " (" + stamp + ")");
    // An earlier file of that name is not overwritten; the current file then stays in place and is
    // appended to.
    if (!platform::FileExists(asideName)) platform::RenameFile(FFileName, asideName);
  }
  FFile = std::fopen(FFileName.c_str(), "ab");
  if (FFile == nullptr) return;
  FFileSize = platform::FileSize(FFileName).value_or(0);
  // A file that already has content is continued without a second byte-order mark and header.
  if (FFileSize == 0) WriteBytes(std::string(ByteOrderMark) + std::string(HeaderLine));
}

void TFileLogger::Close() noexcept {
  std::lock_guard guard(FCriticalSection);
  if (FFile != nullptr) std::fclose(FFile);
  FFile = nullptr;
}

// Needs FCriticalSection held and FFile open. The flush hands the entry to the system at once, so
// it is not left in the process's buffer if the program dies.
void TFileLogger::WriteBytes(const std::string& bytes) {
  const std::size_t written = std::fwrite(bytes.data(), 1, bytes.size(), FFile);
  std::fflush(FFile);
  FFileSize += written;
  GlobalFileStatistics.CountWrite(written);
}

void TFileLogger::Add(TLogTime time, const std::string& line, TMessageLevel level) {
  if (!Logs(level)) return;
  try {
    // Formatting happens before the lock is taken, so threads wait for each other just during the
    // file work.
    std::string entry = FormatLogTime(time);
    entry += '\t';
    entry += LevelLetter(level);
    entry += '\t';
    entry += EscapeLogMessage(line);
    entry += "\r\n";
    std::lock_guard guard(FCriticalSection);
    if (!Logs(level)) return;  // another thread may have filled the file meanwhile
    if (FFile == nullptr) {
      Open();
      if (FFile == nullptr) return;
    }
    // An entry that fills the file exactly still fits: at size 90 with maximum 100, 10 bytes are
    // written and 11 end the logging.
    if (FFileSize + entry.size() > FMaxLogFileSize) {
      std::fclose(FFile);
      FFile = nullptr;
      // Without this the null FFile would make the next entry open the file again.
      SetLoggingLevel(TMessageLevel::mlNone);
      return;
    }
    WriteBytes(entry);
  } catch (...) {
    // A lost log line must never break the caller.
  }
}

TLog::TLog(const std::string& fileName, const std::string& productVersion, std::uint64_t minLogFileSize,
           std::uint64_t maxLogFileSize)
    : TFileLogger(fileName, minLogFileSize, maxLogFileSize) {
  Add("Started Version " + productVersion, TMessageLevel::mlInformation);
  if (Logs(TMessageLevel::mlDebug))
    Add("Operating System Version: " + platform::OperatingSystemVersion(), TMessageLevel::mlDebug);
}

// Runs before the base destructor closes the file, so the line can still be written.
TLog::~TLog() { Add("Finished", TMessageLevel::mlInformation); }

bool GlobalLogs(TMessageLevel level) noexcept { return GlobalLogger != nullptr && GlobalLogger->Logs(level); }

void GlobalLog(const std::string& line, TMessageLevel level) noexcept {
  if (!GlobalLogs(level)) return;
  // An exception leaving a noexcept function would terminate the program, hence the catch-all.
  try {
    GlobalLogger->Add(line, level);
  } catch (...) {
    // Logging never raises into the caller.
  }
}

void LogInputLine(const std::string& line) noexcept {
  // Tested before the prefix is joined, so unlogged traffic costs no string copy.
  if (!GlobalLogs(TMessageLevel::mlDebug)) return;
  try {
    GlobalLog(std::string(LogInputPrefix) + line, TMessageLevel::mlDebug);
  } catch (...) {
  }
}

// The whole block becomes one entry, its line breaks escaped by the file logger.
void LogOutputBlock(const std::string& text) noexcept {
  if (!GlobalLogs(TMessageLevel::mlDebug)) return;
  try {
    GlobalLog(std::string(LogOutputPrefix) + text, TMessageLevel::mlDebug);
  } catch (...) {
  }
}
