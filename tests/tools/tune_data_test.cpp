// The tuner's reading: the three line formats, bad lines with their numbers, the held-out tenth,
// and the quiet position that stands in for each line.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "core/rutiny.h"
#include "tools/tune/tune_data.h"

namespace {

using namespace tune;

// Follows a text line on its way to becoming tuning data. ParseLine classifies one line and fills
// a TSample, LoadFiles does this for whole files and sorts the traced positions into a training
// and a held-out set, and TQuietTracer supplies the coefficients of the position that is learned
// from. The parsing tests are tables of lines with expected outcomes. The loading tests read the
// fixture files under Data or small files written to a folder of their own, and check counts,
// order and complaints against sums worked out separately.
const std::string Data = QUORLIN_TEST_DATA;

// The half points are White's, whoever is to move: with Black to move, c9 "0-1" gives 0 and c9
// "1-0" gives 2. The rows also mix spacing, a trailing carriage return, missing move counters and
// further EPD operations, none of which may change the result.
TEST(TuneData, ReadsTheThreeFormats) {
  const struct {
    const char* line;
    const char* fen;  // the position's four fields
    int halfPoints;
    bool hasScore;
    int score;
  } cases[] = {
      {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1 | 1.0 | 35",
       "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3", 2, true, 35},
      {"8/5k2/8/8/8/8/2K1P3/8 w - - 4 60 | 0.5 | -12", "8/5k2/8/8/8/8/2K1P3/8 w - -", 1, true, -12},
      {"8/5k2/8/8/8/8/2K1P3/8 w - - 4 60 | 0.0", "8/5k2/8/8/8/8/2K1P3/8 w - -", 0, false, 0},
      {"8/5k2/8/8/8/8/2K1P3/8 w - - | 1-0 |  7\r", "8/5k2/8/8/8/8/2K1P3/8 w - -", 2, true, 7},
      {"r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - c9 \"1/2-1/2\";",
       "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq -", 1, false, 0},
      {"8/5k2/8/8/8/8/2K1P3/8 b - - 3 40 id \"x\"; c9 \"0-1\";", "8/5k2/8/8/8/8/2K1P3/8 b - -", 0, false, 0},
      {"8/5k2/8/8/8/8/2K1P3/8 b - - hmvc 3; c9 \"1-0\"; c0 \"more\";", "8/5k2/8/8/8/8/2K1P3/8 b - -", 2, false, 0},
      {"8/5k2/8/8/8/8/2K1P3/8 w - - 0 50 [1.0]", "8/5k2/8/8/8/8/2K1P3/8 w - -", 2, false, 0},
      {"  8/5k2/8/8/8/8/2K1P3/8 w - - [0.5]  ", "8/5k2/8/8/8/8/2K1P3/8 w - -", 1, false, 0},
      {"8/5k2/8/8/8/8/2K1P3/8 w - - 0 50 [0-1]", "8/5k2/8/8/8/8/2K1P3/8 w - -", 0, false, 0},
  };
  for (const auto& c : cases) {
    // A fresh sample for each row, so that a score left by the row before cannot pass for this
    // one's.
    TSample sample;
    std::string error;
    ASSERT_EQ(ParseLine(c.line, sample, error), TLineKind::Sample) << c.line << ": " << error;
    // Four fields are compared, so the move counters are not checked here. The first row keeps e3
    // although no black pawn could capture there: the square is carried over as the line gives it.
    EXPECT_EQ(PoziceNaFEN(sample.Position), c.fen) << c.line;
    EXPECT_EQ(sample.WhiteHalfPoints, c.halfPoints) << c.line;
    EXPECT_EQ(sample.HasScore, c.hasScore) << c.line;
    EXPECT_EQ(sample.Score, c.score) << c.line;
  }
  TSample sample;
  std::string error;
  // The comment row holds a well-formed result and score after its bars, so it shows that the
  // leading # decides before the bars are looked at.
  for (const char* empty : {"", "   \r", "# a comment | 1.0 | 3"})
    EXPECT_EQ(ParseLine(empty, sample, error), TLineKind::Empty) << empty;
}

// The rows with a broken position carry a valid result, so the complaint can come from the
// position alone; the rows with a broken result or score use the sound start position for the same
// reason.
TEST(TuneData, NamesWhatIsWrongWithABadLine) {
  const struct {
    const char* line;
    const char* reason;
  } cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "no result"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 | 2.0 | 0", "unknown result '2.0'"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 | | 0", "unknown result ''"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 | 1.0 | ten", "unreadable score 'ten'"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 | 1.0 | 99999", "unreadable score"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 | 1.0 |", "no score"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - c9 1-0;", "c9 without a quoted result"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - [draw]", "unknown result 'draw'"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR [1.0]", "a FEN has four or six fields, not 1"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNX w KQkq - 0 1 [1.0]", "unreadable FEN"},
      {"8/8/8/8/8/8/8/8 w - - 0 1 [1.0]", "not a position of chess"},
      {"4k3/8/8/8/8/8/8/4R1K1 w - - 0 1 [1.0]", "not a position of chess"},  // Black, not to move, in check
      {"P3k3/8/8/8/8/8/8/4K3 w - - 0 1 [1.0]", "not a position of chess"},
  };
  for (const auto& c : cases) {
    TSample sample;
    std::string error;
    const TLineKind kind = ParseLine(c.line, sample, error);
    EXPECT_EQ(kind, TLineKind::Bad) << c.line;
    // The reason is looked for inside the message, which may say more: the row with 99999 pins the
    // words "unreadable score" but not the value quoted after them.
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.line << ": " << error;
  }
}

