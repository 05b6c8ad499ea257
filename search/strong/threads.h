// The strong search's threads: one worker per thread, the first run on the caller's thread (the
// engine's search thread), each other one by a helper thread of its own. Helper threads are made
// once for a thread count and wait on a condition variable between searches; all workers search
// the same root into the shared table and share nothing else but the stop flag (TSharedSearch).
// Nothing here is locked per node: the lock guards only the hand-shake that starts and ends the
// helpers' searches.
#pragma once
#include <condition_variable>
#include <cstdint>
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

  // Starts the helpers on the search every worker was prepared for; the main worker's search runs
  // on the caller's thread meanwhile.
  void StartHelpers();
  // Raises the shared stop flag and waits until every helper has left its search.
  void StopHelpers();
  // The nodes the helpers have searched since they were prepared.
  std::uint64_t HelperNodes() const noexcept;
  // The worker whose move to play once every worker has stopped: the one that finished the
  // deepest iteration, the better score among equals, the main worker before any other.
  const TWorker& Best() const noexcept;

 private:
  // A helper thread's loop: waits for a search after the one numbered seen, runs it, waits again.
  void HelperLoop(std::size_t index, std::uint64_t seen);

  TSharedSearch& FShared;
  // What the helpers report to: nothing.
  TSilentReporter FSilent;
  std::vector<std::unique_ptr<TWorker>> FWorkers;
  // The helper threads and their hand-shake: a search number that the helpers wait to change,
  // and the count of helpers still searching, which StopHelpers waits to fall to zero.
  std::vector<std::thread> FThreads;
  std::mutex FLock;
  std::condition_variable FWake;
  std::condition_variable FIdle;
  std::uint64_t FSearchNumber = 0;
  int FBusyHelpers = 0;
  bool FQuit = false;
};

}  // namespace strong
