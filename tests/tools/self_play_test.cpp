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
#include "search/strong/score.h"
#include "tools/book/notation.h"
#include "tools/book/pgn.h"
#include "tools/datagen/openings.h"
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
  std::vector<Tpozice> positions{game.Start.Pozice};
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

// The rule itself on made-up streaks under the defaults (20 pawns over 6 plies or a found mate;
// within 0.1 pawn over 20 plies after move 40): where it ends the game and for whom.
TEST(SelfPlay, AdjudicatorOnStreaksOfScores) {
  const TSelfPlaySettings defaults;
  ASSERT_EQ(defaults.WinScore, 20000);
  ASSERT_EQ(defaults.WinPlies, 6);
  auto repeat = [](int score, int plies) { return std::vector<int>(static_cast<std::size_t>(plies), score); };
  auto join = [](std::vector<int> first, const std::vector<int>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
  };
  const struct {
    const char* what;
    std::vector<int> scores;  // White's view, one per ply, White to move at the first
    int fullmove;             // of the first
    TGameEnd end;
    int halfPoints, ply;  // the result and the ply (from 0) that ends the game
  } cases[] = {
      {"six plies at the margin", repeat(20000, 8), 10, TGameEnd::AdjudicatedWin, 2, 5},
      {"five plies are too few", repeat(-25000, 5), 10, TGameEnd::Stopped, 1, 0},
      {"a ply below breaks the streak", join(join(repeat(20000, 5), {19999}), repeat(20000, 5)), 10, TGameEnd::Stopped,
       1, 0},
      {"the side changes", join(repeat(20000, 3), repeat(-21000, 6)), 10, TGameEnd::AdjudicatedWin, 0, 8},
      {"far ahead but below the margin", repeat(19999, 200), 10, TGameEnd::Stopped, 1, 0},
      {"a mate found", {300, strong::Mate - 5}, 10, TGameEnd::AdjudicatedWin, 2, 1},
      {"mated", {-(strong::Mate - 3)}, 10, TGameEnd::AdjudicatedWin, 0, 0},
      {"drawn after move 40", repeat(-100, 30), 41, TGameEnd::AdjudicatedDraw, 1, 19},
      {"drawn plies before move 41 do not count", repeat(50, 40), 36, TGameEnd::AdjudicatedDraw, 1, 29},
      {"a score beyond 0.1 pawn breaks the draw", join(repeat(0, 19), join({101}, repeat(0, 19))), 41,
       TGameEnd::Stopped, 1, 0},
  };
  for (const auto& c : cases) {
    TAdjudicator adjudicator(defaults);
    TGameEnd end = TGameEnd::Stopped;
    int halfPoints = 1, ply = 0;
    for (; ply < static_cast<int>(c.scores.size()); ++ply) {
      end = adjudicator.Add(c.scores[static_cast<std::size_t>(ply)], c.fullmove + ply / 2, halfPoints);
      if (end != TGameEnd::Stopped) break;
    }
    EXPECT_EQ(end, c.end) << c.what;
    if (end == TGameEnd::Stopped) continue;
    EXPECT_EQ(halfPoints, c.halfPoints) << c.what;
    EXPECT_EQ(ply, c.ply) << c.what;
  }
}

// The opening's key is that of the position after the random plies; a raised stop flag ends a game
// at once.
TEST(SelfPlay, OpeningKeyAndStopEndsTheGame) {
  strong::TQuickSearch search(1, strong::BuiltInWeights());
  const std::atomic<bool> stop{false};
  const TSelfPlayGame game = PlayGame(search, Quick(), 7, stop);
  strong::TBoard board;
  board.Set(Replay(game)[static_cast<std::size_t>(game.RandomPlies)]);
  EXPECT_EQ(board.Key(), game.OpeningKey);
  EXPECT_NE(PlayGame(search, Quick(), 8, stop).OpeningKey, game.OpeningKey);

  const std::atomic<bool> stopped{true};
  const TSelfPlayGame none = PlayGame(search, Quick(), 7, stopped);
  EXPECT_EQ(none.End, TGameEnd::Stopped);
  EXPECT_TRUE(none.Positions.empty());
}

