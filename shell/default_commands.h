// The console's built-in commands: help, exit, quit, restart, about, state, system information and
// the show-file commands.
#pragma once
#include <string>

#include "shell/commands.h"

class THelpCommand : public TCustomCommand {
 public:
  // Announces itself with "Enter 'help' for list of all commands.".
  explicit THelpCommand(TCommands* commands);
  std::string GetSyntax() const override { return "[{empty} or a valid command]"; }
  void Execute(const std::string& parameters) override;

 private:
  TCommands* FCommands;
};

class TExitCommand : public TSimpleCommand {
 public:
  TExitCommand() : TExitCommand("TExitCommand") {}
  void ExecuteNoParam() override;

 protected:
  explicit TExitCommand(const std::string& className);
};

class TQuitCommand : public TExitCommand {
 public:
  TQuitCommand() : TExitCommand("TQuitCommand") {}
};

class TRestartCommand : public TExitCommand {
 public:
  TRestartCommand();
  void ExecuteNoParam() override;
};

class TAboutCommand : public TSimpleCommand {
 public:
  TAboutCommand();
  void ExecuteNoParam() override;
};

class TStateCommand : public TSimpleCommand {
 public:
  TStateCommand();
  void ExecuteNoParam() override;
};

class TSystemInfoCommand : public TSimpleCommand {
 public:
  TSystemInfoCommand();
  void ExecuteNoParam() override;
};

// Opens a file with the desktop's associated application, without waiting.
class TShowFileCommand : public TSimpleCommand {
 public:
  TShowFileCommand(const std::string& shortcut, const std::string& description, const std::string& fileName);
  void ExecuteNoParam() override;

 private:
  std::string FFileName;
};

// The files the show-file commands may open; an empty name means the object does not exist.
struct TShowFileTargets {
  std::string LogFile;
  std::string MainConfigurationFile;
  std::string LocalConfigurationFile;
};

class TDefaultCommands : public TCommands {
 public:
  explicit TDefaultCommands(const TShowFileTargets& targets);
};