// The fixture: 200 lines of quorlin-datagen, 50 in EPD and 50 with bracketed results.
std::vector<std::string> FixtureFiles() {
  return {Data + "/tune_selfplay.txt", Data + "/tune_results.epd", Data + "/tune_results.txt"};
}

TEST(TuneData, LoadsTheFixtureInOrder) {
  TTuneSet training, heldOut;
  TLoadReport report;
  std::vector<std::string> complaints;
  LoadFiles(FixtureFiles(), 2, strong::BuiltInWeights(), training, heldOut, report,
            [&](const std::string& text) { complaints.push_back(text); });
  // The message is built only when the check fails, and then the list has at least one element, so
  // front() is valid.
  EXPECT_TRUE(complaints.empty()) << complaints.front();
  EXPECT_EQ(report.Lines, 301u);  // the first file starts with a comment
  EXPECT_EQ(report.Bad, 0u);
  // Each of the 200 + 50 + 50 samples must be stored or counted under one reason for passing it
  // over. A sample dropped silently, or counted twice, breaks the sum.
  EXPECT_EQ(training.Size() + heldOut.Size() + report.NoMove + report.Mates + report.KnownEndings, 300u);
  EXPECT_GE(training.Size(), 290u);
  EXPECT_TRUE(heldOut.Empty());  // too few lines to hold any out
  // The results travel with their positions: the halves add up as in the files.
  int halfPoints = 0;
  for (const TTuneSet* set : {&training, &heldOut})
    for (const TPosition& position : set->Positions()) {
      halfPoints += position.WhiteHalfPoints;
      EXPECT_LE(position.Phase, strong::MaxPhase);
      EXPECT_LE(position.Scale, strong::NormalScale);
      EXPECT_GT(position.Count, 0);
    }
  // The expected sum is taken from the files with ParseLine alone, without the loader. It includes
  // samples that LoadFiles passes over, so the two agree as long as such lines carry no half
  // points for White; keep this in mind when changing the fixture.
  int expected = 0;
  for (const std::string& file : FixtureFiles()) {
    std::ifstream input(file);
    TSample sample;
    std::string line, error;
    while (std::getline(input, line))
      if (ParseLine(line, sample, error) == TLineKind::Sample) expected += sample.WhiteHalfPoints;
  }
  EXPECT_EQ(halfPoints, expected);
  // Two threads or one: the same positions in the same order.
  TTuneSet single, singleHeldOut;
  TLoadReport singleReport;
  LoadFiles(FixtureFiles(), 1, strong::BuiltInWeights(), single, singleHeldOut, singleReport,
            [](const std::string&) {});
  // Must stop the test on a difference, because the loop below uses the same index in both sets.
  ASSERT_EQ(single.Size(), training.Size());
  for (std::size_t k = 0; k < single.Size(); ++k) {
    const TPosition& a = single.Positions()[k];
    const TPosition& b = training.Positions()[k];
    // Also a precondition of the comparison below: std::equal gets no end for its second range and
    // reads a.Count elements from it.
    ASSERT_EQ(a.Count, b.Count) << k;
    // A position's coefficients are the Count entries from First in the set's common array. The
    // entries themselves are compared, index and value in order, not the First offsets.
    ASSERT_TRUE(std::equal(
        single.Coefficients().begin() + a.First, single.Coefficients().begin() + a.First + a.Count,
        training.Coefficients().begin() + b.First,
        [](const TCoefficient& x, const TCoefficient& y) { return x.Index == y.Index && x.Value == y.Value; }))
        << k;
  }
}

