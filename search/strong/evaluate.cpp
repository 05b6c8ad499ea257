#include "search/strong/evaluate.h"

#include <algorithm>

#include "search/strong/endgame.h"
#include "search/strong/nnue/embedded.h"
#include "search/strong/score.h"

namespace strong {

namespace {

constexpr int MobilitySize[7] = {
    0, 0, CountOf(KnightMobility), CountOf(BishopMobility), CountOf(RookMobility), CountOf(QueenMobility), 0};
constexpr int MobilityTable[7] = {0, 0, KnightMobility, BishopMobility, RookMobility, QueenMobility, 0};
constexpr int SquareTable[7] = {0, PawnSquare, KnightSquare, BishopSquare, RookSquare, QueenSquare, KingSquare};
constexpr int PhaseWeight[7] = {0, 0, 1, 1, 2, 4, 0};

// The king's attack terms are weighed by the attacker's material: a full army 64, a queen alone 19.
int AttackScale(const TBoard& board, TColor attacker) noexcept {
  return std::min(64, NonPawnMaterial(board, attacker) / 500);
}

// Whether a passed pawn on the file is outside: enemy pawns there are, but none within two files,
// so the enemy king must go far to stop it.
bool IsOutside(int file, Bitboard enemyPawns) noexcept {
  Bitboard near = FileBB(file) | Tables.AdjacentFiles[file];
  if (file > 1) near |= FileBB(file - 2);
  if (file < 6) near |= FileBB(file + 2);
  return enemyPawns != 0 && (enemyPawns & near) == 0;
}

// One evaluation from White's point of view. Tracing counts every parameter into the trace; the
// plain evaluation may take the pawn terms from the cache. Terms are filed by kind for the console.
template <bool Tracing>
class TEvaluation {
 public:
  TEvaluation(const TBoard& board, const TEvalWeights& weights, TTrace* trace) noexcept
      : B(board), FWeights(weights), FTrace(trace) {}

  // The score, White's view; parts (optional) receives the terms by kind.
  int Run(TPawnEntry* cache, TEvalBreakdown* parts) noexcept;

 private:
  // Adds the parameter count times for the colour (subtracts for Black) into a kind of term.
  void Add(TColor color, int parameter, int count, TScore& into) noexcept {
    const TScore weight = FWeights[parameter] * count;
    if (color == White)
      into += weight;
    else
      into -= weight;
    if constexpr (Tracing) FTrace->Coefficient[parameter] += static_cast<float>(color == White ? count : -count);
  }
  // The same for a king attack term, weighed by scale / 64.
  void AddScaled(TColor color, int parameter, int count, int scale, TScore& into) noexcept {
    const TScore weight = FWeights[parameter] * count;
    if (color == White)
      into += weight;
    else
      into -= weight;
    if constexpr (Tracing)
      FTrace->Coefficient[parameter] +=
          static_cast<float>(color == White ? count : -count) * static_cast<float>(scale) / 64.0f;
  }

  void Prepare() noexcept;
  // The terms of the pawns and of the kings' pawn cover: they depend on pawns and kings only.
  void Pawns(TColor us) noexcept;
  void Pieces(TColor us) noexcept;
  void KingSafety(TColor us) noexcept;
  void PassedPawns(TColor us) noexcept;
  void Threats(TColor us) noexcept;

