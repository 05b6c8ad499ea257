// The programs quorlin-datagen and quorlin-tune as a user runs them: their files, their answers
// to bad input (a message, exit code 2), and how datagen ends when interrupted or when the reader
// of its output goes away (whole lines only, exit code 0).
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/child_process.h"
#include "search/strong/eval_params.h"
#include "tests/program_test.h"
#include "tools/tune/tune_data.h"

namespace {

using namespace std::chrono_literals;

const std::string Data = QUORLIN_TEST_DATA;

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream input(text);
  for (std::string line; std::getline(input, line);) lines.push_back(line);
  return lines;
}

// Every line whole and readable by the tuner with a score.
void ExpectDataLines(const std::string& text, std::size_t count) {
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.back(), '\n');
  const std::vector<std::string> lines = SplitLines(text);
  EXPECT_EQ(lines.size(), count);
  for (const std::string& line : lines) {
    tune::TSample sample;
    std::string error;
    ASSERT_EQ(tune::ParseLine(line, sample, error), tune::TLineKind::Sample) << line << ": " << error;
    EXPECT_TRUE(sample.HasScore) << line;
  }
}

class DatagenTool : public TProgramTest {
 protected:
  DatagenTool() : TProgramTest("tools/datagen/quorlin-datagen") {}
};

// The lines stop at the count asked for; the games as PGN make a book.
TEST_F(DatagenTool, WritesPositionsAndGamesThatMakeABook) {
  TVysledek run = Spust("--threads 2 --nodes 300 --positions 150 --seed 3 --out '" + Soubor("data.txt") + "' --pgn '" +
                        Soubor("games.pgn") + "'");
  ASSERT_EQ(run.kod, 0) << run.chyby;
  EXPECT_EQ(run.vystup, "");
  EXPECT_NE(run.chyby.find("quorlin-datagen: seed 3, 2 threads, 300 nodes per move\n"), std::string::npos) << run.chyby;
  EXPECT_NE(run.chyby.find("positions 150, "), std::string::npos) << run.chyby;
  ExpectDataLines(ObsahSouboru(Soubor("data.txt")), 150);

  const std::string pgn = ObsahSouboru(Soubor("games.pgn"));
  std::size_t games = 0;
  for (std::size_t at = pgn.find("[Event "); at != std::string::npos; at = pgn.find("[Event ", at + 1)) ++games;
  EXPECT_GE(games, 2u);
  // Every game read in full, and the start position in the book.
  FProgram = std::filesystem::path(QUORLIN_BINARY_DIR) / "tools/book/quorlin-book";
  run = Spust("build --min-games 1 '" + Soubor("games.pgn") + "' '" + Soubor("book.dat") + "'");
  ASSERT_EQ(run.kod, 0) << run.chyby;
  EXPECT_EQ(run.chyby, "");
  EXPECT_EQ(run.vystup.rfind(std::to_string(games) + " games read (0 cut short at a bad move, 0 skipped); ", 0), 0u)
      << run.vystup;
  run = Spust("probe '" + Soubor("book.dat") + "'");
  EXPECT_EQ(run.kod, 0) << run.vystup;
}

TEST_F(DatagenTool, ASeedRepeatsTheRun) {
  const std::string options = "--threads 1 --nodes 300 --positions 60 --random-plies 6 --seed 9";
  const TVysledek first = Spust(options);
  const TVysledek second = Spust(options);
  ASSERT_EQ(first.kod, 0) << first.chyby;
  ExpectDataLines(first.vystup, 60);
  EXPECT_EQ(first.vystup, second.vystup);
}

