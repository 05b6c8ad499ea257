// What a worker leaves for the plies below the root, and how it keeps the net's accumulators.
#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "search/strong/movegen.h"
#include "search/strong/worker.h"
#include "tests/nnue_test_nets.h"
#include "tests/search/strong/strong_test_support.h"

namespace strong {
struct TWorkerProbe {
  static int RootStaticEval(const TWorker& worker) { return worker.FStack[TWorker::StackOffset].StaticEval; }
  static bool RootInCheck(const TWorker& worker) { return worker.FStack[TWorker::StackOffset].InCheck; }
};
}  // namespace strong

namespace {

// A worker prepared for a search of the position (of the game's castling set-up) with every
// legal move.
void PrepareSearch(strong::TWorker& worker, const Tpozice& position) {
  const strong::TBoard board = strong_test::Board(position);
  strong::TMoveList legal;
  strong::GenerateLegal(board, legal);
  std::vector<strong::TRootMove> rootMoves(static_cast<std::size_t>(legal.Count));
  for (int k = 0; k < legal.Count; ++k) rootMoves[static_cast<std::size_t>(k)].Move = legal.Moves[k];
  worker.Prepare(position, rootMoves);
}

// A table and what the workers of a search to the depth share.
struct TSearchSetup {
  strong::TTranspositionTable Table;
  strong::TSharedSearch Shared;
  TSearchSetup(int depth, std::size_t megaBytes) {
    EXPECT_TRUE(Table.Resize(megaBytes));
    Shared.Table = &Table;
    Shared.MaxDepth = depth;
  }
};

// "Improving" two plies below the root compares with the root's static evaluation, so the
// search must leave it there: a side a queen behind (or ahead) is judged against its own level,
// not against an even game. A root in check has none.
TEST(StrongWorker, LeavesTheRootsStaticEvaluationForThePliesBelow) {
  TSearchSetup setup(3, 1);
  for (const char* fen :
       {"rnb1kbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNB1KBNR w KQkq - 0 1", "4k3/8/8/8/8/8/8/r3K3 w - - 0 1"}) {
    // A worker holds its histories and stack (megabytes): on the heap, as the searcher keeps it.
    const auto worker = std::make_unique<strong::TWorker>(setup.Shared);
    const strong::TBoard board = strong_test::Board(fen);
    PrepareSearch(*worker, strong_test::Position(fen));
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

// The net's accumulators follow the search exactly: at every evaluation of real searches, and
// at a node once its null-move search and its singular search are done, the kept sums equal sums
// made from scratch. The positions give every kind of move (castling both ways, en passant,
// promotions and under-promotions with and without a capture, king moves), and each kind must
// have been met, so that the test cannot pass on a search that never made it; the Chess960 ones
// castle with rooks away from the corners, the king crossing, landing on its rook's square or
// staying where it is. An audited search is the search an unaudited one is: the same nodes.
TEST(StrongWorker, KeepsTheNetsAccumulatorsExactThroughTheSearch) {
  TSearchSetup setup(9, 4);
  const strong::TSharedNetwork builtIn = strong::BuiltInNetwork();
  setup.Shared.Eval = strong::TEvalSource(
      strong::BuiltInWeights(),
      builtIn != nullptr ? builtIn : std::make_shared<const strong::nnue::TNetwork>(RandomNetwork(32, 9, 60, 40)));
  const auto worker = std::make_unique<strong::TWorker>(setup.Shared);
  strong::TAccumulatorAudit audit;
  strong::TSilentReporter silent;
  const auto searchAudited = [&](const Tpozice& position, const std::string& fen) {
    setup.Table.Clear();
    worker->Clear();
    PrepareSearch(*worker, position);
    worker->IterativeDeepening(silent);
    const std::uint64_t unaudited = worker->Nodes();

    setup.Table.Clear();
    worker->Clear();
    worker->SetAudit(&audit);
    PrepareSearch(*worker, position);
    worker->IterativeDeepening(silent);
    worker->SetAudit(nullptr);
    EXPECT_EQ(worker->Nodes(), unaudited) << fen;
    EXPECT_EQ(audit.Mismatches, 0u) << fen;
  };
  for (const char* fen :
       {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
        "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1", "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3"})
    searchAudited(strong_test::Position(fen), fen);
  for (const char* fen :
       {"1r2k1r1/pppppppp/8/8/8/8/PPPPPPPP/1R2K1R1 w GBgb - 0 1", "rk4r1/ppp2ppp/8/8/8/8/PPP2PPP/RK4R1 w GAga - 0 1",
        "5rk1/ppp2ppp/8/8/8/8/PPP2PPP/6KR w H - 0 1"}) {
    const strong_test::TChess960Game game(fen);
    const std::uint64_t castlings = audit.Checks[strong::TAccumulatorAudit::Castling];
    searchAudited(game.Position(), fen);
    EXPECT_GT(audit.Checks[strong::TAccumulatorAudit::Castling], castlings) << fen;
  }
  const char* const names[] = {"root",
                               "quiet move",
                               "king move",
                               "capture",
                               "en passant",
                               "castling",
                               "promotion",
                               "under-promotion",
                               "null move",
                               "after a null-move search",
                               "after a singular search"};
  static_assert(std::size(names) == strong::TAccumulatorAudit::KindCount);
  for (int kind = 0; kind < strong::TAccumulatorAudit::KindCount; ++kind)
    EXPECT_GT(audit.Checks[kind], 0u) << names[kind];
}

}  // namespace
