#include "engine/stop_manager.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>

static_assert(sizeof(std::atomic<TStopCause>) == 1 && std::atomic<TStopCause>::is_always_lock_free);

void TStopManager::Start() {
  FCause.store(TStopCause::scNone, std::memory_order_relaxed);
  FRunning.store(true, std::memory_order_relaxed);
  FPondering.store(false, std::memory_order_release);
  FMaxDepth.Set(FLevelMaxDepth.Get());
  FSeveralLines = false;
  FLevel = FLevelManager != nullptr ? FLevelManager->MyLevel() : nullptr;
  // A level set after SetAnalysisInfo still learns which search it judges.
  if (FAnalysisInfo != nullptr && FLevelManager != nullptr) SetAnalysisInfo(FAnalysisInfo);
  PlanNodeTest(FAnalysisInfo != nullptr ? FAnalysisInfo->Nodes() : 0);
}

void TStopManager::SetPondering(bool value) noexcept {
  FPondering.store(value, std::memory_order_release);
  PlanNodeTest(FAnalysisInfo != nullptr ? FAnalysisInfo->Nodes() : 0);
}

void TStopManager::PonderHit() noexcept {
  // The levels' node tests were left out while pondering: planned again from the count now.
  SetPondering(false);
}

void TStopManager::PlanNodeTest(std::uint64_t nodes) noexcept {
  std::uint64_t next = NoNodeTest;
  if (std::uint64_t sleepAfterNodes = FSleepAfterNodes.Get(); sleepAfterNodes > 0 && FAnalysisInfo != nullptr)
    next = (nodes / sleepAfterNodes + 1) * sleepAfterNodes;
  FNextRateTest.Set(next);
  if (!InfiniteAnalysis() && FLevel) next = std::min(next, FLevel->NextStopNodeTest(nodes));
  FNextNodeTest.Set(next);
}

void TStopManager::Abort() {
  // The cause is set and reported inside one output block. A search that sees the cause ends with
  // its best move, which needs the same block lock, so the report never follows the best move.
  auto abort = [this] {
    if (!FRunning.load(std::memory_order_relaxed)) return;
    TStopCause expected = TStopCause::scNone;
    if (FCause.compare_exchange_strong(expected, TStopCause::scUserAbort, std::memory_order_relaxed))
      Tell(std::string("Stop Cause: ") + StopCauseText(TStopCause::scUserAbort));
  };
  if (TEngineOutput* output = FEngineOutput.Get(); output != nullptr)
    WriteBlock(*output, abort);
  else
    abort();
}

void TStopManager::SetCause(TStopCause cause) {
  FCause.store(cause, std::memory_order_relaxed);
  Tell(std::string("Stop Cause: ") + StopCauseText(cause));
}

void TStopManager::Tell(const std::string& message) {
  if (TEngineOutput* output = FEngineOutput.Get()) output->TellGUIInfo(message);
}

void TStopManager::SetAnalysisInfo(TAnalysisInfo* info) {
  FAnalysisInfo = info;
  if (FLevelManager == nullptr) return;
  if (auto level = FLevelManager->MyLevel()) level->SetAnalysisInfo(info);
  if (auto level = FLevelManager->OpponentLevel()) level->SetAnalysisInfo(info);
  if (FLevel) FLevel->SetAnalysisInfo(info);
}

void TStopManager::SetLimitNodesPerSecond(double value) noexcept {
  if (value == FLimitNodesPerSecond.Get()) return;
  FLimitNodesPerSecond.Set(value);
  FSleepAfterNodes.Set(value > 0 ? static_cast<std::uint64_t>(value / 60) + 1 : 0);
  PlanNodeTest(FAnalysisInfo != nullptr ? FAnalysisInfo->Nodes() : 0);
}

void TStopManager::UpdateStopNode() {
  std::uint64_t nodes = FAnalysisInfo != nullptr ? FAnalysisInfo->Nodes() : 0;
  const bool rateDue = FSleepAfterNodes.Get() > 0 && FAnalysisInfo != nullptr && nodes >= FNextRateTest.Get();
  // The search asks again when the rate or the level may next have something to say.
  PlanNodeTest(nodes);
  // Step 1. The node-rate limit, every FSleepAfterNodes nodes.
  if (rateDue) {
    ThrottleNodeRate(nodes);
    if (Stopped()) return;
  }
  // Step 2. The level's node test.
  if (!InfiniteAnalysis() && FLevel && FLevel->GetStopNode()) SetCause(TStopCause::scLevelOnNode);
}

