// The strong evaluation's weights: one table of named parameters that the evaluation reads, the
// trace counts, the tuner fits and the printer writes back as source (eval_weights.cpp).
//
// Every parameter is a pair of weights, middlegame and endgame, in thousandths of a pawn. The
// evaluation adds up pairs term by term from White's point of view and blends the sum once by the
// game phase:
//   score = (mg * phase + eg * (MaxPhase - phase) * scale / NormalScale) / MaxPhase
// where phase counts the pieces on the board (MaxPhase with every piece, 0 with none) and scale is
// the endgame's drawishness (NormalScale for none). So the score is linear in the weights: a
// position's trace (how often each parameter counted, for White less for Black) times the weights
// gives it back, which is what lets the tuner fit millions of positions in seconds.
//
// A new term is one line of STRONG_EVAL_TERMS and its default in eval_weights.cpp.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace strong {

struct TScore {
  int Mg = 0;
  int Eg = 0;
  constexpr TScore() = default;
  constexpr TScore(int mg, int eg) : Mg(mg), Eg(eg) {}
  constexpr TScore operator+(TScore other) const { return {Mg + other.Mg, Eg + other.Eg}; }
  constexpr TScore operator-(TScore other) const { return {Mg - other.Mg, Eg - other.Eg}; }
  constexpr TScore operator-() const { return {-Mg, -Eg}; }
  constexpr TScore operator*(int factor) const { return {Mg * factor, Eg * factor}; }
  constexpr TScore& operator+=(TScore other) {
    Mg += other.Mg;
    Eg += other.Eg;
    return *this;
  }
  constexpr TScore& operator-=(TScore other) {
    Mg -= other.Mg;
    Eg -= other.Eg;
    return *this;
  }
  constexpr bool operator==(const TScore&) const = default;
};

constexpr int MaxPhase = 24;
constexpr int NormalScale = 128;

// name, number of weights. Squares are from White's side (a1 = 0 ... h8 = 63); ranks are relative
// (0 = the own first rank); piece kinds index 0 = pawn ... 5 = king.
#define STRONG_EVAL_TERMS(X)                                                                        \
  X(PieceValue, 5) /* pawn, knight, bishop, rook, queen */                                          \
  X(PawnSquare, 64)                                                                                 \
  X(KnightSquare, 64)                                                                               \
  X(BishopSquare, 64)                                                                               \
  X(RookSquare, 64)                                                                                 \
  X(QueenSquare, 64)                                                                                \
  X(KingSquare, 64)                                                                                 \
  X(PawnDoubled, 1)      /* a second pawn on a file */                                              \
  X(PawnIsolated, 1)     /* no own pawn on the files beside */                                      \
  X(PawnIsolatedOpen, 1) /* ... and no enemy pawn in front */                                       \
  X(PawnBackward, 1)     /* behind its neighbours, its stop square held by an enemy pawn */         \
  X(PawnBackwardOpen, 1)                                                                            \
  X(PawnConnected, 8)           /* defended by a pawn, by rank */                                   \
  X(PawnPhalanx, 8)             /* a pawn beside it, by rank */                                     \
  X(PawnCandidate, 8)           /* would pass with the pawn trades its neighbours allow, by rank */ \
  X(PassedRank, 8)              /* passed pawn by rank */                                           \
  X(PassedFreePath, 8)          /* nothing in front of it */                                        \
  X(PassedSafePush, 8)          /* its next square not attacked */                                  \
  X(PassedBlocked, 8)           /* a piece on its next square */                                    \
  X(PassedOwnKing, 8)           /* times the own king's distance to its next square */              \
  X(PassedEnemyKing, 8)         /* times the enemy king's distance to its next square */            \
  X(PassedConnected, 8)         /* another passed pawn beside it */                                 \
  X(PassedOutside, 1)           /* the passed pawn furthest from the enemy king's wing */           \
  X(PassedUnstoppable, 1)       /* the enemy has no pieces and its king is outside the square */    \
  X(PassedOutsidePawnEnding, 1) /* an outside passed pawn with no piece on the board */             \
  X(KnightMobility, 9)                                                                              \
  X(BishopMobility, 14)                                                                             \
  X(RookMobility, 15)                                                                               \
  X(QueenMobility, 28)                                                                              \
  X(KingAttacker, 5)     /* per enemy piece attacking the king's zone, by kind, scaled */           \
  X(KingZoneAttack, 1)   /* per attack on a zone square, scaled */                                  \
  X(KingWeakZone, 1)     /* zone squares attacked and defended by the king or queen only */         \
  X(KingSafeCheck, 5)    /* squares a piece could check from safely, by kind, scaled */             \
  X(KingNoEnemyQueen, 1) /* the whole attack term when the enemy has no queen, scaled */            \
  X(KingShelter, 16)     /* own pawn in front by rank, file beside (0-7) or the king's (8-15) */    \
  X(KingStorm, 16)       /* enemy pawn in front by rank, free (0-7) or blocked (8-15) */            \
  X(KingOpenFile, 2)     /* no own pawn on the king's file or one beside; half-open or open */      \
  X(ThreatByPawn, 5)     /* pieces attacked by an enemy pawn, by kind */                            \
  X(ThreatByMinor, 5)                                                                               \
  X(ThreatByRook, 5)                                                                                \
  X(ThreatByKing, 5)                                                                                \
  X(ThreatHanging, 1)  /* pieces attacked and undefended */                                         \
  X(ThreatPawnPush, 1) /* a safe pawn push would attack a piece */                                  \
  X(RookOpenFile, 2)   /* half-open, open */                                                        \
  X(RookOnSeventh, 1)                                                                               \
  X(QueenOpenFile, 1)                                                                               \
  X(BishopPair, 1)                                                                                  \
  X(BishopRammedPawns, 1) /* own pawns on the bishop's colour that cannot advance */                \
  X(KnightOutpost, 2)     /* not defended by a pawn, defended */                                    \
  X(BishopOutpost, 2)                                                                               \
  X(MinorBehindPawn, 1)                                                                             \
  X(Tempo, 1)

