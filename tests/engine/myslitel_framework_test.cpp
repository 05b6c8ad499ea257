// The searcher with the real framework objects: the signature of the fixed-depth search, and a
// search watched and stopped from another thread.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "core/rutiny.h"
#include "engine/analysis_info.h"
#include "engine/common_engine_options.h"
#include "engine/levels.h"
#include "engine/root_moves.h"
#include "engine/search_rig.h"
#include "engine/stop_manager.h"
#include "search/myslitel.h"
#include "tests/engine/fake_engine_output.h"

// Node counts are compared as well as the move and score, because a second search that reused
// anything left by the first could reach the same move over a different number of nodes.
TEST(SearchRig, FixedDepthSearchesAreRepeatableAndEndAtTheirDepth) {
  const char* fen = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
  const TSearchRigResult first = SearchToDepth(fen, 3);
  const TSearchRigResult second = SearchToDepth(fen, 3);
  EXPECT_EQ(first.Depth, 3);
  EXPECT_EQ(first.Nodes, second.Nodes);
  EXPECT_EQ(first.BestMove, second.BestMove);
  EXPECT_EQ(first.Score, second.Score);
  EXPECT_GT(SearchToDepth(fen, 4).Nodes, first.Nodes);
  // A mate ends the search at once through the stop manager's mate rule.
  const TSearchRigResult mate = SearchToDepth("6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", 6);
  // Black's own pawns on f7, g7 and h7 shut the king in, so the rook mates on d8 and one iteration
  // of the six allowed is enough.
  EXPECT_EQ(mate.BestMove, "d1d8");
  EXPECT_EQ(mate.Score, 32766);
  EXPECT_EQ(mate.Depth, 1);
  EXPECT_ANY_THROW(SearchToDepth("not a position", 2));
  EXPECT_THROW(SearchToDepth("8/8/8 w", 2), std::invalid_argument);
}

TEST(SearchThreads, ASearchIsWatchedAndStoppedFromAnotherThread) {
  TAnalysisInfo info;
  TFakeEngineOutput output;
  TCommonEngineOptions options;
  options.ShowCurrLine().SetValue(true);
  options.RandomPlay().SetValue(false);
  TRootMoves rootMoves;
  TLevelManager levels;
  // An infinite level never asks for a stop, so the search lasts until Abort below.
  levels.SetMyLevel(std::make_shared<TInfiniteLevel>());
  levels.SetInfiniteAnalysis(true);
  TStopManager stop;
  stop.SetLevelManager(&levels);
  stop.SetAnalysisInfo(&info);
  stop.SetEngineOutput(&output);
  TMyslitel myslitel;
  myslitel.SetAnalysisInfo(&info);
  myslitel.SetEngineOutput(&output);
  myslitel.SetOptions(&options);
  myslitel.SetRootMoves(&rootMoves);
  myslitel.SetStopManager(&stop);
  Tpozice pozice{};
  CtiFEN("r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N2N2/PP2BPPP/R1BQ1RK1 w - - 0 8", pozice);
  myslitel.SetPozice(pozice);
  myslitel.SetPartie(nullptr);
  info.Clear();
  stop.Start();
  info.ElapsedTimeStopwatch().Start();

  // The watcher wakes when the search has reported a few principal variations.
  std::mutex lock;
  std::condition_variable reported;
  int records = 0;
  // The callback runs during the search and captures the mutex, condition and counter by
  // reference, so they must outlive the join.
  info.SetOnAddAnalysis([&](TAnalysisInfo&) {
    std::lock_guard guard(lock);
    ++records;
    reported.notify_one();
  });
  std::thread search([&] { myslitel.DejTah(); });
  {
    // The inner block frees the mutex before the reading loop; held longer, it would block the
    // callback and stall the search.
    std::unique_lock guard(lock);
    // The predicate also covers reports that came before the wait began, and spurious wakeups.
    reported.wait(guard, [&] { return records >= 3; });
  }
  // Read what the search is writing, then stop it.
  std::string line;
  for (int k = 0; k < 1000; ++k) {
    line = myslitel.CurrentLine();
    (void)info.ActualAnalysisToString("--");
    (void)info.CurrentMove();
    (void)info.Nodes();
  }
  // Abort must come before join, which would otherwise wait on an endless search.
  stop.Abort();
  search.join();
  // The line is built of five-character groups, so a length of 12 would leave 2 and betray a torn
  // read; an empty line passes.
  EXPECT_EQ(line.size() % 5, 0u) << line;
  EXPECT_EQ(stop.Cause(), TStopCause::scUserAbort);
  EXPECT_FALSE(info.BestMove().empty());
  EXPECT_EQ(myslitel.CurrentLine(), "");
}
