// The engine with the strong searcher: searches stopped from another thread while the command
// thread reads the search's state and changes the table between searches; several best lines;
// pondering. Run under ThreadSanitizer, these show that the table, the current line, the records
// and the ponder searches are shared safely.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <thread>

#include "engine/quorlin_engine.h"
#include "tests/engine/fake_engine_output.h"

namespace {

using namespace std::chrono_literals;
using TPonderHit = TInternalEngine::TPonderHit;

class StrongEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto fake = std::make_unique<TFakeEngineOutput>();
    output = fake.get();
    engine.SetOutput(std::move(fake));
    engine.CommonOptions().OwnBook().SetValue(false);
    engine.CommonOptions().ShowCurrLine().SetValue(true);
    engine.StrongOptions().Search.SetValue(TStrongOptions::SearchStrong);
    engine.LevelManager().SetMyLevel(std::make_shared<TInfiniteLevel>());
    engine.LevelManager().SetInfiniteAnalysis(true);
    engine.SetPositionFromString("r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N2N2/PP2BPPP/R1BQ1RK1 w - - 0 8");
  }

  std::size_t Count(const std::string& call) const {
    std::vector<std::string> calls = output->Calls();
    return static_cast<std::size_t>(std::count(calls.begin(), calls.end(), call));
  }
  // A search to a fixed depth instead of the infinite analysis.
  void SetDepthLevel(int depth) {
    auto level = std::make_shared<TMaximalDepthLevel>();
    level->SetValue(depth);
    level->SetAnalysisInfo(&engine.AnalysisInfo());
    engine.LevelManager().SetMyLevel(level);
    engine.LevelManager().SetInfiniteAnalysis(false);
  }
  // Starts the search and waits for its end.
  void Search() {
    engine.Start();
    ASSERT_TRUE(engine.WaitForCalculationDone(60000));
  }

  TQuorlinEngine engine;
  TFakeEngineOutput* output = nullptr;
};

TEST_F(StrongEngineTest, SearchesStoppedFromAnotherThreadEndWithTheirMove) {
  for (int search = 1; search <= 3; ++search) {
    const std::size_t reported = Count("DrawAMoves");
    engine.Start();
    // Another thread stops the search once it has reported a line; meanwhile this one reads what
    // the interface reads.
    std::thread stopper([this, reported] {
      EXPECT_TRUE(output->WaitForCalls("DrawAMoves", reported + 1, std::chrono::seconds(10)));
      engine.Stop();
    });
    std::string line;
    while (!engine.WaitForCalculationDone(1)) {
      line = engine.GetCurrentLine();
      (void)engine.AnalysisInfo().ActualAnalysisToString("--");
    }
    stopper.join();
    EXPECT_EQ(Count("ShowBestMove"), static_cast<std::size_t>(search));
    EXPECT_FALSE(engine.AnalysisInfo().BestMove().empty());
    // Between searches a new game empties the table and a new size takes its place.
    engine.NewGame();
    engine.StrongOptions().Hash.SetValue(search + 1);
    EXPECT_EQ(engine.SilnyMyslitel().Table().SizeMegaBytes(), static_cast<std::size_t>(search + 1));
  }
  // A size asked for while a search runs waits for the next search.
  engine.Start();
  engine.StrongOptions().Hash.SetValue(7);
  EXPECT_EQ(engine.SilnyMyslitel().Table().SizeMegaBytes(), 4u);
  engine.Stop();
  EXPECT_TRUE(engine.WaitForCalculationDone(10000));
  engine.Start();
  engine.Stop();
  EXPECT_TRUE(engine.WaitForCalculationDone(10000));
  EXPECT_EQ(engine.SilnyMyslitel().Table().SizeMegaBytes(), 7u);
}

