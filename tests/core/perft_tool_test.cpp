// The quorlin-perft program: its output and its answers to bad input (message, exit code 2).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/program_test.h"

namespace {

// Runs the built perft program with one argument string per call and compares its exit code,
// standard output and standard error with what is expected. SetUp skips when the program file is
// absent and otherwise hands over to the base set-up. One test covers successful counts and the
// other covers refused input.
class PerftTool : public TProgramTest {
 protected:
  PerftTool() : TProgramTest("tools/perft/quorlin-perft") {}
  void SetUp() override {
    if (!std::filesystem::exists(FProgram)) GTEST_SKIP() << "quorlin-perft is not built";
    TProgramTest::SetUp();
  }
};

TEST_F(PerftTool, CountsAndDivides) {
  TVysledek vysledek = Spust("3");
  EXPECT_EQ(vysledek.kod, 0);
  // No FEN is given, so the count starts from the initial position: 20 moves at depth 1, 400 at
  // depth 2, 8902 at depth 3.
  EXPECT_NE(vysledek.vystup.find("Leaves: 8902\n"), std::string::npos) << vysledek.vystup;
  EXPECT_NE(vysledek.vystup.find("Leaves per second: "), std::string::npos);

  vysledek = Spust("--divide 2 '8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1'");
  EXPECT_EQ(vysledek.kod, 0);
  // The capture b4xf4 leads; the king's first move a5-a4, displaced by it, comes later.
  EXPECT_EQ(vysledek.vystup.rfind("b4f4: 2\na5a6: 15\nb4a4: 15\n", 0), 0u) << vysledek.vystup;
  EXPECT_NE(vysledek.vystup.find("\na5a4: 15\n"), std::string::npos) << vysledek.vystup;
  EXPECT_NE(vysledek.vystup.find("\nLeaves: 191\n"), std::string::npos);

  // The FEN may also come spread over several arguments.
  vysledek = Spust("1 8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1");
  EXPECT_NE(vysledek.vystup.find("Leaves: 14\n"), std::string::npos) << vysledek.vystup;
}

TEST_F(PerftTool, BadInputGivesAMessageAndExitCode2) {
  struct TPripad {
    const char* argumenty;
    const char* zprava;
  };
  // 99999999999999999999 does not fit in 64 bits and must get the same complaint as text that is
  // no number, while 20000 parses and then fails the limit.
  const TPripad pripady[] = {
      {"", "usage"},
      {"0", "positive integer"},
      {"-3", "positive integer"},
      {"3x", "positive integer"},
      {"99999999999999999999", "positive integer"},
      {"20000", "depth must not exceed 1000"},
      {"--divide 1001", "depth must not exceed 1000"},
      {"--divide", "usage"},
      {"2 '8/8/8/8/8/8/8 w - - 0 1'", "Less that 8 rows"},
      {"2 '4k3/8/8/8/8/8/8/4K2X w - - 0 1'", "Invalid figure letter (X)."},
      {"1 'R6R/3Q4/1Q4Q1/4Q3/2Q4Q/Q4Q2/pp1Q4/kBNN1KB1 w - - 0 1'", "Moc tahů v pozici"},
  };
  for (const TPripad& pripad : pripady) {
    const TVysledek vysledek = Spust(pripad.argumenty);
    EXPECT_EQ(vysledek.kod, 2) << pripad.argumenty;
    EXPECT_NE(vysledek.chyby.find(pripad.zprava), std::string::npos) << pripad.argumenty << ": " << vysledek.chyby;
    // Standard output must stay empty, so a script reading it never takes a partial count for a
    // result.
    EXPECT_EQ(vysledek.vystup, "") << pripad.argumenty;
  }
}

}  // namespace
