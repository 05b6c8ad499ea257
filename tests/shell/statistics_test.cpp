#include "shell/statistics.h"

#include <gtest/gtest.h>

#include <future>
#include <memory>
// GCC 12 reports a false -Wmaybe-uninitialized inside <regex> when built with sanitizers.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <regex>
#pragma GCC diagnostic pop

#include "platform/files.h"
#include "shell/ini_file.h"
#include "shell/log.h"
#include "shell/system_info.h"
#include "support/file_statistics.h"
#include "support/main_timer.h"
#include "tests/shell/test_folder.h"

namespace {

// One run of the program as far as statistics go: the two configuration files are opened, the
// statistics created; ending the run destroys them in the application's order.
class TSimulatedRun {
 public:
  TSimulatedRun(const TTestFolder& folder, const char* version = "1.0 test",
                std::chrono::milliseconds lockWait = TApplicationStatistics::DefaultLockWait)
      : MainFile(std::make_unique<TDIniFile>(folder.File("config/Quorlin/Quorlin/Quorlin.ini"))),
        LocalFile(std::make_unique<TDIniFile>(folder.File("state/Quorlin/Quorlin/Quorlin.ini"))),
        Statistics(std::make_unique<TApplicationStatistics>(MainFile.get(), LocalFile.get(), version, lockWait)) {}
  ~TSimulatedRun() {
    Statistics.reset();
    LocalFile.reset();
    MainFile.reset();
  }

  std::unique_ptr<TDIniFile> MainFile;
  std::unique_ptr<TDIniFile> LocalFile;
  std::unique_ptr<TApplicationStatistics> Statistics;
};

std::string MainName(const TTestFolder& folder) { return folder.File("config/Quorlin/Quorlin/Quorlin.ini"); }
std::string LocalName(const TTestFolder& folder) { return folder.File("state/Quorlin/Quorlin/Quorlin.ini"); }

}  // namespace

TEST(ApplicationStatistics, FirstAndSecondRun) {
  TTestFolder folder;
  GlobalFileStatistics.Set({});
  {
    TSimulatedRun run(folder);
    EXPECT_EQ(run.Statistics->Section().RunStatistics.Count, 1u);
    EXPECT_TRUE(run.Statistics->RunFirstTime());
    EXPECT_EQ(run.Statistics->TotalElapsedTime(), 0u);
    const std::string state = StateResponse(*run.Statistics);
    EXPECT_NE(state.find("Run Count=1\n"), std::string::npos) << state;
    EXPECT_NE(state.find("Total Run Time=0:00:00.000\n"), std::string::npos) << state;
    GlobalFileStatistics.CountRead(3000);  // this run reads a file of its own
  }
  EXPECT_FALSE(std::filesystem::exists(MainName(folder))) << "nothing to write into the main file";
  {
    TDIniFile local(LocalName(folder));
    EXPECT_EQ(local.ReadString("Statistics", "Version", ""), "1.0 test");
    EXPECT_EQ(local.ReadInteger("Statistics", "RunCount", 0), 1);
    EXPECT_EQ(local.ReadInteger("Statistics", "ReadCount", 0), 1);
    EXPECT_EQ(local.ReadInteger("Statistics", "ReadBytes", 0), 3000);
    EXPECT_TRUE(local.ValueExists("Statistics", "RunTime"));
  }

  // The second run of the process: its own counters start from zero again.
  TDIniFile(LocalName(folder)).WriteString("Statistics", "RunTime", "90,061,500");
  GlobalFileStatistics.Set({});
  {
    TSimulatedRun run(folder, "1.1 test");
    EXPECT_EQ(run.Statistics->Section().RunStatistics.Count, 2u);
    EXPECT_FALSE(run.Statistics->RunFirstTime());
    EXPECT_EQ(run.Statistics->TotalElapsedTime(), MainTimer().MillisecondsToTicks(90'061'500));
    // The process's counters continue from the stored totals (plus this run's read of the local file).
    const TFileStatistics files = GlobalFileStatistics.Get();
    EXPECT_EQ(files.ReadCount, 2u);
    EXPECT_GT(files.ReadBytes, 3000u);
    const std::string state = StateResponse(*run.Statistics);
    EXPECT_NE(state.find("Run Count=2\n"), std::string::npos) << state;
    EXPECT_NE(state.find("Total Run Time=1 day, 1:01:01.500\n"), std::string::npos) << state;
    EXPECT_NE(state.find("I/O Read Count=2\n"), std::string::npos) << state;
  }
  TDIniFile local(LocalName(folder));
  EXPECT_EQ(local.ReadString("Statistics", "Version", ""), "1.1 test");
  EXPECT_EQ(local.ReadInteger("Statistics", "RunCount", 0), 2);
  EXPECT_GE(local.ReadInteger("Statistics", "RunTime", 0), 90'061'500);
}