  const TBoard& B;
  const TEvalWeights& FWeights;
  TTrace* FTrace;
  TScore FMaterial, FPawns, FPassed, FKingCover, FPieces, FMobility, FKing, FThreats, FTempo;
  Bitboard FOccupied = 0;
  Bitboard FPassers = 0;
  Bitboard FPawnAttacks[2]{}, FAttacked[2]{}, FAttacked2[2]{}, FAttackedBy[2][7]{}, FMobilityArea[2]{}, FKingZone[2]{};
  // Per king: its zone's attackers by kind, and the attacks on zone squares.
  int FAttackers[2][7]{};
  int FZoneAttackers[2]{}, FZoneAttacks[2]{};
};

template <bool Tracing>
void TEvaluation<Tracing>::Prepare() noexcept {
  FOccupied = B.Occupied();
  for (const TColor us : {White, Black}) {
    FPawnAttacks[us] = PawnAttacksOf(us, B.Pieces(us, Pawn));
    const int king = B.KingSquare(us);
    FKingZone[us] = KingAttacks(king) | SquareBB(king);
    FAttackedBy[us][Pawn] = FPawnAttacks[us];
    FAttackedBy[us][King] = KingAttacks(king);
    FAttacked[us] = FPawnAttacks[us] | FAttackedBy[us][King];
    FAttacked2[us] = FPawnAttacks[us] & FAttackedBy[us][King];
  }
  for (const TColor us : {White, Black}) {
    // Pieces move freely where enemy pawns do not attack, off their own king and off their own
    // pawns that are blocked or have not moved far.
    const Bitboard lowRanks = us == White ? RankBB(1) | RankBB(2) : RankBB(6) | RankBB(5);
    const Bitboard stuck = B.Pieces(us, Pawn) & (PawnPush(!us, FOccupied) | lowRanks);
    FMobilityArea[us] = ~(stuck | B.Pieces(us, King) | FPawnAttacks[!us]);
  }
}

template <bool Tracing>
void TEvaluation<Tracing>::Pawns(TColor us) noexcept {
  const TColor them = !us;
  const Bitboard ours = B.Pieces(us, Pawn), theirs = B.Pieces(them, Pawn);
  const int ourKing = B.KingSquare(us), theirKing = B.KingSquare(them);
  Bitboard passers = 0;
  for (Bitboard b = ours; b;) {
    const int square = PopLsb(b);
    const int file = FileOf(square), rank = RelativeRank(us, square);
    const int stop = square + (us == White ? 8 : -8);
    const Bitboard neighbours = ours & Tables.AdjacentFiles[file];
    const Bitboard stoppers = theirs & Tables.PassedSpan[us][square];
    const Bitboard ahead = Tables.ForwardFile[us][square];
    const Bitboard behindOrLevel = neighbours & ~(Tables.PassedSpan[us][square] & ~ahead);
    const bool openFile = (theirs & ahead) == 0;
    Add(us, PieceValue, 1, FMaterial);
    Add(us, PawnSquare + RelativeSquare(us, square), 1, FPawns);
    if (ours & ahead) Add(us, PawnDoubled, 1, FPawns);
    if (neighbours == 0) Add(us, openFile ? PawnIsolatedOpen : PawnIsolated, 1, FPawns);
    if (PawnAttacks(them, square) & ours) Add(us, PawnConnected + rank, 1, FPawns);
    if (neighbours & RankBB(RankOf(square))) Add(us, PawnPhalanx + rank, 1, FPawns);
    // Backward: every neighbour is in front, and an enemy pawn holds the square ahead.
    if (neighbours != 0 && behindOrLevel == 0 && (PawnAttacks(us, stop) & theirs))
      Add(us, openFile ? PawnBackwardOpen : PawnBackward, 1, FPawns);
    if (stoppers == 0) {
      passers |= SquareBB(square);
      Add(us, PassedRank + rank, 1, FPassed);
      Add(us, PassedOwnKing + rank, Distance(ourKing, stop), FPassed);
      Add(us, PassedEnemyKing + rank, Distance(theirKing, stop), FPassed);
    } else if (openFile && PopCount(behindOrLevel) >= PopCount(stoppers)) {
      // A candidate: as many helpers beside or behind as enemy pawns in front beside it.
      Add(us, PawnCandidate + rank, 1, FPawns);
    }
  }
  for (Bitboard b = passers; b;) {
    const int square = PopLsb(b);
    const int file = FileOf(square);
    if (passers & Tables.AdjacentFiles[file]) Add(us, PassedConnected + RelativeRank(us, square), 1, FPassed);
    if (IsOutside(file, theirs)) Add(us, PassedOutside, 1, FPassed);
  }
  FPassers |= passers;
  // The king's pawn cover and the enemy's storm on its file and the two beside it: the nearest
  // pawn of each side level with the king or in front of it.
  const int kingFile = std::clamp(FileOf(ourKing), 1, 6);
  for (int file = kingFile - 1; file <= kingFile + 1; ++file) {
    const int level = MakeSquare(file, RankOf(ourKing));
    const Bitboard front = Tables.ForwardFile[us][level] | SquareBB(level);
    const Bitboard own = ours & front, enemy = theirs & front;
    const int ownRank = own ? RelativeRank(us, us == White ? Lsb(own) : Msb(own)) : 0;
    const int enemyRank = enemy ? RelativeRank(us, us == White ? Lsb(enemy) : Msb(enemy)) : 0;
    Add(us, KingShelter + (file == FileOf(ourKing) ? 8 : 0) + ownRank, 1, FKingCover);
    const bool blocked = ownRank != 0 && enemyRank == ownRank + 1;
    Add(us, KingStorm + (blocked ? 8 : 0) + enemyRank, 1, FKingCover);
    if ((ours & FileBB(file)) == 0) Add(us, KingOpenFile + ((theirs & FileBB(file)) == 0 ? 1 : 0), 1, FKingCover);
  }
  Add(us, KingSquare + RelativeSquare(us, ourKing), 1, FKingCover);
}

template <bool Tracing>
void TEvaluation<Tracing>::Pieces(TColor us) noexcept {
  const TColor them = !us;
  const Bitboard ourPawns = B.Pieces(us, Pawn), theirPawns = B.Pieces(them, Pawn);
  const Bitboard outpostRanks = us == White ? RankBB(3) | RankBB(4) | RankBB(5) : RankBB(4) | RankBB(3) | RankBB(2);
  for (int type = Knight; type <= Queen; ++type) {
    for (Bitboard b = B.Pieces(us, type); b;) {
      const int square = PopLsb(b);
      const Bitboard attacks = PieceAttacks(type, square, FOccupied);
      FAttacked2[us] |= FAttacked[us] & attacks;
      FAttacked[us] |= attacks;
      FAttackedBy[us][type] |= attacks;
      Add(us, PieceValue + type - 1, 1, FMaterial);
      Add(us, SquareTable[type] + RelativeSquare(us, square), 1, FPieces);
      Add(us, MobilityTable[type] + std::min(PopCount(attacks & FMobilityArea[us]), MobilitySize[type] - 1), 1,
          FMobility);
      if (const Bitboard zone = attacks & FKingZone[them]) {
        ++FAttackers[them][type];
        ++FZoneAttackers[them];
        FZoneAttacks[them] += PopCount(zone);
      }
      const Bitboard file = FileBB(FileOf(square));
      if (type == Knight || type == Bishop) {
        // An outpost: no enemy pawn can ever attack the square.
        const Bitboard attackers = theirPawns & Tables.PassedSpan[us][square] & ~file;
        if ((outpostRanks & SquareBB(square)) && attackers == 0)
          Add(us, (type == Knight ? KnightOutpost : BishopOutpost) + ((FPawnAttacks[us] & SquareBB(square)) ? 1 : 0), 1,
              FPieces);
        if (ourPawns & PawnPush(us, SquareBB(square))) Add(us, MinorBehindPawn, 1, FPieces);
        if (type == Bishop) {
          const Bitboard colour = (SquareBB(square) & DarkSquares) ? DarkSquares : LightSquares;
          const Bitboard rammed = ourPawns & PawnPush(them, B.Pieces(Pawn));
          Add(us, BishopRammedPawns, PopCount(rammed & colour), FPieces);
        }
      } else if (type == Rook || type == Queen) {
        if ((ourPawns & file) == 0) {
          if (type == Rook)
            Add(us, RookOpenFile + ((theirPawns & file) == 0 ? 1 : 0), 1, FPieces);
          else if ((theirPawns & file) == 0)
            Add(us, QueenOpenFile, 1, FPieces);
        }
        // On the seventh with the enemy king behind it or pawns to take there.
        if (type == Rook && RelativeRank(us, square) == 6 &&
            (RelativeRank(us, B.KingSquare(them)) == 7 || (theirPawns & RankBB(RankOf(square)))))
          Add(us, RookOnSeventh, 1, FPieces);
      }
    }
  }
  if (B.Count(us, Bishop) >= 2) Add(us, BishopPair, 1, FPieces);
}

template <bool Tracing>
void TEvaluation<Tracing>::KingSafety(TColor us) noexcept {
  const TColor them = !us;
  const bool enemyQueen = B.Count(them, Queen) > 0;
  // Enough attackers to matter: two, or one with the queen on the board.
  if (FZoneAttackers[us] < (enemyQueen ? 1 : 2)) return;
  const int king = B.KingSquare(us);
  const int scale = AttackScale(B, them);
  TScore danger;
  // Squares the enemy attacks that we defend at most by the king or the queen alone.
  const Bitboard weak =
      FAttacked[them] & ~FAttacked2[us] & (~FAttacked[us] | FAttackedBy[us][Queen] | FAttackedBy[us][King]);
  // Squares from which an enemy piece could check without being taken at once.
  const Bitboard safe = ~B.Pieces(them) & (~FAttacked[us] | (weak & FAttacked2[them]));
  const Bitboard knightChecks = KnightAttacks(king) & safe & FAttackedBy[them][Knight];
  const Bitboard bishopRays = BishopAttacks(king, FOccupied), rookRays = RookAttacks(king, FOccupied);
  const Bitboard bishopChecks = bishopRays & safe & FAttackedBy[them][Bishop];
  const Bitboard rookChecks = rookRays & safe & FAttackedBy[them][Rook];
  const Bitboard queenChecks = (bishopRays | rookRays) & safe & FAttackedBy[them][Queen] & ~rookChecks & ~bishopChecks;
  for (int type = Knight; type <= Queen; ++type)
    AddScaled(them, KingAttacker + type - 1, FAttackers[us][type], scale, danger);
  AddScaled(them, KingZoneAttack, FZoneAttacks[us], scale, danger);
  AddScaled(them, KingWeakZone, PopCount(weak & FKingZone[us]), scale, danger);
  AddScaled(them, KingSafeCheck + 1, PopCount(knightChecks), scale, danger);
  AddScaled(them, KingSafeCheck + 2, PopCount(bishopChecks), scale, danger);
  AddScaled(them, KingSafeCheck + 3, PopCount(rookChecks), scale, danger);
  AddScaled(them, KingSafeCheck + 4, PopCount(queenChecks), scale, danger);
  if (!enemyQueen) AddScaled(them, KingNoEnemyQueen, 1, scale, danger);
  FKing += TScore(danger.Mg * scale / 64, danger.Eg * scale / 64);
}

template <bool Tracing>
void TEvaluation<Tracing>::PassedPawns(TColor us) noexcept {
  const TColor them = !us;
  // In a pawn ending an outside passer draws the enemy king away from the other pawns, which
  // the own king then takes: it decides such endings far more often than its rank says.
  const bool pawnEnding = !B.HasPieces(us) && !B.HasPieces(them);
  for (Bitboard b = FPassers & B.Pieces(us, Pawn); b;) {
    const int square = PopLsb(b);
    const int rank = RelativeRank(us, square);
    const int stop = square + (us == White ? 8 : -8);
    const Bitboard path = Tables.ForwardFile[us][square];
    if ((path & FOccupied) == 0) Add(us, PassedFreePath + rank, 1, FPassed);
    if (FOccupied & SquareBB(stop))
      Add(us, PassedBlocked + rank, 1, FPassed);
    else if ((FAttacked[them] & SquareBB(stop)) == 0)
      Add(us, PassedSafePush + rank, 1, FPassed);
    if (pawnEnding && IsOutside(FileOf(square), B.Pieces(them, Pawn))) Add(us, PassedOutsidePawnEnding, 1, FPassed);
    // The rule of the square: without pieces the enemy king must catch it by itself.
    if (!B.HasPieces(them) && (path & B.Pieces(us)) == 0) {
      const int promotion = RelativeSquare(us, MakeSquare(FileOf(square), 7));
      const int pawnDistance = std::min(5, 7 - rank);
      const int kingDistance = Distance(B.KingSquare(them), promotion) - (B.SideToMove() == them ? 1 : 0);
      if (kingDistance > pawnDistance) Add(us, PassedUnstoppable, 1, FPassed);
    }
  }
}

template <bool Tracing>
void TEvaluation<Tracing>::Threats(TColor us) noexcept {
  // Our pieces that the enemy threatens.
  const TColor them = !us;
  const Bitboard ours = B.Pieces(us), pawns = B.Pieces(us, Pawn);
  const Bitboard defended = FAttacked[us];
  auto byKind = [&](int parameter, Bitboard targets) {
    for (; targets; targets &= targets - 1) Add(them, parameter + TypeOf(B.PieceOn(Lsb(targets))) - 1, 1, FThreats);
  };
  byKind(ThreatByPawn, FPawnAttacks[them] & ours & ~pawns);
  byKind(ThreatByMinor, (FAttackedBy[them][Knight] | FAttackedBy[them][Bishop]) & ours & ~(pawns & FPawnAttacks[us]) &
                            ~B.Pieces(King));
  byKind(ThreatByRook, FAttackedBy[them][Rook] & ((ours & ~defended) | B.Pieces(us, Queen)) & ~B.Pieces(King));
  byKind(ThreatByKing, FAttackedBy[them][King] & ours & ~defended & ~B.Pieces(King));
  Add(them, ThreatHanging, PopCount(ours & ~pawns & ~B.Pieces(King) & FAttacked[them] & ~defended), FThreats);
  // Safe pawn pushes of the enemy that would attack a piece.
  const Bitboard empty = ~FOccupied;
  Bitboard pushes = PawnPush(them, B.Pieces(them, Pawn)) & empty;
  const Bitboard thirdRank = them == White ? RankBB(2) : RankBB(5);
  pushes |= PawnPush(them, pushes & thirdRank) & empty;
  pushes &= ~FPawnAttacks[us] & (FAttacked[them] | ~FAttacked[us]);
  Add(them, ThreatPawnPush, PopCount(PawnAttacksOf(them, pushes) & ours & ~pawns & ~B.Pieces(King)), FThreats);
}

template <bool Tracing>
int TEvaluation<Tracing>::Run(TPawnEntry* cache, TEvalBreakdown* parts) noexcept {
  if constexpr (Tracing) FTrace->Clear();
  // Step 1. Endings with a score of their own.
  if (int known = 0; KnownEndgame(B, known)) {
    if constexpr (Tracing) {
      FTrace->Fixed = true;
      FTrace->FixedScore = known;
    }
    if (parts != nullptr) {
      parts->Special = true;
      parts->Total = known;
    }
    return known;
  }
  Prepare();
  // Step 2. Pawns and the kings' cover, from the cache when it holds them.
  TScore cached;
  if (cache != nullptr && cache->Valid && cache->Key == B.PawnKey()) {
    cached = cache->Score;
    FPassers = cache->Passed;
  } else {
    Pawns(White);
    Pawns(Black);
    if (cache != nullptr) {
      cache->Key = B.PawnKey();
      cache->Score = FMaterial + FPawns + FPassed + FKingCover;
      cache->Passed = FPassers;
      cache->Valid = true;
    }
  }
  // Step 3. Pieces, then what needs every attack: the king's danger, passed pawns, threats.
  Pieces(White);
  Pieces(Black);
  KingSafety(White);
  KingSafety(Black);
  PassedPawns(White);
  PassedPawns(Black);
  Threats(White);
  Threats(Black);
  Add(B.SideToMove(), Tempo, 1, FTempo);
  // Step 4. The blend by phase, the endgame part scaled for the side it favours.
  const TScore total =
      cached + FMaterial + FPawns + FPassed + FKingCover + FPieces + FMobility + FKing + FThreats + FTempo;
  int phase = 0;
  for (int type = Knight; type <= Queen; ++type) phase += PhaseWeight[type] * PopCount(B.Pieces(type));
  phase = std::min(phase, MaxPhase);
  const int scale = total.Eg == 0 ? NormalScale : EndgameScale(B, total.Eg > 0 ? White : Black);
  const int score = (total.Mg * phase + total.Eg * (MaxPhase - phase) * scale / NormalScale) / MaxPhase;
  if constexpr (Tracing) {
    FTrace->Phase = phase;
    FTrace->Scale = scale;
  }
  if (parts != nullptr) {
    parts->Material = FMaterial;
    parts->Pawns = FPawns + FKingCover;
    parts->Passed = FPassed;
    parts->Pieces = FPieces;
    parts->Mobility = FMobility;
    parts->KingSafety = FKing;
    parts->Threats = FThreats;
    parts->Tempo = FTempo;
    parts->Phase = phase;
    parts->Scale = scale;
    parts->Total = std::clamp(score, -EvalLimit, EvalLimit);
  }
  return std::clamp(score, -EvalLimit, EvalLimit);
}

}  // namespace

const TSharedNetwork& BuiltInNetwork() {
  // The embedded net lives as long as the program: shared without an owner.
  static const TSharedNetwork network(nnue::DefaultNetwork(), [](const nnue::TNetwork*) {});
  return network;
}

TEvalSource DefaultEvalSource() { return TEvalSource(BuiltInWeights(), BuiltInNetwork()); }

TEvaluator::TEvaluator(TEvalSource source) : FPawns(std::make_unique<TPawnEntry[]>(PawnEntries)) {
  SetSource(std::move(source));
}

void TEvaluator::SetSource(TEvalSource source) {
  if (source.Weights != FSource.Weights) Clear();
  if (source.Network != nullptr && source.Network != FSource.Network)
    FAccumulators.Bind(*source.Network, nnue::BestSimd());
  FSource = std::move(source);
  FNetwork = FSource.Network.get();
}

void TEvaluator::Clear() noexcept {
  for (int k = 0; k < PawnEntries; ++k) FPawns[static_cast<std::size_t>(k)] = TPawnEntry{};
}

int TEvaluator::TermsEvaluate(const TBoard& board) noexcept {
  TEvaluation<false> evaluation(board, *FSource.Weights, nullptr);
  const int white = evaluation.Run(&FPawns[board.PawnKey() & (PawnEntries - 1)], nullptr);
  return board.SideToMove() == White ? white : -white;
}

namespace {

// The net's output with the layer of endgame knowledge, side to move's view: a known ending's own
// score, else the output in thousandths scaled for a drawn ending. known tells which.
int NetworkWithLayer(const TBoard& board, int centipawns, bool& known, int& scale) noexcept {
  const TColor us = board.SideToMove();
  int white = 0;
  known = KnownEndgame(board, white);
  if (known) return us == White ? white : -white;
  const int output = std::clamp(centipawns * 10, -EvalLimit, EvalLimit);
  scale = output == 0 ? NormalScale : DrawnEndingScale(board, output > 0 ? us : !us);
  return output * scale / NormalScale;
}

}  // namespace

int TEvaluator::NetworkEvaluate(const TBoard& board) noexcept {
  bool known;
  int scale;
  return NetworkWithLayer(board, FAccumulators.Evaluate(board), known, scale);
}

TNetworkBreakdown TEvaluator::NetworkBreakdown(const TBoard& board) noexcept {
  TNetworkBreakdown parts;
  Reset(board);
  const int centipawns = FAccumulators.Evaluate(board);
  const int sign = board.SideToMove() == White ? 1 : -1;
  parts.Output = sign * std::clamp(centipawns * 10, -EvalLimit, EvalLimit);
  parts.Total = sign * NetworkWithLayer(board, centipawns, parts.Special, parts.Scale);
  return parts;
}

bool TEvaluator::AccumulatorsExact(const TBoard& board) noexcept {
  if (FNetwork == nullptr) return true;
  nnue::TAlignedVector<std::int16_t> fresh(static_cast<std::size_t>(FNetwork->Hidden));
  for (const TColor perspective : {White, Black}) {
    nnue::RefreshAccumulator(*FNetwork, board, perspective, nnue::TSimd::Scalar, fresh.data());
    const std::int16_t* kept = FAccumulators.Values(board, perspective);
    if (!std::equal(fresh.begin(), fresh.end(), kept)) return false;
  }
  return true;
}

int TEvaluator::Trace(const TBoard& board, TTrace& trace) noexcept {
  TEvaluation<true> evaluation(board, *FSource.Weights, &trace);
  return evaluation.Run(nullptr, nullptr);
}

TEvalBreakdown TEvaluator::Breakdown(const TBoard& board) noexcept {
  TEvalBreakdown parts;
  TEvaluation<false> evaluation(board, *FSource.Weights, nullptr);
  evaluation.Run(nullptr, &parts);
  return parts;
}

}  // namespace strong
