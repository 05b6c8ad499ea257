/*
 * Holds a position twice, as bitboards and as a piece per square, with a stack of per-ply states
 * for what a move cannot restore by itself. Set fills the first state; DoMove and DoNullMove push
 * a state, and their undo counterparts pop it in reverse order. Each push updates the keys
 * incrementally and ends in UpdateCheckInfo, whose cached checkers, blockers and check squares let
 * IsLegal and GivesCheck answer without making the move. An untested move goes through
 * IsPseudoLegal first, since IsLegal assumes that much.
 */
#include "search/strong/board.h"

#include <initializer_list>

#include "core/rutiny.h"
#include "core/zobrist.h"

namespace strong {

namespace {

// The core's keys re-indexed by board piece and bitboard square.
static_assert(std::tuple_size_v<decltype(zobrist::Tabulky.Rosady)> == AllCastling + 1 &&
                  std::tuple_size_v<decltype(zobrist::Tabulky.Mimochod)> == 9,
              "the core keys every set of castling rights and each en-passant file with none");
// Piece codes that name no piece, the empty square among them, get key 0, so XORing the contents
// of an empty square changes nothing. KeyAfter relies on this for quiet moves.
struct TKeys {
  std::uint64_t Piece[16][64];
  std::uint64_t Castling[16];
  std::uint64_t EnPassant[9];  // [file], 8: none
  std::uint64_t WhiteToMove;
  TKeys() {
    for (int piece = 0; piece < 16; ++piece)
      for (int square = 0; square < 64; ++square) {
        const int type = TypeOf(static_cast<TPiece>(piece));
        const int code = type == 0 || type > King ? 0 : (ColorOf(static_cast<TPiece>(piece)) == White ? type : -type);
        Piece[piece][square] = code == 0 ? 0 : zobrist::Pole(static_cast<std::int8_t>(code), ToCoreIndex(square));
      }
    for (int b = 0; b < 16; ++b) Castling[b] = zobrist::Tabulky.Rosady[static_cast<std::size_t>(b)];
    for (int file = 0; file < 9; ++file) EnPassant[file] = zobrist::Tabulky.Mimochod[static_cast<std::size_t>(file)];
    WhiteToMove = zobrist::Tabulky.BilyTahne;
  }
};
// Copied during static initialisation, so the core's table must already hold its values by then.
const TKeys Keys;

// No en-passant file has an entry of its own, which is XORed in and out like any other; nothing
// here assumes that it is zero.
std::uint64_t EnPassantKey(int file) noexcept { return Keys.EnPassant[file < 0 ? 8 : file]; }

}  // namespace

// Set does not repeat these tests. They matter because piece codes index arrays, each side has a
// single king square, and pawn code does not expect pawns on the first or last rank.
bool TBoard::Representable(const Tpozice& pozice) noexcept {
  int kings[2] = {0, 0};
  int kingIndex[2] = {-1, -1};
  for (int index = 0; index < 64; ++index) {
    const std::int8_t code = pozice.sch[index];
    if (code < -King || code > King) return false;
    if (code == King || code == -King) {
      ++kings[code > 0 ? 0 : 1];
      kingIndex[code > 0 ? 0 : 1] = index;
    }
    // The core's index is file-major, so its low three bits are the rank.
    if ((code == Pawn || code == -Pawn) && ((index & 7) == 0 || (index & 7) == 7)) return false;
  }
  if (kings[0] != 1 || kings[1] != 1) return false;
  // The side that has just moved may not be in check.
  const bool whiteToMove = (pozice.stav.b & bBilyTahne) != 0;
  // With White to move the waiting king is Black's, and White is the side asked about as attacker.
  const int waiting = kingIndex[whiteToMove ? 1 : 0];
  return !JePoleNapadeno(waiting >> 3, waiting & 7, whiteToMove, pozice.sch);
}

// Drops all earlier states. The order counts at the end: UpdateCheckInfo needs the pieces, the
// king squares and the side to move in place.
void TBoard::Set(const Tpozice& pozice, const TRosady& rosady) noexcept {
  *this = TBoard();
  FPly = 0;
  TBoardState& st = FStates[0];
  st = TBoardState{};
  for (int index = 0; index < 64; ++index) {
    const std::int8_t code = pozice.sch[index];
    if (code == 0) continue;
    const TPiece piece = MakePiece(code > 0 ? White : Black, code > 0 ? code : -code);
    PutPiece(piece, FromCoreIndex(index));
  }
  FSide = (pozice.stav.b & bBilyTahne) ? White : Black;
  st.Castling = pozice.stav.b & AllCastling;
  SetCastlingPaths(rosady);
  // Anything outside files 0 to 7 becomes -1, the board's mark for no en passant.
  st.EnPassantFile = pozice.stav.mimoch >= 0 && pozice.stav.mimoch <= 7 ? pozice.stav.mimoch : -1;
  st.Captured = 0;
  // The full key comes from the core once; from here on DoMove only amends it, so both must
  // combine the same key tables in the same way.
  st.Key = ZobristKlic(pozice);
  // Covers pawns and kings of both colours and nothing else: neither the side to move, nor
  // castling rights, nor the en-passant file. DoMove keeps to the same set.
  st.PawnKey = 0;
  for (Bitboard b = FByType[Pawn] | FByType[King]; b;) {
    const int square = PopLsb(b);
    st.PawnKey ^= Keys.Piece[FSquares[square]][square];
  }
  UpdateCheckInfo();
}

// Precomputes the squares of the four castlings and, for each board square, the rights that
// survive a move touching it.
void TBoard::SetCastlingPaths(const TRosady& rosady) noexcept {
  FChess960 = rosady.Chess960;
  for (std::uint8_t& mask : FCastlingMask) mask = AllCastling;
  for (const TColor side : {White, Black})
    for (const bool kingSide : {true, false}) {
      // The set-up counts colours the core's way, [1] White.
      const int setUp = side == White ? 1 : 0;
      const int kingFile = rosady.Kral[setUp];
      const int rookFile = kingSide ? rosady.MalaVez[setUp] : rosady.VelkaVez[setUp];
      const int right = CastlingRight(side, kingSide);
      TCastlingPath& path = FCastlingPaths[right];
      // Without a king or rook file all squares of the path coincide on e1 or e8, so no move
      // between two different squares matches it, and no square's mask loses the right.
      if (kingFile < 0 || rookFile < 0) {
        path = TCastlingPath{};
        path.KingFrom = path.KingTo = path.RookFrom = path.RookTo = path.MoveTo = RelativeSquare(side, E1);
        continue;
      }
      path.KingFrom = RelativeSquare(side, MakeSquare(kingFile, 0));
      path.KingTo = RelativeSquare(side, MakeSquare(KralPoRosade(kingSide), 0));
      path.RookFrom = RelativeSquare(side, MakeSquare(rookFile, 0));
      path.RookTo = RelativeSquare(side, MakeSquare(VezPoRosade(kingSide), 0));
      // Chess960 names the rook's square because the king's target may be its own square or one an
      // ordinary king move could reach.
      path.MoveTo = FChess960 ? path.RookFrom : path.KingTo;
      const Bitboard crossed = BetweenBB(path.KingFrom, path.KingTo) | SquareBB(path.KingTo) |
                               BetweenBB(path.RookFrom, path.RookTo) | SquareBB(path.RookTo);
      // The two castling pieces do not block each other. With king e1 and rook a1, b1, c1 and d1
      // must be empty; with king b1 and rook a1, only c1 and d1.
      path.MustBeEmpty = crossed & ~SquareBB(path.KingFrom) & ~SquareBB(path.RookFrom);
      // Excludes both ends: the start is covered by the test for being in check, the target by
      // IsLegal. Castling from e1 to c1 leaves d1; b1 may be attacked.
      path.KingCrosses = BetweenBB(path.KingFrom, path.KingTo);
      // A move from or to a king's or a rook's first square loses the rights that piece castles
      // with.
      FCastlingMask[path.KingFrom] &= static_cast<std::uint8_t>(~(1 << right));
      // The masks are combined with AND, so the king's square ends up without either of its side's
      // rights, while each rook's square loses just one.
      FCastlingMask[path.RookFrom] &= static_cast<std::uint8_t>(~(1 << right));
    }
}

// The reverse of Set for pieces, side, rights and en-passant file. The castling set-up is not
// carried along, and Fen builds its text from this result.
Tpozice TBoard::ToPozice() const noexcept {
  Tpozice pozice{};
  for (int square = 0; square < 64; ++square) {
    const TPiece piece = FSquares[square];
    if (piece == 0) continue;
    pozice.sch[ToCoreIndex(square)] =
        static_cast<std::int8_t>(ColorOf(piece) == White ? TypeOf(piece) : -TypeOf(piece));
  }
  const TBoardState& st = State();
  pozice.stav.b = static_cast<std::uint8_t>(st.Castling | (FSide == White ? bBilyTahne : 0));
  pozice.stav.mimoch = st.EnPassantFile < 0 ? ZadnyMimochod : st.EnPassantFile;
  return pozice;
}

std::string TBoard::Fen() const { return PoziceNaFEN(ToPozice()); }

// The square must be empty: an earlier piece's bits and count would stay behind. Like RemovePiece
// and MovePiece, this leaves the keys to the caller.
void TBoard::PutPiece(TPiece piece, int square) noexcept {
  const Bitboard b = SquareBB(square);
  FSquares[square] = piece;
  FByType[TypeOf(piece)] |= b;
  FByColor[ColorOf(piece)] |= b;
  ++FCount[ColorOf(piece)][TypeOf(piece)];
  if (TypeOf(piece) == King) FKing[ColorOf(piece)] = square;
}

// The square must be occupied, because XOR would set bits for an empty one. FKing is not touched,
// so a removed king would leave its old square there.
void TBoard::RemovePiece(int square) noexcept {
  const TPiece piece = FSquares[square];
  const Bitboard b = SquareBB(square);
  FByType[TypeOf(piece)] ^= b;
  FByColor[ColorOf(piece)] ^= b;
  --FCount[ColorOf(piece)][TypeOf(piece)];
  FSquares[square] = 0;
}

// Needs an empty target different from the start. One XOR with both bits clears the start and sets
// the target; on equal squares it would just clear the piece's bit.
void TBoard::MovePiece(int from, int to) noexcept {
  const TPiece piece = FSquares[from];
  const Bitboard b = SquareBB(from) | SquareBB(to);
  FByType[TypeOf(piece)] ^= b;
  FByColor[ColorOf(piece)] ^= b;
  FSquares[from] = 0;
  FSquares[to] = piece;
  if (TypeOf(piece) == King) FKing[ColorOf(piece)] = to;
}

// DoMove records the file after every double step, even when no pawn can capture. This gives the
// target only when one stands ready: after e7-e5 with a White pawn on d5 it is e6. Pins are left
// to IsLegal.
int TBoard::EnPassantTarget() const noexcept {
  const int file = State().EnPassantFile;
  if (file < 0) return -1;
  // The pawn that has just moved two squares stands beside our pawns' fifth rank.
  const int target = MakeSquare(file, FSide == White ? 5 : 2);
  // Attacks are looked up backwards: the squares from which our pawns hit the target are those an
  // enemy pawn on the target would attack.
  if (!(PawnAttacks(!FSide, target) & Pieces(FSide, Pawn))) return -1;
  // Set takes the file as given, so the pawn to be captured is checked on the board.
  if (!(Pieces(!FSide, Pawn) & SquareBB(MakeSquare(file, FSide == White ? 4 : 3)))) return -1;
  return target;
}

// Looks outwards from the square with each kind's attacks and keeps the matching pieces of both
// colours. The occupancy passed in only shapes slider rays: a piece lifted from it still counts as
// an attacker, and callers mask the colour they want.
Bitboard TBoard::AttackersTo(int square, Bitboard occupied) const noexcept {
  return (PawnAttacks(Black, square) & Pieces(White, Pawn)) | (PawnAttacks(White, square) & Pieces(Black, Pawn)) |
         (KnightAttacks(square) & FByType[Knight]) | (KingAttacks(square) & FByType[King]) |
         (BishopAttacks(square, occupied) & (FByType[Bishop] | FByType[Queen])) |
         (RookAttacks(square, occupied) & (FByType[Rook] | FByType[Queen]));
}

// The same lookup for one colour, stopping at the first hit.
bool TBoard::Attacked(int square, TColor by, Bitboard occupied) const noexcept {
  return (PawnAttacks(!by, square) & Pieces(by, Pawn)) || (KnightAttacks(square) & Pieces(by, Knight)) ||
         (KingAttacks(square) & Pieces(by, King)) ||
         (BishopAttacks(square, occupied) & (Pieces(by, Bishop) | Pieces(by, Queen))) ||
         (RookAttacks(square, occupied) & (Pieces(by, Rook) | Pieces(by, Queen)));
}

// Finds the pieces that alone shield the square from one of the sliders. They may be of either
// colour: one of the king's own is pinned, one of the other side's can discover a check. The
// square must hold a piece, since its colour decides which sliders count as pinners.
Bitboard TBoard::SliderBlockers(Bitboard sliders, int square, Bitboard& pinners) const noexcept {
  Bitboard blockers = 0;
  pinners = 0;
  // The sliders that would attack the square on an empty board.
  Bitboard snipers =
      ((RookAttacks(square, 0) & Pieces(Rook, Queen)) | (BishopAttacks(square, 0) & Pieces(Bishop, Queen))) & sliders;
  // Snipers do not block each other: with a queen on e7 and a rook on e8 facing a king on e1, a
  // lone piece on e4 is a blocker for both.
  const Bitboard occupancy = Occupied() ^ snipers;
  while (snipers) {
    const int sniper = PopLsb(snipers);
    const Bitboard between = BetweenBB(square, sniper) & occupancy;
    // An empty gap means the slider already attacks the square; two or more pieces mean that
    // moving one opens nothing.
    if (between && !MoreThanOne(between)) {
      blockers |= between;
      if (between & FByColor[ColorOf(FSquares[square])]) pinners |= SquareBB(sniper);
    }
  }
  return blockers;
}

// Must run after the pieces and FSide are final, since checkers and check squares are taken from
// the view of the side to move. IsLegal and GivesCheck are only as right as this cache.
void TBoard::UpdateCheckInfo() noexcept {
  TBoardState& st = FStates[FPly];
  const TColor us = FSide, them = !FSide;
  st.Checkers = AttackersTo(FKing[us], Occupied()) & FByColor[them];
  st.Blockers[White] = SliderBlockers(FByColor[Black], FKing[White], st.Pinners[Black]);
  st.Blockers[Black] = SliderBlockers(FByColor[White], FKing[Black], st.Pinners[White]);
  const int theirKing = FKing[them];
  const Bitboard occupied = Occupied();
  // The squares from which our pawn would attack their king, found by the same backward lookup as
  // in EnPassantTarget.
  st.CheckSquares[Pawn] = PawnAttacks(them, theirKing);
  st.CheckSquares[Knight] = KnightAttacks(theirKing);
  st.CheckSquares[Bishop] = BishopAttacks(theirKing, occupied);
  st.CheckSquares[Rook] = RookAttacks(theirKing, occupied);
  st.CheckSquares[Queen] = st.CheckSquares[Bishop] | st.CheckSquares[Rook];
  // A king cannot check directly; when it uncovers a slider, the blocker test in GivesCheck finds
  // it.
  st.CheckSquares[King] = 0;
}

// Tests a move against this board without assuming it was generated here. Whether the king is left
// attacked is IsLegal's question, except for the squares castling crosses, which are settled here.
bool TBoard::IsPseudoLegal(TMove move) const noexcept {
  if (move == NoMove || move == NullMove) return false;
  const TColor us = FSide;
  const int from = FromSquare(move), to = ToSquare(move);
  const TPiece piece = FSquares[from];
  if (piece == 0 || ColorOf(piece) != us) return false;
  const int type = TypeOf(piece);
  const Bitboard occupied = Occupied();
  const TMoveKind kind = KindOf(move);
  // Only a promotion names a piece kind.
  if (kind != PromotionMove && (move & 0x3000) != 0) return false;
  if (kind == CastlingMove) {
    if (type != King || InCheck()) return false;
    const int right = CastlingRightOf(move);
    const TCastlingPath& path = FCastlingPaths[right];
    if (from != path.KingFrom || to != path.MoveTo || !(Castling() & (1 << right))) return false;
    if (FSquares[path.RookFrom] != MakePiece(us, Rook) || (path.MustBeEmpty & occupied)) return false;
    // The king may not pass through an attacked square (its target is checked by IsLegal).
    const Bitboard lifted = path.Lifted(occupied);
    for (Bitboard crossed = path.KingCrosses; crossed;)
      if (Attacked(PopLsb(crossed), !us, lifted)) return false;
    return true;
  }
  // Comes after castling on purpose: in Chess960 the castling target holds the king's own rook.
  if (FByColor[us] & SquareBB(to)) return false;
  if (type == Pawn) {
    const int forward = us == White ? 8 : -8;
    const bool lastRank = RelativeRank(us, to) == 7;
    // With no capture available the target is -1, which no move's target square equals.
    if (kind == EnPassantMove) return to == EnPassantTarget() && (PawnAttacks(us, from) & SquareBB(to));
    // A pawn reaching the last rank must promote, and no other pawn move may.
    if (lastRank != (kind == PromotionMove)) return false;
    // A diagonal step needs an enemy piece on the target; the one exception, en passant, has
    // already been answered.
    if (PawnAttacks(us, from) & SquareBB(to)) return (FByColor[!us] & SquareBB(to)) != 0;
    if (to == from + forward) return !(occupied & SquareBB(to));
    if (to == from + 2 * forward && RelativeRank(us, from) == 1)
      return !(occupied & (SquareBB(to) | SquareBB(from + forward)));
    return false;
  }
  if (kind != NormalMove) return false;
  return (PieceAttacks(type, from, occupied) & SquareBB(to)) != 0;
}

// Expects a pseudo-legal move and tells whether the own king is safe afterwards, mostly from the
// cached checkers and blockers.
bool TBoard::IsLegal(TMove move) const noexcept {
  const TColor us = FSide;
  const int from = FromSquare(move), to = ToSquare(move);
  const int king = FKing[us];
  const TBoardState& st = State();
  if (KindOf(move) == EnPassantMove) {
    // Both pawns leave their squares: test the king's lines afresh.
    const int captured = to - (us == White ? 8 : -8);
    // With White king a5, White pawn b5, Black pawn c5 and Black rook h5, neither pawn is a sole
    // blocker, yet b5xc6 empties both squares and exposes the king. The cached blockers cannot
    // show this.
    const Bitboard occupied = (Occupied() ^ SquareBB(from) ^ SquareBB(captured)) | SquareBB(to);
    return !(RookAttacks(king, occupied) & (Pieces(!us, Rook) | Pieces(!us, Queen))) &&
           !(BishopAttacks(king, occupied) & (Pieces(!us, Bishop) | Pieces(!us, Queen)));
  }
  // King moves are settled before the check test, since they are the only answer to a double
  // check.
  if (from == king) {
    // In standard chess the move names the king's target, and lifting the king and the corner rook
    // uncovers no line onto the king's path: the board as it stands tells.
    if (KindOf(move) == CastlingMove) return FChess960 ? CastlingTargetSafe(move) : !Attacked(to, !us);
    // The king's own square no longer blocks a slider behind it.
    const Bitboard occupied = Occupied() ^ SquareBB(from);
    // With a rook on e8 and the king going from e2 to e1, a king left on e2 would seem to shield
    // e1.
    return !(AttackersTo(to, occupied) & FByColor[!us]);
  }
  if (st.Checkers) {
    // Out of a single check: take the checker or step between; a double check needs the king.
    if (MoreThanOne(st.Checkers)) return false;
    // Against a knight or pawn there is nothing between, so only its capture passes. A pinned
    // piece still has to pass the line test below.
    const int checker = Lsb(st.Checkers);
    if (!((BetweenBB(checker, king) | st.Checkers) & SquareBB(to))) return false;
  }
  // A pinned piece may slide along its pin: with king e1, a rook on e4 may go to e6 but not to d4.
  // A knight's squares share no line, so a pinned knight is always refused.
  return !(st.Blockers[us] & SquareBB(from)) || Aligned(from, to, king);
}

// In Chess960 the rook itself may have been the shield. With king c1, rook b1 and an enemy rook on
// a1, queenside castling takes the rook to d1 and opens the first rank onto the king.
bool TBoard::CastlingTargetSafe(TMove move) const noexcept {
  const TCastlingPath& path = CastlingPathOf(move);
  return !Attacked(path.KingTo, !FSide, path.Lifted(Occupied()));
}

// Answers for the position after the move without making it. The cached direct and discovered
// checks come first; only promotion, en passant and castling need fresh rays.
bool TBoard::GivesCheck(TMove move) const noexcept {
  const TColor us = FSide;
  const int from = FromSquare(move), to = ToSquare(move);
  const TBoardState& st = State();
  const int theirKing = FKing[!us];
  if (KindOf(move) == CastlingMove) {
    // The rook from its new square, or a slider whose line the king or the rook leaves (in
    // Chess960 the king may not move at all): judged on the board after the castling.
    const TCastlingPath& path = CastlingPathOf(move);
    const Bitboard occupied = path.Lifted(Occupied()) | SquareBB(path.KingTo) | SquareBB(path.RookTo);
    // The castling rook counts from its new square; queens join it because they share its lines.
    const Bitboard rooks = (Pieces(us, Rook) & ~SquareBB(path.RookFrom)) | SquareBB(path.RookTo) | Pieces(us, Queen);
    return (RookAttacks(theirKing, occupied) & rooks) ||
           (BishopAttacks(theirKing, occupied) & (Pieces(us, Bishop) | Pieces(us, Queen)));
  }
  // A direct check from the target square.
  if (st.CheckSquares[TypeOf(FSquares[from])] & SquareBB(to)) return true;
  // A discovered check: the piece leaves the line of one of our sliders.
  if ((st.Blockers[!us] & SquareBB(from)) && !Aligned(from, to, theirKing)) return true;
  switch (KindOf(move)) {
    case NormalMove: return false;
    case PromotionMove: {
      // The pawn's old square must be clear for the new piece: with a pawn going from e7 to e8 and
      // the enemy king on e6, a new queen checks through e7.
      const Bitboard occupied = Occupied() ^ SquareBB(from);
      return (PieceAttacks(PromotionType(move), to, occupied) & SquareBB(theirKing)) != 0;
    }
    case EnPassantMove: {
      const int captured = MakeSquare(FileOf(to), RankOf(from));
      // Also catches a line opened by the captured pawn, which the blocker test on the moving pawn
      // cannot see.
      const Bitboard occupied = (Occupied() ^ SquareBB(from) ^ SquareBB(captured)) | SquareBB(to);
      return (RookAttacks(theirKing, occupied) & (Pieces(us, Rook) | Pieces(us, Queen))) ||
             (BishopAttacks(theirKing, occupied) & (Pieces(us, Bishop) | Pieces(us, Queen)));
    }
    case CastlingMove: break;
  }
  return false;
}

// Works out the key DoMove would store, leaving the board as it is. Any change to how DoMove
// builds its key has to be made here too.
std::uint64_t TBoard::KeyAfter(TMove move) const noexcept {
  const TBoardState& st = State();
  const TColor us = FSide;
  const int from = FromSquare(move), to = ToSquare(move);
  const TPiece piece = FSquares[from];
  const TMoveKind kind = KindOf(move);
  std::uint64_t key = st.Key ^ Keys.WhiteToMove ^ Keys.Piece[piece][from] ^ EnPassantKey(st.EnPassantFile);
  int enPassant = -1;
  if (kind == CastlingMove) {
    const TCastlingPath& path = CastlingPathOf(move);
    const TPiece rook = FSquares[path.RookFrom];
    // If the king stays on its square in Chess960, its two keys cancel out.
    key ^= Keys.Piece[piece][path.KingTo] ^ Keys.Piece[rook][path.RookFrom] ^ Keys.Piece[rook][path.RookTo];
  } else {
    const int capturedSquare = kind == EnPassantMove ? MakeSquare(FileOf(to), RankOf(from)) : to;
    // For en passant the captured pawn stands on the target's file and the start's rank: e5xd6
    // removes the pawn on d5.
    key ^= Keys.Piece[FSquares[capturedSquare]][capturedSquare];
    key ^= Keys.Piece[kind == PromotionMove ? MakePiece(us, PromotionType(move)) : piece][to];
    // A difference of 16 squares is two ranks, which only the double step gives a pawn.
    if (TypeOf(piece) == Pawn && (to - from == 16 || from - to == 16)) enPassant = FileOf(from);
  }
  const int castling = st.Castling & FCastlingMask[from] & FCastlingMask[to];
  return key ^ Keys.Castling[st.Castling] ^ Keys.Castling[castling] ^ EnPassantKey(enPassant);
}

// The move must be legal: nothing is tested here. The pieces change first, then the rights and
// keys, then the side, and the check information last.
void TBoard::DoMove(TMove move) noexcept {
  const TBoardState& prev = FStates[FPly];
  // State entries are reused from earlier lines and filled field by field, so a field added to the
  // state needs its own assignment here.
  TBoardState& st = FStates[FPly + 1];
  ++FPly;
  const TColor us = FSide, them = !FSide;
  const int from = FromSquare(move), to = ToSquare(move);
  const TPiece piece = FSquares[from];
  const TMoveKind kind = KindOf(move);
  std::uint64_t key = prev.Key ^ Keys.Castling[prev.Castling] ^ EnPassantKey(prev.EnPassantFile) ^ Keys.WhiteToMove;
  std::uint64_t pawnKey = prev.PawnKey;
  st.EnPassantFile = -1;
  st.Captured = 0;
  if (kind == CastlingMove) {
    const TKeyChange change = Castle(CastlingPathOf(move), us);
    key ^= change.Key;
    pawnKey ^= change.PawnKey;
  } else {
    const int capturedSquare = kind == EnPassantMove ? MakeSquare(FileOf(to), RankOf(from)) : to;
    const TPiece captured = FSquares[capturedSquare];
    if (captured != 0) {
      st.Captured = captured;
      // The victim goes before the mover arrives, because MovePiece needs an empty target.
      RemovePiece(capturedSquare);
      key ^= Keys.Piece[captured][capturedSquare];
      if (TypeOf(captured) == Pawn) pawnKey ^= Keys.Piece[captured][capturedSquare];
    }
    MovePiece(from, to);
    key ^= Keys.Piece[piece][from] ^ Keys.Piece[piece][to];
    if (TypeOf(piece) == Pawn || TypeOf(piece) == King) pawnKey ^= Keys.Piece[piece][from] ^ Keys.Piece[piece][to];
    if (TypeOf(piece) == Pawn) {
      if (to - from == 16 || from - to == 16) st.EnPassantFile = static_cast<std::int8_t>(FileOf(from));
      if (kind == PromotionMove) {
        const TPiece promoted = MakePiece(us, PromotionType(move));
        // The pawn has already been moved and keyed on the last rank, so it is swapped there. The
        // pawn key loses it, and the new piece does not enter that key.
        RemovePiece(to);
        PutPiece(promoted, to);
        key ^= Keys.Piece[piece][to] ^ Keys.Piece[promoted][to];
        pawnKey ^= Keys.Piece[piece][to];
      }
    }
  }
  // Both ends count: a rook leaving h8 loses the right through the start, and one captured on h8
  // through the target.
  st.Castling = static_cast<std::uint8_t>(prev.Castling & FCastlingMask[from] & FCastlingMask[to]);
  key ^= Keys.Castling[st.Castling] ^ EnPassantKey(st.EnPassantFile);
  st.Key = key;
  st.PawnKey = pawnKey;
  FSide = them;
  UpdateCheckInfo();
}

// Takes the same move that was last made. Keys, rights and check information need no work, as the
// previous state still holds them; only pieces and side are put back.
void TBoard::UndoMove(TMove move) noexcept {
  const TBoardState& st = FStates[FPly];
  // The side is restored first, so that the colour below is the mover's.
  FSide = !FSide;
  const TColor us = FSide;
  const int from = FromSquare(move), to = ToSquare(move);
  const TMoveKind kind = KindOf(move);
  if (kind == CastlingMove) {
    Uncastle(CastlingPathOf(move), us);
  } else {
    if (kind == PromotionMove) {
      // Turns the piece back into a pawn before it returns to its start, the reverse of DoMove's
      // order.
      RemovePiece(to);
      PutPiece(MakePiece(us, Pawn), to);
    }
    MovePiece(to, from);
    // Only after the mover has left may the captured piece return to the target.
    if (st.Captured != 0) PutPiece(st.Captured, kind == EnPassantMove ? MakeSquare(FileOf(to), RankOf(from)) : to);
  }
  --FPly;
}

// The rook off first: in Chess960 the king may land on its square, and the rook on the king's
// (or the king may stay where it is).
TBoard::TKeyChange TBoard::Castle(const TCastlingPath& path, TColor us) noexcept {
  const TPiece king = MakePiece(us, King), rook = MakePiece(us, Rook);
  RemovePiece(path.RookFrom);
  // MovePiece with equal squares would erase the king from its bitboards.
  if (path.KingFrom != path.KingTo) MovePiece(path.KingFrom, path.KingTo);
  PutPiece(rook, path.RookTo);
  const std::uint64_t kingKeys = Keys.Piece[king][path.KingFrom] ^ Keys.Piece[king][path.KingTo];
  // The second value goes into the pawn key, which includes kings but not rooks.
  return {kingKeys ^ Keys.Piece[rook][path.RookFrom] ^ Keys.Piece[rook][path.RookTo], kingKeys};
}

// Undoes Castle with the same care for overlapping squares. It returns no keys, since UndoMove
// drops the whole state.
void TBoard::Uncastle(const TCastlingPath& path, TColor us) noexcept {
  RemovePiece(path.RookTo);
  if (path.KingFrom != path.KingTo) MovePiece(path.KingTo, path.KingFrom);
  PutPiece(MakePiece(us, Rook), path.RookFrom);
}

// Passes the turn. The copy carries rights and pawn key over unchanged; the right to capture en
// passant lapses, and the check information is rebuilt for the other side.
void TBoard::DoNullMove() noexcept {
  const TBoardState& prev = FStates[FPly];
  TBoardState& st = FStates[FPly + 1];
  ++FPly;
  st = prev;
  st.Key = prev.Key ^ Keys.WhiteToMove ^ EnPassantKey(prev.EnPassantFile) ^ EnPassantKey(-1);
  st.EnPassantFile = -1;
  st.Captured = 0;
  FSide = !FSide;
  UpdateCheckInfo();
}

// Pairs with DoNullMove alone: no piece moved, so dropping the state is enough.
void TBoard::UndoNullMove() noexcept {
  FSide = !FSide;
  --FPly;
}

std::string MoveToText(TMove move) {
  if (move == NoMove) return "0000";
  std::string text;
  for (const int square : {FromSquare(move), ToSquare(move)}) {
    text += static_cast<char>('a' + FileOf(square));
    text += static_cast<char>('1' + RankOf(square));
  }
  // The leading blank shifts the index by one: a knight takes letter 1, 'n', and a queen letter 4,
  // 'q'.
  if (KindOf(move) == PromotionMove) text += " nbrq"[PromotionType(move) - Knight + 1];
  return text;
}

// The core signs the promoted piece by colour, hence the side. Castling needs no translation, as
// both sides write it with the same squares.
TTah1 ToTah1(TMove move, TColor side) noexcept {
  TTah1 tah{ToCoreSquare(FromSquare(move)), ToCoreSquare(ToSquare(move)), 0};
  if (KindOf(move) == PromotionMove)
    tah.promena = static_cast<std::int8_t>(side == White ? PromotionType(move) : -PromotionType(move));
  return tah;
}

// The core's move carries no kind, so it is inferred from the pieces; the board must still be in
// the position before the move.
TMove FromTah1(const TBoard& board, const TTah1& tah) noexcept {
  const int from = FromCoreSquare(tah.p1), to = FromCoreSquare(tah.p2);
  const TPiece piece = board.PieceOn(from);
  if (tah.promena != 0) return MakeMove(from, to, PromotionMove, tah.promena < 0 ? -tah.promena : tah.promena);
  // The core writes castling as the board does: the king from its first square to its target (in
  // Chess960 onto its own rook, which no other king move can be).
  if (TypeOf(piece) == King) {
    const TColor side = ColorOf(piece);
    const TCastlingPath& path = board.CastlingPath(CastlingRight(side, to > from));
    // In Chess960 a king on f1 going to an empty g1 is an ordinary step; only its own rook
    // standing there makes it castling.
    if (from == path.KingFrom && to == path.MoveTo && (!board.Chess960() || board.PieceOn(to) == MakePiece(side, Rook)))
      return MakeMove(from, to, CastlingMove);
  }
  // A pawn changing file onto an empty square can only be capturing en passant.
  if (TypeOf(piece) == Pawn && FileOf(from) != FileOf(to) && board.PieceOn(to) == 0)
    return MakeMove(from, to, EnPassantMove);
  return MakeMove(from, to);
}

}  // namespace strong