TEST(ApplicationStatistics, SectionMovesFromMainToLocalFile) {
  TTestFolder folder;
  GlobalFileStatistics.Set({});
  WriteWholeFile(MainName(folder),
                 "[Options]\nKeep=yes\n[Statistics]\nRunCount=4\nRunTime=60000\nReadCount=10\n"
                 "ReadBytes=1,000\nWriteCount=5\nWriteBytes=500\n");
  {
    TSimulatedRun run(folder);
    const TSection& section = run.Statistics->Section();
    EXPECT_EQ(section.RunStatistics.Count, 5u);
    EXPECT_EQ(run.Statistics->TotalElapsedTime(), MainTimer().MillisecondsToTicks(60000));
    // Stored counters plus this process's read of the main file; keys missing from the local
    // file add nothing.
    EXPECT_EQ(section.FileStatistics.ReadCount, 11u);
    EXPECT_EQ(section.FileStatistics.WriteCount, 5u);
    EXPECT_EQ(section.FileStatistics.WriteBytes, 500u);
    EXPECT_EQ(GlobalFileStatistics.Get().ReadCount, 11u);
  }
  TDIniFile main(MainName(folder));
  EXPECT_FALSE(main.SectionExists("Statistics"));
  EXPECT_EQ(main.ReadString("Options", "Keep", ""), "yes");
  TDIniFile local(LocalName(folder));
  EXPECT_EQ(local.ReadString("Statistics", "Version", ""), "1.0 test");
  EXPECT_EQ(local.ReadInteger("Statistics", "RunCount", 0), 5);
  EXPECT_EQ(local.ReadInteger("Statistics", "WriteCount", 0), 5);
  EXPECT_GE(local.ReadInteger("Statistics", "RunTime", 0), 60000);
}

// Two instances of the program at once (an engine playing itself): both load the same counters,
// and each save adds its own run to what the files hold by then. Counters still in the main file
// move once, not once per instance.
TEST(ApplicationStatistics, OverlappingRunsEachAddTheirRun) {
  TTestFolder folder;
  GlobalFileStatistics.Set({});
  WriteWholeFile(MainName(folder), "[Statistics]\nRunCount=4\nRunTime=60000\n");
  auto first = std::make_unique<TSimulatedRun>(folder);
  {
    TSimulatedRun second(folder);
    EXPECT_EQ(second.Statistics->Section().RunStatistics.Count, 5u);
  }
  EXPECT_EQ(TDIniFile(LocalName(folder)).ReadInteger("Statistics", "RunCount", 0), 5);
  first.reset();
  TDIniFile local(LocalName(folder));
  EXPECT_EQ(local.ReadInteger("Statistics", "RunCount", 0), 6);
  EXPECT_GE(local.ReadInteger("Statistics", "RunTime", 0), 60000);
  EXPECT_LT(local.ReadInteger("Statistics", "RunTime", 0), 120000) << "the main file's time counted once";
  EXPECT_FALSE(TDIniFile(MainName(folder)).SectionExists("Statistics"));
}

