// The WinBoard/XBoard protocol (CECP), chosen by the console command "xboard".
//
// Like every protocol it only adds commands to the shell's table; each line is still executed by
// the shell's dispatcher on the reader thread. The protocol keeps the play state:
//
//   state       auto play   analyze mode   the engine
//   force       false       false          only records the moves it is given (the initial state)
//   playing     true        false          answers each user move by thinking and moving
//   analyzing   false       true           analyses the current board until "exit"
//
// A search belongs to the board it started on. A command that changes the board or the play
// state under a search thinking about the engine's own move cancels that search, whose move is
// then never announced; in analyze mode the analysis follows the board, stopped before the change
// and started again on the new board.
//
// Moves arrive as "usermove e2e4", or bare ("e2e4") from an interface of protocol version 1 and
// from one that has not accepted the feature "usermove"; a bare move is the same command.
//
// Asked to move (in the playing state), the engine answers a board without a legal move by its
// result ("0-1 {Black mates}", "1/2-1/2 {Stalemate}") and plays on XBoard's default clock, 40
// moves in 5 minutes, when no level was set.
//
// Pondering ("hard", the option "Ponder"): after its move in the playing state the engine ponders
// by itself on the reply it expects (it names it first: "Hint: e7e5"). That very reply turns the
// ponder search into the search of the engine's next move, on the clock from then on; any other
// command that changes the board or the play state cancels the ponder search like any search.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "protocols/common_protocol.h"
#include "protocols/winboard_engine_output.h"

class TWinBoardProtocol : public TCommonProtocol {
 public:
  // Analyze mode disables "Go". "Analyze" and "Exit" are taken in either mode: a repeated
  // "analyze" lets the analysis go on, and "exit" outside analyze mode has nothing to leave.
  void SetAnalyzeMode(bool value) override;
  // The protocol's commands in their order.
  void Initialize() override;
  // "usermove" for a bare move, where the protocol lets the interface send one.
  TCustomCommand* CommandForUnknownLine(const std::string& shortcut, const std::string& parameters) const override;

  int ProtocolVersion() const noexcept { return FProtocolVersion; }
  void SetProtocolVersion(int value) noexcept { FProtocolVersion = value; }
  // The interface's answer to a feature ("accepted usermove", "rejected usermove").
  void SetFeatureAccepted(const std::string& feature, bool accepted);
  // Whether bare moves are moves: protocol version 1, or "usermove" not accepted.
  bool BareMoves() const noexcept { return FProtocolVersion < 2 || !FUserMoveAccepted; }
  // Whether the engine answers a user move by thinking and moving (false: force mode).
  bool AutoPlay() const noexcept { return FAutoPlay; }
  void SetAutoPlay(bool value) noexcept { FAutoPlay = value; }

  // Whether the protocol holds the command and it is not one of the unsupported ones.
  bool Supports(const std::string& name) const;

  // Cancels a running search: its move is neither announced nor played.
  void CancelSearch();
  // Starts an infinite analysis of the engine's board.
  void StartAnalysis();
  // The engine is to move in the playing state: the search that ends with its move, on the
  // default level when none was set; on a board without a legal move the result instead.
  void ThinkAndMove();
  // Runs a change of the board under a possible search: the search is cancelled first and, in
  // analyze mode, the analysis starts again afterwards on the board as it then is, also when the
  // change failed.
  void ChangeBoard(const std::function<void()>& change);
  // Runs a change of the root-move filter: in analyze mode like a change of the board (the
  // analysis starts again with the new set of moves), otherwise at once for the next search.
  void ChangeRootMoves(const std::function<void()>& change);
  // The opponent's move when the engine plays and ponders: the move it ponders on is played on
  // the board and the ponder search goes on as the search of the engine's reply (or, when it had
  // ended already, a new search starts). False for any other move, which the caller plays.
  bool PonderHit(const std::string& move);

 private:
  int FProtocolVersion = 1;
  bool FAutoPlay = false;
  bool FUserMoveAccepted = false;
  // "go" is refused in analyze mode.
  TCustomCommand* FGoCommand = nullptr;
  TCustomCommand* FUserMoveCommand = nullptr;
};

// "xboard": installs the WinBoard output and the protocol; it answers nothing, as the interface
// sends "protover" next.
class TXBoardCommand : public TProtocolCommand {
 public:
  TXBoardCommand();
  void ExecuteNoParam() override;
};
