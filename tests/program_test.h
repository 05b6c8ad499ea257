// Tests that run one of the built programs as a user does: through the shell, with its standard
// output, standard error and exit code collected, and a fresh folder for the files of each test.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

struct TVysledek {
  int kod;
  std::string vystup, chyby;
};

inline std::string ObsahSouboru(const std::filesystem::path& soubor) {
  std::ifstream vstup(soubor, std::ios::binary);
  std::stringstream text;
  text << vstup.rdbuf();
  return text.str();
}

// The names in a folder, sorted.
inline std::vector<std::string> JmenaVeSlozce(const std::filesystem::path& slozka) {
  std::vector<std::string> jmena;
  for (const std::filesystem::directory_entry& polozka : std::filesystem::directory_iterator(slozka))
    jmena.push_back(polozka.path().filename().string());
  std::sort(jmena.begin(), jmena.end());
  return jmena;
}

class TProgramTest : public ::testing::Test {
 protected:
  // The program's path below the build folder.
  explicit TProgramTest(const std::filesystem::path& program)
      : FProgram(std::filesystem::path(QUORLIN_BINARY_DIR) / program) {}

  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Another build's tests may run at the same time: the folder's name is made unique.
    FSlozka = std::filesystem::temp_directory_path() / ("quorlin-" + std::string(info->test_suite_name()) + "-" +
                                                        info->name() + "-" + std::to_string(std::random_device{}()));
    std::filesystem::remove_all(FSlozka);
    std::filesystem::create_directories(FSlozka);
  }
  void TearDown() override {
    std::error_code chyba;
    std::filesystem::remove_all(FSlozka, chyba);
  }

  std::string Soubor(const std::string& jmeno) const { return (FSlozka / jmeno).string(); }
  // Runs the program; the arguments are given already quoted for the shell.
  TVysledek Spust(const std::string& argumenty) {
    const std::string prikaz = "'" + FProgram.string() + "' " + argumenty + " >'" + Soubor("out") + "' 2>'" +
                               Soubor("err") + "'; echo $? >'" + Soubor("code") + "'";
    EXPECT_EQ(std::system(prikaz.c_str()), 0);
    return {std::stoi(ObsahSouboru(FSlozka / "code")), ObsahSouboru(FSlozka / "out"), ObsahSouboru(FSlozka / "err")};
  }

  std::filesystem::path FProgram, FSlozka;
};
