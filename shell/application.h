// The application chain: the lifecycle of the console program.
//
//   TCommonApplication          configuration files, log, statistics, dictionary, arguments,
//                               modules, the initialisation sequence, run, terminate, restart
//   TUIApplication              the "minimized" switch
//   TConsoleApplication         console output, splash screen, console control events
//   TCommandConsoleApplication  command table, standard-input reader thread, startup file,
//                               line splitting and command dispatch
//
// C++ cannot call a derived class's virtual from a constructor, so creation has two steps: the
// constructor, then Construct(), which runs the initialisation sequence through the most
// derived overrides. Likewise Destruct() runs the finalisation before the object is deleted.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "shell/commands.h"
#include "shell/kw_thread.h"

class TArguments;
class TSwitchArgument;
class TFileNameArgument;
class TApplicationStatistics;
class TDIniFile;
class TCustomSplashScreen;
class TApplicationModuleManager;
class TDictionary;
namespace platform {
class StdinLineReader;
}

// The folders of the program's data, each with a trailing separator.
std::string MainDataFolder();
std::string LocalDataFolder();
std::string LogFileName();
std::string MainConfigurationFileName();
std::string LocalConfigurationFileName();

// The process exit code; 1 until a run ends normally.
extern std::atomic<int> ExitCode;
// The main and local configuration files; null until created.
extern TDIniFile* MainConfiguration;
extern TDIniFile* LocalConfiguration;

class TCommonApplication {
 public:
  TCommonApplication();
  virtual ~TCommonApplication();
  TCommonApplication(const TCommonApplication&) = delete;
  TCommonApplication& operator=(const TCommonApplication&) = delete;

  // Runs Initialize; an exception is reported and leaves Initialized() false.
  void Construct();
  // Clears Initialized() and runs Finalize (reporting an exception). TConsoleApplication's
  // override then removes the console control handler and restarts when asked.
  virtual void Destruct();

  virtual void Run();
  virtual void Terminate();

  bool Initialized() const noexcept { return FInitialized; }
  bool Terminated() const noexcept { return FTerminated.load(std::memory_order_relaxed); }
  bool RestartAfterClose() const noexcept { return FRestartAfterClose.load(std::memory_order_relaxed); }
  // True while the commands of the startup file run (on the reader thread, which asks).
  virtual bool RunningStartupCommands() const noexcept { return false; }
  void SetRestartAfterClose(bool value) noexcept { FRestartAfterClose.store(value, std::memory_order_relaxed); }
  void SetSplashScreen(TCustomSplashScreen* splashScreen) noexcept { FSplashScreen = splashScreen; }
  TApplicationStatistics* Statistics() const noexcept { return FStatistics.get(); }
  TArguments* Arguments() const noexcept { return FArguments.get(); }
  std::uint64_t InitializationSequenceTime() const noexcept { return FInitializationSequenceTime; }

 protected:
  virtual void CreateLog();
  virtual void CreateMainConfiguration();
  virtual void CreateLocalConfiguration();
  virtual void CreateStatistics();
  virtual void CreateDictionary();
  virtual void CreateArguments();
  virtual void CreateModules();
  virtual void AddArguments() {}
  virtual void AddModules() {}
  virtual void Initialize();
  virtual void Finalize();
  virtual void DoRun() = 0;
  bool Destructed() const noexcept { return FDestructed; }
  // Input read after "restart" but not executed; the new run executes it first.
  void SetRestartInput(std::string input) { FRestartInput = std::move(input); }
  // When "restart" asked for it, replaces this process by a new run of the program with the same
  // command line; returns only when that failed (reported with CommonError). The most derived
  // Destruct calls it as the very last step of the shut-down.
  void RestartIfRequested();

  TCustomSplashScreen* FSplashScreen = nullptr;

 private:
  std::string FRestartInput;

  std::unique_ptr<TArguments> FArguments;
  std::unique_ptr<TApplicationModuleManager> FModuleManager;
  std::atomic<bool> FRestartAfterClose{false};
  bool FInitialized = false;
  bool FDestructed = false;
  std::atomic<bool> FTerminated{false};
  std::unique_ptr<TApplicationStatistics> FStatistics;
  std::unique_ptr<TDictionary> FDictionary;
  std::uint64_t FInitializationSequenceTime = 0;
};

