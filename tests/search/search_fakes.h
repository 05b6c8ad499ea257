// Stand-ins for the framework objects the searcher is handed: they record what the search tells
// them and stop it where a test wants.
#pragma once
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "search/search_link.h"

// One analysis record as the search reported it.
struct TFakeRecord {
  std::int16_t Score;
  TScoreBound Bound;
  std::vector<std::string> Moves;
};

class TFakeAnalysisInfo : public TSearchAnalysisInfo {
 public:
  // A new depth puts the selective depth back to 0, so no value from the previous iteration
  // carries over. Depths keeps each reported depth in order, repeats included.
  void SetDepth(int depth) override {
    FDepth.Set(depth);
    FSelDepth.Set(0);
    Depths.push_back(depth);
  }
  int AnalysisCount() const noexcept override { return static_cast<int>(Records.size()); }
  void SetMoveCount(int value) noexcept override { MoveCount = value; }
  // Index and move are joined into one string so a test can compare both at once: index 3 with
  // e2e4 is kept as "3:e2e4".
  void SetCurrentMove(int index, const std::string& move) override {
    CurrentMoves.push_back(std::to_string(index) + ":" + move);
  }
  // Sticky: once the search has reported true, a later false does not clear it, so a test can look
  // after the search ends.
  void SetChangedMove(bool value) noexcept override { ChangedMove = ChangedMove || value; }
  void SetBadMove(bool value) noexcept override { BadMove = BadMove || value; }
  // highIndex is the last index to copy, not a count: 2 copies three moves, -1 copies none. It
  // must be below moves.size(). The strings are copied, so the record does not depend on the
  // span's storage.
  void AddAnalysis(const TSubtreeStatus& status, std::span<const std::string> moves, int highIndex) override {
    Records.push_back(
        {status.Score, status.ScoreBound, std::vector<std::string>(moves.begin(), moves.begin() + highIndex + 1)});
  }
  void ResetNodes() noexcept { FNodes.Set(0); }

  std::vector<int> Depths;
  std::vector<std::string> CurrentMoves;
  std::vector<TFakeRecord> Records;
  // Stays -1 until a count is reported, which keeps "never told" apart from a reported 0.
  int MoveCount = -1;
  bool ChangedMove = false;
  bool BadMove = false;
};

class TFakeSearchOutput : public TSearchOutput {
 public:
  void TellGUIInfo(const std::string& message) override { Record("info: " + message); }
  void TellGUIError(const std::string& message) override { Record("error: " + message); }
  void TellGUIDebug(const std::string& message) override { Record("debug: " + message); }
  void DrawDepth() override {}
  void DrawSelDepth() override {}
  void DrawMove1() override {}
  void DrawAMoves() override {}
  std::string ScoreToStr(std::int16_t score, TScoreBound) override { return "cp " + std::to_string(score); }

  // Returns a copy made under the lock, so a test can walk through it while another thread is
  // still reporting.
  std::vector<std::string> Messages() const {
    std::lock_guard lock(FLock);
    return FMessages;
  }

 private:
  void Record(std::string message) {
    std::lock_guard lock(FLock);
    FMessages.push_back(std::move(message));
  }
  mutable std::mutex FLock;
  std::vector<std::string> FMessages;
};

// Stops before an iteration deeper than MaxDepth, at a node count, or when told; asks to be
// consulted at every node so a test can watch the search from inside (OnNode).
class TFakeStopManager : public TSearchStopManager {
 public:
  TFakeStopManager() { FNextNodeTest.Set(1); }

  void UpdateStopNode() override {
    FNextNodeTest.Set(FNextNodeTest.Get() + 1);
    ++NodeTests;
    // Runs after the count has gone up and before the limit is tested, so the hook sees the
    // current NodeTests, and a StopAtNode it sets already applies in this call.
    if (OnNode) OnNode();
    if (StopAtNode != 0 && NodeTests >= StopAtNode) Stop();
  }
  void UpdateStopMove() override {}
  void UpdateStopAnalysis() override {}
  // With MaxDepth 3 the stop comes once Depth() is 3, before a fourth iteration. While Analysis is
  // null there is no depth limit.
  void UpdateStopDepth() override {
    if (Analysis != nullptr && Analysis->Depth() >= MaxDepth) Stop();
  }
  bool InfiniteAnalysis() const noexcept override { return Infinite; }
  void Stop() noexcept { FCause.store(TStopCause::scUserAbort, std::memory_order_relaxed); }
  // Clears the cause, the count and the threshold but keeps the limits, Infinite and OnNode.
  // NodeTests is not atomic, so call this only while no search is running.
  void Reset() noexcept {
    FCause.store(TStopCause::scNone, std::memory_order_relaxed);
    NodeTests = 0;
    FNextNodeTest.Set(1);
  }

  TSearchAnalysisInfo* Analysis = nullptr;
  int MaxDepth = 99;
  // 0 means no node limit; 100 stops at the hundredth consultation.
  std::uint64_t StopAtNode = 0;
  std::uint64_t NodeTests = 0;
  bool Infinite = false;
  std::function<void()> OnNode;
};

// The fields are read afresh at each call, so a change counts from the next time the search asks.
class TFakeOptions : public TSearchOptions {
 public:
  std::int64_t SearchContempt() override { return Contempt; }
  bool SearchRandomPlay() override { return RandomPlay; }
  std::int64_t SearchRandomValue() override { return RandomValue; }
  std::string SearchBookFile() override { return BookFile; }

  std::int64_t Contempt = 0;
  bool RandomPlay = false;
  std::int64_t RandomValue = 20;
  std::string BookFile;
};

class TFakeRootMoves : public TSearchRootMoves {
 public:
  bool AcceptMove(const std::string& move) const override {
    if (Accepted.empty()) return true;
    for (const std::string& accepted : Accepted)
      if (accepted == move) return true;
    return false;
  }
  std::vector<std::string> Accepted;  // empty: every move
};