// Gives each test an empty folder of its own and removes it with its contents afterwards. The
// folder's name joins the test's name and a random number, so runs going on at the same time don't
// write into or delete each other's files.
class TuneDataFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    FFolder = std::filesystem::temp_directory_path() /
              ("quorlin-tune-data-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
               "-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(FFolder);
  }
  void TearDown() override { std::filesystem::remove_all(FFolder); }
  std::string Write(const std::string& name, const std::string& text) const {
    const std::string file = (FFolder / name).string();
    // Binary mode keeps the line ends exactly as the test gives them. The stream is a temporary
    // that closes at the end of this statement, so the file is complete before its name is
    // returned.
    std::ofstream(file, std::ios::binary) << text;
    return file;
  }
  std::filesystem::path FFolder;
};

TEST_F(TuneDataFiles, ReportsBadLinesWithTheirNumbersAndGoesOn) {
  const std::string good = "8/5k2/8/8/8/8/2K1P3/8 w - - 0 50 | 1.0 | 120\n";
  std::string text = good + "\n" + "8/5k2/8/8/8/8/2K1P3/8 w - - 0 50 | 3 | 120\n" + good + "no position at all [1.0]\n";
  // Past the first twenty bad lines only their count is told.
  for (int k = 0; k < 21; ++k) text += "junk\n";
  const std::string file = Write("mixed.txt", text);
  TTuneSet training, heldOut;
  TLoadReport report;
  std::vector<std::string> complaints;
  LoadFiles({file}, 2, strong::BuiltInWeights(), training, heldOut, report,
            [&](const std::string& line) { complaints.push_back(line); });
  EXPECT_EQ(training.Size() + heldOut.Size(), 2u);
  EXPECT_EQ(report.Bad, 23u);
  // Twenty complaints and one closing line for the rest, 23 - 20 = 3. The size is asserted because
  // the checks below index into the list.
  ASSERT_EQ(complaints.size(), static_cast<std::size_t>(MaxComplaints + 1));
  EXPECT_EQ(complaints[0], file + ":3: unknown result '3'");
  // rfind with position 0 can match only at the very start, so this asks whether the complaint
  // begins with the file and line number.
  EXPECT_EQ(complaints[1].rfind(file + ":5: ", 0), 0u) << complaints[1];
  EXPECT_EQ(complaints[2].rfind(file + ":6: no result", 0), 0u) << complaints[2];
  EXPECT_EQ(complaints.back(), file + ": 3 more bad lines not shown");
}

