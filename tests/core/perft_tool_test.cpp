// The quorlin-perft program: its output and its answers to bad input (message, exit code 2).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

struct TVysledek {
  int kod;
  std::string vystup, chyby;
};

std::string Obsah(const std::filesystem::path& soubor) {
  std::ifstream vstup(soubor);
  std::stringstream text;
  text << vstup.rdbuf();
  return text.str();
}

class PerftTool : public ::testing::Test {
 protected:
  void SetUp() override {
    FProgram = std::filesystem::path(QUORLIN_BINARY_DIR) / "tools" / "perft" / "quorlin-perft";
    if (!std::filesystem::exists(FProgram)) GTEST_SKIP() << "quorlin-perft is not built";
    FSlozka = std::filesystem::temp_directory_path() /
              ("quorlin-perft-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(FSlozka);
  }
  void TearDown() override {
    if (!FSlozka.empty()) std::filesystem::remove_all(FSlozka);
  }
  // Runs the program through the shell; the arguments are given already quoted.
  TVysledek Spust(const std::string& argumenty) {
    const std::string prikaz = "'" + FProgram.string() + "' " + argumenty + " >'" + (FSlozka / "out").string() +
                               "' 2>'" + (FSlozka / "err").string() + "'; echo $? >'" +
                               (FSlozka / "code").string() + "'";
    EXPECT_EQ(std::system(prikaz.c_str()), 0);
    return {std::stoi(Obsah(FSlozka / "code")), Obsah(FSlozka / "out"), Obsah(FSlozka / "err")};
  }

  std::filesystem::path FProgram, FSlozka;
};

TEST_F(PerftTool, CountsAndDivides) {
  TVysledek vysledek = Spust("3");
  EXPECT_EQ(vysledek.kod, 0);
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
  const TPripad pripady[] = {
      {"", "usage"},
      {"0", "positive integer"},
      {"-3", "positive integer"},
      {"3x", "positive integer"},
      {"99999999999999999999", "positive integer"},
      {"--divide", "usage"},
      {"2 '8/8/8/8/8/8/8 w - - 0 1'", "Less that 8 rows"},
      {"2 '4k3/8/8/8/8/8/8/4K2X w - - 0 1'", "Invalid figure letter (X)."},
      {"1 'R6R/3Q4/1Q4Q1/4Q3/2Q4Q/Q4Q2/pp1Q4/kBNN1KB1 w - - 0 1'", "Moc tahů v pozici"},
  };
  for (const TPripad& pripad : pripady) {
    const TVysledek vysledek = Spust(pripad.argumenty);
    EXPECT_EQ(vysledek.kod, 2) << pripad.argumenty;
    EXPECT_NE(vysledek.chyby.find(pripad.zprava), std::string::npos) << pripad.argumenty << ": " << vysledek.chyby;
    EXPECT_EQ(vysledek.vystup, "") << pripad.argumenty;
  }
}

}  // namespace
