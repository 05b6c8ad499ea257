/*
 * Checks log level parsing, message escaping, the file logger, the program log and the shared
 * logging routines by comparing the files and console text they produce. The LogFolder fixture
 * gives a test its own folder and a fixed LoggingLevel setting; its helpers split a log into
 * entries and reduce an entry to its message. Loggers sit in inner scopes where a test needs them
 * closed before it reads the file or opens it again. Two tests point GlobalLogger at a local
 * logger, so they set it back to null before that logger ends.
 */
#include "shell/log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/files.h"
#include "shell/console_output_info.h"
#include "support/exceptions.h"
#include "tests/shell/console_test_device.h"

namespace fs = std::filesystem;

namespace {

// Sets an environment variable for one test and restores it.
class TEnvironment {
 public:
  TEnvironment(const char* name, const char* value) : FName(name) {
    // The old value is copied before setenv, which may invalidate the pointer from getenv. FHadOld
    // keeps an unset variable apart from one set to an empty string, so that the destructor knows
    // whether to assign or to unset.
    if (const char* old = std::getenv(name)) FOld = old, FHadOld = true;
    ::setenv(name, value, 1);
  }
  // Nested instances for one name must end in reverse order: the inner one puts back the value of
  // the outer one, as when a test overrides the fixture's FLevel.
  ~TEnvironment() {
    if (FHadOld)
      ::setenv(FName.c_str(), FOld.c_str(), 1);
    else
      ::unsetenv(FName.c_str());
  }

 private:
  std::string FName, FOld;
  bool FHadOld = false;
};

// A fresh folder for the log files of one test, logging at the default level whatever the
// environment says.
class LogFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The counter value keeps repeated runs of one test from sharing a folder.
    FFolder = fs::temp_directory_path() / ("quorlin-log-" + std::string(info->test_suite_name()) + "-" + info->name() +
                                           "-" + std::to_string(platform::PerformanceCounter()));
    fs::create_directories(FFolder);
  }
  // Runs after the test body has returned, so loggers local to the body are already destroyed when
  // the folder goes.
  void TearDown() override { fs::remove_all(FFolder); }

  std::string Path(const std::string& name) const { return (FFolder / name).string(); }

  static std::string ReadFile(const std::string& path) {
    // Binary mode keeps the byte-order mark and the CR LF pairs as they are on disk. A file that
    // cannot be opened reads as an empty string.
    std::ifstream file(path, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
  }

  // The entries of a log file after its byte-order mark and header line, split at CR LF.
  static std::vector<std::string> Entries(const std::string& path) {
    const std::string content = ReadFile(path);
    const std::string head = "\xEF\xBB\xBF;Local Date Time\tType\tMessage\r\n";
    // ASSERT would need a function returning void, so a wrong header is reported here and the
    // split below still runs.
    EXPECT_EQ(content.substr(0, head.size()), head);
    std::vector<std::string> entries;
    for (std::size_t start = head.size(), end; start < content.size(); start = end + 2) {
      end = content.find("\r\n", start);
      EXPECT_NE(end, std::string::npos) << "unterminated entry";
      // Without this exit npos + 2 would wrap round to 1, and the loop would start over near the
      // beginning of the file and never end.
      if (end == std::string::npos) break;
      entries.push_back(content.substr(start, end - start));
    }
    return entries;
  }

  // The message part of an entry after checking its time stamp ("YYYY-MM-DD HH:MM:SS." and nine
  // fraction digits) and its level letter.
  static std::string Message(const std::string& entry, char letter) {
    // A 'd' stands for any digit, other characters for themselves. With its tab the pattern is 30
    // characters long, so the level letter is at index 30, the second tab at 31, and the message
    // starts at 32.
    static const std::string stampPattern = "dddd-dd-dd dd:dd:dd.ddddddddd\t";
    // The size is tested first so that the tab lookup cannot run past the entry. An entry of
    // exactly 32 characters, with an empty message, still passes.
    bool wellFormed = entry.size() >= stampPattern.size() + 2 && entry[stampPattern.size() + 1] == '\t';
    for (std::size_t i = 0; wellFormed && i < stampPattern.size(); ++i) {
      const char c = entry[i];
      wellFormed = stampPattern[i] == 'd' ? (c >= '0' && c <= '9') : c == stampPattern[i];
    }
    if (!wellFormed) {
      ADD_FAILURE() << "malformed entry: " << entry;
      return {};
    }
    EXPECT_EQ(entry[stampPattern.size()], letter) << entry;
    return entry.substr(stampPattern.size() + 2);
  }

  fs::path FFolder;
  // Created with the fixture, before SetUp and the test body, and restored after TearDown, so the
  // caller's own setting never reaches a logger in these tests.
  TEnvironment FLevel{"LoggingLevel", ""};
};

}  // namespace

