// The WinBoard commands except the clock and limit commands (winboard_level_commands.h).
//
// Four kinds: the play-state commands reach the protocol (TWinBoardProtocolCommand), the others
// act on the engine with parameters (TWinBoardEngineCommand) or without (TWinBoardSimpleCommand),
// and the commands the protocol names but this engine does not support raise "<name> command is
// not supported." (TWinBoardUnsupportedCommand).
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/internal_engine.h"
#include "protocols/set_option_command.h"
#include "protocols/winboard_engine_output.h"

class TWinBoardProtocol;

// The engine's output as the WinBoard output; raises when it is another.
TWinBoardEngineOutput& WinBoardOutputOf(TInternalEngine* engine);

// An engine command with a syntax text for help.
class TWinBoardEngineCommand : public TEngineCommand {
 public:
  TWinBoardEngineCommand(const std::string& className, std::string syntax, const std::string& description);
  std::string GetSyntax() const override { return FSyntax; }

 protected:
  // The engine's output as the WinBoard output.
  TWinBoardEngineOutput& Output() const;

 private:
  std::string FSyntax;
};

// An engine command without parameters.
class TWinBoardSimpleCommand : public TSimpleEngineCommand {
 public:
  TWinBoardSimpleCommand(const std::string& className, const std::string& description);

 protected:
  TWinBoardEngineOutput& Output() const;
};

// The link of a command that changes the board or the play state to the protocol, which sets
// itself when it registers the command.
class TWinBoardProtocolLink {
 public:
  virtual ~TWinBoardProtocolLink() = default;
  void SetWinBoardProtocol(TWinBoardProtocol* protocol) noexcept { FWinBoardProtocol = protocol; }

 protected:
  TWinBoardProtocol* FWinBoardProtocol = nullptr;
};

class TWinBoardProtocolCommand : public TWinBoardEngineCommand, public TWinBoardProtocolLink {
 public:
  using TWinBoardEngineCommand::TWinBoardEngineCommand;
};

class TWinBoardSimpleProtocolCommand : public TWinBoardSimpleCommand, public TWinBoardProtocolLink {
 public:
  using TWinBoardSimpleCommand::TWinBoardSimpleCommand;
};

class TWinBoardUnsupportedCommand : public TUnsupportedCommand {
 public:
  TWinBoardUnsupportedCommand(const std::string& className, std::string syntax, const std::string& description);
  std::string GetSyntax() const override { return FSyntax; }

 private:
  std::string FSyntax;
};

// --- The play state -------------------------------------------------------------------------

// "protover N": stores the version and sends the feature list.
class TProtoVerCommand : public TWinBoardProtocolCommand {
 public:
  TProtoVerCommand();
  void Execute(const std::string& parameters) override;
};

// The start position, the clocks back to 0, and the playing state.
class TNewCommand : public TWinBoardProtocolCommand {
 public:
  TNewCommand();
  void Execute(const std::string& parameters) override;
};

// Force mode: moves are only recorded. Cancels a search about the engine's own move.
class TForceCommand : public TWinBoardProtocolCommand {
 public:
  TForceCommand();
  void Execute(const std::string& parameters) override;
};

// Analyze mode: an infinite search of the board, following every change of it. Sent again in
// analyze mode it lets the analysis go on.
class TAnalyzeCommand : public TWinBoardProtocolCommand {
 public:
  TAnalyzeCommand();
  void Execute(const std::string& parameters) override;
};

// "go": the playing state, and a search that ends with the engine's move (a ponder search gives
// way to it).
class TWinBoardGoCommand : public TWinBoardProtocolCommand {
 public:
  TWinBoardGoCommand();
  void Execute(const std::string& parameters) override;
};

// "exit": leaves analyze mode; the analysis ends without a move. Outside analyze mode it does
// nothing.
class TWinBoardExitCommand : public TWinBoardProtocolCommand {
 public:
  TWinBoardExitCommand();
  void Execute(const std::string& parameters) override;
};

// The playing state for the other colour: the engine thinks after the next user move.
class TPlayOtherCommand : public TWinBoardProtocolCommand {
 public:
  TPlayOtherCommand();
  void Execute(const std::string& parameters) override;
};

