// An engine output that records what it is told, for the framework's tests. Thread-safe, as the
// search, timer and command threads may all talk to it.
#pragma once
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "engine/engine_output.h"

// Overrides such as TellGUIInfo turn their call into one string and pass it to Record, which
// appends it to FCalls under FLock and then signals FCalled. The readers take the same lock and
// return copies, so a test can look at the list while other threads go on adding to it.
// ArgumentsOf and WaitForCalls both rely on the "Operation: argument" form of the strings.
class TFakeEngineOutput : public TEngineOutput {
 public:
  TFakeEngineOutput() { SetNullMoveStr("(none)"); }

  // Every call as "Operation" or "Operation: argument", oldest first.
  std::vector<std::string> Calls() const {
    std::lock_guard lock(FLock);
    return FCalls;
  }
  // The arguments of the TellGUIInfo calls only.
  std::vector<std::string> Infos() const { return ArgumentsOf("TellGUIInfo"); }
  std::vector<std::string> ArgumentsOf(const std::string& operation) const {
    std::lock_guard lock(FLock);
    std::vector<std::string> arguments;
    // The colon and space keep names with a common start apart: "Write: " matches "Write: a" but
    // not "WriteLine: a". Calls recorded without an argument never match.
    std::string prefix = operation + ": ";
    for (const std::string& call : FCalls)
      if (call.compare(0, prefix.size(), prefix) == 0) arguments.push_back(call.substr(prefix.size()));
    return arguments;
  }
  // Waits until the operation has been called count times; false when the time ran out first.
  bool WaitForCalls(const std::string& operation, std::size_t count, std::chrono::milliseconds timeout) {
    std::unique_lock lock(FLock);
    // The condition is tested before the first sleep, so calls made earlier count too. Each test
    // recounts the whole list, so ClearCalls starts the count again from zero.
    return FCalled.wait_for(lock, timeout, [&] {
      std::size_t seen = 0;
      for (const std::string& call : FCalls)
        if (call == operation || call.starts_with(operation + ": ")) ++seen;
      return seen >= count;
    });
  }
  void ClearCalls() {
    std::lock_guard lock(FLock);
    FCalls.clear();
  }

  void StartWrite() override { Record("StartWrite"); }
  void StopWrite() override { Record("StopWrite"); }
  void Write(const std::string& text, TTextType) override { Record("Write: " + text); }
  void WriteLine(const std::string& text, TTextType) override { Record("WriteLine: " + text); }
  void TellGUIInfo(const std::string& message) override { Record("TellGUIInfo: " + message); }
  void TellGUIError(const std::string& message) override { Record("TellGUIError: " + message); }
  void TellGUIDebug(const std::string& message) override { Record("TellGUIDebug: " + message); }
  void AcceptDraw() override { Record("AcceptDraw"); }
  void OfferDraw() override { Record("OfferDraw"); }
  void Resign() override { Record("Resign"); }
  void Start() override { Record("Start"); }
  void DrawDepth() override { Record("DrawDepth"); }
  void DrawSelDepth() override { Record("DrawSelDepth"); }
  void DrawNodes() override { Record("DrawNodes"); }
  void OneSecond() override { Record("OneSecond"); }
  void ShowBestMove() override { Record("ShowBestMove"); }
  void DoImportMove() override { Record("DoImportMove"); }
  void DrawMove1() override { Record("DrawMove1"); }
  void DrawRefutation() override { Record("DrawRefutation"); }
  void DrawAMoves() override { Record("DrawAMoves"); }
  void DrawCurrLine(const std::string& line) override { Record("DrawCurrLine: " + line); }
  // Not recorded, and the bound is ignored: a score of -35 gives "-35".
  std::string ScoreToStr(std::int16_t score, TScoreBound) override { return std::to_string(score); }

 private:
  // The inner block releases FLock before the notification, so a woken waiter need not block on it
  // again.
  void Record(std::string call) {
    {
      std::lock_guard lock(FLock);
      FCalls.push_back(std::move(call));
    }
    // Waiters may want different operations or counts, so all of them are woken to test their own
    // condition.
    FCalled.notify_all();
  }

  // Mutable because the const readers lock it as well.
  mutable std::mutex FLock;
  std::condition_variable FCalled;
  std::vector<std::string> FCalls;
};