// A start position of Black to move at move 20: the game goes on from it with its clocks, and with
// no random plies its first searched position is the start itself.
TEST(SelfPlay, PlaysFromAGivenStartPosition) {
  TStartPosition start;
  std::string error;
  ASSERT_TRUE(ParseOpening("r1bq1rk1/ppp2ppp/2np1n2/2b1p3/2B1P3/2PP1N2/PP3PPP/RNBQ1RK1 b - - 4 20", start, error))
      << error;
  strong::TQuickSearch search(1, strong::BuiltInWeights());
  const std::atomic<bool> stop{false};
  TSelfPlaySettings settings = Quick();
  settings.RandomPlies = 0;
  const TSelfPlayGame game = PlayGame(search, settings, 3, stop, start);
  EXPECT_EQ(game.RandomPlies, 0);
  ASSERT_FALSE(game.Moves.empty());
  EXPECT_TRUE(StejnePozice(Replay(game)[0], start.Pozice));
  ASSERT_FALSE(game.Positions.empty());
  const TTrainingRecord& first = game.Positions.front();
  EXPECT_EQ(RecordFen(first), "r1bq1rk1/ppp2ppp/2np1n2/2b1p3/2B1P3/2PP1N2/PP3PPP/RNBQ1RK1 b - - 4 20");
  // The clocks go on from the start's: move 21 comes after Black's reply.
  for (const TTrainingRecord& record : game.Positions) EXPECT_GE(record.Fullmove, 20) << RecordFen(record);
  EXPECT_EQ(GameToPgn(PlayGame(search, settings, 4, stop, start), 1), GameToPgn(game, 1))
      << "no random plies: one game";
}

// Lines of an openings file: FEN with or without clocks, EPD with operations; refused when they
// are no position of chess with a legal move.
TEST(SelfPlay, ReadsOpeningLines) {
  const struct {
    const char* line;
    const char* fen;  // with the clocks read, or the error
    bool good;
  } cases[] = {
      {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1",
       "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", true},
      {"  8/5k2/8/8/8/8/2K1P3/8 w - - 7 61\r", "8/5k2/8/8/8/8/2K1P3/8 w - - 7 61", true},
      {"8/5k2/8/8/8/8/2K1P3/8 w - -", "8/5k2/8/8/8/8/2K1P3/8 w - - 0 1", true},
      {"8/5k2/8/8/8/8/2K1P3/8 b - - bm Kf6; id \"x\";", "8/5k2/8/8/8/8/2K1P3/8 b - - 0 1", true},
      {"8/5k2/8/8/8/8/2K1P3/8 w -", "a position has four fields at least", false},
      {"8/5k2/8/8/8/8/2K1P4/8 w - - 0 1", "unreadable FEN: ", false},
      {"8/5k2/8/8/8/8/2K1P3/4R3 w - - 0 1", "", true},
      {"8/5k2/8/8/8/8/2K1P3/5R2 w - - 0 1", "not a position of chess", false},
      {"8/8/8/8/8/8/2K1P3/8 w - - 0 1", "not a position of chess", false},
      {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "no legal move", false},
      {"k7/8/1QK5/8/8/8/8/8 b - - 0 1", "no legal move", false},
  };
  for (const auto& c : cases) {
    TStartPosition start;
    std::string error;
    EXPECT_EQ(ParseOpening(c.line, start, error), c.good) << c.line;
    if (!c.good) {
      EXPECT_EQ(error.rfind(c.fen, 0), 0u) << c.line << ": " << error;
    } else if (*c.fen != 0) {
      EXPECT_EQ(
          PoziceNaFEN(start.Pozice) + " " + std::to_string(start.Halfmoves) + " " + std::to_string(start.Fullmove),
          c.fen);
    }
  }
}

// The PGN carries the moves in SAN, the result and the reason, and a start position other than the
// usual one as its FEN; the book's reader replays it.
TEST(SelfPlay, PgnReplaysTheGame) {
  TStartPosition blackToMove;
  std::string error;
  ASSERT_TRUE(ParseOpening("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", blackToMove, error));
  for (const TStartPosition& start : {TStartPosition{}, blackToMove}) {
    strong::TQuickSearch search(1, strong::BuiltInWeights());
    const std::atomic<bool> stop{false};
    const TSelfPlayGame game = PlayGame(search, Quick(), 11, stop, start);
    const std::string pgn = GameToPgn(game, 17);
    std::istringstream text(pgn);
    TCtecPGN reader(text, 10000);
    TPartiePGN read;
    ASSERT_TRUE(reader.Dalsi(read));
    EXPECT_EQ(read.result, ResultText(game.WhiteHalfPoints));
    EXPECT_EQ(read.konec, ResultText(game.WhiteHalfPoints));
    Tpozice pozice = ZakladniPozice;
    if (!read.fen.empty()) {
      EXPECT_EQ(read.setUp, "1");
      ASSERT_EQ(CtiFEN(read.fen, pozice), "");
    }
    EXPECT_TRUE(StejnePozice(pozice, start.Pozice)) << pgn;
    ASSERT_EQ(read.tahy.size(), game.Moves.size()) << pgn;
    for (std::size_t k = 0; k < game.Moves.size(); ++k) {
      const TTah1 tah = CtiTah(read.tahy[k], pozice);
      EXPECT_EQ(TahNaText(tah), TahNaText(game.Moves[k])) << k;
      ProvedTah(pozice, tah);
    }
    EXPECT_FALSE(reader.Dalsi(read));
  }
}

}  // namespace
