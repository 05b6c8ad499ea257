// The strong search's move order: every legal move handed out once, the table move first and good
// captures before quiet moves, whatever table move and killers it is given.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "search/strong/movepicker.h"
#include "search/strong/see.h"
#include "tests/search/strong/strong_test_support.h"

namespace {

// Every legal move exactly once (legal after the picker's pseudo-legal list is filtered), the
// table move first, captures that keep their material before quiet moves, and no move the
// position does not have, even with a foreign table move and killer.
TEST(MovePicker, HandsOutEveryLegalMoveOnce) {
  auto history = std::make_unique<strong::THistory>();
  history->Clear();
  const char* const fens[] = {
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
      "4k3/8/8/8/8/8/4r3/4K3 w - - 0 1",
  };
  for (const char* fen : fens) {
    const strong::TBoard board = strong_test::Board(fen);
    strong::TMoveList legalList;
    strong::GenerateLegal(board, legalList);
    std::multiset<std::string> legal;
    for (int k = 0; k < legalList.Count; ++k) legal.insert(strong::MoveToText(legalList.Moves[k]));
    const strong::TMove foreign = strong::MakeMove(0, 63);
    for (const strong::TMove tableMove : {legalList.Moves[legalList.Count - 1], foreign}) {
      const strong::TMove killers[2] = {legalList.Moves[0], strong::MakeMove(27, 36)};
      strong::TMovePicker picker(board, *history, tableMove, killers, nullptr);
      std::multiset<std::string> handed;
      bool first = true, quietSeen = false;
      while (const strong::TMove move = picker.Next()) {
        if (!board.IsLegal(move)) continue;
        const std::string text = strong::MoveToText(move);
        const bool tactical = board.IsTactical(move);
        EXPECT_TRUE(!first || tableMove == foreign || move == tableMove) << fen;
        EXPECT_TRUE(!quietSeen || !tactical || !strong::SeeAtLeast(board, move, 0)) << fen << " " << text;
        const bool special = first || move == killers[0] || move == killers[1];
        if (!tactical && !special) quietSeen = true;
        first = false;
        handed.insert(text);
      }
      EXPECT_EQ(handed, legal) << fen;
    }
  }
}

}  // namespace
