// One game of the strong engine against itself, for the training data of the evaluation: a few
// random legal plies from the start position so that games differ, then every move searched to a
// fixed node count. Each searched position that the tuner can learn from is kept with the search
// score; the game's result labels them all once the game is over.
//
// Game end (checked before each search):
//   by the rules: mate, stalemate, a position on the board for the third time, fifty moves without
//   a capture or pawn move, material that can mate neither way (strong::DrawByRules);
//   adjudicated: a win once the score (White's view) has stayed at WinScore or beyond for the same
//   side over WinPlies plies in a row (four moves each by default); a draw once it has stayed within
//   +-DrawScore over DrawPlies plies in a row (ten moves each) after move DrawFromMove; a draw at
//   move MaxMoves (never reached in practice: the fifty-move rule ends games sooner).
// Kept: positions searched by the engine that are not in check, whose best move is neither a
// capture nor a promotion, and whose score is no mate.
// Opening: RandomPlies plies chosen uniformly among the legal moves; an opening is drawn again when
// it ends the game, when the search scores it outside +-OpeningLimit (so that games start
// balanced) or when the caller has seen it already (so that no two games repeat).
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/coty.h"
#include "search/strong/quick_search.h"

namespace datagen {

struct TSelfPlaySettings {
  std::uint64_t Nodes = 5000;
  int RandomPlies = 8;
  int OpeningLimit = 1500;  // thousandths of a pawn, side to move's view
  int WinScore = 3000;
  int WinPlies = 8;
  int DrawScore = 100;
  int DrawPlies = 20;
  int DrawFromMove = 40;
  int MaxMoves = 400;
};

enum class TGameEnd {
  Mate,
  Stalemate,
  Repetition,
  FiftyMoves,
  DeadDraw,
  AdjudicatedWin,
  AdjudicatedDraw,
  MoveLimit,
  Stopped
};

struct TKeptPosition {
  std::string Fen;  // the whole FEN, clocks included
  int Score;        // centipawns, White's view
};

struct TSelfPlayGame {
  std::vector<TTah1> Moves;  // from the start position, the random plies first
  int RandomPlies = 0;
  std::vector<TKeptPosition> Positions;
  int WhiteHalfPoints = 1;  // 2 White won, 1 drawn, 0 Black won
  TGameEnd End = TGameEnd::Stopped;
};

// Whether the opening's position (its key) is new; called once per drawn opening. May be empty.
using TOpeningFilter = std::function<bool(std::uint64_t key)>;

// Plays one game; the same seed and settings give the same game. Returns a game that ended with
// TGameEnd::Stopped (and must be thrown away) as soon as stop is raised.
TSelfPlayGame PlayGame(strong::TQuickSearch& search, const TSelfPlaySettings& settings, std::uint64_t seed,
                       const std::atomic<bool>& stop, const TOpeningFilter& newOpening = {});

// The kept positions as lines "FEN | result | score": result 1.0, 0.5 or 0.0 for White, score in
// centipawns from White's view. At most `limit` lines.
std::string PositionLines(const TSelfPlayGame& game, std::size_t limit = SIZE_MAX);
// The game in PGN, numbered `round`, readable by quorlin-book build.
std::string GameToPgn(const TSelfPlayGame& game, std::uint64_t round);
// "1-0", "1/2-1/2", "0-1".
const char* ResultText(int whiteHalfPoints) noexcept;
// Why the game ended, in words.
const char* EndText(TGameEnd end) noexcept;

}  // namespace datagen
