// The programs quorlin-datagen and quorlin-tune as a user runs them: their files, their answers
// to bad input (a message, exit code 2), how datagen ends when interrupted or when the reader of
// its output goes away (whole lines only, exit code 0), how a run is added to an existing file,
// and the conversion of its files between records and lines.
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/child_process.h"
#include "search/strong/eval_params.h"
#include "tests/program_test.h"
#include "tools/datagen/record_file.h"
#include "tools/tune/tune_data.h"

namespace {

using namespace std::chrono_literals;

const std::string Data = QUORLIN_TEST_DATA;

// getline drops each newline and adds no empty line after a final one, so "a\nb\n" and "a\nb" both
// give two lines. That is why ExpectDataLines looks at the last byte separately.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream input(text);
  for (std::string line; std::getline(input, line);) lines.push_back(line);
  return lines;
}

// Every line whole and readable by the tuner with a score.
void ExpectDataLines(const std::string& text, std::size_t count) {
  // Must stop here on empty text, since back() needs at least one character. An ASSERT in a helper
  // leaves only the helper; the calling test runs on.
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.back(), '\n');
  const std::vector<std::string> lines = SplitLines(text);
  EXPECT_EQ(lines.size(), count);
  for (const std::string& line : lines) {
    tune::TSample sample;
    std::string error;
    // The first unreadable line ends the check, because HasScore means something only for a sample
    // that was parsed.
    ASSERT_EQ(tune::ParseLine(line, sample, error), tune::TLineKind::Sample) << line << ": " << error;
    EXPECT_TRUE(sample.HasScore) << line;
  }
}

class DatagenTool : public TProgramTest {
 protected:
  DatagenTool() : TProgramTest("tools/datagen/quorlin-datagen") {}
  // The records of a file, each checked, as lines.
  std::string RecordsAsLines(const std::string& file) {
    datagen::TDataReader reader(file, datagen::TDataFormat::Records);
    std::string text;
    for (datagen::TTrainingRecord record; reader.Next(record);) text += datagen::RecordLine(record);
    return text;
  }
};

