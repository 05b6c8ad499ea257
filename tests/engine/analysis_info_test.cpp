#include "engine/analysis_info.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

TTimeSpan Ms(std::int64_t milliseconds) { return MillisecondsToTimeSpan(milliseconds); }

TSubtreeStatus Status(std::int16_t score, std::uint8_t moveCount) {
  TSubtreeStatus status;
  status.Score = score;
  status.ScoreBound = TScoreBound::sbExact;
  status.MoveCount = moveCount;
  return status;
}

void Add(TAnalysisInfo& info, std::vector<std::string> moves, std::int16_t score = 10) {
  info.AddAnalysis(Status(score, static_cast<std::uint8_t>(moves.size())), moves, static_cast<int>(moves.size()) - 1);
}

}  // namespace

TEST(StopCause, TextsAreTheNamesInWords) {
  const std::vector<std::pair<TStopCause, std::string>> cases = {{TStopCause::scNone, "None"},
                                                                 {TStopCause::scUserAbort, "User Abort"},
                                                                 {TStopCause::scNoChoise, "No Choise"},
                                                                 {TStopCause::scNoIncrement, "No Increment"},
                                                                 {TStopCause::scWinScore, "Win Score"},
                                                                 {TStopCause::scLoseScore, "Lose Score"},
                                                                 {TStopCause::scLevelOnNode, "Level On Node"},
                                                                 {TStopCause::scLevelOnMove, "Level On Move"},
                                                                 {TStopCause::scLevelOnAnalysis, "Level On Analysis"},
                                                                 {TStopCause::scLevelOnDepth, "Level On Depth"}};
  for (const auto& [cause, text] : cases) EXPECT_EQ(StopCauseText(cause), text);
}

TEST(AnalysisInfo, ClearEmptiesTheSearchButKeepsOverheadsAndIterationTimes) {
  TAnalysisInfo info;
  info.SetAverageMoveOverhead(Ms(100));
  info.SetMaximalMoveOverhead(Ms(2500));
  info.FixElapsedTime(Ms(40));
  info.SetDepth(1);
  info.SetDepth(2);
  info.SetNodes(1234);
  info.SetSelDepth(5);
  info.SetCurrentMove(3, "g1f3");
  info.SetStopCause(TStopCause::scWinScore);
  info.SetHashNew(7);
  Add(info, {"e2e4", "e7e5"});
  info.ElapsedTimeStopwatch().Start();

  info.Clear();
  EXPECT_EQ(info.LastAnalysis(), nullptr);
  EXPECT_EQ(info.GetActualAnalysis(), nullptr);
  EXPECT_EQ(info.AnalysisCount(), 0);
  EXPECT_EQ(info.CurrentMoveIndex(), -1);
  EXPECT_EQ(info.CurrentMove(), "");
  EXPECT_EQ(info.BestMove(), "");
  EXPECT_EQ(info.Depth(), 0);
  EXPECT_EQ(info.SelDepth(), 0);
  EXPECT_EQ(info.Nodes(), 0u);
  EXPECT_EQ(info.LastCallTime(), 0);
  EXPECT_EQ(info.StopCause(), TStopCause::scNone);
  EXPECT_EQ(info.HashNew(), 0u);
  EXPECT_FALSE(info.ElapsedTimeStopwatch().GetIsRunning());
  EXPECT_EQ(info.AverageMoveOverhead(), Ms(100));
  EXPECT_EQ(info.MaximalMoveOverhead(), Ms(2500));
  EXPECT_EQ(info.DepthElapsedTime(), 0);  // the second SetDepth closed an iteration of 0 ms
  EXPECT_EQ(info.ActualAnalysisToString("0000"), "");
}

