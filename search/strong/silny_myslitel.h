// The strong thinker: a second searcher beside TMyslitel, on the same core and answering to the
// same framework objects (analysis records, output, stop manager, options, root-move filter).
//
// It owns the transposition table and the search threads (threads.h), whose workers run the
// alpha-beta search (worker.h). The main worker runs on the caller's thread (the engine's search
// thread), keeps the clock through the stop manager and reports to the framework
// (framework_reporter.h); when it ends the search the helpers stop and the move played is that of
// the worker that finished the deepest iteration.
//
// Scores: thousandths of a pawn from the side to move's point of view, mates as in score.h, so
// ToReportedScore (search/search_scores.h) turns root scores into reported ones.
#pragma once
#include <algorithm>
#include <cstdint>
#include <string>

#include "core/coty.h"
#include "search/search_link.h"
#include "search/searcher.h"
#include "search/strong/framework_reporter.h"
#include "search/strong/strength.h"
#include "search/strong/threads.h"
#include "search/strong/transposition.h"
#include "search/strong/worker.h"
#include "support/random.h"

class TSilnyMyslitel final : public TSearcher {
 public:
  static constexpr int MaxThreads = strong::TSearchThreads::MaxThreads;
  static constexpr int MaxLines = 256;
  static constexpr std::size_t DefaultHashMegaBytes = 16;

  TSilnyMyslitel();
  ~TSilnyMyslitel() override;
  TSilnyMyslitel(const TSilnyMyslitel&) = delete;
  TSilnyMyslitel& operator=(const TSilnyMyslitel&) = delete;

  // The framework objects; the root-move filter may be null (every move).
  void Connect(const TSearchLinks& links) override { FLinks = links; }

  // Whether the strong engine can search the position: one king each, no pawn on the first or
  // last rank, the side not to move not in check. The engine searches others with the classic
  // searcher.
  static bool CanSearch(const Tpozice& pozice) noexcept;
  // Takes the position, the keys of the record's reversible tail (the positions a move may repeat)
  // and the plies that may still be played before the fifty-move rule draws.
  void SetGame(const Tpozice& pozice, PJednoPartie partie, std::int64_t movesToDraw) override;

  // What the evaluation evaluates with from the next search on (the program's default net when
  // the build holds one, else the built-in weights, until told otherwise): other means empty the
  // table and the workers' caches, which hold scores of the old ones. Only between searches.
  void SetEval(strong::TEvalSource eval);
  const strong::TEvalSource& Eval() const noexcept { return FShared.Eval; }
  // The table's size; false (the old table kept) when the memory cannot be had.
  bool SetHashMegaBytes(std::size_t megaBytes) noexcept { return FTable.Resize(megaBytes); }
  // Forgets everything learned: a new game.
  void ClearHash() noexcept;
  strong::TTranspositionTable& Table() noexcept { return FTable; }
  // The number of threads from the next search on (1 ... MaxThreads; other values are brought
  // into the range). Only between searches: the helper threads are made again for a new count.
  void SetThreadCount(int count) { FThreads.Resize(std::clamp(count, 1, MaxThreads)); }
  int ThreadCount() const noexcept { return FThreads.Count(); }
  // The best lines the next search reports (1 ... MaxLines, never more than the root moves). Each
  // line gets a full window; every iteration reports them in order of score as records of lines
  // 1 ... N; the move played is line 1's. Only between searches.
  void SetMultiPv(int lines) noexcept { FMultiPv = std::clamp(lines, 1, MaxLines); }
  int MultiPv() const noexcept { return FMultiPv; }
  // Random play for the next search: each root move gets a bonus drawn from 0 up to the tolerance
  // (thousandths of a pawn, at most a pawn; 0 plays the best move). The engine decides when play
  // may vary.
  void SetRandomTolerance(int thousandths) noexcept { FRandomTolerance = thousandths; }
  int RandomTolerance() const noexcept { return FRandomTolerance; }
  // The strength limit for the next search (strength.h; a default one is off): a node budget, at
  // least TStrengthLimit::LimitLines lines and a move drawn among them, which random play then
  // leaves alone. Only between searches.
  void SetStrength(const strong::TStrengthLimit& limit) noexcept { FStrength = limit; }
  const strong::TStrengthLimit& Strength() const noexcept { return FStrength; }

  // Searches the position and reports the move to play.
  void DejTah() override;

  // The current line, safe to call from any thread.
  std::string CurrentLine() const override { return FReporter.CurrentLine(); }

 private:
  // After a limited search: the line the strength limit draws becomes line 1, the move played.
  void PlayLimitedLine();

  TSearchLinks FLinks;

  Tpozice FPozice{};
  strong::TTranspositionTable FTable;
  strong::TSharedSearch FShared;
  strong::TSearchThreads FThreads{FShared};
  strong::TFrameworkReporter FReporter;
  TKwRandomGenerator FRandomGenerator;
  int FMultiPv = 1;
  int FRandomTolerance = 0;
  strong::TStrengthLimit FStrength;
};
