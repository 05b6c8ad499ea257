// The strong evaluation as a user meets it: "eval" shows its terms when the option Search is
// Strong (and the classic breakdown otherwise), and the option "Eval File" swaps its weights for
// those of a file, refusing a file it cannot use and keeping the weights in use.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/console_displays.h"
#include "search/strong/eval_params.h"
#include "uci_support.h"

namespace {

// The evaluation's lines, without "info string ".
std::vector<std::string> Eval(TUciSession& session) {
  session.Send("eval");
  session.Send("isready");
  EXPECT_TRUE(session.WaitFor("readyok")) << session.Transcript();
  std::vector<std::string> lines;
  for (const std::string& line : session.Skipped())
    if (line.rfind("info string ", 0) == 0) lines.push_back(line.substr(12));
  return lines;
}

// A row of the strong evaluation's table.
std::string Row(const char* name, const std::string& middlegame, const std::string& endgame) {
  char line[80];
  std::snprintf(line, sizeof line, "  %-14s %10s %8s", name, middlegame.c_str(), endgame.c_str());
  return line;
}

std::string First(const std::vector<std::string>& lines) { return lines.empty() ? std::string() : lines.front(); }

// The start position is symmetric: under the strong evaluation only the tempo counts, and with
// every piece on the board only its middlegame weight.
std::string StartTotal(int tempo) { return "Evaluation: " + Pawns(tempo) + " (White's view, strong evaluation)"; }

TEST(StrongEvalE2E, EvalShowsTheTermsOfTheChosenSearch) {
  TempHome home;
  TUciSession session(home);
  session.Handshake();
  std::vector<std::string> lines = Eval(session);
  EXPECT_EQ(First(lines), "Evaluation: 0.00 (White's view)");
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[1], "  Material               0.00");

  session.Send("setoption name Search value Strong");
  lines = Eval(session);
  const strong::TScore tempo = strong::DefaultWeights[strong::Tempo];
  const std::vector<std::string> expected = {
      StartTotal(strong::DefaultWeights[strong::Tempo].Mg),
      "  Term           Middlegame  Endgame",
      "  Material             0.00     0.00",
      "  Pawns                0.00     0.00",
      "  Passed pawns         0.00     0.00",
      "  Pieces               0.00     0.00",
      "  Mobility             0.00     0.00",
      "  King safety          0.00     0.00",
      "  Threats              0.00     0.00",
      Row("Tempo", Pawns(tempo.Mg), Pawns(tempo.Eg)),
      Row("Sum", Pawns(tempo.Mg), Pawns(tempo.Eg)),
      "  Phase 24 of 24 (the middlegame's share), endgame scale 128 of 128",
  };
  EXPECT_EQ(lines, expected) << session.Transcript();

  // A known ending has its own score; a position without a king goes to the classic evaluation,
  // as it goes to the classic search.
  session.Send("position fen 8/8/8/8/8/2K5/8/R6k b - - 0 1");
  EXPECT_NE(First(Eval(session)).find("(White's view, strong evaluation: a known ending)"), std::string::npos)
      << session.Transcript();
  session.Send("position fen 8/8/8/8/8/8/8/K7 w - - 0 1");
  EXPECT_EQ(First(Eval(session)), "Evaluation: +infinity (White's view: a side has no king)");
  EXPECT_EQ(session.Finish("quit"), 0);
}