TEST(AnalysisInfo, RecordsFollowTheNewestAndSetTheBestMove) {
  TAnalysisInfo info;
  int added = 0, bestMoveEvents = 0;
  info.SetOnAddAnalysis([&](TAnalysisInfo&) { ++added; });
  info.SetOnBestMove([&](TAnalysisInfo&) { ++bestMoveEvents; });
  info.FixElapsedTime(Ms(250));
  info.SetDepth(3);
  info.SetSelDepth(7);
  info.SetNodes((std::uint64_t{1} << 32) + 5);

  Add(info, {"e2e4", "e7e5", "g1f3"});
  Add(info, {"d2d4", "d7d5"});
  std::vector<std::string> third = {"c2c4", "e7e5", "b1c3", "g8f6"};
  info.AddAnalysis(Status(-25, 2), third, 2);  // a line of four texts, three of them recorded

  EXPECT_EQ(info.AnalysisCount(), 3);
  EXPECT_EQ(info.ActualAnalysisIndex(), 2);
  EXPECT_EQ(info.GetActualAnalysis(), info.LastAnalysis());
  EXPECT_EQ(info.BestMove(), "c2c4");
  EXPECT_EQ(info.BestMoveSince(), Ms(250));
  EXPECT_EQ(added, 3);
  EXPECT_EQ(bestMoveEvents, 0);  // records change the best move silently
  EXPECT_EQ(info.GetAnalysis(0)->Moves.front(), "e2e4");
  EXPECT_EQ(info.GetAnalysis(3), nullptr);
  EXPECT_EQ(info.GetAnalysis(-1), nullptr);

  const TAnalysis& record = *info.LastAnalysis();
  EXPECT_EQ(record.Moves, (std::vector<std::string>{"c2c4", "e7e5", "b1c3"}));
  EXPECT_EQ(record.ActMove, 3);
  EXPECT_EQ(record.Nodes, 5u);  // the low 32 bits of the node count
  EXPECT_EQ(record.Depth, 3);
  EXPECT_EQ(record.SelDepth, 7);
  EXPECT_EQ(record.ElapsedTime, Ms(250));
  EXPECT_EQ(record.Status.Score, -25);
  // The line text shows the status's move count.
  EXPECT_EQ(info.ActualAnalysisToString("0000"), "c2c4 e7e5");

  // SetBestMove reports only a change.
  info.SetBestMove("c2c4");
  EXPECT_EQ(bestMoveEvents, 0);
  info.FixElapsedTime(Ms(300));
  info.SetBestMove("g1f3");
  EXPECT_EQ(bestMoveEvents, 1);
  EXPECT_EQ(info.BestMoveSince(), Ms(300));
}

// Records of several lines: every record is shown as it comes, but only line 1 chooses the move
// to play and is the newest analysis that the stop rules and the draw decisions read.
TEST(AnalysisInfo, LinesBeyondTheFirstAreShownButDoNotChooseTheMove) {
  TAnalysisInfo info;
  auto addLine = [&](std::uint16_t line, std::vector<std::string> moves, std::int16_t score) {
    TSubtreeStatus status = Status(score, static_cast<std::uint8_t>(moves.size()));
    status.MultiPv = line;
    info.AddAnalysis(status, moves, static_cast<int>(moves.size()) - 1);
  };
  info.SetCurrentMove(0, "a2a3");
  addLine(2, {"d2d4", "d7d5"}, 20);
  EXPECT_EQ(info.LastAnalysis(), nullptr);
  EXPECT_EQ(info.BestMove(), "a2a3");
  addLine(1, {"e2e4", "e7e5"}, 30);
  addLine(2, {"d2d4", "g8f6"}, 20);
  addLine(3, {"c2c4"}, -32000);
  EXPECT_EQ(info.AnalysisCount(), 4);
  EXPECT_EQ(info.GetActualAnalysis()->Moves.front(), "c2c4");
  EXPECT_EQ(info.GetActualAnalysis()->Status.MultiPv, 3);
  EXPECT_EQ(info.BestMove(), "e2e4");
  ASSERT_TRUE(info.LastAnalysis());
  EXPECT_EQ(info.LastAnalysis()->Moves, (std::vector<std::string>{"e2e4", "e7e5"}));
  addLine(1, {"g1f3"}, 25);
  EXPECT_EQ(info.BestMove(), "g1f3");
  EXPECT_EQ(info.LastAnalysis()->Status.Score, 25);
  info.Clear();
  EXPECT_EQ(info.LastAnalysis(), nullptr);
}