// Several best lines, a table of positions: the lines of the last iteration have distinct first
// moves, come in order of score with exact scores, the move played is line 1's, and each line's
// score is that of a search of its move alone at the same depth: at least half of them to the
// centipawn, on average within 0.15 pawn, none further off than a pawn (a line that
// took a bound or another move's value would be off by more). That search runs on the table the
// lines left, as an interface's next search would: from an empty table this searcher's values
// wander with the path that filled it (its reductions and cuts read the table and the
// histories), by up to a pawn in sharp positions, for one line as much as for several. Even on
// the same table a line and its move alone can differ by most of a pawn where the position's
// value swings from one depth to the next: the second line of the third position, e2a6, is
// worth -0.62, -1.32, -0.96 and -2.76 at depths 6 to 9. The margins were measured with the tuned
// terms, which evaluate here (the net's values wander as far: 1.06 pawns for b4c4 of the rook
// ending).
TEST_F(StrongEngineTest, SeveralLinesAreTheBestMovesInOrderWithTheirValues) {
  constexpr int Depth = 7;
  constexpr int Lines = 3;
  constexpr int Margin = 100, MeanMargin = 15;  // centipawns
  int compared = 0, equal = 0, totalDifference = 0;
  const char* const positions[] = {
      "r2q1rk1/pp1nbppp/2p1pn2/3p4/2PP4/2NBPN2/PP3PPP/R2QK2R w KQ - 0 9",
      "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N2N2/PP2BPPP/R1BQ1RK1 w - - 0 8",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
      "4k3/8/8/8/8/8/3PPP2/4K3 w - - 0 1",
      "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3",
  };
  engine.CommonOptions().RandomPlay().SetValue(false);
  engine.CommonOptions().ShowCurrLine().SetValue(false);
  engine.StrongOptions().UseNnue.SetValue(false);
  SetDepthLevel(Depth);
  for (const char* fen : positions) {
    SCOPED_TRACE(fen);
    engine.SetPositionFromString(fen);
    engine.StrongOptions().ClearHash.Press();
    engine.StrongOptions().MultiPv.SetValue(Lines);
    Search();
    // The newest record of each line at the depth asked for.
    std::map<int, std::shared_ptr<const TAnalysis>> lines;
    for (int index = 0; index < engine.AnalysisInfo().AnalysisCount(); ++index)
      if (auto record = engine.AnalysisInfo().GetAnalysis(index); record->Depth == Depth)
        lines[record->Status.MultiPv] = record;
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(Lines));
    ASSERT_EQ(lines.begin()->first, 1);
    EXPECT_EQ(engine.AnalysisInfo().BestMove(), lines[1]->Moves.front());
    EXPECT_EQ(engine.AnalysisInfo().LastAnalysis(), lines[1]);
    for (int line = 1; line <= Lines; ++line) {
      EXPECT_EQ(lines[line]->Status.ScoreBound, TScoreBound::sbExact) << line;
      for (int better = 1; better < line; ++better) {
        EXPECT_NE(lines[line]->Moves.front(), lines[better]->Moves.front()) << line;
        EXPECT_GE(lines[better]->Status.Score, lines[line]->Status.Score) << line;
      }
    }
    // Each line's move alone.
    engine.StrongOptions().MultiPv.SetValue(1);
    for (const auto& [line, record] : lines) {
      engine.RootMoves().ExcludeAll();
      engine.RootMoves().Include(record->Moves.front());
      Search();
      const std::shared_ptr<const TAnalysis> alone = engine.AnalysisInfo().LastAnalysis();
      ASSERT_TRUE(alone);
      EXPECT_EQ(alone->Depth, Depth) << line;
      EXPECT_EQ(alone->Moves.front(), record->Moves.front()) << line;
      EXPECT_NEAR(alone->Status.Score, record->Status.Score, Margin) << line << " " << record->Moves.front();
      ++compared;
      if (alone->Status.Score == record->Status.Score) ++equal;
      totalDifference += std::abs(alone->Status.Score - record->Status.Score);
    }
    engine.RootMoves().Clear();
  }
  EXPECT_GE(2 * equal, compared) << equal << " of " << compared << " lines to the centipawn";
  EXPECT_LE(totalDifference, MeanMargin * compared) << totalDifference << " centipawns off in " << compared << " lines";
}

