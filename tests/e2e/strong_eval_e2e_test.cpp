// The strong evaluation as a user meets it: "eval" shows the net's evaluation or the tuned terms
// when the option Search is Strong (as Use NNUE chooses; the classic breakdown otherwise), saying
// which it used, and the option "Eval File" swaps the net or the weights for those of a file,
// refusing a file it cannot use and keeping the evaluation in use.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/console_displays.h"
#include "search/strong/eval_params.h"
#include "search/strong/nnue/network.h"
#include "tests/nnue_test_nets.h"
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

// The start position is symmetric: under the tuned terms only the tempo counts, and with every
// piece on the board only its middlegame weight.
std::string StartTotal(int tempo, const std::string& inUse = "its built-in weights") {
  return "Evaluation: " + Pawns(tempo) + " (White's view, strong evaluation by " + inUse + ")";
}

TEST(StrongEvalE2E, EvalShowsTheTermsOfTheChosenSearch) {
  TempHome home;
  TUciSession session(home);
  session.Handshake();
  std::vector<std::string> lines = Eval(session);
  EXPECT_EQ(First(lines), "Evaluation: 0.00 (White's view)");
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[1], "  Material               0.00");

  // The net by default, when the build holds one; the terms when Use NNUE is off.
  session.Send("setoption name Search value Strong");
  if (strong::BuiltInNetwork() != nullptr) {
    lines = Eval(session);
    ASSERT_EQ(lines.size(), 4u) << session.Transcript();
    EXPECT_NE(lines[0].find(" (White's view, strong evaluation by its built-in net)"), std::string::npos) << lines[0];
    EXPECT_EQ(lines[1].rfind("  Net            " + std::to_string(strong::BuiltInNetwork()->Hidden) + " wide, ", 0), 0u)
        << lines[1];
    EXPECT_EQ(lines[3], "  Endgame layer  nothing to add");
  }
  session.Send("setoption name Use NNUE value false");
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
  EXPECT_NE(First(Eval(session)).find("(White's view, strong evaluation by its built-in weights: a known ending)"),
            std::string::npos)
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
  const std::string mine = StartTotal(500, "the weights of '" + good + "'");

  TUciSession session(home);
  session.Handshake();
  session.Send("setoption name Search value Strong");
  session.Send("setoption name Use NNUE value false");
  session.Send("setoption name Eval File value " + good);
  EXPECT_EQ(First(Eval(session)), mine) << session.Transcript();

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
    EXPECT_EQ(lines.size() > 1 ? lines[1] : "", mine) << session.Transcript();
  }
  // The refused file did not replace the one in use: asking for that again changes nothing.
  session.Send("setoption name Eval File value " + good);
  EXPECT_EQ(First(Eval(session)), mine);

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
  session.Send("setoption name Use NNUE value false");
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
  EXPECT_EQ(First(Eval(session)), StartTotal(500, "the weights of '" + good + "'")) << session.Transcript();
  EXPECT_EQ(session.Finish("quit"), 0);
}

// A net from a file evaluates in the net's place; a damaged net, a net of a shape the engine
// cannot run, a net whose sums could overflow and a bad weights text are refused with the reason,
// and the net in use stays. Weights from a file replace the built-in weights while the net goes on
// evaluating; Use NNUE switches between the two.
TEST(StrongEvalE2E, EvalFileTakesANetOrRefusesIt) {
  TempHome home;
  const std::string bytes = strong::nnue::SaveNetwork(RandomNetwork(32, 3));
  const std::string net = home.WriteFile("net.nnue", bytes);
  // The shape's field changed, the checksum made right, so that the shape's check must refuse.
  std::string shaped = bytes;
  shaped[12] = 1;  // 769 inputs
  const std::uint64_t checksum =
      strong::nnue::Fnv1a(std::string_view(shaped).substr(strong::nnue::ChecksumOffset + 8),
                          strong::nnue::Fnv1a(std::string_view(shaped).substr(0, strong::nnue::ChecksumOffset)));
  shaped.replace(strong::nnue::ChecksumOffset, 8, reinterpret_cast<const char*>(&checksum), 8);
  std::string damaged = bytes;
  damaged[strong::nnue::HeaderSize + 100] ^= 4;
  strong::nnue::TNetwork unsafe = RandomNetwork(32, 3);
  unsafe.FeatureBias[5] = 30000;
  std::vector<strong::TScore> weights(std::begin(strong::DefaultWeights), std::end(strong::DefaultWeights));
  weights[strong::Tempo] = strong::TScore(500, 0);
  const std::string text = strong::WeightsToText(weights.data());
  const std::string good = home.WriteFile("good.txt", text);

  TUciSession session(home);
  session.Handshake();
  session.Send("setoption name Search value Strong");
  session.Send("setoption name Use NNUE value true");
  session.Send("setoption name Eval File value " + net);
  const std::vector<std::string> byNet = Eval(session);
  ASSERT_EQ(byNet.size(), 4u) << session.Transcript();
  EXPECT_NE(byNet[0].find(" (White's view, strong evaluation by the net of '" + net + "')"), std::string::npos)
      << byNet[0];
  EXPECT_EQ(byNet[1], "  Net            32 wide, " + std::string(strong::nnue::SimdName(strong::nnue::BestSimd())) +
                          ": random 32 seed 3");

  const struct {
    std::string name, content, reason;
  } refused[] = {
      {"shaped.nnue", shaped,
       "the shape 769-32-1 is not supported (768 inputs, a hidden layer of a multiple of 16 from 16 to 1024, 1 "
       "output)"},
      {"damaged.nnue", damaged, "the checksum does not match (the file is damaged)"},
      {"short.nnue", bytes.substr(0, bytes.size() - 2),
       "the file has " + std::to_string(bytes.size() - 2) + " bytes; its shape needs " + std::to_string(bytes.size())},
      {"unsafe.nnue", strong::nnue::SaveNetwork(unsafe), "past the 16-bit accumulator's 32767"},
      {"bad.txt", text.substr(text.find('\n') + 1), "PieceValue[0] is missing"},
  };
  for (const auto& [name, content, reason] : refused) {
    const std::string file = home.WriteFile(name, content);
    session.Send("setoption name Eval File value " + file);
    const std::vector<std::string> lines = Eval(session);
    ASSERT_FALSE(lines.empty());
    const std::string start = "Error: Command SetOption: Eval File: '" + file + "' refused: ";
    EXPECT_EQ(lines.front().rfind(start, 0), 0u) << lines.front();
    EXPECT_NE(lines.front().find(reason + "; the evaluation keeps the net of '" + net + "'."), std::string::npos)
        << lines.front();
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end()), byNet) << session.Transcript();
  }

  // Weights from a file: the built-in net evaluates, and the file's weights once Use NNUE is off.
  session.Send("setoption name Eval File value " + good);
  if (strong::BuiltInNetwork() != nullptr) {
    EXPECT_NE(First(Eval(session)).find("strong evaluation by its built-in net)"), std::string::npos)
        << session.Transcript();
  }
  session.Send("setoption name Use NNUE value false");
  EXPECT_EQ(First(Eval(session)), StartTotal(500, "the weights of '" + good + "'")) << session.Transcript();
  session.Send("setoption name Eval File value " + net);
  EXPECT_EQ(First(Eval(session)), StartTotal(strong::DefaultWeights[strong::Tempo].Mg)) << session.Transcript();
  session.Send("setoption name Use NNUE value true");
  EXPECT_EQ(Eval(session), byNet) << session.Transcript();
  EXPECT_EQ(session.Finish("quit"), 0);
}

}  // namespace
