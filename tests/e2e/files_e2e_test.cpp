// What the program leaves in its data folders: run statistics and the log.
#include <sstream>

#include "e2e_support.h"

namespace {

// These tests run the program and then read the files it left under the temporary home, the
// settings files and the log, next to what it printed. Runs that share one TempHome see each
// other's files, which is how the run counter is followed from one run to the next. Files are read
// only after the child has ended, so its closing writes are included. ReadFile gives an empty
// string for a file that cannot be opened, so a check that some text is absent needs another check
// that the file has content.
std::string ReadFile(const std::string& fileName) {
  std::ifstream file(fileName, std::ios::binary);
  std::ostringstream content;
  content << file.rdbuf();
  return content.str();
}

TEST(FilesE2E, StatisticsCountRunsAndLiveInTheLocalFile) {
  TempHome home;
  std::string mainIni = home.Path() + "/config/Quorlin/Quorlin/Quorlin.ini";
  std::string localIni = home.Path() + "/state/Quorlin/Quorlin/Quorlin.ini";
  // Counters left in the main file by an older run move to the local file.
  std::filesystem::create_directories(home.Path() + "/config/Quorlin/Quorlin");
  // A section unrelated to statistics, used below to show that the main file is kept and was
  // really read.
  std::ofstream(mainIni) << "[Other]\nKey=1\n";

  // There is no "quit" here: the end of the input ends the run, and the counter must be saved then
  // as well.
  RunResult first = RunProgram(home, {}, "state\n");
  // The line feed in the searched text keeps "Run Count=1" from matching 10 or 12.
  EXPECT_NE(first.Output.find("Run Count=1\n"), std::string::npos) << first.Output;
  // The total is still zero during the first run, so the time of the run in progress is not part
  // of it.
  EXPECT_NE(first.Output.find("Total Run Time=0:00:00.000\n"), std::string::npos) << first.Output;
  RunResult second = RunProgram(home, {}, "state\n");
  EXPECT_NE(second.Output.find("Run Count=2\n"), std::string::npos) << second.Output;

  std::string local = ReadFile(localIni);
  EXPECT_NE(local.find("[Statistics]"), std::string::npos) << local;
  EXPECT_NE(local.find("Version=0.1 x64"), std::string::npos) << local;
  EXPECT_NE(local.find("RunCount=2"), std::string::npos) << local;
  std::string main = ReadFile(mainIni);
  EXPECT_EQ(main.find("[Statistics]"), std::string::npos) << main;
  EXPECT_NE(main.find("[Other]"), std::string::npos) << "other sections stay";
}

TEST(FilesE2E, StateAndSystemInfoNameTheirLinesInOrder) {
  TempHome home;
  RunResult run = RunProgram(home, {}, "state\nsysteminfo\n");
  const char* names[] = {"Run Count=",
                         "Now Run Time=",
                         "Total Run Time=",
                         "I/O Read Count=",
                         "I/O Read Bytes=",
                         "I/O Write Count=",
                         "I/O Write Bytes=",
                         "Process memory=",
                         "Computer Name=",
                         "OS Id=",
                         "OS Uptime=",
                         "CPU Id=",
                         "CPU Threads=",
                         "CPU Usage=",
                         "CPU Frequency=",
                         "Event Timer Frequency=",
                         "Physical Memory Used=",
                         "Physical Memory Free=",
                         "Physical Memory Total=",
                         "Commit Charge Used=",
                         "Commit Charge Free=",
                         "Commit Charge Total="};
  std::size_t at = 0;
  for (const char* name : names) {
    // The leading line feed ties each name to the start of a line, so a name inside another line's
    // text does not count.
    std::size_t found = run.Output.find(std::string("\n") + name, at);
    // This has to stop the test: with npos, the step below would wrap to 0 and the search would
    // begin again from the top.
    ASSERT_NE(found, std::string::npos) << name << " after position " << at << "\n" << run.Output;
    // Goes just past the line feed that was matched. The one ending this line is still ahead, so a
    // name on the very next line is found.
    at = found + 1;
  }
  EXPECT_TRUE(run.Errors.empty()) << run.Errors;
}

TEST(FilesE2E, LogRecordsStartInputAndFinish) {
  TempHome home;
  // RunProgram passes the home's environment unchanged, so a test that adds a variable starts the
  // process itself.
  std::vector<std::string> environment = home.Environment();
  environment.push_back("LoggingLevel=debug");
  platform::ChildProcess process({ProgramPath()}, environment, home.Path());
  // The control character checks escaping: the log must show it as the four characters \x01, not
  // as the raw byte.
  process.Write("about\nbad\x01line\n");
  process.CloseInput();
  ASSERT_EQ(process.Wait(10s), 0);
  std::string log = ReadFile(home.Path() + "/state/Quorlin/Quorlin/Log/Quorlin.log");
  // rfind with position 0 can match only at the very start, so the byte order mark and the header
  // must open the file.
  EXPECT_EQ(log.rfind("\xEF\xBB\xBF;Local Date Time\tType\tMessage\r\n", 0), 0u) << log;
  EXPECT_NE(log.find("\tI\tStarted Version 0.1 x64\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("\tD\t<\xE2\x80\x93: about\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("\tD\t<\xE2\x80\x93: bad\\x01line\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("\tI\tFinished\r\n"), std::string::npos) << log;
}

TEST(FilesE2E, LoggingLevelZeroWritesNoLog) {
  TempHome home;
  std::vector<std::string> environment = home.Environment();
  environment.push_back("LoggingLevel=0");
  platform::ChildProcess process({ProgramPath()}, environment, home.Path());
  process.Write("about\n");
  process.CloseInput();
  // Waiting for the end first gives the check below its meaning: a log missing earlier might only
  // not have been created yet.
  ASSERT_EQ(process.Wait(10s), 0);
  EXPECT_FALSE(std::filesystem::exists(home.Path() + "/state/Quorlin/Quorlin/Log/Quorlin.log"));
}

}  // namespace
