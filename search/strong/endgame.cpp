#include "search/strong/endgame.h"

#include <algorithm>
#include <cstdlib>

#include "search/strong/draw_rules.h"
#include "search/strong/eval_params.h"
#include "search/strong/evaluate.h"
#include "search/strong/see.h"

namespace strong {

namespace {

// The endgame scales (of NormalScale) of the drawish endings.
// A side without pawns at most a minor piece ahead: with less than a rook, and with more.
constexpr int NoPawnsMinorUpScale = 0;
constexpr int NoPawnsMinorUpWithRookScale = 16;
// Rook pawns of one file with the wrong bishop or none, the defending king in the corner.
constexpr int WrongBishopScale = 0;
// Bishops of opposite colours: alone (a pawn more counts nothing, each further pawn more
// OppositeBishopsPawnScale), with a rook each, and with other pieces.
constexpr int OppositeBishopsScale = 40;
constexpr int OppositeBishopsPawnScale = 8;
constexpr int OppositeBishopsRooksScale = 88;
constexpr int OppositeBishopsPiecesScale = 108;
// Rook endings with a pawn more: the defending king in front of a lone pawn, all pawns on one wing.
constexpr int RookEndingKingInFrontScale = 24;
constexpr int RookEndingOneWingScale = 72;

// The scores of a won ending against a lone king (thousandths): a base, less a step per square
// the lone king stands from the mating corner (or from the edge), plus a step per square the
// winning king is nearer to it than the far side of the board; king, bishop and knight get a
// bonus on top, and every such score stays within KnownWinLimit.
constexpr int MatingBase = 5000;
constexpr int CornerStep = 400;
constexpr int EdgeStep = 500;
constexpr int KingNearStep = 150;
constexpr int BishopKnightBonus = 2000;
constexpr int KnownWinLimit = 20000;

// How far the square is from the board's edge: 0 on the rim, 3 in the centre.
int EdgeDistance(int square) noexcept {
  return std::min({FileOf(square), 7 - FileOf(square), RankOf(square), 7 - RankOf(square)});
}

// The lone king driven to the edge (or a corner) and the winning king close to it.
int MatingBonus(const TBoard& board, TColor strong, int target) noexcept {
  const int weakKing = board.KingSquare(!strong), strongKing = board.KingSquare(strong);
  const int toTarget = target >= 0 ? Distance(weakKing, target) * CornerStep : EdgeDistance(weakKing) * EdgeStep;
  return MatingBase - toTarget + (7 - Distance(weakKing, strongKing)) * KingNearStep;
}

bool OnlyKing(const TBoard& board, TColor color) noexcept { return board.Pieces(color) == board.Pieces(color, King); }

}  // namespace

int NonPawnMaterial(const TBoard& board, TColor color) noexcept {
  int material = 0;
  for (int type = Knight; type <= Queen; ++type) material += board.Count(color, type) * SeeValue[type];
  return material;
}

bool KnownEndgame(const TBoard& board, int& whiteScore) noexcept {
  if (DeadDraw(board)) {
    whiteScore = 0;
    return true;
  }
  for (const TColor strong : {White, Black}) {
    if (!OnlyKing(board, !strong) || board.Pieces(strong, Pawn) != 0) continue;
    const int sign = strong == White ? 1 : -1;
    const int knights = board.Count(strong, Knight), bishops = board.Count(strong, Bishop);
    const int majors = board.Count(strong, Rook) + board.Count(strong, Queen);
    // King, bishop and knight against king: mate in the corner of the bishop's colour.
    if (majors == 0 && knights == 1 && bishops == 1) {
      const bool darkBishop = (board.Pieces(strong, Bishop) & DarkSquares) != 0;
      const int weakKing = board.KingSquare(!strong);
      // a1 and h8 are dark; of the two corners of that colour, the nearer one.
      const int cornerA = darkBishop ? A1 : H1;
      const int cornerB = darkBishop ? H8 : A8;
      const int corner = Distance(weakKing, cornerA) <= Distance(weakKing, cornerB) ? cornerA : cornerB;
      whiteScore = sign * (BishopKnightBonus + MatingBonus(board, strong, corner));
      return true;
    }
    // Enough to mate a lone king by force: a rook, a queen, or two bishops of both colours.
    const bool bothBishopColours =
        (board.Pieces(strong, Bishop) & DarkSquares) && (board.Pieces(strong, Bishop) & LightSquares);
    if (majors > 0 || bothBishopColours || (bishops >= 1 && knights >= 2)) {
      whiteScore = sign * (NonPawnMaterial(board, strong) + MatingBonus(board, strong, -1));
      whiteScore = std::clamp(whiteScore, -KnownWinLimit, KnownWinLimit);
      return true;
    }
  }
  return false;
}

int DrawnEndingScale(const TBoard& board, TColor strong) noexcept {
  const TColor weak = !strong;
  const Bitboard strongPawns = board.Pieces(strong, Pawn);
  // Most positions have pawns of more than the rook files and end here.
  if ((strongPawns & ~(FileBB(0) | FileBB(7))) != 0) return NormalScale;
  const int strongMaterial = NonPawnMaterial(board, strong), weakMaterial = NonPawnMaterial(board, weak);
  // A side without pawns and at most a minor piece ahead can seldom win.
  if (strongPawns == 0 && strongMaterial - weakMaterial <= SeeValue[Bishop])
    return strongMaterial < SeeValue[Rook] ? NoPawnsMinorUpScale : NoPawnsMinorUpWithRookScale;
  // Rook pawns of one file with nothing but a bishop that does not cover the promotion square (or
  // no piece at all), the defending king in the corner: a draw.
  if (strongPawns != 0 && ((strongPawns & ~FileBB(0)) == 0 || (strongPawns & ~FileBB(7)) == 0)) {
    const int file = (strongPawns & FileBB(0)) ? 0 : 7;
    const int promotion = RelativeSquare(strong, MakeSquare(file, 7));
    const bool onlyBishop =
        strongMaterial == board.Count(strong, Bishop) * SeeValue[Bishop] && board.Count(strong, Bishop) <= 1;
    const Bitboard promotionColour = (SquareBB(promotion) & DarkSquares) ? DarkSquares : LightSquares;
    const bool wrongBishop = board.Count(strong, Bishop) == 0 || (board.Pieces(strong, Bishop) & promotionColour) == 0;
    if (onlyBishop && wrongBishop && Distance(board.KingSquare(weak), promotion) <= 1) return WrongBishopScale;
  }
  return NormalScale;
}

int EndgameScale(const TBoard& board, TColor strong) noexcept {
  if (const int scale = DrawnEndingScale(board, strong); scale != NormalScale) return scale;
  const TColor weak = !strong;
  const int strongMaterial = NonPawnMaterial(board, strong), weakMaterial = NonPawnMaterial(board, weak);
  const Bitboard strongPawns = board.Pieces(strong, Pawn), weakPawns = board.Pieces(weak, Pawn);
  // Bishops of opposite colours, one each.
  if (board.Count(White, Bishop) == 1 && board.Count(Black, Bishop) == 1 &&
      ((board.Pieces(White, Bishop) & DarkSquares) != 0) != ((board.Pieces(Black, Bishop) & DarkSquares) != 0)) {
    if (strongMaterial == SeeValue[Bishop] && weakMaterial == SeeValue[Bishop])
      return std::min(NormalScale,
                      OppositeBishopsScale +
                          OppositeBishopsPawnScale * std::max(0, PopCount(strongPawns) - PopCount(weakPawns) - 1));
    if (board.Count(strong, Rook) == 1 && board.Count(weak, Rook) == 1 && strongMaterial == weakMaterial &&
        strongMaterial == SeeValue[Bishop] + SeeValue[Rook])
      return OppositeBishopsRooksScale;
    return OppositeBishopsPiecesScale;
  }
  // Rook endings with one pawn more: all pawns on one wing, or the defending king in front of a
  // lone pawn, hold.
  if (strongMaterial == SeeValue[Rook] && weakMaterial == SeeValue[Rook] &&
      PopCount(strongPawns) == PopCount(weakPawns) + 1) {
    const Bitboard pawns = strongPawns | weakPawns;
    if (PopCount(strongPawns) == 1) {
      const int pawn = Lsb(strongPawns);
      if (Tables.ForwardFile[strong][pawn] & SquareBB(board.KingSquare(weak))) return RookEndingKingInFrontScale;
    }
    const Bitboard queenSide = FileBB(0) | FileBB(1) | FileBB(2) | FileBB(3);
    if ((pawns & queenSide) == 0 || (pawns & ~queenSide) == 0) return RookEndingOneWingScale;
  }
  return NormalScale;
}

}  // namespace strong
