// Whole games of the program against itself through pipes, as a match manager plays them: two
// processes with the default options, a clock per side kept by the client, varied openings. Every
// reply is judged: a legal move, in time, exactly one "bestmove" for every "go".
#include <chrono>

#include "uci_support.h"

namespace {

struct TTimeControl {
  std::chrono::milliseconds Base;
  std::chrono::milliseconds Increment;
};

// The openings the games start from, the first moves of well-known lines.
const char* const Openings[] = {
    "e2e4 e7e5 g1f3 b8c6 f1b5 a7a6",
    "d2d4 d7d5 c2c4 e7e6 b1c3 g8f6",
    "e2e4 c7c5 g1f3 d7d6 d2d4 c5d4 f3d4 g8f6 b1c3 a7a6",
    "c2c4 e7e5 b1c3 g8f6 g2g3 d7d5 c4d5 f6d5",
    "e2e4 e7e6 d2d4 d7d5 e4e5 c7c5",
    "g1f3 d7d5 g2g3 g8f6 f1g2 c7c6 e1g1",
    "e2e4 c7c6 d2d4 d7d5 e4d5 c6d5",
    "d2d4 g8f6 c2c4 g7g6 b1c3 f8g7 e2e4 d7d6",
};

class TPlayer {
 public:
  explicit TPlayer(const TempHome& home) : FSession(home) {
    FSession.Handshake();
    FSession.Send("ucinewgame");
    EXPECT_TRUE(FSession.Timed("isready", "readyok", 5s)) << FSession.Transcript();
  }
  TUciSession& Session() noexcept { return FSession; }
  std::chrono::milliseconds Clock{0};
  int Gos = 0;

 private:
  TUciSession FSession;
};

// Plays one game; answers its result ("1-0", "0-1", "1/2-1/2", or "*" when the ply limit ends it).
std::string PlayGame(const std::string& opening, const TTimeControl& control, std::size_t maxPlies) {
  TempHome whiteHome, blackHome;
  TPlayer white(whiteHome), black(blackHome);
  white.Clock = black.Clock = control.Base;
  TReferee referee;
  for (std::size_t start = 0; start < opening.size(); start += 5) referee.Play(opening.substr(start, 4));
  std::string result;
  while ((result = referee.Result()).empty() && referee.Moves().size() < maxPlies) {
    TPlayer& mover = referee.WhiteToMove() ? white : black;
    TUciSession& session = mover.Session();
    session.Send(referee.PositionCommand());
    const std::string go = "go wtime " + std::to_string(white.Clock.count()) + " btime " +
                           std::to_string(black.Clock.count()) + " winc " + std::to_string(control.Increment.count()) +
                           " binc " + std::to_string(control.Increment.count());
    ++mover.Gos;
    const std::optional<std::chrono::milliseconds> took = session.Timed(go, "bestmove ", mover.Clock + 2s);
    if (!took) {
      ADD_FAILURE() << "no move in time after " << go << "\n" << session.Transcript();
      return "?";
    }
    if (*took > mover.Clock) {
      ADD_FAILURE() << "lost on time: " << took->count() << " ms after " << go;
      return "?";
    }
    mover.Clock += control.Increment - *took;
    const std::string move = BestMoveOf(session.AllLines().back());
    if (!referee.IsLegal(move)) {
      ADD_FAILURE() << "illegal move " << move << " after " << referee.PositionCommand();
      return "?";
    }
    referee.Play(move);
  }
  // Both programs end cleanly and never gave a second move for one "go".
  for (TPlayer* player : {&white, &black}) {
    EXPECT_EQ(player->Session().Finish("quit"), 0);
    EXPECT_EQ(player->Session().CountLines("bestmove "), player->Gos) << player->Session().Transcript();
  }
  return result.empty() ? "*" : result;
}

void PlayMatch(int games, const TTimeControl& control, std::size_t maxPlies) {
  for (int game = 0; game < games; ++game) {
    const std::string opening = Openings[game % std::size(Openings)];
    const std::string result = PlayGame(opening, control, maxPlies);
    EXPECT_NE(result, "?") << "game " << game + 1 << " from " << opening;
    if (::testing::Test::HasFailure()) return;
  }
}

TEST(UciSelfPlayE2E, ShortGamesAtAFastClock) { PlayMatch(2, {2000ms, 20ms}, 160); }

TEST(SlowUciSelfPlayE2E, WholeGamesFromEveryOpening) { PlayMatch(8, {10000ms, 100ms}, 400); }

}  // namespace
