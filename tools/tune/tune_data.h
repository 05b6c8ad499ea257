// The tuner's data: lines of positions with their game's result read from text, each position
// made quiet and traced once, and kept as the few numbers the fit needs.
//
// Line formats (one position a line; blank lines and lines starting with '#' are passed over):
//   FEN | result | score      quorlin-datagen's: result 1.0, 0.5 or 0.0 for White, score in
//                             centipawns from White's view (the score may be left out)
//   EPD c9 "1-0";             the EPD form: the position's four fields (clocks optional), then
//                             operations, among them c9 with "1-0", "1/2-1/2" or "0-1"
//   FEN [1.0]                 a FEN followed by the result in brackets: [1.0], [0.5], [0.0]
// Every result is White's. A result may be written in any of the three ways in any format
// (1.0, 1 or 1-0; 0.5, 1/2 or 1/2-1/2; 0.0, 0 or 0-1).
//
// Quiet positions: the evaluation cannot judge a position in the middle of an exchange, so each
// position is replaced by the one at the end of its capture search's principal variation (the
// moves the capture search expects, ending where standing pat is best). Positions whose capture
// search ends in a mate, positions without a legal move, and known endings (which the
// evaluation scores without its weights) are left out.
//
// Storage: per position the nonzero coefficients of its trace (parameter index and coefficient
// in 64ths, 4 bytes each; about 60 per position), the phase, the endgame scale, the result and
// the search score: about 250 bytes a position, so a million positions take about 250 MB.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/coty.h"
#include "search/strong/eval_params.h"
#include "search/strong/evaluate.h"
#include "search/strong/quick_search.h"
#include "tools/command_line.h"

namespace tune {

// A file that cannot be read, or that gives no position to learn from.
struct ETuneInput : tools::EBadInput {
  using tools::EBadInput::EBadInput;
};

// One line of data.
struct TSample {
  Tpozice Position{};
  int WhiteHalfPoints = 1;  // 2 White won, 1 drawn, 0 Black won
  bool HasScore = false;
  int Score = 0;  // centipawns, White's view
};

// Reads a FEN of four or six fields into the position; false with the reason when it is unreadable
// or no position of chess (each side one king, no pawn on the first or last rank, the side not to
// move not in check).
bool ReadFen(std::string_view fen, Tpozice& position, std::string& error);

enum class TLineKind { Sample, Empty, Bad };
// Reads a line in any of the three formats; for a bad one the reason goes to error.
TLineKind ParseLine(std::string_view line, TSample& sample, std::string& error);

// A trace's coefficient of one parameter, in 64ths (the king's attack terms are counts times a
// scale in 64ths; every other coefficient is a whole count).
struct TCoefficient {
  std::uint16_t Index;
  std::int16_t Value;
};
constexpr double CoefficientUnit = 64.0;

struct TPosition {
  std::uint32_t First;  // its coefficients in the set
  std::uint16_t Count;
  std::uint8_t Phase;  // 0 ... MaxPhase
  std::uint8_t Scale;  // 0 ... NormalScale
  std::uint8_t WhiteHalfPoints;
  bool HasScore;
  std::int16_t Score;  // centipawns, White's view
};
static_assert(sizeof(TPosition) == 12);

// Positions ready for the fit.
class TTuneSet {
 public:
  // False (nothing added) when a coefficient does not fit its 16 bits.
  bool Add(const strong::TTrace& trace, const TSample& sample);
  void Append(const TTuneSet& other);
  std::size_t Size() const noexcept { return FPositions.size(); }
  bool Empty() const noexcept { return FPositions.empty(); }
  const std::vector<TPosition>& Positions() const noexcept { return FPositions; }
  const std::vector<TCoefficient>& Coefficients() const noexcept { return FCoefficients; }

 private:
  std::vector<TPosition> FPositions;
  std::vector<TCoefficient> FCoefficients;
};

// Turns a position into the trace of its quiet successor (see above), under the weights (they
// decide the capture search's line and the side the endgame scale is for). One per thread.
class TQuietTracer {
 public:
  enum class TOutcome { Traced, NoMove, Mate, KnownEnding };
  explicit TQuietTracer(const strong::TSharedWeights& weights);
  TOutcome Trace(const Tpozice& pozice, strong::TTrace& trace);

 private:
  strong::TQuickSearch FSearch;
  strong::TEvaluator FEvaluator;
  std::vector<strong::TMove> FPv;
};

// What reading the files found.
struct TLoadReport {
  std::uint64_t Lines = 0;
  std::uint64_t Bad = 0;
  std::uint64_t NoMove = 0;
  std::uint64_t Mates = 0;
  std::uint64_t KnownEndings = 0;
};

// Reads the files with `threads` threads, traced under the weights, into the training set and the held-out set: the
// input's lines are cut into blocks of a thousandth of them but at least HeldOutBlock lines, and every tenth block is
// held out (the tenth, the twentieth, ...). A block holds whole games of quorlin-datagen but for its ends, so the
// held-out positions come from other games than the training ones and measure what the fit learnt, not what it
// remembered; an input of fewer than 10 * HeldOutBlock lines holds nothing out. Each bad line is passed to complain
// with its file and line number (only the first MaxComplaints per file, then their count). Raises ETuneInput for a file
// that cannot be read and when no line gives a position.
constexpr int MaxComplaints = 20;
constexpr std::uint64_t HeldOutBlock = 100;
void LoadFiles(const std::vector<std::string>& files, int threads, const strong::TSharedWeights& weights,
               TTuneSet& training, TTuneSet& heldOut, TLoadReport& report,
               const std::function<void(const std::string&)>& complain);

// Runs body(begin, end, thread) over `count` items cut into `threads` contiguous slices, one
// thread each, and waits for them.
void ParallelFor(std::size_t count, int threads, const std::function<void(std::size_t, std::size_t, int)>& body);

}  // namespace tune
