#include "shell/application.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <mutex>
#include <optional>
#include <sstream>
#include <utility>

#include "platform/files.h"
#include "platform/line_reader.h"
#include "platform/process.h"
#include "platform/signals.h"
#include "shell/arguments.h"
#include "shell/console.h"
#include "shell/console_output_info.h"
#include "shell/default_commands.h"
#include "shell/ini_file.h"
#include "shell/log.h"
#include "shell/modules.h"
#include "shell/output_info.h"
#include "shell/project_info.h"
#include "shell/statistics.h"
#include "support/exceptions.h"
#include "support/file_statistics.h"
#include "support/main_timer.h"

TCommonApplication* ApplicationInstance = nullptr;
std::atomic<int> ExitCode{1};
TDIniFile* MainConfiguration = nullptr;
TDIniFile* LocalConfiguration = nullptr;

namespace {

// The console control handler runs on its own thread at any moment of the run. This lock orders
// it against the main thread's creation and release of what it touches: the log writer, the
// reader thread and the two fields below.
std::mutex ConsoleControlMutex;
// The application that console events end, from the start of its initialisation (when it is
// fully constructed) until its handler is removed. Guarded by ConsoleControlMutex.
TConsoleApplication* ConsoleControlTarget = nullptr;
// A console event has come. One that comes before the application is ready waits here until the
// application's initialisation begins. Guarded by ConsoleControlMutex.
bool ConsoleEventReceived = false;
// An event that came before the log was open, written as soon as it opens (so the log always says
// why the run ended). Guarded by ConsoleControlMutex.
std::optional<platform::ConsoleEvent> EventBeforeLog;

std::string DataFolderBelow(const std::string& base) {
  return base + ProjectInfo()[TProjectInfoName::piCompanyName] + "/" + ProjectInfo()[TProjectInfoName::piInternalName] +
         "/";
}

std::string FolderOf(const std::string& fileName) { return fileName.substr(0, fileName.find_last_of('/') + 1); }

// The file the log writes to: when the usual name is taken, the log uses another one.
std::string LogFileInUse() {
  const auto* logger = dynamic_cast<const TFileLogger*>(GlobalLogger);
  return logger != nullptr ? logger->FileName() : std::string();
}

// Seconds with as many fraction digits as the main timer resolves.
std::string SecondsText(std::uint64_t ticks) {
  const TMainTimer& timer = MainTimer();
  std::uint64_t frequency = timer.Frequency() == 0 ? 1 : timer.Frequency();
  std::uint64_t whole = ticks / frequency;
  std::uint64_t fraction = ticks % frequency;
  int digits = timer.PrecisionDigits();
  std::string fractionText = std::to_string(fraction * 1'000'000'000ULL / frequency);
  fractionText.insert(0, 9 - std::min<std::size_t>(9, fractionText.size()), '0');
  fractionText.resize(static_cast<std::size_t>(std::min(digits, 9)));
  return std::to_string(whole) + (fractionText.empty() ? "" : "." + fractionText);
}

const char* ConsoleEventText(platform::ConsoleEvent event) {
  switch (event) {
    case platform::ConsoleEvent::CtrlC: return "Received Ctrl+C signal.";
    case platform::ConsoleEvent::CtrlBreak: return "Received Ctrl+Break signal.";
    case platform::ConsoleEvent::Close: return "Received close event.";
    case platform::ConsoleEvent::Logoff: return "Received logoff event.";
    case platform::ConsoleEvent::Shutdown: return "Received shutdown event.";
    case platform::ConsoleEvent::Unknown: break;
  }
  return "Received unknown close event.";
}

// Reads the startup file as text: a UTF-8 byte-order mark is skipped; a file that cannot be opened
// gives an empty text.
std::string ReadStartupText(const std::string& fileName) {
  std::ifstream file(fileName, std::ios::binary);
  if (!file) return {};
  std::ostringstream content;
  content << file.rdbuf();
  std::string text = content.str();
  GlobalFileStatistics.CountRead(text.size());
  if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
  return text;
}

}  // namespace

std::string MainDataFolder() { return DataFolderBelow(platform::ConfigHomeFolder()); }
std::string LocalDataFolder() { return DataFolderBelow(platform::StateHomeFolder()); }
std::string LogFileName() {
  return LocalDataFolder() + "Log/" + ProjectInfo()[TProjectInfoName::piInternalName] + ".log";
}
std::string MainConfigurationFileName() {
  return MainDataFolder() + ProjectInfo()[TProjectInfoName::piInternalName] + ".ini";
}
std::string LocalConfigurationFileName() {
  return LocalDataFolder() + ProjectInfo()[TProjectInfoName::piInternalName] + ".ini";
}

// ---------------------------------------------------------------------------------------------
// TCommonApplication

TCommonApplication::TCommonApplication() {
  ApplicationInstance = this;
  ExitCode = 1;
}

TCommonApplication::~TCommonApplication() {
  if (ApplicationInstance == this) ApplicationInstance = nullptr;
}

void TCommonApplication::Construct() {
  try {
    Initialize();
    FInitialized = true;
  } catch (const std::exception& error) {
    CommonException(error);
  }
}

void TCommonApplication::Destruct() {
  if (FDestructed) return;
  FDestructed = true;
  FInitialized = false;
  try {
    Finalize();
  } catch (const std::exception& error) {
    CommonException(error);
  }
}

void TCommonApplication::CreateLog() {
  std::string fileName = LogFileName();
  platform::ForceDirectories(FolderOf(fileName));
  auto* logger = new TLog(fileName, ProjectInfo()[TProjectInfoName::piProductVersion]);
  std::lock_guard lock(ConsoleControlMutex);
  GlobalLogger = logger;
  if (EventBeforeLog) GlobalLog(ConsoleEventText(*EventBeforeLog), TMessageLevel::mlWarning);
  EventBeforeLog.reset();
}

void TCommonApplication::CreateMainConfiguration() {
  std::string fileName = MainConfigurationFileName();
  platform::ForceDirectories(FolderOf(fileName));
  MainConfiguration = new TDIniFile(fileName);
}

void TCommonApplication::CreateLocalConfiguration() {
  std::string fileName = LocalConfigurationFileName();
  platform::ForceDirectories(FolderOf(fileName));
  LocalConfiguration = new TDIniFile(fileName);
}

void TCommonApplication::CreateStatistics() {
  FStatistics = std::make_unique<TApplicationStatistics>(MainConfiguration, LocalConfiguration,
                                                         ProjectInfo()[TProjectInfoName::piProductVersion]);
}

void TCommonApplication::CreateDictionary() {
  FDictionary = std::make_unique<TDictionary>(FolderOf(platform::ExecutablePath()));
}

void TCommonApplication::CreateArguments() {
  FArguments = std::make_unique<TDefaultArguments>();
  FArguments->SetName("Command-Line Parameters");
  AddArguments();
  FArguments->Parse();
  if (std::string missing = FArguments->ShowRequired(); !missing.empty()) throw EArgumentException(missing);
  if (std::string failed = FArguments->Check(); !failed.empty()) throw EArgumentException(failed);
}

void TCommonApplication::CreateModules() {
  FModuleManager = std::make_unique<TApplicationModuleManager>();
  AddModules();
  FModuleManager->Load();
}

void TCommonApplication::Initialize() {
  if (FSplashScreen != nullptr) {
    FSplashScreen->Show();
    FSplashScreen->AddMessage("Starting initialization sequence");
  }
  CreateLog();
  CreateMainConfiguration();
  CreateLocalConfiguration();
  CreateStatistics();
  CreateDictionary();
  CreateArguments();
  CreateModules();
}

void TCommonApplication::Finalize() {
  if (FModuleManager != nullptr) {
    FModuleManager->Unload();
    FModuleManager.reset();
  }
  FArguments.reset();
  FDictionary.reset();
  FStatistics.reset();
  delete LocalConfiguration;
  LocalConfiguration = nullptr;
  delete MainConfiguration;
  MainConfiguration = nullptr;
  TLogger* logger = nullptr;
  {
    std::lock_guard lock(ConsoleControlMutex);
    logger = std::exchange(GlobalLogger, nullptr);
  }
  delete logger;
}

void TCommonApplication::Run() {
  if (!FInitialized) return;
  try {
    FInitializationSequenceTime = MainTimer().IntervalFrom(ProgramStartTime());
    if (FSplashScreen != nullptr)
      FSplashScreen->AddMessage("Initialization sequence done in " + SecondsText(FInitializationSequenceTime) +
                                " seconds.");
    TConsole::Flush();
    DoRun();
    ExitCode = 0;
    FArguments->WriteUnused();
  } catch (const std::exception& error) {
    CommonException(error);
  }
}

void TCommonApplication::Terminate() { FTerminated.store(true, std::memory_order_relaxed); }

// The new run takes this process's place (see platform::ExecProgram), so whoever started the
// program, a terminal's job control or a GUI, still has its engine. It comes last, after the
// whole orderly end: threads stopped, statistics and configuration saved, log closed.
void TCommonApplication::RestartIfRequested() {
  if (!RestartAfterClose()) return;
  std::vector<std::string> commandLine = platform::CommandLine();
  if (commandLine.empty()) commandLine.push_back(platform::ExecutablePath());
  // The program as it was named; a bare name is found through our own file, since no shell
  // searches the path for us.
  const std::string program =
      commandLine.front().find('/') == std::string::npos ? platform::ExecutablePath() : commandLine.front();
  TConsole::Flush();
  std::string error;
  if (!platform::ExecProgram(program, commandLine, FRestartInput, error)) CommonError(error);
}

// ---------------------------------------------------------------------------------------------
// TUIApplication

TUIApplication::TUIApplication() = default;
TUIApplication::~TUIApplication() = default;

void TUIApplication::AddArguments() {
  TCommonApplication::AddArguments();
  FMinimizedArgument = std::make_unique<TSwitchArgument>();
  FMinimizedArgument->SetShortcut("minimized");
  FMinimizedArgument->SetDescription("Minimizes application");
  FMinimizedArgument->SetRequireCheck(rcOptional);
  Arguments()->Add(FMinimizedArgument.get());
}

bool TUIApplication::MinimizedRequested() const {
  return FMinimizedArgument != nullptr && FMinimizedArgument->GetExists();
}

void TUIApplication::Finalize() {
  try {
    FMinimizedArgument.reset();
  } catch (...) {
    TCommonApplication::Finalize();
    throw;
  }
  TCommonApplication::Finalize();
}

// ---------------------------------------------------------------------------------------------
// TConsoleApplication

// The handler may run while this object is still being constructed, so it only notes the event;
// Initialize, which runs on the whole object, hands a noted event on.
TConsoleApplication::TConsoleApplication() {
  {
    std::lock_guard lock(ConsoleControlMutex);
    ConsoleEventReceived = false;
    EventBeforeLog.reset();
  }
  platform::InstallConsoleControlHandler([](platform::ConsoleEvent event) {
    std::lock_guard lock(ConsoleControlMutex);
    if (GlobalLogger == nullptr && !EventBeforeLog) EventBeforeLog = event;
    GlobalLog(ConsoleEventText(event), TMessageLevel::mlWarning);
    // The orderly end waits for the command in progress, and a deep perft may never return; a
    // second event means whoever sent it will not wait.
    if (ConsoleEventReceived) {
      GlobalLog("Second close event: the program ends at once.", TMessageLevel::mlWarning);
      std::_Exit(1);
    }
    ConsoleEventReceived = true;
    if (ConsoleControlTarget != nullptr) ConsoleControlTarget->AbortBySystem();
  });
}

TConsoleApplication::~TConsoleApplication() {
  Destruct();
  std::lock_guard lock(ConsoleControlMutex);
  if (ConsoleControlTarget == this) ConsoleControlTarget = nullptr;
}

void TConsoleApplication::Destruct() {
  if (Destructed()) return;
  TCommonApplication::Destruct();
  PauseBeforeExit();
  {
    std::lock_guard lock(ConsoleControlMutex);
    if (ConsoleControlTarget == this) ConsoleControlTarget = nullptr;
  }
  platform::RemoveConsoleControlHandler();
  RestartIfRequested();
  if (CommonOutput == FConsoleOutput.get()) CommonOutput = nullptr;
}

void TConsoleApplication::Initialize() {
  {
    // From here on the object is whole: an event ends it, also one that came before.
    std::lock_guard lock(ConsoleControlMutex);
    ConsoleControlTarget = this;
    if (ConsoleEventReceived) AbortBySystem();
  }
  FConsoleOutput = std::make_unique<TConsoleOutputInfo>();
  CommonOutput = FConsoleOutput.get();
  FOwnSplashScreen = std::make_unique<TConsoleSplashScreen>();
  SetSplashScreen(FOwnSplashScreen.get());
  TUIApplication::Initialize();
  // "minimized" is accepted for compatibility; a terminal has no window of ours to minimise.
  (void)MinimizedRequested();
}

void TConsoleApplication::Run() {
  TUIApplication::Run();
  SetSplashScreen(nullptr);
  FOwnSplashScreen.reset();
}

void TConsoleApplication::AbortBySystem() {
  FAbortedBySystem.store(true, std::memory_order_relaxed);
  Terminate();
}

void TConsoleApplication::PauseBeforeExit() {
  if (!platform::DebuggerPresent() || AbortedBySystem()) return;
  TConsole::WriteLine("");
  TConsole::Write("Press Enter to continue...");
  TConsole::Flush();
  std::string line;
  std::getline(std::cin, line);
}

// ---------------------------------------------------------------------------------------------
// TConsoleReader

// One step above normal priority, so that "stop" and "isready" are served at once even while
// search threads keep every processor busy.
TConsoleReader::TConsoleReader() : TKwThread("TConsoleReader"), FInput(std::make_unique<platform::StdinLineReader>()) {
  SetPriorityStep(1);
}

TConsoleReader::~TConsoleReader() { TerminateAndWaitFor(); }

void TConsoleReader::TerminatedSet() { FInput->Interrupt(); }

void TConsoleReader::Handle(const std::string& text) {
  if (!FOnReadInputText) return;
  try {
    FOnReadInputText(text);
  } catch (const std::exception& error) {
    CommonException(error);
  }
}

std::string TConsoleReader::UnreadInput() const { return FInput->UnreadInput(); }

void TConsoleReader::InputError(const std::string& message) {
  try {
    if (FOnInputError)
      FOnInputError(message);
    else
      CommonError(message);
  } catch (const std::exception& error) {
    CommonException(error);
  }
}

void TConsoleReader::Execute() {
  // Ended before it began (a console event during start-up): nothing runs.
  if (Terminated()) return;
  if (!FStartupText.empty()) {
    FRunningStartupText = true;
    Handle(FStartupText);
    FRunningStartupText = false;
  }
  std::string line;
  while (!Terminated()) {
    bool truncated = false;
    switch (FInput->ReadLine(line, truncated)) {
      case platform::StdinLineReader::Result::Line:
        if (truncated)
          InputError("Input line longer than " + std::to_string(platform::StdinLineReader::MaxLineLength) +
                     " bytes ignored.");
        else
          Handle(line);
        break;
      case platform::StdinLineReader::Result::EndOfInput:
        // The interface has gone: end the program as "quit" would.
        if (ApplicationInstance != nullptr) ApplicationInstance->Terminate();
        return;
      case platform::StdinLineReader::Result::Interrupted: break;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// TCommandConsoleApplication

TCommandConsoleApplication::TCommandConsoleApplication() = default;
TCommandConsoleApplication::~TCommandConsoleApplication() = default;

void TCommandConsoleApplication::AddArguments() {
  TConsoleApplication::AddArguments();
  FStartupArgument = std::make_unique<TFileNameArgument>();
  FStartupArgument->SetShortcut("startup");
  FStartupArgument->SetDescription("File with startup commands.");
  FStartupArgument->SetMustExists(true);
  FStartupArgument->SetRequireCheck(rcOptional);
  Arguments()->Add(FStartupArgument.get());
}

void TCommandConsoleApplication::Initialize() {
  AutoFlushRedirectedOutput.store(true);
  TConsoleApplication::Initialize();
  auto reader = std::make_unique<TConsoleReader>();
  {
    // Terminate reaches only a reader that exists: one that came before reaches it here.
    std::lock_guard lock(ConsoleControlMutex);
    FConsoleReader = std::move(reader);
    if (Terminated()) FConsoleReader->Terminate();
  }
  if (FStartupArgument->GetExists()) FConsoleReader->SetStartupText(ReadStartupText(FStartupArgument->GetValue()));
  FConsoleReader->SetOnReadInputText([this](const std::string& text) { HandleInputText(text); });
  // A line the reader could not take is reported like a command's error, in the protocol's form.
  FConsoleReader->SetOnInputError([this](const std::string& message) {
    HandleCommandError(nullptr, EInOutError(message));
    TConsole::Flush();
  });
  FCommands = std::make_unique<TDefaultCommands>(
      TShowFileTargets{LogFileInUse(), MainConfiguration != nullptr ? MainConfigurationFileName() : std::string(),
                       LocalConfiguration != nullptr ? LocalConfigurationFileName() : std::string()});
}

void TCommandConsoleApplication::Finalize() {
  try {
    std::unique_ptr<TConsoleReader> reader;
    {
      std::lock_guard lock(ConsoleControlMutex);
      reader = std::move(FConsoleReader);
    }
    if (reader != nullptr) {
      reader->TerminateAndWaitFor();
      // What the interface sent after "restart" belongs to the new run.
      if (RestartAfterClose()) SetRestartInput(reader->UnreadInput());
    }
    FCommands.reset();
    FStartupArgument.reset();
  } catch (...) {
    TConsoleApplication::Finalize();
    throw;
  }
  TConsoleApplication::Finalize();
}

void TCommandConsoleApplication::Run() { TConsoleApplication::Run(); }

// Asked by a command, so on the reader thread, while the reader exists.
bool TCommandConsoleApplication::RunningStartupCommands() const noexcept {
  return FConsoleReader != nullptr && FConsoleReader->RunningStartupText();
}

// The reader starts only after the initialisation message, so that nothing the commands write
// can come before it.
void TCommandConsoleApplication::DoRun() {
  try {
    FConsoleReader->Start();
  } catch (const EInvalidOperation&) {
    // A console event ended the reader before it started.
  }
  FConsoleReader->WaitFor();
}

void TCommandConsoleApplication::Terminate() {
  TConsoleApplication::Terminate();
  if (FConsoleReader != nullptr) FConsoleReader->Terminate();
}

void TCommandConsoleApplication::HandleInputText(const std::string& text) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) {
      ProcessLine(text.substr(start));
      break;
    }
    ProcessLine(text.substr(start, end - start));
    start = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
  }
}

void TCommandConsoleApplication::ProcessLine(const std::string& line) {
  LogInputLine(line);
  if (line.empty() || line.front() == '#' || line.front() == ';') return;
  std::size_t blank = line.find(' ');
  std::string shortcut = line.substr(0, blank);
  std::string parameters;
  if (blank != std::string::npos) {
    std::size_t first = line.find_first_not_of(" \t", blank + 1);
    if (first != std::string::npos) parameters = line.substr(first);
  }
  ExecuteCommand(shortcut, parameters);
}

void TCommandConsoleApplication::ExecuteCommand(const std::string& shortcut, const std::string& parameters) {
  TCustomCommand* command = nullptr;
  try {
    std::string text = parameters;
    TCustomCommand* taker = nullptr;
    if (FCommands->FindByString(shortcut) == nullptr &&
        (taker = CommandForUnknownLine(shortcut, parameters)) != nullptr)
      text = parameters.empty() ? shortcut : shortcut + " " + parameters;
    command = taker != nullptr ? taker : FCommands->FindByStringException(shortcut);
    command->Execute(text);
    TCustomCommand* after = FCommands->FindByString(shortcut);
    if (after != nullptr && !after->Response().empty()) CommonInfo(after->Response());
  } catch (const std::exception& error) {
    HandleCommandError(command, error);
  }
  // Each command's output is one block: a pipe gets it before the next line is read.
  TConsole::Flush();
}

void TCommandConsoleApplication::HandleCommandError(TCustomCommand*, const std::exception& error) {
  CommonException(error);
}

// ---------------------------------------------------------------------------------------------
// TConsoleSplashScreen

void TConsoleSplashScreen::Show() {
  if (!FShowVersionInfo) return;
  const TProjectInfo& info = ProjectInfo();
  TConsole::WriteLine(
      info[TProjectInfoName::piProductName] + " [Version " + info[TProjectInfoName::piProductVersion] + "]", ccWhite);
  if (!info[TProjectInfoName::piFileDescription].empty())
    TConsole::WriteLine(info[TProjectInfoName::piFileDescription], ccLightGray);
  if (!info[TProjectInfoName::piLegalCopyright].empty())
    TConsole::WriteLine(info[TProjectInfoName::piLegalCopyright] + " " + info[TProjectInfoName::piCompanyName], ccGray);
  TConsole::WriteLine("");
}

void TConsoleSplashScreen::AddMessage(const std::string& text) { CommonInfo(text); }