TEST(Log, LoggingLevelSetting) {
  // Upper and lower case count the same, and "0ff" turns logging off just as "0" does. Text that
  // names no accepted level, such as "verbose", means debug, and so does "fatal error", although
  // messages can have that level.
  const struct {
    const char* value;
    TMessageLevel expected;
  } cases[] = {
      {"", TMessageLevel::mlInformation},
      {"0", TMessageLevel::mlNone},
      {"0ff", TMessageLevel::mlNone},
      {"warning", TMessageLevel::mlWarning},
      {"WARNING", TMessageLevel::mlWarning},
      {"x", TMessageLevel::mlDebug},
      {"D", TMessageLevel::mlDebug},
      {"Debug", TMessageLevel::mlDebug},
      {"error", TMessageLevel::mlError},
      {"confirmation", TMessageLevel::mlConfirmation},
      {"information", TMessageLevel::mlInformation},
      {"none", TMessageLevel::mlNone},
      {"fatal error", TMessageLevel::mlDebug},
      {"Fatal Error", TMessageLevel::mlDebug},
      {"verbose", TMessageLevel::mlDebug},
  };
  for (const auto& c : cases) EXPECT_EQ(LoggingLevelFromText(c.value), c.expected) << '"' << c.value << '"';

  TEnvironment environment("LoggingLevel", "warning");
  EXPECT_EQ(LoggingLevelFromEnvironment(), TMessageLevel::mlWarning);
}

TEST(Log, EscapesControlCharacters) {
  // Control characters without a short escape become \x and two upper-case hex digits. Doubling
  // the backslash keeps an escaped line break distinct from a backslash followed by n. The NUL
  // case passes its length, 7, because the string would otherwise end after 3 characters. The two
  // broken bytes get one replacement character each.
  const struct {
    std::string message, expected;
  } cases[] = {
      {"a\nb", "a\\nb"},
      {"\a\b\t\n\v\f\r\x1b", "\\a\\b\\t\\n\\v\\f\\r\\e"},
      {"C:\\dir", "C:\\\\dir"},
      {std::string("nul\0end", 7), "nul\\x00end"},
      {"\x01\x1f\x7f", "\\x01\\x1F\\x7F"},
      {"<\xE2\x80\x93: \xC3\xA9", "<\xE2\x80\x93: \xC3\xA9"},  // UTF-8 stays
      {"bad\xFF\xC3", "bad\xEF\xBF\xBD\xEF\xBF\xBD"},          // broken UTF-8 is replaced
  };
  for (const auto& c : cases) EXPECT_EQ(EscapeLogMessage(c.message), c.expected) << c.message;
}

TEST_F(LogFolder, WritesHeaderAndOneEntryPerMessage) {
  const std::string path = Path("Quorlin.log");
  {
    TFileLogger logger(path);
    // Replaces the level taken from the environment so that debug lines get through. Confirmation
    // messages stay out even at this level.
    logger.SetLoggingLevel(TMessageLevel::mlDebug);
    EXPECT_FALSE(platform::FileExists(path));  // opened by the first line
    logger.Add("two\nlines", TMessageLevel::mlInformation);
    logger.Add("trace", TMessageLevel::mlDebug);
    logger.Add("not logged", TMessageLevel::mlConfirmation);
    logger.Add("careful", TMessageLevel::mlWarning);
    logger.Add("failed", TMessageLevel::mlError);
    logger.AddException(EParseError({"a"}, "b"));
  }
  const auto entries = Entries(path);
  ASSERT_EQ(entries.size(), 5u);
  EXPECT_EQ(Message(entries[0], 'I'), "two\\nlines");
  EXPECT_EQ(Message(entries[1], 'D'), "trace");
  EXPECT_EQ(Message(entries[2], 'W'), "careful");
  EXPECT_EQ(Message(entries[3], 'E'), "failed");
  EXPECT_EQ(Message(entries[4], 'F'), "Parse: 'a' expected but token 'b' found. (EParseError)");
  // The 29 characters of the stamp have fixed width and run from year to fraction, so comparing
  // them as text compares the times.
  EXPECT_LE(entries[0].substr(0, 29), entries[4].substr(0, 29));  // time never goes back

  // A second logger appends without a second header.
  {
    TFileLogger logger(path);
    logger.Add("again", TMessageLevel::mlError);
  }
  EXPECT_EQ(Message(Entries(path).back(), 'E'), "again");
}