// With fewer root moves than lines asked for, every root move is a line, and the root-move filter
// decides which moves those are.
TEST_F(StrongEngineTest, SeveralLinesKeepToTheRootMoveFilter) {
  engine.CommonOptions().RandomPlay().SetValue(false);
  SetDepthLevel(5);
  engine.StrongOptions().MultiPv.SetValue(4);
  engine.SetPositionFromString("r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N2N2/PP2BPPP/R1BQ1RK1 w - - 0 8");
  engine.RootMoves().ExcludeAll();
  for (const char* move : {"a2a3", "h2h3", "c4d5"}) engine.RootMoves().Include(move);
  Search();
  std::map<int, std::string> firstMoves;
  for (int index = 0; index < engine.AnalysisInfo().AnalysisCount(); ++index)
    if (auto record = engine.AnalysisInfo().GetAnalysis(index); record->Depth == 5)
      firstMoves[record->Status.MultiPv] = record->Moves.front();
  std::vector<std::string> moves;
  for (const auto& [line, move] : firstMoves) moves.push_back(move);
  std::sort(moves.begin(), moves.end());
  EXPECT_EQ(moves, (std::vector<std::string>{"a2a3", "c4d5", "h2h3"}));
  EXPECT_EQ(engine.AnalysisInfo().BestMove(), firstMoves[1]);
}

// A ponder search hears no level until the opponent's move: it goes past its depth limit without
// reporting a move; PonderHit turns it into an ordinary search, which the level then ends.
TEST_F(StrongEngineTest, APonderSearchWaitsForTheOpponentsMove) {
  engine.SetHoldInfiniteBestMove(true);
  SetDepthLevel(3);
  engine.SetPonderRequest(true);
  engine.Start();
  EXPECT_TRUE(engine.Pondering());
  ASSERT_TRUE(output->WaitForCalls("DrawDepth", 6, 30s));
  EXPECT_EQ(Count("ShowBestMove"), 0u);
  EXPECT_EQ(engine.PonderHit(), TPonderHit::phContinued);
  EXPECT_FALSE(engine.Pondering());
  ASSERT_TRUE(engine.WaitForCalculationDone(30000));
  EXPECT_EQ(Count("ShowBestMove"), 1u);
  EXPECT_EQ(engine.StopManager().Cause(), TStopCause::scLevelOnDepth);
  // A second hit finds no ponder search; a start consumes the request, so the next search is an
  // ordinary one that the level ends by itself.
  EXPECT_EQ(engine.PonderHit(), TPonderHit::phNone);
  Search();
  EXPECT_EQ(Count("ShowBestMove"), 2u);
  EXPECT_EQ(engine.AnalysisInfo().Depth(), 3);
}

// A ponder search that ends by itself (a mate proven) holds its move until the hit or a stop; the
// classic search answers a ponder request with an ordinary search, which reports at once.
TEST_F(StrongEngineTest, APonderSearchThatEndsByItselfHoldsItsMove) {
  engine.SetHoldInfiniteBestMove(true);
  SetDepthLevel(30);
  engine.SetPositionFromString("6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1");
  for (const bool hit : {true, false}) {
    const std::size_t shown = Count("ShowBestMove");
    engine.SetPonderRequest(true);
    Search();
    EXPECT_EQ(Count("ShowBestMove"), shown);
    EXPECT_TRUE(engine.BestMoveHeld());
    if (hit) {
      EXPECT_EQ(engine.PonderHit(), TPonderHit::phEnded);
    } else {
      engine.Stop();
    }
    EXPECT_EQ(Count("ShowBestMove"), shown + 1) << hit;
    EXPECT_EQ(engine.AnalysisInfo().BestMove(), "d1d8");
    EXPECT_FALSE(engine.BestMoveHeld());
  }
  engine.StrongOptions().Search.SetValue(TStrongOptions::SearchClassic);
  SetDepthLevel(2);
  engine.SetPonderRequest(true);
  Search();
  EXPECT_EQ(Count("ShowBestMove"), 3u);
  EXPECT_EQ(engine.PonderHit(), TPonderHit::phNone);
}