// A ponder search's clock restarts at the opponent's move: the levels count from there, while
// the search time, the iterations' durations and the records keep counting from the search's start.
TEST(AnalysisInfo, ARestartedClockCountsFromItsOriginAndTheSearchTimeGoesOn) {
  TAnalysisInfo info;
  info.ElapsedTimeStopwatch().Start();
  info.SetDepth(1);
  const TTimeSpan firstDepth = info.LastCallTime();
  Add(info, {"e2e4"});
  const TTimeSpan bestSince = info.BestMoveSince();
  info.ElapsedTimeStopwatch().Stop();
  const TTimeSpan searched = info.SearchTime();
  EXPECT_EQ(info.ElapsedTime(), searched);
  info.RestartClock();
  EXPECT_EQ(info.ElapsedTime(), 0);
  EXPECT_EQ(info.SearchTime(), searched);
  EXPECT_EQ(info.BestMoveSince(), bestSince - searched);
  info.SetDepth(2);
  EXPECT_EQ(info.DepthElapsedTime(), searched - firstDepth);
  Add(info, {"d2d4"});
  EXPECT_EQ(info.LastAnalysis()->ElapsedTime, searched);
  // A new search starts with the clock at its own start.
  info.Clear();
  info.ElapsedTimeStopwatch().Start();
  info.ElapsedTimeStopwatch().Stop();
  EXPECT_EQ(info.ElapsedTime(), info.SearchTime());
}

TEST(AnalysisInfo, CurrentMoveIsTheFallbackBestMoveOnlyBeforeARecord) {
  TAnalysisInfo info;
  info.SetCurrentMove(0, "a2a3");
  EXPECT_EQ(info.BestMove(), "a2a3");
  info.SetCurrentMove(1, "b2b3");
  EXPECT_EQ(info.BestMove(), "a2a3");  // a best move exists now
  EXPECT_EQ(info.CurrentMove(), "b2b3");
  EXPECT_EQ(info.CurrentMoveIndex(), 1);

  Add(info, {"e2e4"});
  EXPECT_EQ(info.BestMove(), "e2e4");
  info.SetCurrentMove(5, "h2h4");
  EXPECT_EQ(info.BestMove(), "e2e4");
  EXPECT_EQ(info.CurrentMove(), "h2h4");
}

TEST(AnalysisInfo, SetDepthClosesTheEndingIteration) {
  TAnalysisInfo info;
  info.FixElapsedTime(Ms(100));
  info.SetNodes(500);
  info.SetDepth(1);
  EXPECT_EQ(info.DepthElapsedTime(), Ms(100));
  EXPECT_EQ(info.LastCallTime(), Ms(100));
  EXPECT_EQ(info.DepthNodes(), 500u);
  EXPECT_EQ(info.LastCallNodes(), 500u);

  // The same depth again changes nothing.
  info.SetSelDepth(6);
  info.SetChangedMove(true);
  info.SetBadMove(true);
  info.FixElapsedTime(Ms(200));
  info.SetDepth(1);
  EXPECT_EQ(info.SelDepth(), 6);
  EXPECT_TRUE(info.ChangedMove());
  EXPECT_TRUE(info.BadMove());
  EXPECT_EQ(info.LastCallTime(), Ms(100));

  // A new depth closes the iteration and resets the per-iteration figures.
  info.FixElapsedTime(Ms(300));
  info.SetNodes(2500);
  info.SetDepth(2);
  EXPECT_EQ(info.Depth(), 2);
  EXPECT_EQ(info.LastDepthElapsedTime(), Ms(100));
  EXPECT_EQ(info.DepthElapsedTime(), Ms(200));
  EXPECT_EQ(info.LastCallTime(), Ms(300));
  EXPECT_EQ(info.LastDepthNodes(), 500u);
  EXPECT_EQ(info.DepthNodes(), 2000u);
  EXPECT_EQ(info.SelDepth(), 0);
  EXPECT_FALSE(info.ChangedMove());
  EXPECT_FALSE(info.BadMove());

  // Estimates: t = 200 - 10 ms, grown by t / 100 ms; nodes 2000 * 2000 / 500 plus the 2500 so far.
  EXPECT_EQ(info.EstimateNextDepthElapsedTime(), Ms(361));
  EXPECT_EQ(info.EstimateNextDepthNodes(), 8000u + 2500u);

  // A node count set back (a new count) does not make the iteration's nodes wrap.
  info.SetNodes(100);
  info.SetDepth(3);
  EXPECT_EQ(info.DepthNodes(), 2000u);
  EXPECT_EQ(info.LastCallNodes(), 2500u);
}

