// The engine program's application: the command console plus the engine, the protocol, the
// protocol-choosing commands and the engine console commands. With the command-line argument
// "bench" it runs the search benchmark instead of the console, for engine-testing frameworks.
#pragma once
#include <memory>

#include "protocols/common_protocol.h"
#include "shell/application.h"

class TSwitchArgument;

class TConsoleEngine : public TCommandConsoleApplication {
 public:
  TConsoleEngine();
  ~TConsoleEngine() override;

  // Attaches the engine (owned by the entry): gives it the console's output and registers "UCI",
  // "USI", "XBoard" and the engine console commands.
  void AssignInternalEngine(TInternalEngine* engine);
  TInternalEngine* InternalEngine() const noexcept { return FInternalEngine; }
  // Installs a protocol (the application owns it): the choosing commands are disabled, the
  // protocol is initialised and its commands join the table. Nothing happens for the current one.
  void AssignProtocol(std::unique_ptr<TCommonProtocol> protocol);
  TCommonProtocol* Protocol() const noexcept { return FProtocol.get(); }

 protected:
  // Adds "bench" to the arguments of the console.
  void AddArguments() override;
  void Initialize() override;
  void Finalize() override;
  // The console, or with "bench" the benchmark.
  void DoRun() override;
  // "Command " + name + ": " + message to the engine output's error report (the console's error
  // line while no engine is attached); an abort error is not reported.
  void HandleCommandError(TCustomCommand* command, const std::exception& error) override;
  // The protocol's command for a line that names none.
  TCustomCommand* CommandForUnknownLine(const std::string& shortcut, const std::string& parameters) override;

 private:
  // Searches the benchmark positions with the strong search at its signature depth, one line a
  // position, and ends with "N nodes M nps", the line that OpenBench and the like read; standard
  // input is never read. A console signal stops it between two positions, without that line and
  // with exit code 1.
  void RunBench();

  std::unique_ptr<TSwitchArgument> FBenchArgument;
  TInternalEngine* FInternalEngine = nullptr;
  std::unique_ptr<TCommonProtocol> FProtocol;
  TCustomCommand* FUCICommand = nullptr;
  TCustomCommand* FUSICommand = nullptr;
  TCustomCommand* FXBoardCommand = nullptr;
};
