// The command lines of the tools: every tool of the README answers --help with its usage, and
// quorlin-bench's options, its file of positions and its answers to bad usage.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/program_test.h"

namespace {

class ToolCommandLine : public TProgramTest {
 protected:
  ToolCommandLine() : TProgramTest("tools/bench/quorlin-bench") {}
};

TEST_F(ToolCommandLine, EveryToolAnswersHelpWithItsUsage) {
  // The folder under tools/ and the program.
  const struct {
    const char* folder;
    std::string name;
  } tools[] = {{"perft", "quorlin-perft"},       {"bench", "quorlin-bench"},     {"book", "quorlin-book"},
               {"book", "quorlin-sample-games"}, {"datagen", "quorlin-datagen"}, {"tune", "quorlin-tune"},
               {"train", "quorlin-train"}};
  for (const auto& [folder, name] : tools) {
    FProgram = std::filesystem::path(QUORLIN_BINARY_DIR) / "tools" / folder / name;
    const TVysledek run = Spust("--help");
    EXPECT_EQ(run.kod, 0) << name << "\n" << run.chyby;
    EXPECT_EQ(run.vystup.rfind("usage: " + name + " ", 0), 0u) << name << "\n" << run.vystup;
    EXPECT_EQ(run.chyby, "") << name;
  }
}

// Positions from a file (blank lines, comments and Windows line ends passed over); the total is
// the sum of the positions' nodes.
TEST_F(ToolCommandLine, BenchSearchesThePositionsOfAFile) {
  std::ofstream(Soubor("positions.txt"), std::ios::binary)
      << "# two positions\n\n8/8/8/4k3/8/8/4P3/4K3 w - - 0 1\r\n"
      << "r1bqkbnr/pppp1ppp/2n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 3 3\n";
  const struct {
    std::string options;
    const char* depth;  // as the lines show it
  } cases[] = {{"--depth 3", " 3"}, {"--search strong --depth=4 --threads 1", " 4"}};
  for (const auto& [options, depth] : cases) {
    const TVysledek run = Spust(options + " '" + Soubor("positions.txt") + "'");
    ASSERT_EQ(run.kod, 0) << options << "\n" << run.chyby;
    std::istringstream lines(run.vystup);
    std::string line;
    unsigned long long sum = 0;
    for (int number = 1; number <= 2; ++number) {
      ASSERT_TRUE(std::getline(lines, line)) << run.vystup;
      EXPECT_EQ(line.rfind(" " + std::to_string(number) + "  depth " + depth + "  score ", 0), 0u)
          << options << ": " << line;
      sum += std::stoull(line.substr(line.find("nodes ") + 6));
    }
    EXPECT_NE(run.vystup.find("\n\nTotal nodes: " + std::to_string(sum) + "\n"), std::string::npos) << run.vystup;
  }
}

TEST_F(ToolCommandLine, BenchRefusesBadUsage) {
  std::ofstream(Soubor("bad.txt")) << "8/8/8/4k3/8/8/4P3/4K3 w - - 0 1\n8/8/8 w - - 0 1\n";
  std::ofstream(Soubor("none.txt")) << "# no position\n\n";
  std::filesystem::create_directory(Soubor("folder"));
  const struct {
    std::string arguments;
    std::string message;
    bool usage;  // the usage follows the message
  } cases[] = {
      {"--search fast", "--search must be classic or strong, not 'fast'", true},
      {"--depth 0", "--depth must be a whole number from 1 to 99, not '0'", true},
      {"--depth 100", "--depth must be a whole number from 1 to 99, not '100'", true},
      {"--depth", "--depth needs a value", true},
      {"--threads 2", "--threads is for the strong search", true},
      {"--search strong --threads 0", "--threads must be a whole number from 1 to 256, not '0'", true},
      {"--fast", "unknown option --fast", true},
      {"a.txt b.txt", "unexpected argument 'b.txt'", true},
      {"'" + Soubor("missing.txt") + "'", "cannot read '" + Soubor("missing.txt") + "': no such file", false},
      // Benchmarked as nothing, these ended with a total of 0 nodes and exit code 0.
      {"'" + Soubor("folder") + "'", "cannot read '" + Soubor("folder") + "': a directory, not a file", false},
      {"/dev/null", "cannot read '/dev/null': not a regular file (a pipe, a device or a socket)", false},
      {"'" + Soubor("none.txt") + "'", "no position in '" + Soubor("none.txt") + "'", false},
      {"--depth 1 '" + Soubor("bad.txt") + "'", "position 2 '8/8/8 w - - 0 1': Less that 8 rows", false},
  };
  for (const auto& c : cases) {
    const TVysledek run = Spust(c.arguments);
    EXPECT_EQ(run.kod, 2) << c.arguments;
    EXPECT_EQ(run.chyby.rfind("quorlin-bench: " + c.message, 0), 0u) << c.arguments << "\n" << run.chyby;
    EXPECT_EQ(run.chyby.find("usage: quorlin-bench") != std::string::npos, c.usage) << c.arguments;
  }
}

}  // namespace