// Playing by itself with pondering on (WinBoard's way), the engine ponders after its move on the
// reply it expects; that reply turns the ponder search into the search of its next move, after
// which it ponders again; a cancel ends the ponder search without a move.
TEST_F(StrongEngineTest, AfterItsMoveTheEnginePondersOnTheExpectedReply) {
  engine.CommonOptions().RandomPlay().SetValue(false);
  engine.SetPositionFromString("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  engine.SetPonderAfterMove(true);
  engine.StrongOptions().Ponder.SetValue(true);
  engine.SetDoMoveAfterStop(true);
  SetDepthLevel(5);
  engine.Start();
  // The second search begins after the move was played and names the move it assumes.
  ASSERT_TRUE(output->WaitForCalls("Start", 2, 30s));
  EXPECT_EQ(engine.MovesPlayed(), 1);
  EXPECT_EQ(Count("DoImportMove"), 1u);
  const std::string reply = engine.AnalysisInfo().PonderedMove();
  ASSERT_FALSE(reply.empty());
  EXPECT_TRUE(engine.Pondering());
  // Past the level's depth the ponder search still thinks (five iterations of the first search).
  ASSERT_TRUE(output->WaitForCalls("DrawDepth", 5 + 7, 30s));
  EXPECT_EQ(Count("DoImportMove"), 1u);
  engine.DoMoves(reply);
  EXPECT_EQ(engine.PonderHit(), TPonderHit::phContinued);
  ASSERT_TRUE(output->WaitForCalls("DoImportMove", 2, 30s));
  ASSERT_TRUE(output->WaitForCalls("Start", 3, 30s));
  EXPECT_EQ(engine.MovesPlayed(), 3);
  engine.CancelSearch();
  EXPECT_FALSE(engine.Searching());
  EXPECT_EQ(Count("DoImportMove"), 2u);
  EXPECT_EQ(engine.MovesPlayed(), 3);
  EXPECT_EQ(engine.PowerRequest().Count(), 0u);
  // With pondering off the engine only moves.
  engine.StrongOptions().Ponder.SetValue(false);
  engine.DoMoves("a7a6");
  Search();
  EXPECT_EQ(Count("Start"), 4u);
  EXPECT_EQ(engine.MovesPlayed(), 5);
}

// The program's end while the engine plays alone with pondering on (WinBoard's way), thinking on
// its own move or pondering after it: the move thought on is played and shown, and nothing
// follows it (no ponder search starts after it); the search thread has ended on return.
TEST_F(StrongEngineTest, AtTheProgramsEndNoSearchFollowsTheLastMove) {
  engine.CommonOptions().RandomPlay().SetValue(false);
  engine.StrongOptions().Ponder.SetValue(true);
  engine.SetDoMoveAfterStop(true);
  const struct {
    const char* Name;
    int Depth;           // the level of the engine's own search
    std::size_t Starts;  // the searches begun when the program ends
  } cases[] = {{"thinking on its move", 60, 1}, {"pondering after its move", 4, 2}};
  for (const auto& row : cases) {
    SCOPED_TRACE(row.Name);
    output->ClearCalls();
    engine.SetPonderAfterMove(true);
    engine.SetPositionFromString("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    SetDepthLevel(row.Depth);
    engine.Start();
    ASSERT_TRUE(output->WaitForCalls("Start", row.Starts, 30s));
    ASSERT_TRUE(output->WaitForCalls("DrawAMoves", 1, 30s));
    engine.StopForExit();
    EXPECT_FALSE(engine.Searching());
    EXPECT_EQ(Count("Start"), row.Starts);
    EXPECT_EQ(Count("DoImportMove"), 1u);
    EXPECT_EQ(engine.MovesPlayed(), 1);
    EXPECT_FALSE(engine.Pondering());
  }
}

// The table's keys leave the castling set-up out, and one position may castle otherwise in a
// standard game and a Chess960 one (other rooks, or the move written otherwise): a new set-up
// empties the table, a new position of the same set-up keeps it. The strong search itself plays
// the Chess960 positions that may still castle (the classic one leaves the table as it is).
TEST_F(StrongEngineTest, ANewCastlingSetUpEmptiesTheTable) {
  engine.StrongOptions().Hash.SetValue(1);
  SetDepthLevel(8);
  auto filled = [this] { return engine.SilnyMyslitel().Table().HashFull() > 0; };
  Search();
  ASSERT_TRUE(filled());
  engine.SetPositionFromString("r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N2N2/PP2BPPP/R1BQ1R1K b - - 1 8");
  EXPECT_TRUE(filled()) << "another standard position";
  engine.Chess960().SetValue(true);
  EXPECT_FALSE(filled()) << "Chess960 from the start position";
  Search();
  ASSERT_TRUE(filled());
  const char* kingOnB = "rk5r/pppppppp/8/8/8/8/PPPPPPPP/RK5R w HAha - 0 1";
  engine.SetPositionFromString(kingOnB);
  EXPECT_FALSE(filled()) << "other castling rooks";
  Search();
  ASSERT_TRUE(filled());
  engine.SetPositionFromString(kingOnB);
  EXPECT_TRUE(filled()) << "the same set-up again";
  engine.Chess960().SetValue(false);
  EXPECT_FALSE(filled()) << "standard chess again";
}

// The command thread starts, stops, resizes and presses while searches (ponder searches among
// them) run, and finally ends the engine during a search, as "quit" does: every search reports its
// move once, the settings take effect from the next search, and nothing hangs.
TEST_F(StrongEngineTest, SettingsChangeWhileSearchesRunAndQuitEndsInOrder) {
  for (int round = 1; round <= 6; ++round) {
    const bool ponder = round % 2 == 0;
    const std::size_t reported = Count("DrawAMoves");
    engine.SetPonderRequest(ponder);
    engine.Start();
    EXPECT_EQ(engine.SilnyMyslitel().ThreadCount(), round == 1 ? 1 : round - 1);
    EXPECT_EQ(engine.SilnyMyslitel().MultiPv(), round == 1 ? 1 : 1 + (round - 1) % 3);
    ASSERT_TRUE(output->WaitForCalls("DrawAMoves", reported + 1, 30s));
    engine.StrongOptions().Threads.SetValue(round);
    engine.StrongOptions().MultiPv.SetValue(1 + round % 3);
    engine.StrongOptions().Hash.SetValue(1 + round % 3);
    engine.StrongOptions().ClearHash.Press();
    engine.NewGame();
    (void)engine.GetCurrentLine();
    if (ponder) {
      EXPECT_EQ(engine.PonderHit(), TPonderHit::phContinued);
    }
    engine.Stop();
    ASSERT_TRUE(engine.WaitForCalculationDone(30000));
    EXPECT_EQ(Count("ShowBestMove"), static_cast<std::size_t>(round));
    // The new size came with the end of the search or comes with the next one.
    EXPECT_NE(engine.SilnyMyslitel().Table().SizeMegaBytes(), 0u);
  }
  std::atomic<int> shown{0};
  struct TCountingOutput : TFakeEngineOutput {
    std::atomic<int>* Shown = nullptr;
    void ShowBestMove() override { ++*Shown; }
  };
  for (const bool ponder : {false, true}) {
    auto other = std::make_unique<TQuorlinEngine>();
    auto counting = std::make_unique<TCountingOutput>();
    counting->Shown = &shown;
    TCountingOutput& watched = *counting;
    other->SetOutput(std::move(counting));
    other->CommonOptions().OwnBook().SetValue(false);
    other->StrongOptions().Search.SetValue(TStrongOptions::SearchStrong);
    other->LevelManager().SetMyLevel(std::make_shared<TInfiniteLevel>());
    other->LevelManager().SetInfiniteAnalysis(true);
    other->SetPonderRequest(ponder);
    other->Start();
    ASSERT_TRUE(watched.WaitForCalls("DrawAMoves", 1, 30s));
    other.reset();
  }
  EXPECT_EQ(shown, 2);
}

}  // namespace

namespace {

// Plays knight moves there and back: legal from the start position, as many plies as asked.
void PlayKnightShuffle(TQuorlinEngine& engine, int plies) {
  const char* moves[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
  for (int ply = 0; ply < plies; ++ply) engine.DoMove(moves[ply % 4]);
}

}  // namespace

// Choosing the strong search switches random play off, each time the option becomes Strong; a
// user who then switches it on keeps it, and the classic search leaves it alone.
TEST(StrongEngineOptions, ChoosingTheStrongSearchSwitchesRandomPlayOff) {
  TQuorlinEngine engine;
  TSwitchArgument& randomPlay = engine.CommonOptions().RandomPlay();
  ASSERT_TRUE(randomPlay.GetValue());
  engine.StrongOptions().Search.SetValueFromString("Strong");
  EXPECT_FALSE(randomPlay.GetValue());
  randomPlay.SetValue(true);
  engine.StrongOptions().Search.SetValueFromString("Strong");  // no change of the search
  EXPECT_TRUE(randomPlay.GetValue());
  engine.StrongOptions().Search.SetValueFromString("Classic");
  EXPECT_TRUE(randomPlay.GetValue());
  engine.StrongOptions().Search.SetValueFromString("Strong");
  EXPECT_FALSE(randomPlay.GetValue());
}

// Random play varies the strong search's move only in the first ten moves of each side, counted
// from the game's start or from the move number of the position set, within "Random Value" (at
// most a pawn) of the best; the engine hands that tolerance to the searcher at the start.
TEST_F(StrongEngineTest, RandomPlayOnlyInTheOpening) {
  TSwitchArgument& randomPlay = engine.CommonOptions().RandomPlay();
  TNumericalIntervalArgument& randomValue = engine.CommonOptions().RandomValue();
  const struct {
    const char* position;  // "startpos" or a FEN
    int plies;             // knight moves played after it
    bool on;
    std::int64_t value;
    std::int32_t tolerance;
  } cases[] = {
      {"startpos", 0, true, 20, 200},
      {"startpos", 18, true, 20, 200},  // White's tenth move
      {"startpos", 19, true, 20, 200},  // Black's tenth move
      {"startpos", 20, true, 20, 0},    // White's eleventh
      {"startpos", 0, false, 20, 0},
      {"startpos", 0, true, 500, 1000},  // five pawns: at most one
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 8", 4, true, 20, 200},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 8", 6, true, 20, 0},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 10", 0, true, 20, 200},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 11", 0, true, 20, 0},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 x", 0, true, 20, 200},  // no number: 1
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.position) + " and " + std::to_string(c.plies) + " plies");
    if (std::string(c.position) == "startpos")
      engine.SetStartPos();
    else
      engine.SetPositionFromString(c.position);
    PlayKnightShuffle(engine, c.plies);
    randomPlay.SetValue(c.on);
    randomValue.SetValue(c.value);
    EXPECT_EQ(engine.StrongRandomTolerance(), c.tolerance);
  }
  // The searcher gets it when the search starts.
  engine.SetStartPos();
  randomPlay.SetValue(true);
  randomValue.SetValue(30);
  engine.Start();
  engine.Stop();
  ASSERT_TRUE(engine.WaitForCalculationDone(10000));
  EXPECT_EQ(engine.SilnyMyslitel().RandomTolerance(), 300);
}