// Weights from a file: a good one changes the total; a bad or missing one is refused with the
// reason and the weights in use stay; an empty name brings the built-in weights back; the classic
// evaluation never changes.
TEST(StrongEvalE2E, EvalFileSwapsTheWeightsOrIsRefused) {
  TempHome home;
  std::vector<strong::TScore> weights(std::begin(strong::DefaultWeights), std::end(strong::DefaultWeights));
  weights[strong::Tempo] = strong::TScore(500, 0);
  const std::string text = strong::WeightsToText(weights.data());
  const std::string good = home.WriteFile("good.txt", text);
  const std::string bad = home.WriteFile("bad.txt", text.substr(text.find('\n') + 1));
  const std::string builtIn = StartTotal(strong::DefaultWeights[strong::Tempo].Mg);

  TUciSession session(home);
  session.Handshake();
  session.Send("setoption name Search value Strong");
  session.Send("setoption name Eval File value " + good);
  EXPECT_EQ(First(Eval(session)), StartTotal(500)) << session.Transcript();

  // A pipe without a writer would block the reader, a device like /dev/zero never ends, and a
  // huge file would fill the memory: all are refused before they are read.
  const std::string pipe = home.Path() + "/pipe";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  const std::string huge = home.WriteFile("huge.txt", text + std::string(strong::MaxWeightsFileBytes, '#'));
  const struct {
    std::string file;
    std::string reason;
  } refused[] = {
      {bad, "PieceValue[0] is missing"},
      {home.Path() + "/none.txt", "no such file"},
      {home.Path(), "a directory, not a file"},
      {pipe, "not a regular file (a pipe, a device or a socket)"},
      {"/dev/zero", "not a regular file (a pipe, a device or a socket)"},
      {huge, "larger than 4 MB"},
  };
  for (const auto& [file, reason] : refused) {
    session.Send("setoption name Eval File value " + file);
    const std::vector<std::string> lines = Eval(session);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "Error: Command SetOption: Eval File: '" + file + "' refused: " + reason +
                                 "; the evaluation keeps the weights of '" + good + "'.")
        << session.Transcript();
    EXPECT_EQ(lines.size() > 1 ? lines[1] : "", StartTotal(500)) << session.Transcript();
  }
  // The refused file did not replace the one in use: asking for that again changes nothing.
  session.Send("setoption name Eval File value " + good);
  EXPECT_EQ(First(Eval(session)), StartTotal(500));

  session.Send("setoption name Search value Classic");
  EXPECT_EQ(First(Eval(session)), "Evaluation: 0.00 (White's view)");
  session.Send("setoption name Search value Strong");
  session.Send("setoption name Eval File value");
  EXPECT_EQ(First(Eval(session)), builtIn) << session.Transcript();
  session.Send("setoption name Eval File value " + bad);
  const std::vector<std::string> lines = Eval(session);
  EXPECT_EQ(First(lines), "Error: Command SetOption: Eval File: '" + bad +
                              "' refused: PieceValue[0] is missing; the evaluation keeps its built-in weights.");
  EXPECT_EQ(session.Finish("quit"), 0);
}

// Set while a strong search runs, the file waits: that search and "eval" meanwhile keep the old
// weights, and the next use takes the new ones.
TEST(StrongEvalE2E, EvalFileSetDuringASearchWaitsForItsEnd) {
  TempHome home;
  std::vector<strong::TScore> weights(std::begin(strong::DefaultWeights), std::end(strong::DefaultWeights));
  weights[strong::Tempo] = strong::TScore(500, 0);
  const std::string good = home.WriteFile("good.txt", strong::WeightsToText(weights.data()));
  TUciSession session(home);
  session.Handshake();
  session.Send("setoption name Search value Strong");
  session.Send("setoption name Own Book value false");
  session.Send("position startpos");
  session.Send("go infinite");
  ASSERT_TRUE(session.WaitFor("info depth 2 ")) << session.Transcript();
  session.Send("setoption name Eval File value " + good);
  const std::vector<std::string> during = Eval(session);
  EXPECT_NE(std::find(during.begin(), during.end(), StartTotal(strong::DefaultWeights[strong::Tempo].Mg)), during.end())
      << session.Transcript();
  session.Send("stop");
  ASSERT_TRUE(session.WaitFor("bestmove ")) << session.Transcript();
  EXPECT_EQ(First(Eval(session)), StartTotal(500)) << session.Transcript();
  EXPECT_EQ(session.Finish("quit"), 0);
}

}  // namespace
