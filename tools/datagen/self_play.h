// One game of the strong engine against itself, for the training data of the evaluation: a few
// random legal plies from the start position (the game's, or one of an openings file) so that
// games differ, then every move searched to a fixed node count. Each searched position that the trainer can learn from
// is kept with the search score; the game's result labels them all once the game is over.
//
// Game end (checked before each search):
//   by the rules: mate, stalemate, a position on the board for the third time, fifty moves without
//   a capture or pawn move, material that can mate neither way (strong::DrawByRules);
//   adjudicated (TAdjudicator): a win once the search has found a mate, or once the score (White's
//   view) has stayed at WinScore or beyond for the same side over WinPlies plies in a row; a draw
//   once it has stayed within +-DrawScore over DrawPlies plies in a row after move DrawFromMove; a
//   draw at move MaxMoves (never reached in practice: the fifty-move rule ends games sooner).
// Kept: positions searched by the engine that are not in check, whose best move is neither a
// capture nor a promotion, and whose score is no mate.
// Opening: RandomPlies plies chosen uniformly among the legal moves; an opening is drawn again when
// it ends the game or when the search scores it outside +-OpeningLimit (so that games start
// balanced). Games from the same opening repeat each other: the caller passes them over by
// OpeningKey (game_writer.h).
#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "core/coty.h"
#include "search/strong/quick_search.h"
#include "tools/datagen/training_record.h"

namespace datagen {

// Scores in thousandths of a pawn. The win margin, from 3,000 games played out without any
// adjudication at 5000 nodes a move: a streak of 3 pawns over 8 plies named the wrong winner of 103
// of the 2,354 games it would have ended (4.4 %), 5 pawns of 20 (0.9 %), 7 pawns of 2, 10 pawns over
// 4 plies of 1; 8 pawns and more over 6 or 8 plies and a found mate named none wrongly. 20 pawns over
// 6 plies keeps a wide gap to those and, with the found mate, still ends 2,275 of the 2,275 won
// games early (saving 5 % of the plies played). The draw rule named no decisive game drawn.
struct TSelfPlaySettings {
  std::uint64_t Nodes = 5000;
  int RandomPlies = 8;
  int OpeningLimit = 1500;  // side to move's view
  int WinScore = 20000;
  int WinPlies = 6;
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

// Where a game starts, before its random plies: a position with its clocks.
struct TStartPosition {
  Tpozice Pozice = ZakladniPozice;
  int Halfmoves = 0;
  int Fullmove = 1;
};

struct TSelfPlayGame {
  TStartPosition Start;
  std::vector<TTah1> Moves;  // from the start position, the random plies first
  int RandomPlies = 0;
  std::uint64_t OpeningKey = 0;  // the key of the position after the opening
  // The kept positions with their clocks, scores (centipawns, White's view) and the game's result.
  std::vector<TTrainingRecord> Positions;
  int WhiteHalfPoints = 1;  // 2 White won, 1 drawn, 0 Black won
  TGameEnd End = TGameEnd::Stopped;
};

// The adjudication by the streak of scores, fed the score of every searched position in turn.
class TAdjudicator {
 public:
  explicit TAdjudicator(const TSelfPlaySettings& settings) noexcept : FSettings(settings) {}
  // The search's score of the position (thousandths, White's view, mates as in score.h) and the
  // position's move number. Returns AdjudicatedWin (with whiteHalfPoints 2 or 0), AdjudicatedDraw
  // (whiteHalfPoints 1), or Stopped while the game goes on.
  TGameEnd Add(int whiteScore, int fullmove, int& whiteHalfPoints) noexcept;

 private:
  TSelfPlaySettings FSettings;
  int FWinPlies = 0, FWinSign = 0, FDrawPlies = 0;
};

// Plays one game; the same seed and settings give the same game. Returns a game that ended with
// TGameEnd::Stopped (and must be thrown away) as soon as stop is raised.
TSelfPlayGame PlayGame(strong::TQuickSearch& search, const TSelfPlaySettings& settings, std::uint64_t seed,
                       const std::atomic<bool>& stop, const TStartPosition& start = {});

// The kept positions as lines (RecordLine), at most `limit` of them.
std::string PositionLines(const TSelfPlayGame& game, std::size_t limit = SIZE_MAX);
// The game in PGN, numbered `round`, readable by quorlin-book build.
std::string GameToPgn(const TSelfPlayGame& game, std::uint64_t round);
// "1-0", "1/2-1/2", "0-1".
const char* ResultText(int whiteHalfPoints) noexcept;
// Why the game ended, in words.
const char* EndText(TGameEnd end) noexcept;

}  // namespace datagen
