// Commands and the command table.
//
// Every input line names a command and may carry parameters. A command is an object with a
// shortcut (looked up without regard to ASCII letter case), a description, an enabled flag, an
// execute count and a response text that the dispatcher prints after a successful call.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TCustomCommand {
 public:
  // The shortcut defaults to the class name without a leading "T" and a trailing "Command".
  explicit TCustomCommand(const std::string& className);
  virtual ~TCustomCommand() = default;
  TCustomCommand(const TCustomCommand&) = delete;
  TCustomCommand& operator=(const TCustomCommand&) = delete;

  virtual std::string GetSyntax() const = 0;
  // Counts the call, then does the work in overrides.
  virtual void Execute(const std::string& parameters);

  // The shortcut, then a blank and the syntax when there is one ("???" when the syntax fails).
  std::string GetShortcutAndSyntax() const;
  std::string SyntaxOrFallback() const;

  const std::string& Description() const noexcept { return FDescription; }
  const std::string& Shortcut() const noexcept { return FShortcut; }
  const std::string& Response() const noexcept { return FResponse; }
  bool Enabled() const noexcept { return FEnabled; }
  std::uint64_t ExecuteCount() const noexcept { return FExecuteCount; }
  void SetDescription(const std::string& value) { FDescription = value; }
  void SetShortcut(const std::string& value) { FShortcut = value; }
  void SetResponse(const std::string& value) { FResponse = value; }
  void SetEnabled(bool value) noexcept { FEnabled = value; }
  void SetExecuteCount(std::uint64_t value) noexcept { FExecuteCount = value; }
  // Commands that the protocol names but the engine does not support are shown gray by help.
  virtual bool IsUnsupported() const noexcept { return false; }

  static std::string ShortcutFromClassName(const std::string& className);

 protected:
  std::string FResponse;

 private:
  std::string FDescription = "???";
  std::string FShortcut;
  bool FEnabled = true;
  std::uint64_t FExecuteCount = 0;
};

// A command without parameters.
class TSimpleCommand : public TCustomCommand {
 public:
  using TCustomCommand::TCustomCommand;
  std::string GetSyntax() const override { return {}; }
  // Raises "No parameters required." when parameters are given (the call still counts).
  void Execute(const std::string& parameters) override;
  virtual void ExecuteNoParam() = 0;
};

// A command the protocol names but this engine does not support.
class TUnsupportedCommand : public TCustomCommand {
 public:
  using TCustomCommand::TCustomCommand;
  // Raises "<shortcut> command is not supported.".
  void Execute(const std::string& parameters) override;
  bool IsUnsupported() const noexcept override { return true; }
};

// The command table: owns its commands, keeps them in the order added, and finds them by name
// through a sorted index rebuilt lazily after changes.
class TCommands {
 public:
  TCommands() = default;
  virtual ~TCommands() { Clear(); }
  TCommands(const TCommands&) = delete;
  TCommands& operator=(const TCommands&) = delete;

  // Takes ownership; returns the command for further set-up.
  TCustomCommand* Add(std::unique_ptr<TCustomCommand> command);
  // Takes over every command of another list in order.
  void Add(std::vector<std::unique_ptr<TCustomCommand>>& commands);
  void Delete(TCustomCommand* command);
  void Disable(TCustomCommand* command);
  void Clear();

  // The first command added under the name (blanks of stored names ignored, ASCII case folded).
  TCustomCommand* FindByString(const std::string& shortcut);
  // As FindByString, but raises the parse error "Valid command" or "Enabled command".
  TCustomCommand* FindByStringException(const std::string& shortcut);
  // The help table: name and parameters, description, execute count.
  void WriteToCommonOutput() const;

  std::size_t Count() const noexcept { return FCommands.size(); }
  TCustomCommand* Get(std::size_t index) const { return FCommands.at(index).get(); }

  static std::string LookupName(const std::string& shortcut);

 private:
  void RebuildIndex();

  bool FChanged = false;
  std::vector<std::int64_t> FCommandIndexes;
  std::vector<std::string> FCommandNamesSorted;
  std::vector<std::unique_ptr<TCustomCommand>> FCommands;
};
