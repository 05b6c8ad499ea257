#include "search/knihovna.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "core/rutiny.h"

namespace {

namespace fs = std::filesystem;

// A fresh temporary folder for one test.
class TSlozka {
 public:
  TSlozka() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    FCesta = fs::temp_directory_path() / ("quorlin-" + std::string(info->test_suite_name()) + "-" + info->name() + "-" +
                                          std::to_string(std::random_device{}()));
    fs::remove_all(FCesta);
    fs::create_directories(FCesta);
  }
  ~TSlozka() {
    std::error_code chyba;
    fs::remove_all(FCesta, chyba);
  }
  std::string operator/(const std::string& jmeno) const { return (FCesta / jmeno).string(); }

 private:
  fs::path FCesta;
};

Tpozice Pozice(const std::string& fen) {
  Tpozice pozice;
  EXPECT_EQ(CtiFEN(fen, pozice), "") << fen;
  return pozice;
}

// A record with moves in the given slots (coordinate text, empty for an empty slot) and a name.
TKnihData Zaznam(const Tpozice& pozice, const std::vector<std::string>& sloty, const std::string& nazev) {
  TKnihData data{};
  data.Pozice = pozice;
  const bool cerny = (pozice.stav.b & bBilyTahne) == 0;
  for (std::size_t slot = 0; slot < 5; ++slot)
    data.Tahy[slot] = slot < sloty.size() && !sloty[slot].empty() ? TextNaTah(sloty[slot], cerny)
                                                                  : TTah1{PrazdnySlot, PrazdnySlot, 0};
  data.Nazev.delka = static_cast<std::uint8_t>(nazev.size());
  std::memcpy(data.Nazev.znaky, nazev.data(), nazev.size());
  return data;
}

// A record whose key is made of a number alone (big-endian in the first board bytes), for tests
// of the tree's shape; the tree never looks inside a key.
TKnihData Cislovany(std::uint32_t cislo) {
  TKnihData data{};
  for (int bajt = 0; bajt < 4; ++bajt) data.Pozice.sch[bajt] = static_cast<std::int8_t>(cislo >> (24 - 8 * bajt));
  data.Nazev.delka = 1;
  data.Nazev.znaky[0] = static_cast<char>('a' + cislo % 26);
  return data;
}

void Zapis(const std::string& soubor, const std::vector<TKnihData>& zaznamy, std::size_t navic = 0) {
  std::ofstream vystup(soubor, std::ios::binary);
  vystup.write(reinterpret_cast<const char*>(zaznamy.data()),
               static_cast<std::streamsize>(zaznamy.size() * sizeof(TKnihData)));
  vystup << std::string(navic, 'x');
}

std::string Tahy(const TTahy& tahy) {
  std::string text;
  for (int i = 1; i <= tahy.poctah; ++i) text += (i > 1 ? " " : "") + TahNaText(tahy.t[i]);
  return text;
}

// Runs the work on a thread with a stack of only 64 KiB: a recursion as deep as a degenerate
// tree would overflow it.
void NaMalemZasobniku(const std::function<void()>& prace) {
  pthread_attr_t atributy;
  ASSERT_EQ(pthread_attr_init(&atributy), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&atributy, 64 * 1024), 0);
  pthread_t vlakno;
  auto spust = [](void* argument) -> void* {
    (*static_cast<const std::function<void()>*>(argument))();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&vlakno, &atributy, spust, const_cast<std::function<void()>*>(&prace)), 0);
  pthread_join(vlakno, nullptr);
  pthread_attr_destroy(&atributy);
}

const Tpozice Start = ZakladniPozice;
const Tpozice PoE4 = Pozice("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
const Tpozice PoD4 = Pozice("rnbqkbnr/pppppppp/8/8/3P4/8/PPP1PPPP/RNBQKBNR b KQkq d3 0 1");

}  // namespace