TEST_F(LogFolder, LevelFromTheEnvironment) {
  const std::string path = Path("Quorlin.log");
  {
    // At level none even a fatal error is dropped, and as the file is opened only by a line that
    // is logged, it never comes into being.
    TEnvironment environment("LoggingLevel", "0");
    TFileLogger logger(path);
    logger.Add("dropped", TMessageLevel::mlFatalError);
  }
  EXPECT_FALSE(platform::FileExists(path));
  {
    TEnvironment environment("LoggingLevel", "x");
    TFileLogger logger(path);
    logger.Add("trace", TMessageLevel::mlDebug);
    logger.Add("dropped", TMessageLevel::mlConfirmation);
  }
  const auto entries = Entries(path);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(Message(entries[0], 'D'), "trace");
}

TEST_F(LogFolder, FullFileTurnsLoggingOff) {
  const std::string path = Path("Quorlin.log");
  // The last argument caps the file at 200 bytes. The mark and header take 34 and each entry here
  // 43 (32 before the message, 9 for "message 0", 2 for CR LF), so three entries reach 163 and a
  // fourth would need 206.
  TFileLogger logger(path, 1000, 200);
  logger.SetLoggingLevel(TMessageLevel::mlInformation);
  int written = 0;
  // A line that does not fit sets the logger's level to none, which ends the loop; the bound of
  // 100 ends it if that never happens.
  while (logger.Logs(TMessageLevel::mlError) && written < 100) {
    logger.Add("message " + std::to_string(written), TMessageLevel::mlError);
    ++written;
  }
  EXPECT_EQ(logger.LoggingLevel(), TMessageLevel::mlNone);
  const auto size = platform::FileSize(path);
  ASSERT_TRUE(size);
  EXPECT_LE(*size, 200u);
  EXPECT_GT(*size, 150u);  // filled up to the last line that fitted
  // The last Add that was counted is the one that did not fit: with the sizes above, written is 4
  // and the file holds 3 entries.
  EXPECT_EQ(Entries(path).size(), static_cast<std::size_t>(written - 1));
}

TEST_F(LogFolder, LargeOldFileIsMovedAside) {
  const std::string path = Path("Quorlin.log");
  const std::string oldContent(120, 'o');
  std::ofstream(path, std::ios::binary) << oldContent;
  // Read before a logger touches the path, because the aside name carries the old file's
  // modification time in local time, not the time of the move.
  const auto modified = platform::FileModificationTime(path);
  ASSERT_TRUE(modified);
  const platform::LocalDateTime time = platform::ToLocalDateTime(*modified);
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, " (%04d-%02d-%02d %02d-%02d-%02d)", time.year, time.month, time.day, time.hour,
                time.minute, time.second);
  const std::string asideName = Path(std::string("Quorlin") + stamp + ".log");
  {
    // The old 120 bytes exceed the first limit, 100, so the file is moved before the new log
    // starts. The second limit, 1000, leaves room for the entries.
    TFileLogger logger(path, 100, 1000);
    logger.Add("fresh", TMessageLevel::mlError);
  }
  EXPECT_EQ(ReadFile(asideName), oldContent);
  ASSERT_EQ(Entries(path).size(), 1u);

  // When the aside name is taken, the file stays and grows.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << oldContent;
  // Rewriting the file gave it a new modification time. Copying the time of the aside file leads
  // the logger to the same aside name again, which is now taken.
  fs::last_write_time(path, fs::last_write_time(asideName));
  {
    TFileLogger logger(path, 100, 1000);
    logger.Add("appended", TMessageLevel::mlError);
  }
  const std::string content = ReadFile(path);
  EXPECT_EQ(content.substr(0, oldContent.size()), oldContent);
  // Entries would report a missing header here, as the file begins with the old bytes, so the new
  // line is searched for instead.
  EXPECT_NE(content.find("\tE\tappended\r\n"), std::string::npos);
}

TEST_F(LogFolder, FallsBackToNumberedNamesThenFails) {
  fs::create_directory(Path("Quorlin.log"));  // cannot be opened as a file
  fs::create_directory(Path("Quorlin-1.log"));
  // The constructor already settles the name: folders block the plain one and "-1", so "-2" is the
  // first that works.
  TFileLogger logger(Path("Quorlin.log"));
  EXPECT_EQ(logger.FileName(), Path("Quorlin-2.log"));

  // Numbered names cannot help in a missing folder. The error names the path that was asked for,
  // without a number.
  const std::string missing = Path("no/such/folder/Quorlin.log");
  try {
    TFileLogger failing(missing);
    FAIL() << "no exception";
  } catch (const EInOutError& error) {
    EXPECT_EQ(std::string(error.what()), "Can not create logger file \"" + missing + "\"");
  }
}