// The interface's move. A move the engine refuses is answered "Illegal move: " + the move and
// leaves the board as it was; otherwise, in the playing state, the engine thinks and moves. The
// move the engine ponders on turns the ponder search into that thinking; any other move ends the
// ponder search unanswered first.
class TUserMoveCommand : public TWinBoardProtocolCommand {
 public:
  TUserMoveCommand();
  void Execute(const std::string& parameters) override;
};

// "?": move now; the search still announces and plays its move.
class TQuestionMarkCommand : public TWinBoardSimpleCommand {
 public:
  TQuestionMarkCommand();
  void ExecuteNoParam() override;
};

// The game has ended: a search is cancelled without its move. The result is not read.
class TResultCommand : public TWinBoardProtocolCommand {
 public:
  TResultCommand();
  void Execute(const std::string& parameters) override;
};

// A position from a FEN. A text the position reader complains about leaves the board as it was,
// and so does a board no game reaches (a side without its king or with two, a pawn on the first
// or last rank, the side not to move in check), which the interface's user is told of.
class TSetBoardCommand : public TWinBoardProtocolCommand {
 public:
  TSetBoardCommand();
  void Execute(const std::string& parameters) override;
};

// One move back.
class TUndoCommand : public TWinBoardSimpleProtocolCommand {
 public:
  TUndoCommand();
  void ExecuteNoParam() override;
};

// Two moves back, the user's last move and the engine's.
class TRemoveCommand : public TWinBoardSimpleProtocolCommand {
 public:
  TRemoveCommand();
  void ExecuteNoParam() override;
};

// --- Engine commands ------------------------------------------------------------------------

// Counted, parameters not read: "name", "ics".
class TCountOnlyCommand : public TWinBoardEngineCommand {
 public:
  using TWinBoardEngineCommand::TWinBoardEngineCommand;
};

// "accepted FEATURE" and "rejected FEATURE": the interface's answer to a feature; the protocol
// keeps the one that decides how moves arrive ("usermove").
class TFeatureAnswerCommand : public TWinBoardProtocolCommand {
 public:
  TFeatureAnswerCommand(const std::string& className, bool accepted);
  void Execute(const std::string& parameters) override;

 private:
  bool FAccepted;
};

class TAcceptedCommand : public TFeatureAnswerCommand {
 public:
  TAcceptedCommand();
};

class TRejectedCommand : public TFeatureAnswerCommand {
 public:
  TRejectedCommand();
};

class TNameCommand : public TCountOnlyCommand {
 public:
  TNameCommand();
};

class TICSCommand : public TCountOnlyCommand {
 public:
  TICSCommand();
};

// A game variant from the registry by name.
class TVariantCommand : public TWinBoardEngineCommand {
 public:
  TVariantCommand();
  void Execute(const std::string& parameters) override;
};

// Toggles the option "Random Play".
class TRandomCommand : public TWinBoardSimpleCommand {
 public:
  TRandomCommand();
  void ExecuteNoParam() override;
};

// "pong " + the identifier, once the commands before it are done.
class TPingCommand : public TWinBoardEngineCommand {
 public:
  TPingCommand();
  void Execute(const std::string& parameters) override;
};

// The opponent offers a draw: "offer draw" when the draw manager accepts, else nothing.
class TDrawCommand : public TWinBoardSimpleCommand {
 public:
  TDrawCommand();
  void ExecuteNoParam() override;
};

class THintCommand : public TWinBoardSimpleCommand {
 public:
  THintCommand();
  void ExecuteNoParam() override;
};

// The book moves of the position; refused while a search runs, which owns the searcher.
class TBkCommand : public TWinBoardSimpleCommand {
 public:
  TBkCommand();
  void ExecuteNoParam() override;
};

// Commands without effect: "computer".
class TNoEffectCommand : public TWinBoardSimpleCommand {
 public:
  using TWinBoardSimpleCommand::TWinBoardSimpleCommand;
  void ExecuteNoParam() override {}
};

// "hard": pondering on (the option "Ponder"). The engine ponders after its next move.
class THardCommand : public TWinBoardSimpleCommand {
 public:
  THardCommand();
  void ExecuteNoParam() override;
};