void TStopManager::ThrottleNodeRate(std::uint64_t nodes) {
  double limit = FLimitNodesPerSecond.Get();
  if (limit <= 0) return;
  double target = static_cast<double>(nodes) / limit;  // the time these nodes should have taken
  double seconds = TimeSpanToSeconds(FAnalysisInfo->SearchTime());
  if (seconds + 0.001 > target) return;
  // Sleep in steps of at most 1/60 s, so the level and a user stop are heard meanwhile. The total
  // sleep is bounded by the shortfall, so a clock that stands still cannot hold the search.
  double budget = (target - seconds) * 1000 + 1;
  double slept = 0;
  // The helper threads wait as long as this one does.
  FThrottling.store(true, std::memory_order_relaxed);
  struct TThrottleEnd {
    std::atomic<bool>& Flag;
    ~TThrottleEnd() { Flag.store(false, std::memory_order_relaxed); }
  } throttleEnd{FThrottling};
  while (seconds < target && slept < budget) {
    double step = std::min(target - seconds, 1.0 / 60);
    auto milliseconds = std::max<long long>(1, std::llround(step * 1000));
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    slept += static_cast<double>(milliseconds);
    if (Stopped()) return;
    if (!InfiniteAnalysis() && FLevel && FLevel->GetStopNode()) {
      SetCause(TStopCause::scLevelOnNode);
      return;
    }
    seconds = TimeSpanToSeconds(FAnalysisInfo->SearchTime());
  }
}

void TStopManager::UpdateStopMove() {
  if (!InfiniteAnalysis() && FLevel && FLevel->GetStopMove()) SetCause(TStopCause::scLevelOnMove);
}

void TStopManager::UpdateStopAnalysis() {
  // The rest of an iteration's lines after a cause was set decide nothing.
  if (Stopped() || FAnalysisInfo == nullptr) return;
  if (std::shared_ptr<const TAnalysis> newest = FAnalysisInfo->GetActualAnalysis();
      newest && newest->Status.MultiPv > 1 && !FSeveralLines) {
    FSeveralLines = true;
    // The first line's mate does not limit an infinite analysis of several lines.
    if (InfiniteAnalysis()) FMaxDepth.Set(FLevelMaxDepth.Get());
  }
  // Step 1. The side to move mates: no deeper iteration than the mate distance is needed.
  std::shared_ptr<const TAnalysis> last = FAnalysisInfo->LastAnalysis();
  if (last && last->Status.Score >= ScoreWinLimit && !(InfiniteAnalysis() && FSeveralLines)) {
    const int maxDepth = 32765 - last->Status.Score;
    if (maxDepth != FMaxDepth.Get()) {
      FMaxDepth.Set(maxDepth);
      Tell("Maximal Depth: " + std::to_string(maxDepth));
    }
    if (!InfiniteAnalysis() || FAnalysisInfo->Depth() > maxDepth) {
      SetCause(TStopCause::scWinScore);
      return;
    }
  }
  // Step 2. Infinite analysis ends only by a stop.
  if (InfiniteAnalysis()) return;
  // Step 3. The level's analysis test.
  if (FLevel && FLevel->GetStopAnalysis()) SetCause(TStopCause::scLevelOnAnalysis);
}

void TStopManager::UpdateStopDepth() {
  if (FAnalysisInfo == nullptr) return;
  int depth = FAnalysisInfo->Depth();
  // The first rule that applies decides.
  if (depth >= FMaxDepth.Get()) {
    SetCause(TStopCause::scLevelOnDepth);
  } else if (depth > FAnalysisInfo->SelDepth() ||
             (depth > 0 && FAnalysisInfo->Nodes() == FAnalysisInfo->LastCallNodes())) {
    // The last iteration never reached its own depth, or searched no node: a deeper one would
    // not either.
    SetCause(TStopCause::scNoIncrement);
  } else if (InfiniteAnalysis()) {
    return;
  } else if (FAnalysisInfo->MoveCount() == 1 && depth >= NoChoiceDepth) {
    SetCause(TStopCause::scNoChoise);
  } else if (auto last = FAnalysisInfo->LastAnalysis();
             last && last->Status.Score <= ScoreLoseLimit && last->Status.Score != ScoreNone) {
    SetCause(TStopCause::scLoseScore);
  } else if (FLevel && FLevel->GetStopDepth()) {
    SetCause(TStopCause::scLevelOnDepth);
  }
}