TEST_F(LogFolder, ProgramLogFramesTheRun) {
  const std::string path = Path("Quorlin.log");
  {
    TEnvironment environment("LoggingLevel", "debug");
    // The first two entries come from creating the TLog and "Finished" from destroying it, so its
    // scope must close before the file is read.
    TLog log(path, "1.2.3");
  }
  const auto entries = Entries(path);
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(Message(entries[0], 'I'), "Started Version 1.2.3");
  EXPECT_EQ(Message(entries[1], 'D').rfind("Operating System Version: ", 0), 0u);
  EXPECT_EQ(Message(entries[2], 'I'), "Finished");
}

// The console shows messages whatever the logger's level is, so "shown only" reaches the console
// alone and "careful" reaches both. An EAbort reaches neither. With redirected output a
// confirmation yields Cancel and an error offers no retry, though the error text is still shown
// and logged.
TEST_F(LogFolder, CommonRoutinesLogThenShow) {
  TFileLogger logger(Path("Quorlin.log"));
  logger.SetLoggingLevel(TMessageLevel::mlWarning);
  TConsoleOutputInfo output;
  TCaptureConsole console(/*terminal=*/false);
  GlobalLogger = &logger;
  CommonOutput = &output;
  CommonInfo("shown only");
  CommonWarning("careful");
  // The inner message follows the outer one on a new line. The console prints that line break,
  // while the log escapes it to keep one entry.
  CommonException(Exception("outer", Exception("inner")));
  CommonException(EAbort("silent"));
  EXPECT_EQ(CommonConfirmation("Sure?", ButtonBit(TDlgBtn::mbOK)), TDlgBtn::mbCancel);  // redirected
  EXPECT_FALSE(CommonErrorRetry("Disk full."));
  LogInputLine("go");  // debug level: not logged here
  GlobalLogger = nullptr;
  CommonOutput = nullptr;
  CommonError("nowhere");  // neither exists: nothing happens

  TConsole::Flush();
  EXPECT_EQ(console.Out, "shown only\ncareful\n");
  EXPECT_EQ(console.Err, "Fatal Error: outer\ninner\nDisk full.\n");
  const auto entries = Entries(Path("Quorlin.log"));
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(Message(entries[0], 'W'), "careful");
  EXPECT_EQ(Message(entries[1], 'F'), "outer\\ninner");
  EXPECT_EQ(Message(entries[2], 'E'), "Disk full.");
}

// Input is marked with an arrow to the left and output with one to the right. The dash is an en
// dash in UTF-8, which passes the escaping unchanged.
TEST_F(LogFolder, MirroredTrafficHasDashPrefixes) {
  TFileLogger logger(Path("Quorlin.log"));
  logger.SetLoggingLevel(TMessageLevel::mlDebug);
  GlobalLogger = &logger;
  LogInputLine("uci");
  LogOutputBlock("uciok");
  GlobalLogger = nullptr;
  const auto entries = Entries(Path("Quorlin.log"));
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(Message(entries[0], 'D'), "<\xE2\x80\x93: uci");
  EXPECT_EQ(Message(entries[1], 'D'), "\xE2\x80\x93>: uciok");
}

// Four threads log at once: every entry is whole and none is lost.
class LogThread : public LogFolder {};

TEST_F(LogThread, ConcurrentEntriesNeverInterleave) {
  const std::string path = Path("Quorlin.log");
  constexpr int threadCount = 4;
  constexpr int lineCount = 300;
  {
    TFileLogger logger(path);
    logger.SetLoggingLevel(TMessageLevel::mlDebug);
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t) {
      // The loop changes t while threads run, so each thread copies it. The logger is shared by
      // reference and must outlive the joins below.
      threads.emplace_back([&logger, t] {
        for (int i = 0; i < lineCount; ++i)
          logger.Add("thread " + std::to_string(t) + " line " + std::to_string(i), TMessageLevel::mlInformation);
      });
    }
    for (auto& thread : threads) thread.join();
  }
  const auto entries = Entries(path);
  ASSERT_EQ(entries.size(), static_cast<std::size_t>(threadCount * lineCount));
  std::vector<int> next(threadCount, 0);
  for (const auto& entry : entries) {
    const std::string message = Message(entry, 'I');
    // "thread " is 7 characters long, so index 7 holds the thread number; a single digit is enough
    // for up to 10 threads.
    const int t = message[7] - '0';
    ASSERT_EQ(message, "thread " + std::to_string(t) + " line " + std::to_string(next[t])) << entry;
    ++next[t];
  }
}