TEST(Knihovna, SortedFileLoadsMiddleFirstIntoABalancedTree) {
  TSlozka slozka;
  std::vector<TKnihData> zaznamy = {Zaznam(PoD4, {"d7d5"}, "Queen's Pawn"), Zaznam(PoE4, {"e7e5"}, "King's Pawn"),
                                    Zaznam(Start, {"e2e4", "d2d4"}, "Start")};
  std::sort(zaznamy.begin(), zaznamy.end(),
            [](const TKnihData& a, const TKnihData& b) { return PorovnejPozice(a.Pozice, b.Pozice) < 0; });
  Zapis(slozka / "Book.dat", zaznamy);

  TKnihovna kniha;
  kniha.otevri(slozka / "Book.dat");
  EXPECT_EQ(kniha.NodeCount(), 3);
  EXPECT_EQ(kniha.HloubkaStromu(), 2);
  EXPECT_FALSE(kniha.Changed());
  ASSERT_NE(kniha.Root(), nullptr);
  EXPECT_TRUE(StejnePozice(kniha.Root()->Data.Pozice, zaznamy[1].Pozice));
  ASSERT_NE(kniha.Root()->L, nullptr);
  ASSERT_NE(kniha.Root()->R, nullptr);
  EXPECT_TRUE(StejnePozice(kniha.Root()->L->Data.Pozice, zaznamy[0].Pozice));
  EXPECT_TRUE(StejnePozice(kniha.Root()->R->Data.Pozice, zaznamy[2].Pozice));
  for (const TKnihData& zaznam : zaznamy) {
    const TKnihData* nalezeny = kniha.DejData(zaznam.Pozice);
    ASSERT_NE(nalezeny, nullptr);
    EXPECT_EQ(std::memcmp(nalezeny, &zaznam, sizeof(TKnihData)), 0);
  }
  EXPECT_EQ(kniha.DejData(Pozice("4k3/8/8/8/8/8/8/4K3 w - - 0 1")), nullptr);

  // Clearing leaves an empty book; adding marks it changed.
  kniha.SmazStrom();
  EXPECT_EQ(kniha.NodeCount(), 0);
  EXPECT_EQ(kniha.HloubkaStromu(), 0);
  EXPECT_EQ(kniha.Root(), nullptr);
  EXPECT_EQ(kniha.DejData(Start), nullptr);
  kniha.PridejData(zaznamy[0]);
  EXPECT_TRUE(kniha.Changed());
  EXPECT_EQ(kniha.HloubkaStromu(), 1);
}

TEST(Knihovna, FilesWithoutWholeRecordsGiveAnEmptyBook) {
  TSlozka slozka;
  Zapis(slozka / "full.dat", {Zaznam(Start, {"e2e4"}, "Start")});
  Zapis(slozka / "empty.dat", {});
  Zapis(slozka / "short.dat", {}, sizeof(TKnihData) - 1);
  fs::create_directories(slozka / "folder.dat");
  for (const std::string jmeno : {"missing.dat", "empty.dat", "short.dat", "folder.dat", ""}) {
    TKnihovna kniha;
    kniha.otevri(slozka / "full.dat");
    ASSERT_EQ(kniha.NodeCount(), 1);
    // Opening another file drops what the book held.
    kniha.otevri(jmeno.empty() ? jmeno : slozka / jmeno);
    EXPECT_EQ(kniha.NodeCount(), 0) << jmeno;
    EXPECT_EQ(kniha.HloubkaStromu(), 0) << jmeno;
    EXPECT_EQ(kniha.DejData(Start), nullptr) << jmeno;
    EXPECT_FALSE(kniha.Changed()) << jmeno;
  }
}

TEST(Knihovna, TruncatedLastRecordIsIgnored) {
  TSlozka slozka;
  Zapis(slozka / "Book.dat", {Zaznam(Start, {"e2e4"}, "Start"), Zaznam(PoE4, {"e7e5"}, "King's Pawn")}, 100);
  TKnihovna kniha;
  kniha.otevri(slozka / "Book.dat");
  EXPECT_EQ(kniha.NodeCount(), 2);
  EXPECT_NE(kniha.DejData(Start), nullptr);
  EXPECT_NE(kniha.DejData(PoE4), nullptr);
}

