// Self-play games for the training data: a seed gives one game, the game ends as the rules or the
// adjudication say with the matching result, the kept positions are quiet ones, and the game's
// PGN replays.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <sstream>
#include <string>
#include <vector>

#include "core/rutiny.h"
#include "search/strong/draw_rules.h"
#include "search/strong/evaluate.h"
#include "search/strong/movegen.h"
#include "tools/book/notation.h"
#include "tools/book/pgn.h"
#include "tools/datagen/self_play.h"
#include "tools/tune/tune_data.h"

namespace {

using namespace datagen;

// Quick games: few nodes per move.
TSelfPlaySettings Quick() {
  TSelfPlaySettings settings;
  settings.Nodes = 300;
  return settings;
}

// The positions of a game, the start position first and the final one last.
std::vector<Tpozice> Replay(const TSelfPlayGame& game) {
  std::vector<Tpozice> positions{ZakladniPozice};
  for (const TTah1& tah : game.Moves) {
    Tpozice next = positions.back();
    ProvedTah(next, tah);
    positions.push_back(next);
  }
  return positions;
}

TEST(SelfPlay, ASeedGivesOneGame) {
  strong::TQuickSearch search(1, strong::BuiltInWeights());
  const std::atomic<bool> stop{false};
  const TSelfPlayGame first = PlayGame(search, Quick(), 42, stop);
  const TSelfPlayGame again = PlayGame(search, Quick(), 42, stop);
  const TSelfPlayGame other = PlayGame(search, Quick(), 43, stop);
  EXPECT_EQ(PositionLines(first), PositionLines(again));
  EXPECT_EQ(GameToPgn(first, 1), GameToPgn(again, 1));
  EXPECT_NE(GameToPgn(first, 1), GameToPgn(other, 1));
  EXPECT_EQ(first.RandomPlies, 8);
}

// Every game ends for a reason the final position or the scores bear out, and its lines carry the
// result; kept positions are legal, not in check, and scored without a mate.
TEST(SelfPlay, GamesEndAsTheRulesSayAndKeepQuietPositions) {
  strong::TQuickSearch search(1, strong::BuiltInWeights());
  const std::atomic<bool> stop{false};
  int kept = 0;
  for (std::uint64_t seed = 1; seed <= 6; ++seed) {
    const TSelfPlayGame game = PlayGame(search, Quick(), seed, stop);
    const std::vector<Tpozice> positions = Replay(game);
    strong::TBoard last;
    last.Set(positions.back());
    strong::TMoveList legal;
    strong::GenerateLegal(last, legal);
    switch (game.End) {
      case TGameEnd::Mate:
        EXPECT_EQ(legal.Count, 0);
        EXPECT_TRUE(last.InCheck());
        EXPECT_EQ(game.WhiteHalfPoints, last.SideToMove() == strong::White ? 0 : 2);
        break;
      case TGameEnd::Stalemate:
        EXPECT_EQ(legal.Count, 0);
        EXPECT_FALSE(last.InCheck());
        break;
      case TGameEnd::DeadDraw: EXPECT_TRUE(strong::DeadDraw(last)); break;
      case TGameEnd::Repetition:
        EXPECT_GE(std::count_if(positions.begin(), positions.end(),
                                [&](const Tpozice& p) { return StejnePozice(p, positions.back()); }),
                  3);
        break;
      case TGameEnd::AdjudicatedWin:
        ASSERT_FALSE(game.Positions.empty());
        EXPECT_NE(game.WhiteHalfPoints, 1);
        break;
      case TGameEnd::FiftyMoves:
      case TGameEnd::AdjudicatedDraw:
      case TGameEnd::MoveLimit: break;
      case TGameEnd::Stopped: ADD_FAILURE() << "seed " << seed << " stopped"; break;
    }
    if (game.End != TGameEnd::Mate && game.End != TGameEnd::AdjudicatedWin) {
      EXPECT_EQ(game.WhiteHalfPoints, 1);
    }
    // The lines: one per kept position, read back by the tuner with the game's result.
    std::istringstream lines(PositionLines(game));
    std::string line, error;
    std::size_t count = 0;
    while (std::getline(lines, line)) {
      tune::TSample sample;
      ASSERT_EQ(tune::ParseLine(line, sample, error), tune::TLineKind::Sample) << line << ": " << error;
      EXPECT_EQ(sample.WhiteHalfPoints, game.WhiteHalfPoints);
      EXPECT_TRUE(sample.HasScore);
      EXPECT_LT(std::abs(sample.Score), 3266) << line;
      strong::TBoard board;
      board.Set(sample.Position);
      EXPECT_FALSE(board.InCheck()) << line;
      EXPECT_TRUE(std::any_of(positions.begin() + game.RandomPlies, positions.end(), [&](const Tpozice& p) {
        return StejnePozice(p, sample.Position);
      })) << line;
      ++count;
    }
    EXPECT_EQ(count, game.Positions.size());
    kept += static_cast<int>(count);
  }
  EXPECT_GT(kept, 100);
}

// Adjudication as set: any score beyond a margin of one thousandth for one ply wins; a score within
// a huge margin for three plies from the start draws.
TEST(SelfPlay, AdjudicatesByTheStreakOfScores) {
  strong::TQuickSearch search(1, strong::BuiltInWeights());
  const std::atomic<bool> stop{false};
  TSelfPlaySettings win = Quick();
  win.WinScore = 1;
  win.WinPlies = 1;
  // The one searched position is kept only when it is quiet (its best move no capture), so the
  // side the score favours is checked over a few openings.
  int kept = 0;
  for (std::uint64_t seed = 1; seed <= 8; ++seed) {
    const TSelfPlayGame decided = PlayGame(search, win, seed, stop);
    EXPECT_EQ(decided.End, TGameEnd::AdjudicatedWin) << seed;
    EXPECT_EQ(decided.Moves.size(), static_cast<std::size_t>(decided.RandomPlies)) << seed;
    ASSERT_LE(decided.Positions.size(), 1u) << seed;
    if (decided.Positions.empty()) continue;
    EXPECT_EQ(decided.WhiteHalfPoints, decided.Positions[0].Score > 0 ? 2 : 0) << seed;
    ++kept;
  }
  EXPECT_GT(kept, 0);

  TSelfPlayGame drawn;
  TSelfPlaySettings draw = Quick();
  draw.DrawFromMove = 0;
  draw.DrawScore = 100000;
  draw.DrawPlies = 3;
  drawn = PlayGame(search, draw, 5, stop);
  EXPECT_EQ(drawn.End, TGameEnd::AdjudicatedDraw);
  EXPECT_EQ(drawn.Moves.size(), static_cast<std::size_t>(drawn.RandomPlies + 2));
  EXPECT_EQ(drawn.WhiteHalfPoints, 1);
}

// An opening the caller has seen is drawn again; a raised stop flag ends a game at once.
TEST(SelfPlay, OpeningsDoNotRepeatAndStopEndsTheGame) {
  strong::TQuickSearch search(1, strong::BuiltInWeights());
  const std::atomic<bool> stop{false};
  std::vector<std::uint64_t> offered;
  const TSelfPlayGame game = PlayGame(search, Quick(), 7, stop, [&](std::uint64_t key) {
    offered.push_back(key);
    return offered.size() > 1;
  });
  ASSERT_GE(offered.size(), 2u);
  EXPECT_NE(offered[0], offered[1]);
  strong::TBoard board;
  board.Set(Replay(game)[static_cast<std::size_t>(game.RandomPlies)]);
  EXPECT_EQ(board.Key(), offered[1]);

  const std::atomic<bool> stopped{true};
  const TSelfPlayGame none = PlayGame(search, Quick(), 7, stopped);
  EXPECT_EQ(none.End, TGameEnd::Stopped);
  EXPECT_TRUE(none.Positions.empty());
}

// The PGN carries the moves in SAN, the result and the reason; the book's reader replays it.
TEST(SelfPlay, PgnReplaysTheGame) {
  strong::TQuickSearch search(1, strong::BuiltInWeights());
  const std::atomic<bool> stop{false};
  const TSelfPlayGame game = PlayGame(search, Quick(), 11, stop);
  std::istringstream text(GameToPgn(game, 17));
  TCtecPGN reader(text, 10000);
  TPartiePGN read;
  ASSERT_TRUE(reader.Dalsi(read));
  EXPECT_EQ(read.result, ResultText(game.WhiteHalfPoints));
  EXPECT_EQ(read.konec, ResultText(game.WhiteHalfPoints));
  ASSERT_EQ(read.tahy.size(), game.Moves.size());
  Tpozice pozice = ZakladniPozice;
  for (std::size_t k = 0; k < game.Moves.size(); ++k) {
    const TTah1 tah = CtiTah(read.tahy[k], pozice);
    EXPECT_EQ(TahNaText(tah), TahNaText(game.Moves[k])) << k;
    ProvedTah(pozice, tah);
  }
  EXPECT_FALSE(reader.Dalsi(read));
}

}  // namespace