// The one application object; the console control handler and the exit commands reach it here.
extern TCommonApplication* ApplicationInstance;

class TUIApplication : public TCommonApplication {
 public:
  TUIApplication();
  ~TUIApplication() override;

 protected:
  void AddArguments() override;
  void Finalize() override;
  bool MinimizedRequested() const;

 private:
  std::unique_ptr<TSwitchArgument> FMinimizedArgument;
};

class TConsoleApplication : public TUIApplication {
 public:
  // Installs the console control handler.
  TConsoleApplication();
  ~TConsoleApplication() override;
  void Destruct() override;
  void Run() override;
  // A console control event ended the application.
  virtual void AbortBySystem();
  bool AbortedBySystem() const noexcept { return FAbortedBySystem.load(std::memory_order_relaxed); }

 protected:
  void Initialize() override;
  virtual void PauseBeforeExit();

 private:
  std::atomic<bool> FAbortedBySystem{false};
  std::unique_ptr<class IOutputInfo> FConsoleOutput;
  std::unique_ptr<TCustomSplashScreen> FOwnSplashScreen;
};

// Runs the startup text, then every line of standard input, on its own thread.
class TConsoleReader : public TKwThread {
 public:
  using TReadInputText = std::function<void(const std::string&)>;
  TConsoleReader();
  ~TConsoleReader() override;
  void SetOnReadInputText(TReadInputText handler) { FOnReadInputText = std::move(handler); }
  // Receives the complaint about an input line it could not take (too long); without a handler
  // the complaint goes to standard error.
  void SetOnInputError(TReadInputText handler) { FOnInputError = std::move(handler); }
  void SetStartupText(std::string text) { FStartupText = std::move(text); }
  // Input read from standard input but not yet handled; ask once the thread has ended.
  std::string UnreadInput() const;
  // True while the startup text is being handled; only the reader thread (a command) asks.
  bool RunningStartupText() const noexcept { return FRunningStartupText; }

 protected:
  void Execute() override;
  void TerminatedSet() override;

 private:
  void Handle(const std::string& text);
  void InputError(const std::string& message);

  TReadInputText FOnReadInputText;
  TReadInputText FOnInputError;
  std::string FStartupText;
  bool FRunningStartupText = false;
  std::unique_ptr<platform::StdinLineReader> FInput;
};

class TCommandConsoleApplication : public TConsoleApplication {
 public:
  TCommandConsoleApplication();
  ~TCommandConsoleApplication() override;
  void Run() override;
  void Terminate() override;

  void ProcessLine(const std::string& line);
  void ExecuteCommand(const std::string& shortcut, const std::string& parameters);
  TCommands* Commands() const noexcept { return FCommands.get(); }
  bool RunningStartupCommands() const noexcept override;

  // Splits text into lines at CR, LF or CR LF and processes each.
  virtual void HandleInputText(const std::string& text);

 protected:
  void AddArguments() override;
  void Initialize() override;
  void Finalize() override;
  void DoRun() override;
  void PauseBeforeExit() override {}
  virtual void HandleCommandError(TCustomCommand* command, const std::exception& error);
  // A line whose first word names no command: a subclass may hand it to one of its commands,
  // which then gets the whole line as its parameters (a protocol's bare move). Null leaves the
  // line to the "Valid command" error.
  virtual TCustomCommand* CommandForUnknownLine(const std::string&, const std::string&) { return nullptr; }

  std::unique_ptr<TCommands> FCommands;

 private:
  std::unique_ptr<TConsoleReader> FConsoleReader;
  std::unique_ptr<TFileNameArgument> FStartupArgument;
};

// The splash screen of a console program.
class TCustomSplashScreen {
 public:
  virtual ~TCustomSplashScreen() = default;
  virtual void Show() = 0;
  virtual void AddMessage(const std::string& text) = 0;
  virtual void Hide() {}
};

class TConsoleSplashScreen : public TCustomSplashScreen {
 public:
  void Show() override;
  void AddMessage(const std::string& text) override;
  bool FShowVersionInfo = true;
};