// The records stop at the count asked for, hold what the lines of the same run say, and convert
// to those lines; the games as PGN make a book.
TEST_F(DatagenTool, WritesPositionsAndGamesThatMakeABook) {
  TVysledek run = Spust("--threads 2 --nodes 300 --positions 150 --seed 3 --out '" + Soubor("data.bin") + "' --pgn '" +
                        Soubor("games.pgn") + "'");
  ASSERT_EQ(run.kod, 0) << run.chyby;
  EXPECT_EQ(run.vystup, "");
  EXPECT_NE(run.chyby.find("quorlin-datagen: seed 3, 2 threads, 300 nodes per move\n"), std::string::npos) << run.chyby;
  EXPECT_NE(run.chyby.find("positions 150, "), std::string::npos) << run.chyby;
  EXPECT_EQ(std::filesystem::file_size(Soubor("data.bin")), 150u * 32);
  const std::string lines = RecordsAsLines(Soubor("data.bin"));
  ExpectDataLines(lines, 150);

  run = Spust("--threads 2 --nodes 300 --positions 150 --seed 3 --text");
  ASSERT_EQ(run.kod, 0) << run.chyby;
  EXPECT_EQ(run.vystup, lines);
  run = Spust("--convert --text '" + Soubor("data.bin") + "' '" + Soubor("data.txt") + "'");
  ASSERT_EQ(run.kod, 0) << run.chyby;
  EXPECT_EQ(run.vystup, "150 positions written to " + Soubor("data.txt") + " as lines\n");
  EXPECT_EQ(ObsahSouboru(Soubor("data.txt")), lines);
  run = Spust("--convert '" + Soubor("data.txt") + "' '" + Soubor("again.bin") + "'");
  ASSERT_EQ(run.kod, 0) << run.chyby;
  EXPECT_EQ(ObsahSouboru(Soubor("again.bin")), ObsahSouboru(Soubor("data.bin")));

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

// The output depends on the seed alone: one thread or several write the same positions (the games
// in order of their rounds), another seed other ones.
TEST_F(DatagenTool, ASeedRepeatsTheRunOnAnyNumberOfThreads) {
  const std::string options = "--text --nodes 300 --positions 400 --random-plies 6 ";
  const TVysledek first = Spust(options + "--threads 1 --seed 9");
  const TVysledek second = Spust(options + "--threads 3 --seed 9");
  const TVysledek other = Spust(options + "--threads 3 --seed 10");
  ASSERT_EQ(first.kod, 0) << first.chyby;
  ExpectDataLines(first.vystup, 400);
  EXPECT_EQ(first.vystup, second.vystup);
  ExpectDataLines(other.vystup, 400);
  EXPECT_NE(first.vystup, other.vystup);
}

// --append: a run adds to a whole file until it holds the positions asked for; the positions
// already there stay as they were. A file cut within a record or a line is refused and left alone.
TEST_F(DatagenTool, AppendsToAWholeFileAndRefusesACutOne) {
  const std::string out = Soubor("data.bin");
  TVysledek run = Spust("--threads 2 --nodes 300 --positions 100 --seed 1 --out '" + out + "'");
  ASSERT_EQ(run.kod, 0) << run.chyby;
  const std::string before = ObsahSouboru(out);
  run = Spust("--threads 2 --nodes 300 --positions 250 --seed 2 --append --out '" + out + "'");
  ASSERT_EQ(run.kod, 0) << run.chyby;
  EXPECT_NE(run.chyby.find("seed 2, 2 threads, 300 nodes per move, adding to 100 positions\n"), std::string::npos)
      << run.chyby;
  EXPECT_NE(run.chyby.find("positions 150 (file 250), "), std::string::npos) << run.chyby;
  const std::string after = ObsahSouboru(out);
  ASSERT_EQ(after.size(), 250u * 32);
  EXPECT_EQ(after.substr(0, before.size()), before);
  ExpectDataLines(RecordsAsLines(out), 250);
  // The count reached already: nothing to add.
  run = Spust("--nodes 300 --positions 250 --seed 3 --append --out '" + out + "'");
  EXPECT_EQ(run.kod, 0) << run.chyby;
  EXPECT_EQ(run.chyby, "quorlin-datagen: '" + out + "' holds 250 positions already\n");
  EXPECT_EQ(ObsahSouboru(out), after);
  // An appended text file starts anew when missing.
  run = Spust("--text --nodes 300 --positions 20 --seed 4 --append --out '" + Soubor("new.txt") + "'");
  ASSERT_EQ(run.kod, 0) << run.chyby;
  ExpectDataLines(ObsahSouboru(Soubor("new.txt")), 20);

  const struct {
    const char* name;
    std::string content;
    const char* format;
    std::string message;
  } cut[] = {
      {"cut.bin", after.substr(0, 7 * 32 + 5), "", ": the file ends within record 8 (5 of its 32 bytes)"},
      {"text.bin", ObsahSouboru(Soubor("new.txt")).substr(0, 32 * 30), "", ": record 1 is damaged: "},
      {"cut.txt", ObsahSouboru(Soubor("new.txt")).substr(0, 100), "--text", ": the last line is cut short"},
      {"bad.txt", "8/8/8/8/8/8/8/8 w - - 0 1 | 0.5 | 0\n", "--text", ":1: not a position of chess"},
  };
  for (const auto& c : cut) {
    std::ofstream(Soubor(c.name), std::ios::binary) << c.content;
    run = Spust(std::string("--nodes 300 --positions 500 --seed 5 --append ") + c.format + " --out '" + Soubor(c.name) +
                "'");
    EXPECT_EQ(run.kod, 2) << c.name;
    EXPECT_EQ(
        run.chyby.rfind("quorlin-datagen: cannot append to '" + Soubor(c.name) + "': " + Soubor(c.name) + c.message, 0),
        0u)
        << c.name << "\n"
        << run.chyby;
    EXPECT_EQ(ObsahSouboru(Soubor(c.name)), c.content) << c.name;
  }
}

// The converter refuses damaged input with its line or record number and leaves the output as it
// was.
TEST_F(DatagenTool, ConvertRefusesDamagedInput) {
  const std::string good = "8/5k2/8/8/8/8/2K1P3/8 w - - 0 50 | 1.0 | 120\n";
  datagen::TTrainingRecord record{};
  std::string error;
  ASSERT_TRUE(datagen::ParseRecordLine(good, record, error)) << error;
  const std::string bytes(reinterpret_cast<const char*>(&record), sizeof record);
  std::string twoKings = bytes;
  twoKings[9] = 0x66;
  const struct {
    std::string content;
    bool toText;
    std::string message;  // after the input's name
  } cases[] = {
      {good + "8/5k2/8/8/8/8/2K1P3/8 w - - 0 50 | won | 120\n", false, ":2: unknown result 'won'"},
      {good + "# a comment\n\n8/5k2/8/8/8/8/2K1P3/8 w - - 0 50 | 0.5\n", false,
       ":4: no score (expected \"FEN | result | score\")"},
      {"8/5k2/8/8/8/8/2K1P3/8 w - - x 50 | 1.0 | 120\n", false, ":1: unreadable move counters"},
      {"8/5k2/8/8/8/8/2K1P4/8 w - - 0 50 | 1.0 | 120\n", false, ":1: unreadable FEN"},
      {"8/5k2/8/8/8/8/2K1P3/8 w - - 0 50 | 1.0 | 40000\n", false, ":1: unreadable score '40000'"},
      {bytes + bytes + bytes.substr(0, 31), true, ": the file ends within record 3 (31 of its 32 bytes)"},
      {bytes + twoKings, true, ": record 2 is damaged: unknown piece or field out of range"},
      {good + good.substr(0, 19), true, ": record 1 is damaged: "},
  };
  for (const auto& c : cases) {
    std::ofstream(Soubor("in"), std::ios::binary) << c.content;
    std::ofstream(Soubor("result")) << "kept\n";
    const TVysledek run = Spust(std::string("--convert ") + (c.toText ? "--text '" : "'") + Soubor("in") + "' '" +
                                Soubor("result") + "'");
    EXPECT_EQ(run.kod, 2) << c.message;
    EXPECT_EQ(run.chyby.rfind("quorlin-datagen: " + Soubor("in") + c.message, 0), 0u) << run.chyby;
    EXPECT_EQ(ObsahSouboru(Soubor("result")), "kept\n") << c.message;
    EXPECT_FALSE(std::filesystem::exists(Soubor("result.part"))) << c.message;
  }
}

// Games from a file of start positions: without random plies each is played once, in the file's
// order, a repeated one passed over, and the run ends by itself.
TEST_F(DatagenTool, PlaysEachStartPositionOfAFileOnce) {
  const char* const fens[] = {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1",
                              "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3",
                              "rnbqkbnr/pp1ppppp/8/2p5/4P3/8/PPPP1PPP/RNBQKBNR w KQkq c6 0 1"};  // EPD: clocks 0 1
  std::ofstream(Soubor("openings.epd")) << "# three openings\n"
                                        << fens[0] << "\n\n"
                                        << fens[1] << "\n"
                                        << fens[0] << "\n"
                                        << "rnbqkbnr/pp1ppppp/8/2p5/4P3/8/PPPP1PPP/RNBQKBNR w KQkq c6 bm Nf3;\n";
  const TVysledek run = Spust("--openings '" + Soubor("openings.epd") +
                              "' --random-plies 0 --threads 3 --nodes 300 --text --pgn '" + Soubor("games.pgn") + "'");
  ASSERT_EQ(run.kod, 0) << run.chyby;
  EXPECT_NE(run.chyby.find("\ngames 3, "), std::string::npos) << run.chyby;
  EXPECT_NE(run.chyby.find(", games passed over for a repeated opening: 1\n"), std::string::npos) << run.chyby;
  ExpectDataLines(run.vystup, SplitLines(run.vystup).size());
  const std::string pgn = ObsahSouboru(Soubor("games.pgn"));
  std::size_t at = 0;
  for (const char* fen : fens) {
    at = pgn.find(std::string("[FEN \"") + fen + "\"]", at);
    EXPECT_NE(at, std::string::npos) << fen << "\n" << pgn;
  }
  EXPECT_EQ(pgn.find("[FEN ", at + 1), std::string::npos);
}

TEST_F(DatagenTool, RefusesBadUsage) {
  std::ofstream(Soubor("weights.txt")) << "Tempo 0 1 2\n";
  const struct {
    std::string arguments;
    std::string message;
    bool usage;  // the usage follows the message
  } cases[] = {
      {"--nodes 0", "--nodes must be a whole number from 1 to 100000000, not '0'", true},
      {"--threads two", "--threads must be a whole number", true},
      {"--positions", "--positions needs a value", true},
      {"--speed 3", "unknown option --speed", true},
      {"more", "unexpected argument 'more'", true},
      {"--append", "--append needs --out", true},
      {"--convert one", "--convert needs an input and an output file", true},
      {"--convert '" + Soubor("none.txt") + "' '" + Soubor("out.bin") + "'", "cannot read '", false},
      {"--weights '" + Soubor("none.txt") + "'", "cannot use the weights of '", false},
      {"--weights '" + Soubor("weights.txt") + "'", "cannot use the weights of '", false},
      // Never read: a device that never ends.
      {"--weights /dev/zero", "cannot use the weights of '/dev/zero': not a regular file", false},
      {"--out '" + Soubor("no/such/folder.txt") + "'", "cannot write '", false},
      {"--openings '" + Soubor("none.txt") + "'", "cannot read '", false},
      {"--openings '" + Soubor("weights.txt") + "'", Soubor("weights.txt") + ":1: unreadable FEN: ", false},
  };
  for (const auto& c : cases) {
    const TVysledek run = Spust(c.arguments);
    EXPECT_EQ(run.kod, 2) << c.arguments;
    EXPECT_EQ(run.chyby.rfind("quorlin-datagen: " + c.message, 0), 0u) << c.arguments << "\n" << run.chyby;
    EXPECT_EQ(run.chyby.find("usage: quorlin-datagen") != std::string::npos, c.usage) << c.arguments;
    EXPECT_EQ(run.vystup, "");
  }
}

// A reader that takes three lines and goes: datagen notices at its next write and ends by itself.
TEST_F(DatagenTool, EndsQuietlyWhenThePipeCloses) {
  const std::string command = "set -o pipefail; '" + FProgram.string() +
                              "' --text --threads 2 --nodes 300 | head -n 3 >'" + Soubor("head.txt") +
                              "' 2>/dev/null; echo $? >'" + Soubor("code") + "'";
  ASSERT_EQ(std::system(("bash -c \"" + command + "\" 2>'" + Soubor("err") + "'").c_str()), 0);
  EXPECT_EQ(ObsahSouboru(Soubor("code")), "0\n");
  ExpectDataLines(ObsahSouboru(Soubor("head.txt")), 3);
}

// Ctrl+C: the games in progress are dropped, the lines written stay whole, the exit code is 0.
TEST_F(DatagenTool, InterruptedKeepsWholeLines) {
  platform::ChildProcess process({FProgram.string(), "--text", "--threads", "2", "--nodes", "300"});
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
  // Three separately quoted paths, meant to follow the options on the command line.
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
  // This total depends on the fixture files and has to change with them.
  EXPECT_NE(run.vystup.find("301 lines: "), std::string::npos) << run.vystup;
  EXPECT_NE(run.vystup.find(" (fitted); error "), std::string::npos) << run.vystup;
  EXPECT_NE(run.vystup.find("pass 5: error "), std::string::npos) << run.vystup;
  EXPECT_NE(run.vystup.find("5 passes in "), std::string::npos) << run.vystup;
  // LoadWeights gets a bare pointer, so the buffer must already have room for all ParameterCount
  // weights.
  std::vector<strong::TScore> weights(strong::ParameterCount);
  std::string error;
  ASSERT_TRUE(strong::LoadWeights(ObsahSouboru(Soubor("weights.txt")), weights.data(), error)) << error;
  // The source is rebuilt from the weights read out of the text file, so a value that the text
  // rounded or lost would show up as a difference.
  EXPECT_EQ(ObsahSouboru(Soubor("weights.cpp")), strong::WeightsToSource(weights.data()));
  // Guards against a run that writes the default table back unchanged.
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
      {"--weights /dev/zero " + Fixture(), "cannot use the weights of '/dev/zero': not a regular file"},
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
