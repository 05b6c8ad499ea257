// The protocol base and the commands that choose a protocol.
//
// Until an interface announces itself the program is a console. The first of "uci", "usi" and
// "xboard" installs a protocol: the engine gets the protocol's output, the protocol's commands
// join the application's command table, and the three choosing commands are disabled. Every line
// is still executed by the shell's dispatcher; a protocol only contributes commands, a hook for
// lines that name no command, and the analyze-mode switch.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/internal_engine.h"
#include "shell/commands.h"

class TConsoleEngine;

class TCommonProtocol {
 public:
  virtual ~TCommonProtocol() = default;

  virtual void SetAnalyzeMode(bool value) { FAnalyzeMode = value; }
  // Makes the protocol's commands; subclasses call the base first, then add theirs.
  virtual void Initialize() {
    FCommands.clear();
    FNewCommands.clear();
  }
  // A line whose first word names no command: the protocol's command that takes the whole line
  // (a bare move), or null.
  virtual TCustomCommand* CommandForUnknownLine(const std::string&, const std::string&) const { return nullptr; }

  // Hands an engine command the engine and appends the command; returns it for further set-up.
  TCustomCommand* AddCommand(std::unique_ptr<TCustomCommand> command);
  template <class TCommand>
  TCommand* AddCommand(std::unique_ptr<TCommand> command) {
    TCommand* added = command.get();
    AddCommand(std::unique_ptr<TCustomCommand>(std::move(command)));
    return added;
  }
  // The commands made by Initialize and not yet handed over, in order; the application's table
  // takes them.
  std::vector<std::unique_ptr<TCustomCommand>> TakeNewCommands() { return std::move(FNewCommands); }
  // Every command of the protocol in order; the table owns them once installed.
  const std::vector<TCustomCommand*>& Commands() const noexcept { return FCommands; }

  void SetInternalEngine(TInternalEngine* engine) noexcept { FInternalEngine = engine; }
  TInternalEngine* InternalEngine() const noexcept { return FInternalEngine; }
  bool AnalyzeMode() const noexcept { return FAnalyzeMode; }

 protected:
  std::vector<TCustomCommand*> FCommands;
  TInternalEngine* FInternalEngine = nullptr;
  bool FAnalyzeMode = false;

 private:
  std::vector<std::unique_ptr<TCustomCommand>> FNewCommands;
};

// A command's error as the interface reads it: "Command " + the command's name + ": " + the
// message, or the message alone when no command is known.
std::string CommandErrorText(const TCustomCommand* command, const std::string& message);

// A command that chooses a protocol; it reaches the console application.
class TProtocolCommand : public TSimpleCommand {
 public:
  using TSimpleCommand::TSimpleCommand;
  void SetConsoleEngine(TConsoleEngine* application) noexcept { FConsoleEngine = application; }

 protected:
  TConsoleEngine* FConsoleEngine = nullptr;
};

// The three choosing commands; each protocol's unit implements its own.
class TUCICommand;
class TUSICommand;
class TXBoardCommand;
std::unique_ptr<TProtocolCommand> CreateUCICommand();
std::unique_ptr<TProtocolCommand> CreateUSICommand();
std::unique_ptr<TProtocolCommand> CreateXBoardCommand();