TEST(AnalysisInfo, EstimatesAtTheFirstDepthsAndWithZeroDivisors) {
  TAnalysisInfo info;
  info.SetMoveCount(20);
  info.SetNodes(3);
  EXPECT_EQ(info.EstimateNextDepthElapsedTime(), 0);
  EXPECT_EQ(info.EstimateNextDepthNodes(), 23u);

  // Depth 1 after an iteration of 10 ms or less: nothing to expect.
  info.FixElapsedTime(Ms(10));
  info.SetNodes(0);
  info.SetDepth(1);
  EXPECT_EQ(info.EstimateNextDepthElapsedTime(), 0);
  EXPECT_EQ(info.EstimateNextDepthNodes(), 0u);

  // The previous iteration took no time and no nodes: the last iteration's own figures serve.
  info.FixElapsedTime(Ms(160));
  info.SetNodes(800);
  info.SetDepth(2);
  ASSERT_EQ(info.LastDepthElapsedTime(), Ms(10));
  info.SetDepth(3);  // closes an iteration of 0 ms and 0 nodes
  ASSERT_EQ(info.LastDepthElapsedTime(), Ms(150));
  ASSERT_EQ(info.DepthElapsedTime(), 0);
  EXPECT_EQ(info.EstimateNextDepthElapsedTime(), 0);
  info.FixElapsedTime(Ms(400));
  info.SetNodes(1800);
  info.SetDepth(4);
  ASSERT_EQ(info.LastDepthElapsedTime(), 0);
  ASSERT_EQ(info.LastDepthNodes(), 0u);
  EXPECT_EQ(info.EstimateNextDepthElapsedTime(), Ms(230));
  EXPECT_EQ(info.EstimateNextDepthNodes(), 1000u + 1800u);

  // Depth 1 with a longer iteration: four times the time less 10 ms, four times the nodes.
  TAnalysisInfo first;
  first.FixElapsedTime(Ms(110));
  first.SetNodes(300);
  first.SetDepth(1);
  EXPECT_EQ(first.EstimateNextDepthElapsedTime(), Ms(400));
  EXPECT_EQ(first.EstimateNextDepthNodes(), 1200u + 300u);
}

TEST(AnalysisInfo, RecordSpeedRoundsAndSurvivesZeroTime) {
  TAnalysis record;
  record.Nodes = 1500;
  record.ElapsedTime = Ms(500);
  EXPECT_EQ(record.NodesPerSecond(), 3000u);
  record.ElapsedTime = Ms(3);
  record.Nodes = 2;
  EXPECT_EQ(record.NodesPerSecond(), 667u);
  record.ElapsedTime = 0;
  EXPECT_EQ(record.NodesPerSecond(), 0u);
}

// The search thread writes records, the current move and the node count while another thread
// reads them: every text and record read must be whole.
TEST(AnalysisInfoThread, ReaderSeesWholeTextsAndRecords) {
  TAnalysisInfo info;
  info.Clear();
  info.ElapsedTimeStopwatch().Start();
  std::atomic<bool> done{false};
  std::atomic<int> badReads{0};
  constexpr int Records = 300;

  std::thread search([&] {
    for (int i = 0; i < Records; ++i) {
      info.SetDepth(1 + i / 50);
      for (int node = 0; node < 200; ++node) info.NextNode();
      std::string move = "move" + std::to_string(i);
      info.SetCurrentMove(i, move);
      std::vector<std::string> line(1 + i % 5, move);
      Add(info, line);
    }
    done.store(true);
  });

  std::uint64_t lastNodes = 0;
  int reads = 0;
  while (!done.load() || reads == 0) {
    ++reads;
    std::uint64_t nodes = info.Nodes();
    if (nodes < lastNodes) ++badReads;
    lastNodes = nodes;
    std::string current = info.CurrentMove();
    if (!current.empty() && current.rfind("move", 0) != 0) ++badReads;
    std::string best = info.BestMove();
    if (!best.empty() && best.rfind("move", 0) != 0) ++badReads;
    if (auto record = info.LastAnalysis()) {
      if (record->Moves.size() != record->ActMove || record->Moves.front() != record->Moves.back()) ++badReads;
    }
    if (auto actual = info.GetActualAnalysis(); actual && actual->Moves.empty()) ++badReads;
    info.ActualAnalysisToString("0000");
    info.EstimateNextDepthNodes();
  }
  search.join();
  EXPECT_EQ(badReads.load(), 0);
  EXPECT_EQ(info.Nodes(), std::uint64_t{Records} * 200);
  EXPECT_EQ(info.AnalysisCount(), Records);
  EXPECT_EQ(info.BestMove(), "move" + std::to_string(Records - 1));
}