TEST(Knihovna, TheRecordReadLastWinsAndEveryRecordIsCounted) {
  const TKnihData prvni = Zaznam(Start, {"e2e4"}, "First");
  const TKnihData druhy = Zaznam(Start, {"d2d4"}, "Second");
  TKnihovna kniha;
  kniha.PridejData(prvni);
  kniha.PridejData(druhy);
  EXPECT_EQ(kniha.NodeCount(), 2);
  EXPECT_EQ(kniha.HloubkaStromu(), 1);
  EXPECT_EQ(std::memcmp(kniha.DejData(Start), &druhy, sizeof(TKnihData)), 0);

  // From a file, "last" follows the loading order: the middle record comes first, then the lower
  // half. With two records the second is read last; with [A, A', B] the first is.
  TSlozka slozka;
  const TKnihData jiny = Zaznam(PoE4, {"e7e5"}, "Other");
  struct TPripad {
    std::vector<TKnihData> soubor;
    const char* vitez;
  };
  const TPripad pripady[] = {{{prvni, druhy}, "Second"}, {{prvni, druhy, jiny}, "First"}};
  for (const TPripad& pripad : pripady) {
    Zapis(slozka / "Book.dat", pripad.soubor);
    kniha.otevri(slozka / "Book.dat");
    EXPECT_EQ(kniha.NodeCount(), static_cast<int>(pripad.soubor.size()));
    EXPECT_EQ(NazevNaText(kniha.DejData(Start)->Nazev), pripad.vitez);
  }
}

