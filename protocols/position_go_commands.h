// The two UCI commands that carry a game: "position" sets up the engine's board and plays the
// game's moves on it; "go" turns the interface's limits into the engine's levels and starts the
// search, which runs on the engine's own thread and ends with "bestmove". USI uses both unchanged.
#pragma once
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

// "go" with any of searchmoves (last, takes the rest of the line), infinite, depth, mate,
// movetime, nodes, movestogo, wtime, btime, winc, binc, and "ponder" (a ponder search when the
// engine can ponder; else an ordinary one). Depth, mate, movetime and nodes make the level (the
// last one given wins); without one the clocks do, the own clock being the side to move's.
class TGoCommand : public TEngineCommand {
 public:
  // The keywords in the order the syntax text and the parse error list them.
  static const std::vector<std::string> Keywords;

  TGoCommand();
  std::string GetSyntax() const override;
  void Execute(const std::string& parameters) override;
};
