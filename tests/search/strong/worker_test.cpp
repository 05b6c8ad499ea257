// What a worker leaves for the plies below the root.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "search/strong/movegen.h"
#include "search/strong/worker.h"
#include "tests/search/strong/strong_test_support.h"

namespace strong {
struct TWorkerProbe {
  static int RootStaticEval(const TWorker& worker) { return worker.FStack[TWorker::StackOffset].StaticEval; }
  static bool RootInCheck(const TWorker& worker) { return worker.FStack[TWorker::StackOffset].InCheck; }
};
}  // namespace strong

namespace {

// "Improving" two plies below the root compares with the root's static evaluation, so the
// search must leave it there: a side a queen behind (or ahead) is judged against its own level,
// not against an even game. A root in check has none.
TEST(StrongWorker, LeavesTheRootsStaticEvaluationForThePliesBelow) {
  strong::TTranspositionTable table;
  ASSERT_TRUE(table.Resize(1));
  strong::TSharedSearch shared;
  shared.Table = &table;
  shared.MaxDepth = 3;
  for (const char* fen :
       {"rnb1kbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNB1KBNR w KQkq - 0 1", "4k3/8/8/8/8/8/8/r3K3 w - - 0 1"}) {
    // A worker holds its histories and stack (megabytes): on the heap, as the searcher keeps it.
    const auto worker = std::make_unique<strong::TWorker>(shared);
    const strong::TBoard board = strong_test::Board(fen);
    strong::TMoveList legal;
    strong::GenerateLegal(board, legal);
    std::vector<strong::TRootMove> rootMoves(static_cast<std::size_t>(legal.Count));
    for (int k = 0; k < legal.Count; ++k) rootMoves[static_cast<std::size_t>(k)].Move = legal.Moves[k];
    worker->Prepare(strong_test::Position(fen), rootMoves);
    strong::TSilentReporter silent;
    worker->IterativeDeepening(silent);
    EXPECT_EQ(worker->CompletedDepth(), 3) << fen;
    strong::TEvaluator evaluator(strong::BuiltInWeights());
    const bool inCheck = board.InCheck();
    EXPECT_EQ(strong::TWorkerProbe::RootInCheck(*worker), inCheck) << fen;
    EXPECT_EQ(strong::TWorkerProbe::RootStaticEval(*worker), inCheck ? -strong::Infinite : evaluator.Evaluate(board))
        << fen;
  }
}

}  // namespace
