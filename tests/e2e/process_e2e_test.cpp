// The program as a process among others: signals at chosen moments, closed standard streams,
// restart in place, several instances at once, the command line as the system splits it.
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <iterator>
#include <sstream>
#include <thread>

#include "e2e_support.h"
#include "platform/files.h"

namespace {

std::string ReadWholeFile(const std::string& fileName) {
  std::ifstream file(fileName, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

std::string LogFolder(const TempHome& home) { return home.Path() + "/state/Quorlin/Quorlin/Log/"; }
std::string LogText(const TempHome& home) { return ReadWholeFile(LogFolder(home) + "Quorlin.log"); }
std::string LocalIniText(const TempHome& home) {
  return ReadWholeFile(home.Path() + "/state/Quorlin/Quorlin/Quorlin.ini");
}

std::vector<std::string> WithLogging(const TempHome& home, const std::string& level) {
  std::vector<std::string> environment = home.Environment();
  environment.push_back("LoggingLevel=" + level);
  return environment;
}

// Reads output lines until one contains the text; false at the deadline or the end of output.
bool WaitForLine(platform::ChildProcess& process, const std::string& text, std::chrono::milliseconds timeout = 20s,
                 std::string* transcript = nullptr) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    std::optional<std::string> line = process.ReadLine(std::max(left, 0ms));
    if (!line) return false;
    if (transcript != nullptr) *transcript += *line + "\n";
    if (line->find(text) != std::string::npos) return true;
  }
}

// Waits until a file written by another process holds the wanted text (any, when none is named);
// what it holds at the deadline otherwise.
std::string WaitForFileText(const std::string& fileName, const std::string& wanted = {},
                            std::chrono::milliseconds timeout = 10s) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    std::string text = ReadWholeFile(fileName);
    const bool found = wanted.empty() ? !text.empty() : text.find(wanted) != std::string::npos;
    if (found || std::chrono::steady_clock::now() >= deadline) return text;
    std::this_thread::sleep_for(10ms);  // polling another process's file, bounded by the deadline
  }
}