// An instance stopped or hung while it saved holds the lock for ever (here the test holds it, on
// a descriptor of its own, as another process would). The run still ends after the wait, leaves
// the files as they were and says so in the log; once the lock is free the next run counts again.
TEST(ApplicationStatistics, ALockHeldForEverSkipsThisRunsShare) {
  using namespace std::chrono_literals;
  TTestFolder folder;
  GlobalFileStatistics.Set({});
  const std::string stored = "[Statistics]\nRunCount=4\nRunTime=60000\n";
  WriteWholeFile(LocalName(folder), stored);
  TFileLogger logger(folder.File("Quorlin.log"));
  logger.SetLoggingLevel(TMessageLevel::mlWarning);
  GlobalLogger = &logger;
  {
    auto holder = std::make_unique<platform::FileLock>(LocalName(folder) + ".lock", 0ms);
    ASSERT_TRUE(holder->Locked());
    auto run = std::make_unique<TSimulatedRun>(folder, "1.0 test", 50ms);
    EXPECT_EQ(run->Statistics->Section().RunStatistics.Count, 5u);
    // The run ends on a thread of its own, so that one that waits for ever cannot hang the test.
    std::future<void> ending = std::async(std::launch::async, [&run] { run.reset(); });
    const bool ended = ending.wait_for(10s) == std::future_status::ready;
    holder.reset();  // a run still waiting gets the lock now and ends
    ending.wait();
    EXPECT_TRUE(ended) << "the run waited for the lock without a bound";
  }
  GlobalLogger = nullptr;
  EXPECT_EQ(ReadWholeFile(LocalName(folder)), stored);
  EXPECT_FALSE(std::filesystem::exists(MainName(folder)));
  const std::string log = ReadWholeFile(folder.File("Quorlin.log"));
  EXPECT_NE(log.find("\tW\tRun statistics not saved: another instance of the program held \"" + LocalName(folder) +
                     ".lock\" for 50 ms"),
            std::string::npos)
      << log;
  { TSimulatedRun run(folder); }
  EXPECT_EQ(TDIniFile(LocalName(folder)).ReadInteger("Statistics", "RunCount", 0), 5);
}

TEST(ApplicationStatistics, WithoutLocalFileNothingIsStored) {
  TTestFolder folder;
  TDIniFile main(MainName(folder));
  main.WriteString("Statistics", "RunCount", "7");
  {
    TApplicationStatistics statistics(&main, nullptr, "1.0");
    EXPECT_EQ(statistics.Section().RunStatistics.Count, 8u);
    const std::uint64_t elapsed = statistics.GetElapsedTime();
    EXPECT_EQ(statistics.ElapsedTime(), elapsed);
    EXPECT_GE(statistics.GetElapsedTime(), elapsed);
  }
  EXPECT_FALSE(main.SectionExists("Statistics"));
  TApplicationStatistics alone(nullptr, nullptr, "1.0");
  EXPECT_TRUE(alone.RunFirstTime());
}

TEST(ApplicationStatistics, StateLinesInOrder) {
  TTestFolder folder;
  TSimulatedRun run(folder);
  const std::string state = StateResponse(*run.Statistics);
  const std::regex pattern(
      "Run Count=[0-9,]+\n"
      "Now Run Time=([0-9,]+ (year|week|day)s?, )*[0-9]+:[0-5][0-9]:[0-5][0-9]\\.[0-9]{3}\n"
      "Total Run Time=[0-9]+:[0-5][0-9]:[0-5][0-9]\\.[0-9]{3}\n"
      "I/O Read Count=[0-9,]+\n"
      "I/O Read Bytes=([0-9,]+ bytes?|[0-9.,]+ [KMGTPE]iB)\n"
      "I/O Write Count=[0-9,]+\n"
      "I/O Write Bytes=([0-9,]+ bytes?|[0-9.,]+ [KMGTPE]iB)\n"
      "Process memory=[0-9.,]+ [KMGTPE]iB");
  EXPECT_TRUE(std::regex_match(state, pattern)) << state;
}
