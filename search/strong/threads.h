// The strong search's threads: one worker per thread, the first run on the caller's thread (the
// engine's search thread), each other one by a helper thread of its own. Helper threads are made
// once for a thread count and wait on a condition variable between searches; all workers search
// the same root into the shared table and share nothing else but the stop flag (TSharedSearch).
// Nothing here is locked per node: the lock guards only the hand-shake that starts and ends the
// helpers' searches and the helpers' turns, taken once per iteration.
//
// Turns: with more helpers than the processors can run beside the main worker, the helpers take
// turns. Each iteration of a helper's search needs one of RunningHelpers() turns, handed out first
// come first served, and gives it back when it ends, so every helper searches but no more search
// threads are runnable than there are processors. Otherwise hundreds of runnable helpers would
// share each processor with the main worker, which keeps the clock, hears "stop" and reports the
// move: it would wait its turn with the scheduler for a tenth of a second and more before it saw a
// stop, and every helper would need a time slice of its own to notice it. Helpers waiting for a
// turn are woken by the stop and leave at once.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "search/strong/worker.h"

namespace strong {

class TSearchThreads {
 public:
  static constexpr int MaxThreads = 256;

  explicit TSearchThreads(TSharedSearch& shared);
  ~TSearchThreads();
  TSearchThreads(const TSearchThreads&) = delete;
  TSearchThreads& operator=(const TSearchThreads&) = delete;

  // Makes the workers and helper threads for the count (0 ends them all); the main worker stays
  // while the count is at least one. Only between searches.
  void Resize(int count);
  int Count() const noexcept { return static_cast<int>(FWorkers.size()); }
  TWorker& Main() noexcept { return *FWorkers.front(); }
  // Every worker, the main one first.
  const std::vector<std::unique_ptr<TWorker>>& Workers() const noexcept { return FWorkers; }

  // How many helpers search at once: one per processor online beside the main worker's (at least
  // one). Tests set another number; only between searches.
  int RunningHelpers() const noexcept { return FTurns; }
  void SetRunningHelpers(int count) noexcept { FTurns = count < 1 ? 1 : count; }
  // The most helpers that searched at once during the last search.
  int PeakRunningHelpers() const;

  // Starts the helpers on the search every worker was prepared for; the main worker's search runs
  // on the caller's thread meanwhile.
  void StartHelpers();
  // Raises the shared stop flag and waits until every helper has left its search.
  void StopHelpers();
  // Waits until every helper has left its search by itself (a node limit, the depth limit).
  void WaitForHelpers();
  // The nodes the helpers have searched since they were prepared.
  std::uint64_t HelperNodes() const noexcept;
  // The worker whose move to play once every worker has stopped: the one that finished the
  // deepest iteration, the better score among equals, the main worker before any other.
  const TWorker& Best() const noexcept;

 private:
  // What a helper reports to: nothing, but each iteration first takes a turn and then gives it
  // back.
  class THelperReporter final : public TSilentReporter {
   public:
    THelperReporter(TSearchThreads& threads, std::size_t index) : FThreads(threads), FIndex(index) {}
    bool BeforeIteration(int) override { return !FThreads.TakeTurn(FIndex); }
    void IterationDone(int, const TRootMove&) override { FThreads.GiveTurnBack(FIndex); }

   private:
    TSearchThreads& FThreads;
    std::size_t FIndex;
  };
  // A helper's thread, reporter and turn.
  struct THelper {
    THelper(TSearchThreads& threads, std::size_t index) : Reporter(threads, index) {}
    THelperReporter Reporter;
    std::condition_variable TurnGiven;
    bool Granted = false;  // a turn was handed to it while it waited
    bool HoldsTurn = false;
    std::thread Thread;
  };

  // A helper thread's loop: waits for a search after the one numbered seen, runs it with worker
  // index + 1, waits again.
  void HelperLoop(THelper& helper, std::size_t index, std::uint64_t seen);
  // A turn for the helper's next iteration: true once it has one, false when the search stops
  // first (the helper then searches no more).
  bool TakeTurn(std::size_t index);
  // The helper's turn, if it holds one, to the helper that has waited longest, or back to the free
  // turns.
  void GiveTurnBack(std::size_t index);
  void GiveTurnBackLocked(THelper& helper);

  TSharedSearch& FShared;
  std::vector<std::unique_ptr<TWorker>> FWorkers;
  // The helpers, one per worker after the main one, and their hand-shake: a search number that
  // the helpers wait to change, and the count of helpers still searching, which StopHelpers waits
  // to fall to zero. The turns: how many there are, how many are free, who waits for one (oldest
  // first) and how many are held now and at most.
  std::vector<std::unique_ptr<THelper>> FHelpers;
  mutable std::mutex FLock;
  std::condition_variable FWake;
  std::condition_variable FIdle;
  std::uint64_t FSearchNumber = 0;
  int FBusyHelpers = 0;
  bool FQuit = false;
  int FTurns = 1;
  int FFreeTurns = 0;
  std::deque<std::size_t> FWaiting;
  int FHeldTurns = 0;
  int FPeakHeldTurns = 0;
};

}  // namespace strong
