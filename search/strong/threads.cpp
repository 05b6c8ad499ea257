#include "search/strong/threads.h"

namespace strong {

TSearchThreads::TSearchThreads(TSharedSearch& shared) : FShared(shared) {}

TSearchThreads::~TSearchThreads() { Resize(0); }

void TSearchThreads::Resize(int count) {
  if (count == Count()) return;
  // The helper threads end and are made again for the new count; the main worker stays.
  {
    std::lock_guard lock(FLock);
    FQuit = true;
  }
  FWake.notify_all();
  for (std::thread& thread : FThreads) thread.join();
  FThreads.clear();
  FQuit = false;
  while (Count() > count) FWorkers.pop_back();
  while (Count() < count) FWorkers.push_back(std::make_unique<TWorker>(FShared));
  // A new thread waits for the search after the current one, whenever it gets to run.
  for (std::size_t index = 1; index < FWorkers.size(); ++index)
    FThreads.emplace_back([this, index, seen = FSearchNumber] { HelperLoop(index, seen); });
}

void TSearchThreads::HelperLoop(std::size_t index, std::uint64_t seen) {
  std::unique_lock lock(FLock);
  for (;;) {
    FWake.wait(lock, [&] { return FQuit || FSearchNumber != seen; });
    if (FQuit) return;
    seen = FSearchNumber;
    lock.unlock();
    FWorkers[index]->IterativeDeepening(FSilent);
    lock.lock();
    if (--FBusyHelpers == 0) FIdle.notify_all();
  }
}

void TSearchThreads::StartHelpers() {
  if (FWorkers.size() < 2) return;
  {
    std::lock_guard lock(FLock);
    FBusyHelpers = Count() - 1;
    ++FSearchNumber;
  }
  FWake.notify_all();
}

void TSearchThreads::StopHelpers() {
  FShared.Stop.store(true, std::memory_order_relaxed);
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
  for (const auto& worker : FWorkers)
    if (worker->CompletedDepth() > best->CompletedDepth() ||
        (worker->CompletedDepth() == best->CompletedDepth() && worker->CompletedDepth() > 0 &&
         worker->RootMoves().front().Score > best->RootMoves().front().Score))
      best = worker.get();
  return *best;
}

}  // namespace strong