TEST(Knihovna, SideToMoveCastlingAndEnPassantFileAreKeys) {
  const Tpozice zaklad = Pozice("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
  // Keys the FEN reader would not give (it drops an en-passant file without its pawn) are made
  // by hand: the book compares whatever bytes it is given.
  Tpozice jinySoubor = zaklad;
  jinySoubor.stav.mimoch = 3;
  const std::vector<std::pair<Tpozice, std::string>> varianty = {
      {zaklad, "base"},
      {Pozice("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 1"), "white to move"},
      {Pozice("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1"), "no en passant"},
      {jinySoubor, "other file"},
      {Pozice("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b Kkq e3 0 1"), "castling"},
  };
  TKnihovna kniha;
  for (const auto& [pozice, nazev] : varianty) kniha.PridejData(Zaznam(pozice, {}, nazev));
  EXPECT_EQ(kniha.NodeCount(), 5);
  for (const auto& [pozice, nazev] : varianty) {
    TTahy tahy;
    std::string nalezeny;
    kniha.DejTahy(pozice, tahy, nalezeny);
    EXPECT_EQ(nalezeny, nazev) << nazev;
  }
}

TEST(Knihovna, DejTahyGivesEveryMoveOnceInRotatedSlotOrder) {
  TKnihovna kniha;
  kniha.PridejData(Zaznam(Start, {"", "e2e4", "", "d2d4", ""}, "Slots 2 and 4"));
  std::map<std::string, int> poradi;
  for (std::uint64_t seed = 1; seed <= 40; ++seed) {
    kniha.RandomGenerator().SetSeed(seed);
    TTahy tahy;
    std::string nazev;
    kniha.DejTahy(Start, tahy, nazev);
    EXPECT_EQ(nazev, "Slots 2 and 4");
    ++poradi[Tahy(tahy)];
  }
  EXPECT_EQ(poradi.size(), 2u);
  EXPECT_GT(poradi["e2e4 d2d4"], 0);
  EXPECT_GT(poradi["d2d4 e2e4"], 0);

  // A position outside the book empties what the caller passed in.
  TTahy tahy;
  tahy.poctah = 3;
  std::string nazev = "old";
  kniha.DejTahy(PoE4, tahy, nazev);
  EXPECT_EQ(tahy.poctah, 0);
  EXPECT_EQ(nazev, "");
}

// The move played is the last one of DejTahy's list. With a fixed seed, each of j moves is
// played about n / j times of n; the bound is six standard deviations of a binomial count.
TEST(Knihovna, EachBookMoveIsPlayedWithTheSameProbability) {
  const std::vector<std::string> vsechny = {"e2e4", "d2d4", "c2c4", "g1f3", "b2b3"};
  for (std::size_t j = 1; j <= vsechny.size(); ++j) {
    TKnihovna kniha;
    kniha.RandomGenerator().SetSeed(20260101 + j);
    const std::vector<std::string> tahyKnihy(vsechny.begin(), vsechny.begin() + static_cast<std::ptrdiff_t>(j));
    kniha.PridejData(Zaznam(Start, tahyKnihy, "Start"));
    const int pokusu = 20000;
    std::map<std::string, int> zahrano;
    for (int pokus = 0; pokus < pokusu; ++pokus) {
      TTahy tahy;
      std::string nazev;
      kniha.DejTahy(Start, tahy, nazev);
      ASSERT_EQ(tahy.poctah, j);
      // A rotation of the slot order.
      const std::size_t prvni = static_cast<std::size_t>(
          std::find(tahyKnihy.begin(), tahyKnihy.end(), TahNaText(tahy.t[1])) - tahyKnihy.begin());
      for (std::size_t k = 0; k < j; ++k) ASSERT_EQ(TahNaText(tahy.t[k + 1]), tahyKnihy[(prvni + k) % j]) << Tahy(tahy);
      ++zahrano[TahNaText(tahy.t[tahy.poctah])];
    }
    const double ocekavano = static_cast<double>(pokusu) / static_cast<double>(j);
    const double odchylka = std::sqrt(ocekavano * (1.0 - 1.0 / static_cast<double>(j)));
    for (const std::string& tah : tahyKnihy)
      EXPECT_NEAR(zahrano[tah], ocekavano, 6 * odchylka + 0.5) << j << " moves, " << tah;
  }
}

TEST(Knihovna, NamesAsText) {
  struct TPripad {
    std::string bajty;
    int delka;  // the length byte, which a damaged file may set beyond 30
    std::string text;
  };
  const TPripad pripady[] = {
      {"", 0, ""},
      {"Sicilian: Najdorf, English Att", 30, "Sicilian: Najdorf, English Att"},
      {"Grünfeld", 9, "Grünfeld"},                        // UTF-8 kept
      {"Gr\xFCnfeld", 8, "Grünfeld"},                     // a Latin-1 byte
      {"Line\nbestmove a1a1", 18, "Line?bestmove a1a1"},  // a control character
      {"\x85", 1, "?"},                                   // neither UTF-8 nor a printable Latin-1 byte
      {"\xC3", 1, "\xC3\x83"},                            // a lead byte without its continuation
      {std::string(30, 'x'), 200, std::string(30, 'x')},
  };
  for (const TPripad& pripad : pripady) {
    string30 nazev{};
    nazev.delka = static_cast<std::uint8_t>(pripad.delka);
    std::memcpy(nazev.znaky, pripad.bajty.data(), pripad.bajty.size());
    EXPECT_EQ(NazevNaText(nazev), pripad.text) << pripad.bajty;
  }
}

TEST(Knihovna, OnlyLegalMovesAreKept) {
  TTahy tahy;
  tahy.poctah = 0;
  auto pridej = [&](TTah1 tah) { tahy.t[++tahy.poctah] = tah; };
  pridej(TextNaTah("e2e4", false));
  pridej(TextNaTah("e2e5", false));  // not a pawn move
  pridej(TextNaTah("e7e5", false));  // the other side's move
  pridej(TTah1{0x06, 0xFF, 0});      // a square off the board
  pridej(TextNaTah("g1f3", false));
  pridej(TTah1{0x14, 0x34, 5});  // e2e4 with a promotion piece
  PonechPlatneTahy(Start, tahy);
  EXPECT_EQ(Tahy(tahy), "e2e4 g1f3");

  // A promotion must carry the piece code of the side that promotes.
  const Tpozice promena = Pozice("8/4P3/8/8/8/k7/8/K7 w - - 0 1");
  tahy.poctah = 0;
  pridej(TextNaTah("e7e8q", true));
  pridej(TextNaTah("e7e8n", false));
  PonechPlatneTahy(promena, tahy);
  EXPECT_EQ(Tahy(tahy), "e7e8n");
}

// A descending file still loads balanced (the middle-first order does not care about the
// direction); a file whose loading order is ascending gives a tree as deep as it has records,
// which loading, lookup, height and clearing walk without recursion.
TEST(Knihovna, UnsortedFilesLoadWithoutDeepRecursion) {
  TSlozka slozka;
  std::vector<TKnihData> sestupne;
  for (std::uint32_t i = 200000; i > 0; --i) sestupne.push_back(Cislovany(i));
  Zapis(slozka / "descending.dat", sestupne);
  {
    TKnihovna kniha;
    kniha.otevri(slozka / "descending.dat");
    EXPECT_EQ(kniha.NodeCount(), 200000);
    EXPECT_EQ(kniha.HloubkaStromu(), 18);
    for (std::uint32_t i : {1u, 77777u, 200000u}) {
      ASSERT_NE(kniha.DejData(Cislovany(i).Pozice), nullptr) << i;
      EXPECT_EQ(kniha.DejData(Cislovany(i).Pozice)->Nazev.znaky[0], 'a' + static_cast<char>(i % 26));
    }
  }

  // The file index of the r-th record loaded gets key r.
  const std::size_t pocet = 10000;
  std::vector<TKnihData> retez(pocet);
  std::vector<std::pair<std::size_t, std::size_t>> useky{{0, pocet}};
  std::uint32_t poradi = 0;
  while (!useky.empty()) {
    const auto [od, po] = useky.back();
    useky.pop_back();
    if (od >= po) continue;
    const std::size_t stred = od + (po - 1 - od) / 2;
    retez[stred] = Cislovany(poradi++);
    useky.emplace_back(stred + 1, po);
    useky.emplace_back(od, stred);
  }
  Zapis(slozka / "chain.dat", retez);
  int uzlu = -1, hloubka = -1, poSmazani = -1;
  bool nalezenPosledni = false;
  NaMalemZasobniku([&] {
    TKnihovna kniha;
    kniha.otevri(slozka / "chain.dat");
    uzlu = kniha.NodeCount();
    hloubka = kniha.HloubkaStromu();
    nalezenPosledni = kniha.DejData(Cislovany(pocet - 1).Pozice) != nullptr;
    kniha.SmazStrom();
    poSmazani = kniha.HloubkaStromu();
    kniha.otevri(slozka / "chain.dat");  // the destructor frees this one
  });
  EXPECT_EQ(uzlu, static_cast<int>(pocet));
  EXPECT_EQ(hloubka, static_cast<int>(pocet));
  EXPECT_TRUE(nalezenPosledni);
  EXPECT_EQ(poSmazani, 0);
}

TEST(Knihovna, BookFileSearchOrder) {
  TSlozka slozka;
  const std::string aktualni = slozka / "cwd/", program = slozka / "bin", data = slozka / "share/quorlin";
  for (const std::string& mista : {aktualni, program, data}) fs::create_directories(mista);
  auto vytvor = [](const std::string& soubor) {
    fs::create_directories(fs::path(soubor).parent_path());
    std::ofstream(soubor) << "x";
  };
  vytvor(aktualni + "Here.dat");
  vytvor(program + "/Here.dat");
  vytvor(program + "/Book.dat");
  vytvor(data + "/Book.dat");
  vytvor(data + "/Shared.dat");
  vytvor(program + "/books/Deep.dat");
  vytvor(slozka / "elsewhere/Other.dat");

  struct TPripad {
    std::string jmeno, ocekavano;
  };
  const TPripad pripady[] = {
      {"Here.dat", aktualni + "Here.dat"},              // the current folder first
      {"Book.dat", program + "/Book.dat"},              // then the program's folder
      {"Shared.dat", data + "/Shared.dat"},             // then the data folder
      {"books/Deep.dat", program + "/books/Deep.dat"},  // a relative name with a folder
      {"Nowhere.dat", "Nowhere.dat"},                   // not found: as given
      {aktualni + "Book.dat", program + "/Book.dat"},   // a full path the option made of "Book.dat"
      {aktualni + "sub/../Book.dat", program + "/Book.dat"},
      {slozka / "elsewhere/Other.dat", slozka / "elsewhere/Other.dat"},  // absolute and there
      {slozka / "elsewhere/Book.dat", slozka / "elsewhere/Book.dat"},    // absolute, missing, not below
      {aktualni, aktualni},                                              // the current folder itself
      {"", ""},
  };
  for (const TPripad& pripad : pripady)
    EXPECT_EQ(NajdiKnihu(pripad.jmeno, aktualni, program, data), pripad.ocekavano) << pripad.jmeno;
  // Unknown folders are passed over.
  EXPECT_EQ(NajdiKnihu("Shared.dat", "", "", data), data + "/Shared.dat");
}
