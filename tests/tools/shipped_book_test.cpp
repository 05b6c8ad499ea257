// The opening book that ships with the program: built from data/openings.txt without a single
// report, every record sound, and loadable by the engine's book.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/rutiny.h"
#include "core/rychle.h"
#include "search/knihovna.h"

namespace {

namespace fs = std::filesystem;

const fs::path KnihaBuildu = fs::path(QUORLIN_BINARY_DIR) / "Book.dat";
// QUORLIN_TEST_DATA is <source>/tests/tools/data.
const fs::path Linie = fs::path(QUORLIN_TEST_DATA).parent_path().parent_path().parent_path() / "data" / "openings.txt";

// Treats the file as a bare array of TKnihData without a header, so it only fits a book written
// with the same struct layout. A missing file reads as empty text, passes the size check (0 % n is
// 0) and gives no records; the caller's lower bound on the count catches that.
std::vector<TKnihData> CtiKnihu(const fs::path& soubor) {
  std::ifstream vstup(soubor, std::ios::binary);
  std::stringstream text;
  text << vstup.rdbuf();
  const std::string obsah = text.str();
  EXPECT_EQ(obsah.size() % sizeof(TKnihData), 0u);
  std::vector<TKnihData> zaznamy(obsah.size() / sizeof(TKnihData));
  std::memcpy(zaznamy.data(), obsah.data(), zaznamy.size() * sizeof(TKnihData));
  return zaznamy;
}

}  // namespace

TEST(ShippedBook, BuildsWithoutReports) {
  const fs::path program = fs::path(QUORLIN_BINARY_DIR) / "tools" / "book" / "quorlin-book";
  const fs::path slozka =
      fs::temp_directory_path() / ("quorlin-shipped-book-test-" + std::to_string(std::random_device{}()));
  fs::create_directories(slozka);
  // The single quotes let the shell take a path with spaces as one word. Standard output is
  // dropped, while standard error goes to a file, because a report there must fail the test even
  // when the exit code is 0.
  const std::string prikaz = "'" + program.string() + "' build '" + Linie.string() + "' '" +
                             (slozka / "Book.dat").string() + "' >/dev/null 2>'" + (slozka / "err").string() + "'";
  EXPECT_EQ(std::system(prikaz.c_str()), 0);
  std::ifstream chyby(slozka / "err");
  std::stringstream text;
  text << chyby.rdbuf();
  EXPECT_EQ(text.str(), "");
  // The build folder's book is the same file.
  std::ifstream novy(slozka / "Book.dat", std::ios::binary), zbuildu(KnihaBuildu, std::ios::binary);
  std::stringstream obsahNovy, obsahBuildu;
  obsahNovy << novy.rdbuf();
  obsahBuildu << zbuildu.rdbuf();
  // Compared inside EXPECT_TRUE so that a mismatch does not print two binary files into the test
  // log.
  EXPECT_TRUE(obsahNovy.str() == obsahBuildu.str());
  fs::remove_all(slozka);
}

TEST(ShippedBook, EveryRecordIsSound) {
  const std::vector<TKnihData> zaznamy = CtiKnihu(KnihaBuildu);
  ASSERT_GT(zaznamy.size(), 1000u);
  for (std::size_t i = 0; i < zaznamy.size(); ++i) {
    const TKnihData& data = zaznamy[i];
    const std::string nazev = NazevNaText(data.Nazev);
    // Strictly less, so two records for the same position fail just as a wrong order does.
    if (i > 0) {
      EXPECT_LT(PorovnejPozice(zaznamy[i - 1].Pozice, data.Pozice), 0) << "record " << i << " out of order";
    }
    EXPECT_TRUE(!nazev.empty() || StejnePozice(data.Pozice, ZakladniPozice)) << "record " << i << " has no name";
    TTahy platne;
    GenerujTahy(data.Pozice, platne);
    for (const TTah1& tah : data.Tahy) {
      if (tah.p1 == PrazdnySlot) continue;
      // The generated list counts from 1: its moves sit in t[1] to t[poctah]. memcmp wants every
      // byte of the move equal, not only its squares.
      const bool platny = std::any_of(platne.t + 1, platne.t + 1 + platne.poctah,
                                      [&](const TTah1& jiny) { return std::memcmp(&jiny, &tah, sizeof tah) == 0; });
      EXPECT_TRUE(platny) << nazev << ": " << TahNaText(tah) << " in record " << i;
    }
  }

  // The engine's loader builds a balanced tree of it and knows the start position.
  TKnihovna kniha;
  kniha.otevri(KnihaBuildu.string());
  EXPECT_EQ(kniha.NodeCount(), static_cast<int>(zaznamy.size()));
  // The least height that can hold n nodes is the smallest h with 2^h > n: 1500 records give 11,
  // as 1024 <= 1500 < 2048.
  int vyska = 0;
  while ((std::size_t{1} << vyska) <= zaznamy.size()) ++vyska;
  EXPECT_EQ(kniha.HloubkaStromu(), vyska);
  TTahy tahy;
  std::string nazev;
  kniha.DejTahy(ZakladniPozice, tahy, nazev);
  EXPECT_GE(tahy.poctah, 3);
}