// Waits until the process has used a tenth of a second of processor time since the call: work
// that gives no output has begun. Counted from the call, not from the start, as a start-up on a
// loaded machine can take a tenth of a second of its own.
void WaitUntilBusy(const platform::ChildProcess& process) {
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  const long ticksPerSecond = ::sysconf(_SC_CLK_TCK);
  const long before = process.CpuTicks().value_or(0);
  while (process.CpuTicks().value_or(0) < before + ticksPerSecond / 10 + 1 &&
         std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(5ms);  // polling the process's state, bounded by the deadline
}

// The program started through the shell with some of its standard streams closed.
platform::ChildProcess StartWithRedirection(const TempHome& home, const std::string& redirection,
                                            const std::vector<std::string>& parameters = {}) {
  std::vector<std::string> argv{"/bin/sh", "-c", "exec \"$0\" " + redirection, ProgramPath()};
  argv.insert(argv.end(), parameters.begin(), parameters.end());
  return platform::ChildProcess(argv, home.Environment(), home.Path());
}

TEST(ProcessE2E, ASignalAtAnyMomentOfStartUpEndsTheRunInOrder) {
  // Standard input stays open, so only the signal can end each run. Every delay lands the signal
  // at another moment of the start-up, from the system's loading of the program on.
  for (int step = 0; step < 40; ++step) {
    TempHome home;
    platform::ChildProcess process({ProgramPath()}, home.Environment(), home.Path());
    std::this_thread::sleep_for(std::chrono::microseconds(200 * step));  // the moment of the signal
    process.Kill(SIGINT);
    const std::optional<int> exitCode = process.Wait(10s);
    ASSERT_TRUE(exitCode.has_value()) << "the run kept going after a signal " << 200 * step << " us after start";
    // 130: killed by the signal before the program's first instruction, when nothing had begun.
    if (*exitCode == 128 + SIGINT) continue;
    EXPECT_EQ(*exitCode, 0) << step;
    const std::string log = LogText(home);
    if (!log.empty()) {
      // Also a signal that came before the log was open is written down.
      EXPECT_NE(log.find("Received Ctrl+C signal."), std::string::npos) << step << log;
      EXPECT_NE(log.find("\tFinished"), std::string::npos) << log;
    }
  }
}

TEST(ProcessE2E, ClosedStandardStreamsAreNoTrap) {
  {
    // A closed standard input reads as its end: the run ends as with "quit".
    TempHome home;
    platform::ChildProcess process = StartWithRedirection(home, "<&-");
    std::string output = process.ReadAllOutput(10s);
    EXPECT_EQ(process.Wait(10s), 0) << output;
    EXPECT_NE(output.find("Initialization sequence done"), std::string::npos) << output;
    EXPECT_NE(LogText(home).find("\tFinished"), std::string::npos);
  }
  {
    // With nowhere to write, commands still run and the program ends normally.
    TempHome home;
    platform::ChildProcess process = StartWithRedirection(home, ">&- 2>&-");
    process.Write("about\nfoo\nquit\n");
    EXPECT_EQ(process.Wait(10s), 0);
    EXPECT_NE(LogText(home).find("\tFinished"), std::string::npos);
  }
  {
    // All three closed, busy with a walk from the startup file: a signal is still a signal (were
    // the signal descriptor fd 0, the reader would take it for input).
    TempHome home;
    platform::ChildProcess process =
        StartWithRedirection(home, "-startup \"$1\" <&- >&- 2>&-", {home.WriteFile("walk.txt", "perft 6\n")});
    // With no output to watch, the log tells when the start-up is over and the walk begins.
    WaitForFileText(LogFolder(home) + "Quorlin.log", "Initialization sequence done", 20s);
    WaitUntilBusy(process);
    process.Kill(SIGTERM);
    EXPECT_EQ(process.Wait(120s), 0);
    const std::string log = LogText(home);
    EXPECT_NE(log.find("Received shutdown event."), std::string::npos) << log;
    EXPECT_NE(log.find("\tFinished"), std::string::npos) << log;
  }
}

TEST(ProcessE2E, RestartKeepsTheProcessAndTheInputAfterIt) {
  TempHome home;
  platform::ChildProcess process({ProgramPath()}, home.Environment(), home.Path());
  // In one write: the lines after "restart" are in the first run's buffer when it ends.
  process.Write("restart\nabout\n");
  std::string transcript;
  ASSERT_TRUE(WaitForLine(process, "Product Name=Quorlin", 20s, &transcript)) << transcript;
  EXPECT_EQ(Count(transcript, "Starting initialization sequence"), 2) << transcript;
  // The same process goes on (whoever started it still has it), and nothing of the handing over
  // is left open.
  EXPECT_FALSE(process.Wait(0ms).has_value()) << "the process that was started has ended";
  const std::string fdFolder = "/proc/" + std::to_string(process.Pid()) + "/fd";
  for (const auto& entry : std::filesystem::directory_iterator(fdFolder)) {
    std::error_code error;
    const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
    EXPECT_EQ(target.find("memfd:"), std::string::npos) << entry.path() << " -> " << target;
  }
  // Ctrl+C still reaches it, and it ends in order.
  process.Kill(SIGINT);
  EXPECT_EQ(process.Wait(10s), 0);
  const std::string log = LogText(home);
  EXPECT_EQ(Count(log, "\tFinished"), 2) << log;
  EXPECT_NE(log.find("Received Ctrl+C signal."), std::string::npos) << log;
  EXPECT_NE(LocalIniText(home).find("RunCount=2\n"), std::string::npos) << "both runs counted: " << LocalIniText(home);
}

TEST(ProcessE2E, InstancesRunningAtOnceEachCountTheirRun) {
  TempHome home;
  constexpr int Instances = 4;
  std::vector<std::unique_ptr<platform::ChildProcess>> processes;
  for (int i = 0; i < Instances; ++i)
    processes.push_back(std::make_unique<platform::ChildProcess>(std::vector<std::string>{ProgramPath()},
                                                                 home.Environment(), home.Path()));
  // Every instance has loaded the statistics before any of them saves.
  for (auto& process : processes) ASSERT_TRUE(WaitForLine(*process, "Initialization sequence done"));
  for (auto& process : processes) process->Write("quit\n");
  for (auto& process : processes) EXPECT_EQ(process->Wait(20s), 0);
  const std::string ini = LocalIniText(home);
  EXPECT_NE(ini.find("RunCount=" + std::to_string(Instances) + "\n"), std::string::npos) << ini;
  // A later run builds on the sum.
  EXPECT_EQ(RunProgram(home, {}, "quit\n").ExitCode, 0);
  EXPECT_NE(LocalIniText(home).find("RunCount=" + std::to_string(Instances + 1) + "\n"), std::string::npos);
}

// Another instance was stopped while it held the statistics lock: this one still ends (after a
// bounded wait) with exit code 0, leaves the file as it was and says why in its log.
TEST(ProcessE2E, AStatisticsLockHeldForEverDoesNotHangTheEnd) {
  TempHome home;
  const std::string ini = home.Path() + "/state/Quorlin/Quorlin/Quorlin.ini";
  std::filesystem::create_directories(std::filesystem::path(ini).parent_path());
  std::ofstream(ini, std::ios::binary) << "[Statistics]\nRunCount=7\n";
  const platform::FileLock holder(ini + ".lock", 0ms);
  ASSERT_TRUE(holder.Locked());
  RunResult run = RunProgram(home, {}, "quit\n", 20s);
  EXPECT_EQ(run.ExitCode, 0) << run.Errors;
  EXPECT_EQ(LocalIniText(home), "[Statistics]\nRunCount=7\n");
  const std::string log = LogText(home);
  EXPECT_NE(log.find("Run statistics not saved: another instance of the program held"), std::string::npos) << log;
  EXPECT_NE(log.find("\tFinished"), std::string::npos) << log;
}

TEST(ProcessE2E, CommandLineItemsAreTakenAsTheyAre) {
  TempHome home;
  home.WriteFile("a b\\", "about\n");
  RunResult run = RunProgram(home, {"-startup", "a b\\"}, "");
  EXPECT_EQ(run.ExitCode, 0) << run.Errors;
  EXPECT_NE(run.Output.find("Product Name=Quorlin"), std::string::npos) << run.Errors;
  RunResult withHelp = RunProgram(home, {"-startup", "a b\\", "-h"}, "");
  EXPECT_EQ(withHelp.ExitCode, 0) << withHelp.Errors;
  EXPECT_NE(withHelp.Output.find("Display this help."), std::string::npos) << "-h after it is kept";
  EXPECT_NE(withHelp.Output.find("Product Name=Quorlin"), std::string::npos) << withHelp.Errors;
}

TEST(ProcessE2E, ShowLogOpensTheLogInUse) {
  TempHome home;
  // The usual log name is taken by a folder, so the log goes to the next free name.
  std::filesystem::create_directories(LogFolder(home) + "Quorlin.log");
  std::filesystem::create_directories(home.Path() + "/bin");
  const std::string opener = home.WriteFile(
      "bin/xdg-open",
      "#!/bin/sh\nprintf '%s' \"$1\" > \"$HOME/opened.tmp\" && mv \"$HOME/opened.tmp\" \"$HOME/opened\"\n");
  std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
  std::vector<std::string> environment = home.Environment();
  environment.push_back("PATH=" + home.Path() + "/bin:/usr/bin:/bin");
  platform::ChildProcess process({ProgramPath()}, environment, home.Path());
  process.Write("showlog\nquit\n");
  const std::string errors = process.ReadAllErrors(10s);
  EXPECT_EQ(process.Wait(10s), 0);
  EXPECT_TRUE(errors.empty()) << errors;
  EXPECT_EQ(WaitForFileText(home.Path() + "/opened"), LogFolder(home) + "Quorlin-1.log");
}

// Field 19 of /proc/<pid>/task/<tid>/stat: the thread's nice value.
std::optional<int> NiceOfThread(int pid, const std::string& threadName) {
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  for (const auto& entry : std::filesystem::directory_iterator(tasks)) {
    std::string name = ReadWholeFile(entry.path().string() + "/comm");
    if (!name.empty() && name.back() == '\n') name.pop_back();
    if (name != threadName) continue;
    const std::string stat = ReadWholeFile(entry.path().string() + "/stat");
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    for (int index = 3; index <= 19 && fields >> field; ++index)
      if (index == 19) return std::stoi(field);
  }
  return std::nullopt;
}

TEST(ProcessE2E, ConsoleReaderAsksForOneStepAboveNormalPriority) {
  TempHome home;
  platform::ChildProcess process({ProgramPath()}, WithLogging(home, "debug"), home.Path());
  process.Write("about\n");
  ASSERT_TRUE(WaitForLine(process, "Product Name=Quorlin")) << "the reader runs";
  const std::optional<int> readerNice = NiceOfThread(process.Pid(), "TConsoleReader");
  const std::optional<int> mainNice = NiceOfThread(process.Pid(), "quorlin");
  process.Write("quit\n");
  EXPECT_EQ(process.Wait(10s), 0);
  ASSERT_TRUE(readerNice && mainNice);
  // Granted (nice one lower than the process's), or refused by the system and logged.
  if (*readerNice != *mainNice - 1) {
    EXPECT_NE(LogText(home).find("Thread TConsoleReader keeps the normal priority"), std::string::npos)
        << "nice " << *readerNice << " against " << *mainNice;
  }
}

// Signals while the program works: it ends in order once the work in progress allows.
TEST(ProcessE2E, SignalsDuringWorkEndTheRunInOrder) {
  const struct {
    const char* input;
    const char* started;   // output just before the work
    bool busy;             // the work gives no output of its own until it is done: wait for processor use
    const char* finished;  // output the orderly end still gives
  } cases[] = {
      {"uci\nposition startpos\ngo infinite\n", "info depth 2", false, "bestmove "},
      {"debug on\nshowboard fen\nperft 6\n", "rnbqkbnr/", true, "Perft 6: 119060324 leaves"},
  };
  for (const auto& c : cases) {
    TempHome home;
    platform::ChildProcess process({ProgramPath()}, home.Environment(), home.Path());
    process.Write(c.input);
    std::string transcript;
    ASSERT_TRUE(WaitForLine(process, c.started, 20s, &transcript)) << transcript;
    if (c.busy) WaitUntilBusy(process);
    process.Kill(SIGINT);
    transcript += process.ReadAllOutput(120s);
    EXPECT_EQ(process.Wait(10s), 0) << c.input;
    EXPECT_NE(transcript.find(c.finished), std::string::npos) << transcript;
    const std::string log = LogText(home);
    EXPECT_NE(log.find("Received Ctrl+C signal."), std::string::npos) << log;
    EXPECT_NE(log.find("\tFinished"), std::string::npos) << log;
  }
}

}  // namespace