// A clock is planned with the strong search's own plan exactly when the strong search runs. The
// classic search tells the clock before every search; the strong one tells it, and its plan after
// it, in debug mode only.
TEST_F(StrongEngineTest, TheStrongSearchPlansTheClockItself) {
  engine.LevelManager().SetInfiniteAnalysis(false);
  auto startsWith = [](const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; };
  for (const auto& [search, debug] : {std::pair{"Strong", false}, {"Strong", true}, {"Classic", false}}) {
    SCOPED_TRACE(std::string(search) + (debug ? " in debug mode" : ""));
    engine.StrongOptions().Search.SetValueFromString(search);
    output->SetDebugMode(debug);
    engine.SetStartPos();
    PlayKnightShuffle(engine, 4);
    auto clock = std::make_shared<TTimeControlLevel>();
    clock->SetMoveCount(40);
    clock->SetTimeUsage(50);
    clock->SetAnalysisInfo(&engine.AnalysisInfo());
    engine.LevelManager().SetMyLevel(clock);
    engine.LevelManager().SetMyRemainTime(MillisecondsToTimeSpan(500));
    output->ClearCalls();
    engine.Start();
    ASSERT_TRUE(engine.WaitForCalculationDone(10000));
    const bool strong = std::string(search) == "Strong";
    EXPECT_EQ(clock->StrongPlan(), strong);
    EXPECT_EQ(clock->MoveNumber(), 3u);
    const std::vector<std::string> infos = output->Infos();
    const bool clockTold = std::any_of(infos.begin(), infos.end(), [&](const std::string& line) {
      return startsWith(line, "Time Control: ") || startsWith(line, "Strong Clock: ");
    });
    EXPECT_EQ(clockTold, !strong);
    if (!strong) {
      ASSERT_FALSE(infos.empty());
      EXPECT_TRUE(startsWith(infos.front(), "Time Control: ")) << infos.front();
    }
    const std::vector<std::string> debugs = output->ArgumentsOf("TellGUIDebug");
    const auto plan = std::find_if(debugs.begin(), debugs.end(),
                                   [&](const std::string& line) { return startsWith(line, "Time Control: "); });
    ASSERT_EQ(plan != debugs.end(), strong && debug);
    if (plan != debugs.end()) {
      ASSERT_NE(plan + 1, debugs.end());
      EXPECT_TRUE(startsWith(*(plan + 1), "Strong Clock: Share: ")) << *(plan + 1);
    }
  }
  output->SetDebugMode(false);
}