// "easy": pondering off; a ponder search running now ends without a word.
class TEasyCommand : public TWinBoardSimpleProtocolCommand {
 public:
  TEasyCommand();
  void ExecuteNoParam() override;
};

// "ponder on" and "ponder off": "hard" and "easy" in Crafty's words, which Scid sends.
class TPonderCommand : public TWinBoardProtocolCommand {
 public:
  TPonderCommand();
  void Execute(const std::string& parameters) override;
};

// "book on" and "book off": the option "Own Book" (PyChess sends "book off" to an analyser that
// shows book moves).
class TBookCommand : public TWinBoardEngineCommand {
 public:
  TBookCommand();
  void Execute(const std::string& parameters) override;
};

// A command of the protocol's own that stands for a number option of the engine: "N" sets the
// option to N brought into the option's range; a text that is no number is refused.
class TNumberOptionCommand : public TWinBoardEngineCommand {
 public:
  TNumberOptionCommand(const std::string& className, std::string syntax, const std::string& description,
                       std::string option, std::string expected);
  void Execute(const std::string& parameters) override;

 private:
  std::string FOption;
  std::string FExpected;  // what the parse error names
};

// "memory N": the engine may use N megabytes: the table's size (the option "Hash").
class TMemoryCommand : public TNumberOptionCommand {
 public:
  TMemoryCommand();
};

// "cores N": the engine may use N processor cores: the strong search's threads (the option
// "Threads"), from the next search on.
class TCoresCommand : public TNumberOptionCommand {
 public:
  TCoresCommand();
};

class TComputerCommand : public TNoEffectCommand {
 public:
  TComputerCommand();
};

// Thinking lines on or off.
class TPostCommand : public TWinBoardSimpleCommand {
 public:
  TPostCommand();
  void ExecuteNoParam() override;
};

class TNoPostCommand : public TWinBoardSimpleCommand {
 public:
  TNoPostCommand();
  void ExecuteNoParam() override;
};

// The contempt from the two ratings: -50 when the engine is rated higher, +50 when lower.
class TRatingCommand : public TWinBoardEngineCommand {
 public:
  TRatingCommand();
  void Execute(const std::string& parameters) override;
};

class TPauseCommand : public TWinBoardSimpleCommand {
 public:
  TPauseCommand();
  void ExecuteNoParam() override;
};

class TResumeCommand : public TWinBoardSimpleCommand {
 public:
  TResumeCommand();
  void ExecuteNoParam() override;
};

// "option Name=Value": one engine option from the feature list.
class TOptionCommand : public TCommonSetOptionCommand {
 public:
  TOptionCommand();
  std::string GetSyntax() const override { return "Name[=Value]"; }
  void Execute(const std::string& parameters) override;
};

// The root-move filter: "exclude", "include", "excludeall", "includeall" ("exclude all" and
// "include all" as XBoard writes them). A move must be legal on the board. In analyze mode the
// analysis starts again with the new set of moves; otherwise the set applies from the next search.
class TExcludeCommand : public TWinBoardProtocolCommand {
 public:
  TExcludeCommand();
  void Execute(const std::string& parameters) override;
};

class TIncludeCommand : public TWinBoardProtocolCommand {
 public:
  TIncludeCommand();
  void Execute(const std::string& parameters) override;
};

class TExcludeAllCommand : public TWinBoardSimpleProtocolCommand {
 public:
  TExcludeAllCommand();
  void ExecuteNoParam() override;
};

class TIncludeAllCommand : public TWinBoardSimpleProtocolCommand {
 public:
  TIncludeAllCommand();
  void ExecuteNoParam() override;
};

// ".": the status line, and the current line when "UCI_ShowCurrLine" is on.
class TDotCommand : public TWinBoardSimpleCommand {
 public:
  TDotCommand();
  void ExecuteNoParam() override;
};

// --- Unsupported ----------------------------------------------------------------------------

class TEditCommand : public TWinBoardUnsupportedCommand {
 public:
  TEditCommand();
};

class TSetScoreCommand : public TWinBoardUnsupportedCommand {
 public:
  TSetScoreCommand();
};

class TEGTPathCommand : public TWinBoardUnsupportedCommand {
 public:
  TEGTPathCommand();
};
