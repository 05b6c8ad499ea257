/*
 * Parks the helper threads on one condition variable, releases them by raising a search number and
 * learns from a busy count when the last has left. During a search each iteration passes through
 * TakeTurn and GiveTurnBack, with one mutex guarding the counts, the queue and the grants. A
 * started search must be waited for, through StopHelpers or WaitForHelpers, before the next start,
 * which resets those counts.
 */
#include "search/strong/threads.h"

#include <algorithm>

#include "platform/system_info.h"

namespace strong {

TSearchThreads::TSearchThreads(TSharedSearch& shared) : FShared(shared) {
  const std::uint64_t processors = platform::OnlineProcessorCount();
  // With 8 processors 7 helpers run at once; the test also keeps a count of 0 from wrapping in the
  // unsigned subtraction.
  SetRunningHelpers(processors > 1 ? static_cast<int>(std::min<std::uint64_t>(processors - 1, MaxThreads)) : 1);
}

TSearchThreads::~TSearchThreads() { Resize(0); }

void TSearchThreads::Resize(int count) {
  if (count == Count()) return;
  // The helper threads end and are made again for the new count; the main worker stays.
  {
    std::lock_guard lock(FLock);
    FQuit = true;
  }
  FWake.notify_all();
  for (const auto& helper : FHelpers) helper->Thread.join();
  FHelpers.clear();
  // Every helper has been joined, so nobody else reads the flag and no lock is needed.
  FQuit = false;
  while (Count() > count) FWorkers.pop_back();
  while (Count() < count) FWorkers.push_back(std::make_unique<TWorker>(FShared));
  // A new thread waits for the search after the current one, whenever it gets to run.
  for (std::size_t index = 0; index + 1 < FWorkers.size(); ++index) {
    THelper& helper = *FHelpers.emplace_back(std::make_unique<THelper>(*this, index));
    helper.Thread = std::thread([this, &helper, index, seen = FSearchNumber] { HelperLoop(helper, index, seen); });
  }
}

void TSearchThreads::HelperLoop(THelper& helper, std::size_t index, std::uint64_t seen) {
  std::unique_lock lock(FLock);
  for (;;) {
    FWake.wait(lock, [&] { return FQuit || FSearchNumber != seen; });
    if (FQuit) return;
    seen = FSearchNumber;
    // The search must run unlocked: its reporter takes the same mutex for each turn, and the mutex
    // is not recursive.
    lock.unlock();
    FWorkers[index + 1]->IterativeDeepening(helper.Reporter);
    lock.lock();
    // An iteration cut short by the stop still holds its turn.
    GiveTurnBackLocked(helper);
    if (--FBusyHelpers == 0) FIdle.notify_all();
  }
}

bool TSearchThreads::TakeTurn(std::size_t index) {
  THelper& helper = *FHelpers[index];
  std::unique_lock lock(FLock);
  const auto stopped = [this] { return FShared.Stop.load(std::memory_order_relaxed); };
  if (stopped()) return false;
  if (FFreeTurns > 0 && FWaiting.empty()) {
    --FFreeTurns;
  } else {
    FWaiting.push_back(index);
    helper.TurnGiven.wait(lock, [&] { return helper.Granted || stopped(); });
    if (!helper.Granted) {
      // Without a grant the helper is still queued, since a grant removes it first. Left there, it
      // could later be handed a turn it would never use.
      FWaiting.erase(std::find(FWaiting.begin(), FWaiting.end(), index));
      return false;
    }
    helper.Granted = false;
  }
  helper.HoldsTurn = true;
  FPeakHeldTurns = std::max(FPeakHeldTurns, ++FHeldTurns);
  return true;
}

void TSearchThreads::GiveTurnBack(std::size_t index) {
  std::lock_guard lock(FLock);
  GiveTurnBackLocked(*FHelpers[index]);
}

void TSearchThreads::GiveTurnBackLocked(THelper& helper) {
  if (!helper.HoldsTurn) return;
  helper.HoldsTurn = false;
  --FHeldTurns;
  if (FWaiting.empty()) {
    ++FFreeTurns;
    return;
  }
  // The turn passes directly to the oldest waiter and never shows as free, so a newcomer cannot
  // overtake it. With 2 turns and 3 helpers, the first return grants the third helper its turn
  // while FFreeTurns stays 0.
  THelper& next = *FHelpers[FWaiting.front()];
  FWaiting.pop_front();
  next.Granted = true;
  next.TurnGiven.notify_one();
}

int TSearchThreads::PeakRunningHelpers() const {
  std::lock_guard lock(FLock);
  return FPeakHeldTurns;
}

void TSearchThreads::StartHelpers() {
  if (FWorkers.size() < 2) return;
  {
    std::lock_guard lock(FLock);
    // Counted here, not by the helpers as they wake, so a stop that follows at once still waits
    // for those that have not yet run.
    FBusyHelpers = Count() - 1;
    FFreeTurns = FTurns;
    FHeldTurns = 0;
    FPeakHeldTurns = 0;
    ++FSearchNumber;
  }
  FWake.notify_all();
}

void TSearchThreads::StopHelpers() {
  FShared.Stop.store(true, std::memory_order_relaxed);
  if (FWorkers.size() < 2) return;
  {
    // Under the lock, so that no helper can be between its test of the flag and its wait.
    std::lock_guard lock(FLock);
    for (const std::size_t index : FWaiting) FHelpers[index]->TurnGiven.notify_one();
  }
  WaitForHelpers();
}

void TSearchThreads::WaitForHelpers() {
  if (FWorkers.size() < 2) return;
  std::unique_lock lock(FLock);
  FIdle.wait(lock, [this] { return FBusyHelpers == 0; });
}

std::uint64_t TSearchThreads::HelperNodes() const noexcept {
  std::uint64_t nodes = 0;
  for (std::size_t k = 1; k < FWorkers.size(); ++k) nodes += FWorkers[k]->Nodes();
  return nodes;
}

const TWorker& TSearchThreads::Best() const noexcept {
  const TWorker* best = FWorkers.front().get();
  // Strict comparisons let the earlier worker keep a tie. Depths 12, 13, 13 with scores 40, 25, 30
  // choose the third worker: depth beats the first, score the second.
  for (const auto& worker : FWorkers)
    if (worker->CompletedDepth() > best->CompletedDepth() ||
        (worker->CompletedDepth() == best->CompletedDepth() && worker->CompletedDepth() > 0 &&
         worker->RootMoves().front().Score > best->RootMoves().front().Score))
      best = worker.get();
  return *best;
}

}  // namespace strong