// Of 2000 lines, blocks of a hundred: the tenth and the twentieth are held out.
TEST_F(TuneDataFiles, HoldsOutEveryTenthBlockOfLines) {
  std::ifstream input(Data + "/tune_selfplay.txt");
  std::vector<std::string> lines;
  for (std::string line; std::getline(input, line);)
    if (line.front() != '#') lines.push_back(line + "\n");
  ASSERT_EQ(lines.size(), 200u);
  std::string all, secondHalf;
  for (int copy = 0; copy < 10; ++copy)
    for (const std::string& line : lines) all += line;
  for (std::size_t k = 100; k < 200; ++k) secondHalf += lines[k];
  auto load = [](const std::string& file, TTuneSet& training, TTuneSet& heldOut) {
    TLoadReport report;
    LoadFiles({file}, 2, strong::BuiltInWeights(), training, heldOut, report,
              [](const std::string& complaint) { ADD_FAILURE() << complaint; });
  };
  TTuneSet training, heldOut, whole, none, half, noneEither;
  load(Write("all.txt", all), training, heldOut);
  load(Data + "/tune_selfplay.txt", whole, none);
  // These hundred lines fill the first block alone, so nothing is held out, and the size of half
  // tells how many positions one such block yields after lines are passed over.
  load(Write("half.txt", secondHalf), half, noneEither);
  // Lines 901-1000 and 1901-2000 are the fixture's lines 101-200.
  EXPECT_EQ(heldOut.Size(), 2 * half.Size());
  EXPECT_EQ(training.Size() + heldOut.Size(), 10 * whole.Size());
  EXPECT_EQ(heldOut.Positions().front().Count, half.Positions().front().Count);
}

TEST_F(TuneDataFiles, AnInputWithoutAUsableLineIsAnError) {
  // The files are written while this table is initialised, so they exist before the loop starts.
  // The messages that begin with a quote and a colon match the end of the quoted path, which saves
  // spelling out the temporary folder.
  const struct {
    std::vector<std::string> files;
    const char* message;
  } cases[] = {
      {{Write("empty.txt", "")}, "no usable line"},
      {{Write("bad.txt", "# only\njunk\n8/8/8/8/8/8/8/8 w - - 0 1 [1.0]\n")}, "no usable line"},
      // A mate has nothing to learn: without a legal move the line is passed over.
      {{Write("mate.txt", "3R2k1/5ppp/8/8/8/8/5PPP/6K1 b - - 1 1 | 1.0 | 0\n")}, "no usable line"},
      {{(FFolder / "missing.txt").string()}, "': no such file"},
      {{FFolder.string()}, "': a directory, not a file"},
      {{"/dev/null"}, "cannot read '/dev/null': not a regular file"},
  };
  for (const auto& c : cases) {
    TTuneSet training, heldOut;
    TLoadReport report;
    try {
      LoadFiles(c.files, 1, strong::BuiltInWeights(), training, heldOut, report, [](const std::string&) {});
      // Reached only when LoadFiles returns normally; without it, an accepted input would pass
      // unnoticed.
      ADD_FAILURE() << c.files.front() << " was accepted";
    } catch (const ETuneInput& error) {
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
    }
  }
}

// A line stands for the quiet position at the end of its capture search: a hanging queen is
// taken first; a quiet position stands for itself.
TEST(TuneData, TracesTheQuietPositionBehindALine) {
  // In the first row the rook on d2 takes the queen on d5, so the expected position has the rook
  // on d5 and Black to move. In the second the start position offers no capture, and both
  // positions are the same.
  const struct {
    const char* line;
    const char* quiet;
  } cases[] = {
      {"4k3/pp6/8/3q4/8/8/3R1PP1/4K3 w - - 0 1", "4k3/pp6/8/3R4/8/8/5PP1/4K3 b - - 0 1"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
       "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"},
  };
  TQuietTracer tracer(strong::BuiltInWeights());
  strong::TEvaluator evaluator(strong::BuiltInWeights());
  for (const auto& c : cases) {
    Tpozice pozice{}, quiet{};
    ASSERT_EQ(CtiFEN(c.line, pozice), "");
    ASSERT_EQ(CtiFEN(c.quiet, quiet), "");
    auto traced = std::make_unique<strong::TTrace>();
    auto expected = std::make_unique<strong::TTrace>();
    ASSERT_EQ(tracer.Trace(pozice, *traced), TQuietTracer::TOutcome::Traced) << c.line;
    strong::TBoard board;
    board.Set(quiet);
    // The expected side is a direct trace of the quiet position, without any search, so a
    // difference points to the position the tracer stopped at.
    evaluator.Trace(board, *expected);
    EXPECT_TRUE(
        std::equal(std::begin(traced->Coefficient), std::end(traced->Coefficient), std::begin(expected->Coefficient)))
        << c.line;
    EXPECT_EQ(traced->Phase, expected->Phase) << c.line;
  }
}

}  // namespace