TEST_F(DatagenTool, RefusesBadUsage) {
  std::ofstream(Soubor("weights.txt")) << "Tempo 0 1 2\n";
  const struct {
    std::string arguments;
    const char* message;
    bool usage;  // the usage follows the message
  } cases[] = {
      {"--nodes 0", "--nodes must be a whole number from 1 to 100000000, not '0'", true},
      {"--threads two", "--threads must be a whole number", true},
      {"--positions", "--positions needs a value", true},
      {"--speed 3", "unknown option --speed", true},
      {"more", "unexpected argument 'more'", true},
      {"--weights '" + Soubor("none.txt") + "'", "cannot read '", false},
      {"--weights '" + Soubor("weights.txt") + "'", "cannot use the weights of '", false},
      {"--out '" + Soubor("no/such/folder.txt") + "'", "cannot write '", false},
  };
  for (const auto& c : cases) {
    const TVysledek run = Spust(c.arguments);
    EXPECT_EQ(run.kod, 2) << c.arguments;
    EXPECT_EQ(run.chyby.rfind(std::string("quorlin-datagen: ") + c.message, 0), 0u) << c.arguments << "\n" << run.chyby;
    EXPECT_EQ(run.chyby.find("usage: quorlin-datagen") != std::string::npos, c.usage) << c.arguments;
    EXPECT_EQ(run.vystup, "");
  }
}

// A reader that takes three lines and goes: datagen notices at its next write and ends by itself.
TEST_F(DatagenTool, EndsQuietlyWhenThePipeCloses) {
  const std::string command = "set -o pipefail; '" + FProgram.string() + "' --threads 2 --nodes 300 | head -n 3 >'" +
                              Soubor("head.txt") + "' 2>/dev/null; echo $? >'" + Soubor("code") + "'";
  ASSERT_EQ(std::system(("bash -c \"" + command + "\" 2>'" + Soubor("err") + "'").c_str()), 0);
  EXPECT_EQ(ObsahSouboru(Soubor("code")), "0\n");
  ExpectDataLines(ObsahSouboru(Soubor("head.txt")), 3);
}

// Ctrl+C: the games in progress are dropped, the lines written stay whole, the exit code is 0.
TEST_F(DatagenTool, InterruptedKeepsWholeLines) {
  platform::ChildProcess process({FProgram.string(), "--threads", "2", "--nodes", "300"});
  ASSERT_TRUE(process.Started());
  const std::optional<std::string> first = process.ReadLine(60s);
  ASSERT_TRUE(first);
  process.Kill(SIGINT);
  const std::string rest = process.ReadAllOutput(60s);
  EXPECT_EQ(process.Wait(60s), std::optional<int>(0));
  ExpectDataLines(*first + "\n" + rest, SplitLines(rest).size() + 1);
}

class TuneTool : public TProgramTest {
 protected:
  TuneTool() : TProgramTest("tools/tune/quorlin-tune") {}
  std::string Fixture() const {
    return "'" + Data + "/tune_selfplay.txt' '" + Data + "/tune_results.epd' '" + Data + "/tune_results.txt'";
  }
};

// A fit of the fixture: the error per pass, and the table as text (which Eval File takes) and as
// source, both of the same weights.
TEST_F(TuneTool, FitsAndWritesTheTableAsTextAndSource) {
  const TVysledek run = Spust("--epochs 5 --threads 2 --lambda 0.3 --out '" + Soubor("weights.cpp") + "' --text '" +
                              Soubor("weights.txt") + "' " + Fixture());
  ASSERT_EQ(run.kod, 0) << run.chyby;
  EXPECT_EQ(run.chyby, "");
  EXPECT_NE(run.vystup.find("301 lines: "), std::string::npos) << run.vystup;
  EXPECT_NE(run.vystup.find(" (fitted); error "), std::string::npos) << run.vystup;
  EXPECT_NE(run.vystup.find("pass 5: error "), std::string::npos) << run.vystup;
  EXPECT_NE(run.vystup.find("5 passes in "), std::string::npos) << run.vystup;
  std::vector<strong::TScore> weights(strong::ParameterCount);
  std::string error;
  ASSERT_TRUE(strong::LoadWeights(ObsahSouboru(Soubor("weights.txt")), weights.data(), error)) << error;
  EXPECT_EQ(ObsahSouboru(Soubor("weights.cpp")), strong::WeightsToSource(weights.data()));
  EXPECT_NE(ObsahSouboru(Soubor("weights.txt")), strong::WeightsToText(strong::DefaultWeights));
}

