// The strong thinker: a second searcher beside TMyslitel, on the same core and answering to the
// same framework objects (analysis records, output, stop manager, options, root-move filter).
//
// It owns the transposition table and its workers (search/strong/worker.h): the main worker runs
// on the caller's thread (the engine's search thread) and reports; helper workers, one per extra
// thread, are started once and wait on a condition variable between searches. All workers search
// the same root into the shared table; the main one keeps the clock through the stop manager,
// and when it ends the search it stops the helpers and plays the move of the worker that finished
// the deepest iteration.
//
// Scores: thousandths of a pawn from the side to move's point of view, mates as in score.h, so
// ToReportedScore turns root scores into reported ones.
#pragma once
#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/coty.h"
#include "search/current_line.h"
#include "search/search_link.h"
#include "search/strong/transposition.h"
#include "search/strong/worker.h"
#include "support/random.h"

class TSilnyMyslitel {
 public:
  static constexpr int MaxThreads = 256;
  static constexpr int MaxLines = 256;
  static constexpr std::size_t DefaultHashMegaBytes = 16;

  TSilnyMyslitel();
  ~TSilnyMyslitel();
  TSilnyMyslitel(const TSilnyMyslitel&) = delete;
  TSilnyMyslitel& operator=(const TSilnyMyslitel&) = delete;

  // None of the five is owned.
  void SetAnalysisInfo(TSearchAnalysisInfo* value) noexcept { FAnalysisInfo = value; }
  void SetEngineOutput(TSearchOutput* value) noexcept { FEngineOutput = value; }
  void SetOptions(TSearchOptions* value) noexcept { FOptions = value; }
  void SetRootMoves(TSearchRootMoves* value) noexcept { FRootMoves = value; }
  void SetStopManager(TSearchStopManager* value) noexcept { FStopManager = value; }

  // Whether the strong engine can search the position: one king each, no pawn on the first or
  // last rank, the side not to move not in check, and no castling right in a Chess960 game. The
  // engine searches others with the classic searcher.
  static bool CanSearch(const Tpozice& pozice) noexcept;
  void SetPozice(const Tpozice& pozice) noexcept { FPozice = pozice; }
  // Takes the keys of the record's reversible tail (the positions a move may repeat) and the
  // fifty-move counter of the position set last. The position must be set first.
  void SetPartie(PJednoPartie partie);

  // The table's size; false (the old table kept) when the memory cannot be had.
  bool SetHashMegaBytes(std::size_t megaBytes) noexcept { return FTable.Resize(megaBytes); }
  // Forgets everything learned: a new game.
  void ClearHash() noexcept;
  strong::TTranspositionTable& Table() noexcept { return FTable; }
  // The number of threads from the next search on (1 ... MaxThreads; other values are brought
  // into the range). Only between searches: the helper threads are made again for a new count.
  void SetThreadCount(int count) { ResizeWorkers(std::clamp(count, 1, MaxThreads)); }
  int ThreadCount() const noexcept { return static_cast<int>(FWorkers.size()); }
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

  // Searches the position and reports the move to play.
  void DejTah();

  // The current line, safe to call from any thread.
  std::string CurrentLine() const { return FCurrentLine.Read(); }

  // What the main worker tells the framework. Each returns true when the search must stop.
  bool MainNode(int ply) noexcept;
  bool BeforeIteration(int depth);
  bool RootMoveStarted(int index, const strong::TRootMove& move);
  void AspirationWindow(int depth, int alpha, int beta);
  void BestMoveChanged();
  void FailedLow();
  void Report(const strong::TWorker& worker, int score, TScoreBound bound, bool force);
  // With several lines: the first count lines of the worker's root moves, exact, in order.
  void ReportLines(const strong::TWorker& worker, int count);
  void IterationDone(const strong::TWorker& worker, int depth, int score);
  int CurrentLineLength() const noexcept { return FShowCurrLine ? FCurrentLine.Length() : 0; }
  void AppendToCurrentLine(int length, const TTah1& tah) noexcept {
    if (FShowCurrLine) FCurrentLine.Append(length, tah);
  }
  void TruncateCurrentLine(int length) noexcept {
    if (FShowCurrLine) FCurrentLine.Truncate(length);
  }

 private:
  // Makes the workers and helper threads for the count (0 ends them all).
  void ResizeWorkers(int count);
  // Adds the record of a line of the root move (line 0 the best) with its score and bound.
  void AddRecord(const strong::TRootMove& move, int score, TScoreBound bound, int line);
  // The helper threads' loop: wait for a search after the one numbered seen, run it, wait again.
  void HelperLoop(std::size_t index, std::uint64_t seen);
  // Starts the helpers on the prepared search and, after the main worker, stops and waits for them.
  void StartHelpers();
  void StopHelpers();
  void ReportHashUsage();
  // Adds the helpers' nodes counted since the last call to the analysis information.
  void CollectHelperNodes() noexcept;

  TSearchOutput* FEngineOutput = nullptr;
  TSearchAnalysisInfo* FAnalysisInfo = nullptr;
  TSearchStopManager* FStopManager = nullptr;
  TSearchOptions* FOptions = nullptr;
  TSearchRootMoves* FRootMoves = nullptr;

  Tpozice FPozice{};
  strong::TTranspositionTable FTable;
  strong::TSharedSearch FShared;
  std::vector<std::unique_ptr<strong::TWorker>> FWorkers;
  TKwRandomGenerator FRandomGenerator;
  TCurrentLine FCurrentLine;
  bool FShowCurrLine = false;
  int FMultiPv = 1;
  int FRandomTolerance = 0;
  int FRootDepth = 0;
  std::uint64_t FHelperNodesCounted = 0;
  std::uint64_t FNextHelperCount = 0;
  // A mate report that waits for a deeper iteration.
  bool FPending = false;
  int FPendingScore = 0;
  TScoreBound FPendingBound = TScoreBound::sbNone;

  // The helper threads and their hand-shake: a search number that the helpers wait to change,
  // and the count of helpers still searching, which the main worker waits to fall to zero.
  std::vector<std::thread> FThreads;
  std::mutex FLock;
  std::condition_variable FWake;
  std::condition_variable FIdle;
  std::uint64_t FSearchNumber = 0;
  int FBusyHelpers = 0;
  bool FQuit = false;
};
