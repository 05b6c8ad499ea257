// The UCI output: "info" lines of the search, "bestmove", "info string" messages and the score
// text.
//
// Lines of one report form one block under the output lock, so the command thread ("readyok",
// errors), the search thread (depth, principal variations, the best move) and the one-second
// timer never interleave their lines. The current move and the selective depth are shown on
// change, on the one-second tick, or not at all, as the options "Show Current Move" and "Show
// Selective Depth" choose; what was shown last is kept per search and touched only under the lock.
#pragma once
#include <atomic>
#include <string>

#include "engine/time_span.h"
#include "protocols/protocol_engine_output.h"

class TUCIEngineOutput : public TProtocolEngineOutput {
 public:
  TUCIEngineOutput() { SetNullMoveStr("0000"); }

  // "info string " + the message; a message of several lines gives one such line each.
  void TellGUIInfo(const std::string& message) override;
  void TellGUIError(const std::string& message) override;
  void TellGUIDebug(const std::string& message) override;
  // UCI has no draw commands: the interface reads these as "info string" lines.
  void AcceptDraw() override { TellGUIInfo("I accept a draw!"); }
  void OfferDraw() override { TellGUIInfo("I offer a draw!"); }
  void Resign() override {}
  void Start() override;
  // "info depth N" with the statistics tail.
  void DrawDepth() override;
  void DrawSelDepth() override;
  // "info" with the statistics tail: time, nodes, nps, hashfull.
  void DrawNodes() override;
  void OneSecond() override;
  // The node line, then "bestmove " and the move ("0000" without one), followed by " ponder " and
  // the expected reply when the engine offers one, as one block.
  void ShowBestMove() override;
  // The engine never plays its own move under UCI.
  void DoImportMove() override;
  void DrawMove1() override;
  void DrawRefutation() override {}
  // "info depth D seldepth S multipv K time T nodes N nps R score X pv m1 m2 ...", K the record's
  // line (1 unless the searcher reports several); with ShowWdl " wdl W D L" follows the score: the
  // chances in permille of the score at the material of the position searched
  // (search/win_draw_loss.h).
  void DrawAMoves() override;
  void DrawCurrLine(const std::string& line) override;
  std::string ScoreToStr(std::int16_t score, TScoreBound bound) override { return UciScoreToStr(score, bound); }

  void SetShowWdl(bool value) noexcept { FShowWdl.store(value); }
  bool ShowWdl() const noexcept { return FShowWdl.load(); }
  void SetShowCurrentMoveOnChange(bool value) noexcept { FShowCurrentMoveOnChange.store(value); }
  void SetShowCurrentMoveEverySecond(bool value) noexcept { FShowCurrentMoveEverySecond.store(value); }
  void SetShowSelectiveDepthOnChange(bool value) noexcept { FShowSelectiveDepthOnChange.store(value); }
  void SetShowSelectiveDepthEverySecond(bool value) noexcept { FShowSelectiveDepthEverySecond.store(value); }
  bool ShowCurrentMoveOnChange() const noexcept { return FShowCurrentMoveOnChange.load(); }
  bool ShowCurrentMoveEverySecond() const noexcept { return FShowCurrentMoveEverySecond.load(); }
  bool ShowSelectiveDepthOnChange() const noexcept { return FShowSelectiveDepthOnChange.load(); }
  bool ShowSelectiveDepthEverySecond() const noexcept { return FShowSelectiveDepthEverySecond.load(); }

 private:
  // Writes " time ... nodes ... [nps ...] [hashfull ...]" and ends the line.
  void WriteStatisticsTail();
  // "info currmove M currmovenumber K" when the root move differs from the last one shown.
  void CurrentMoveLine();
  // "info depth D seldepth S" when the selective depth differs from the last one shown.
  void SelDepthLine();
  // On change: the line at once; every second: the line only when the last one (at lastTime, read
  // under the lock) is old enough, the tick showing the others.
  void DrawGated(bool onChange, bool everySecond, const TTimeSpan& lastTime, void (TUCIEngineOutput::*line)());
  // Whether at least 1.5 s (two whole seconds rounded half up) of search time passed since then.
  bool LongAgo(TTimeSpan since);
  // One block of "info string " + prefix + each line of the message.
  void WriteStringLines(const std::string& prefix, const std::string& message, TTextType textType);

  std::atomic<bool> FShowWdl{false};
  std::atomic<bool> FShowCurrentMoveOnChange{false};
  std::atomic<bool> FShowCurrentMoveEverySecond{false};
  TTimeSpan FLastDrawSelDepthTime = 0;
  int FLastDrawSelDepth = 0;
  TTimeSpan FLastDrawMove1Time = 0;
  int FLastCurrentMoveIndex = 0;
  std::string FLastCurrentMove;
  std::atomic<bool> FShowSelectiveDepthOnChange{false};
  std::atomic<bool> FShowSelectiveDepthEverySecond{false};
};

// Nodes per second of a node count in a search time, rounded half away from zero and limited to
// the unsigned 64-bit range; 0 for no time.
std::uint64_t NodesPerSecond(std::uint64_t nodes, TTimeSpan elapsed);
