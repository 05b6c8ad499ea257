/*
 * Judges positions and moves on top of the move generator and the attack test. PositionProblem
 * finds the first reason why a position cannot be played, as text, or returns an empty string.
 * IsLegalMove looks a move up among the generated ones, and BoardResultText turns the verdict of
 * BoardOutcome into a result line.
 */
#include "engine/position_status.h"

#include <exception>

#include "core/rutiny.h"
#include "core/rychle.h"

namespace {

bool WhiteToMove(const Tpozice& pozice) { return (pozice.stav.b & bBilyTahne) != 0; }

}  // namespace

std::string PositionProblem(const Tpozice& pozice) {
  int kings[2] = {0, 0};  // White, Black
  int kingSquare[2] = {0, 0};
  bool pawnOnEdge = false;
  for (int square = 0; square < 64; ++square) {
    // Positive codes are White's, negative ones Black's; an empty square falls to side 1, which
    // matters only for kings.
    const std::int8_t piece = pozice.sch[square];
    const int side = piece > 0 ? 0 : 1;
    if (piece == kral || piece == -kral) {
      ++kings[side];
      kingSquare[side] = square;
    }
    // Squares run file by file: square 39 is file 39 / 8 = 4, rank 39 % 8 = 7.
    const int rank = square % 8;
    if ((piece == pesec || piece == -pesec) && (rank == 0 || rank == 7)) pawnOnEdge = true;
  }
  const char* names[2] = {"White", "Black"};
  // The king counts come first, because kingSquare is meaningful only with exactly one king a
  // side.
  for (int side = 0; side < 2; ++side) {
    if (kings[side] == 0) return std::string(names[side]) + " has no king";
    if (kings[side] > 1) return std::string(names[side]) + " has " + std::to_string(kings[side]) + " kings";
  }
  if (pawnOnEdge) return "a pawn stands on the first or last rank";
  // The king of the side that has just moved may not stand in check.
  const bool whiteToMove = WhiteToMove(pozice);
  const int resting = whiteToMove ? 1 : 0;
  if (JePoleNapadeno(kingSquare[resting] / 8, kingSquare[resting] % 8, whiteToMove, pozice.sch))
    return "the side not to move is in check";
  return {};
}

bool IsLegalMove(const Tpozice& pozice, const std::string& move) {
  TTah1 tah{};
  TTahy legal;
  try {
    tah = TextNaTah(move, !WhiteToMove(pozice));
    GenerujTahy(pozice, legal);
  } catch (const std::exception&) {
    // Text that cannot be parsed counts as not legal, as does a failed generation.
    return false;
  }
  // The list is filled from index 1. Moves that differ only in promena are different moves.
  for (int k = 1; k <= legal.poctah; ++k)
    if (legal.t[k].p1 == tah.p1 && legal.t[k].p2 == tah.p2 && legal.t[k].promena == tah.promena) return true;
  return false;
}

TBoardOutcome BoardOutcome(const Tpozice& pozice) {
  TTahy moves;
  bool check = false;
  try {
    check = GenerujTahy(pozice, moves);
  } catch (const std::exception&) {
    // More moves than a list holds: there certainly is one.
    return TBoardOutcome::boPlaying;
  }
  // Only the lack of moves ends the game here; draws by repetition or by move count are not
  // considered.
  if (moves.poctah > 0) return TBoardOutcome::boPlaying;
  return check ? TBoardOutcome::boCheckmate : TBoardOutcome::boStalemate;
}

std::string BoardResultText(const Tpozice& pozice) {
  switch (BoardOutcome(pozice)) {
    case TBoardOutcome::boPlaying: return {};
    case TBoardOutcome::boStalemate: return "1/2-1/2 {Stalemate}";
    // The side to move is the one mated, so the other side wins.
    case TBoardOutcome::boCheckmate: return WhiteToMove(pozice) ? "0-1 {Black mates}" : "1-0 {White mates}";
  }
  return {};
}