TEST_F(TuneTool, ReportsBadLinesAndRefusesBadInput) {
  {
    std::ofstream(Soubor("some.txt")) << "8/5k2/8/8/8/8/2K1P3/8 w - - 0 50 | 1.0 | 120\n"
                                      << "8/5k2/8/8/8/8/2K1P3/8 w - - 0 50 | won | 120\n"
                                      << "8/5k2/8/8/8/8/2K1P4/8 w - - 0 50 [0.5]\n";
    std::ofstream(Soubor("none.txt")) << "# nothing here\nfoo\n";
  }
  TVysledek run = Spust("--epochs 1 '" + Soubor("some.txt") + "'");
  EXPECT_EQ(run.kod, 0) << run.chyby;
  EXPECT_NE(run.chyby.find(Soubor("some.txt") + ":2: unknown result 'won'\n"), std::string::npos) << run.chyby;
  EXPECT_NE(run.chyby.find(Soubor("some.txt") + ":3: unreadable FEN"), std::string::npos) << run.chyby;
  const struct {
    std::string arguments;
    const char* message;
  } cases[] = {
      {"'" + Soubor("none.txt") + "'", "quorlin-tune: no usable line in the input\n"},
      {"'" + Soubor("missing.txt") + "'", "cannot read '"},
      {"", "no input file"},
      {"--optimizer sgd " + Fixture(), "--optimizer must be adam or adagrad, not 'sgd'"},
      {"--lambda 2 " + Fixture(), "--lambda must be a number from 0 to 1, not '2'"},
      {"--weights '" + Soubor("none.txt") + "' " + Fixture(), "cannot use the weights of"},
      {"--out '" + Soubor("no/such/folder.cpp") + "' " + Fixture(), "cannot write"},
  };
  for (const auto& c : cases) {
    run = Spust(c.arguments);
    EXPECT_EQ(run.kod, 2) << c.arguments;
    EXPECT_NE(run.chyby.find(c.message), std::string::npos) << c.arguments << "\n" << run.chyby;
  }
}

// A run that fails leaves the names of --out and --text as they were: missing, or the old file;
// never an empty file that Eval File would then refuse, and no temporary beside them.
TEST_F(TuneTool, AFailedRunLeavesTheOutputsAsTheyWere) {
  std::ofstream(Soubor("none.txt")) << "# nothing here\n";
  std::ofstream(Soubor("old.txt")) << "old table\n";
  const std::string outputs = "--epochs 1 --out '" + Soubor("new.cpp") + "' --text '" + Soubor("old.txt") + "' ";
  for (const std::string& input : {Soubor("missing.txt"), Soubor("none.txt")}) {
    const TVysledek run = Spust(outputs + "'" + input + "'");
    EXPECT_EQ(run.kod, 2) << input << "\n" << run.chyby;
    EXPECT_EQ(JmenaVeSlozce(FSlozka), (std::vector<std::string>{"code", "err", "none.txt", "old.txt", "out"})) << input;
    EXPECT_EQ(ObsahSouboru(Soubor("old.txt")), "old table\n");
  }
}

// Ctrl+C during the passes ends the fit in order: the weights of the best pass so far are written.
TEST_F(TuneTool, InterruptedFitWritesWhatItHas) {
  platform::ChildProcess process({FProgram.string(), "--epochs", "1000000", "--threads", "1", "--text",
                                  Soubor("weights.txt"), Data + "/tune_selfplay.txt", Data + "/tune_results.epd"});
  ASSERT_TRUE(process.Started());
  std::optional<std::string> line;
  while ((line = process.ReadLine(60s)) && line->rfind("pass 1:", 0) != 0) {
  }
  ASSERT_TRUE(line) << "no pass reported";
  process.Kill(SIGINT);
  const std::string rest = process.ReadAllOutput(60s);
  EXPECT_EQ(process.Wait(60s), std::optional<int>(0));
  EXPECT_NE(rest.find(" passes in "), std::string::npos) << rest;
  std::vector<strong::TScore> weights(strong::ParameterCount);
  std::string error;
  EXPECT_TRUE(strong::LoadWeights(ObsahSouboru(Soubor("weights.txt")), weights.data(), error)) << error;
  EXPECT_EQ(JmenaVeSlozce(FSlozka), std::vector<std::string>{"weights.txt"});
}

}  // namespace
