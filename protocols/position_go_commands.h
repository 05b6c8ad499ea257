// The two UCI commands that carry a game: "position" sets up the engine's board and plays the
// game's moves on it; "go" turns the interface's limits into the engine's levels and starts the
// search, which runs on the engine's own thread and ends with "bestmove". USI uses both unchanged.
#pragma once
#include <exception>
#include <string>
#include <vector>

#include "engine/common_engine.h"

// "position startpos|fen F|sfen F [moves m1 m2 ...]". An illegal move is refused with its place
// in the list; the moves before it stay played.
class TPositionCommand : public TEngineCommand {
 public:
  TPositionCommand();
  std::string GetSyntax() const override { return "[fen {FEN} | sfen {SFEN} | startpos] moves {game moves}"; }
  void Execute(const std::string& parameters) override;
};

// "go" with any of searchmoves, infinite, depth, mate, movetime, nodes, movestogo, wtime, btime,
// winc, binc, and "ponder" (a ponder search when the engine can ponder; else an ordinary one).
// Depth, mate, movetime and nodes make the level (the last one given wins); without one the
// clocks do, the own clock being the side to move's. A line that limits nothing (only
// searchmoves or ponder) searches until "stop", as "infinite" does.
//
// "searchmoves" takes the moves up to the next keyword; each must be a legal move of the
// position, and none at all leaves every move to the search.
//
// Every "go" ends in one "bestmove". A line that is refused (an unknown word, a searchmoves word
// that is no legal move, a duplicate) is reported as an error, and then answered as a search of
// one ply over all moves would answer it (the book's move, or "bestmove 0000" only without a
// legal move) before the next line is read. A "go" while a search runs is refused with "Engine
// is running." before its words are read, and nothing else: that search's best move is the
// answer.
class TGoCommand : public TEngineCommand {
 public:
  // The keywords in the order the syntax text and the parse error list them.
  static const std::vector<std::string> Keywords;

  TGoCommand();
  std::string GetSyntax() const override;
  void Execute(const std::string& parameters) override;

 private:
  // Reports the refusal and answers it with the best move of a one-ply search.
  void AnswerRefusal(const std::exception& error);
};