enum TParameter : int {
#define STRONG_EVAL_ENUM(name, count) name, name##Last = name + (count)-1,
  STRONG_EVAL_TERMS(STRONG_EVAL_ENUM)
#undef STRONG_EVAL_ENUM
      ParameterCount
};

struct TParameterInfo {
  const char* Name;
  int First;
  int Count;
};
inline constexpr TParameterInfo ParameterTable[] = {
#define STRONG_EVAL_INFO(name, count) {#name, name, count},
    STRONG_EVAL_TERMS(STRONG_EVAL_INFO)
#undef STRONG_EVAL_INFO
};

// The number of weights of the parameter that begins at first (its count in STRONG_EVAL_TERMS).
constexpr int CountOf(int first) noexcept {
  for (const TParameterInfo& info : ParameterTable)
    if (info.First == first) return info.Count;
  return 0;
}

// The weights compiled in (eval_weights.cpp).
extern const TScore DefaultWeights[ParameterCount];

// A whole set of weights, never changed once made: the searcher hands one to each of its workers'
// evaluations (and a tool to its search), so that the weights of a search stay what they were
// when it began whatever file is loaded meanwhile.
class TEvalWeights {
 public:
  // A copy of ParameterCount weights in the order of STRONG_EVAL_TERMS.
  explicit TEvalWeights(const TScore* weights) noexcept;
  const TScore& operator[](int parameter) const noexcept { return FWeights[parameter]; }
  const TScore* Data() const noexcept { return FWeights; }

 private:
  TScore FWeights[ParameterCount];
};
using TSharedWeights = std::shared_ptr<const TEvalWeights>;
// The compiled-in weights, one set for the whole program.
const TSharedWeights& BuiltInWeights();

// "Name[index]" of a parameter ("Tempo" for a parameter of one weight).
std::string ParameterName(int index);

// How often each parameter counted for a position (White's count less Black's; the king's attack
// terms counted with their material scale), with the phase and the endgame scale the evaluation
// used, and the parts of the score that come from no parameter (special endgames).
struct TTrace {
  float Coefficient[ParameterCount];
  int Phase;
  int Scale;
  // A score set outright (a known endgame), White's view; Fixed says whether there is one.
  bool Fixed;
  int FixedScore;
  void Clear() noexcept;
};

// The weights as text, one "Name index mg eg" line each: what the Eval File option reads and the
// tuner writes. LoadWeights refuses a text that does not name every parameter of this table
// exactly once (the reason goes to error) and then changes nothing.
std::string WeightsToText(const TScore* weights);
bool LoadWeights(std::string_view text, TScore* weights, std::string& error);
// The bytes of a file of the evaluation (the weights' text, or a net: see eval_file.h), for every
// reader of such files: the option Eval File, quorlin-datagen --weights and quorlin-tune
// --weights. False, with the reason in error ("no such file", "a directory, not a file", "not a
// regular file (a pipe, a device or a socket)", "larger than 4 MB", "cannot read the file"), when
// the file cannot be read; a name that is not a regular file is never opened, and no more than
// MaxWeightsFileBytes are read. A weights file is about 12 kB and the widest net 1.6 MB; the
// limit leaves room for comments and keeps /dev/zero or a stray large file from exhausting memory.
constexpr std::uint64_t MaxWeightsFileBytes = std::uint64_t{4} << 20;
bool ReadEvalFile(const std::string& file, std::string& bytes, std::string& error);
// The weights of a file: null, with ReadEvalFile's reason or LoadWeights' complaint in error (or
// that the file holds a net), when the file cannot be used.
TSharedWeights LoadWeightsFile(const std::string& file, std::string& error);
// The weights as the source of eval_weights.cpp.
std::string WeightsToSource(const TScore* weights);

}  // namespace strong
