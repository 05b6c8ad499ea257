// quorlin-sample-games: writes made-up games as PGN, for trying the book builder on databases
// of any size.
//
//   quorlin-sample-games GAMES [SEED]
//
// Each game is played by a random player with fixed tastes: in every position the legal moves
// are ordered by a hash of the position and the move, and the player takes the first of them
// with probability 1/2, the second with 1/4, and so on. Games therefore share their first moves
// as real games do and spread out later. A game ends in a mate or a stalemate, or after 40 to 120
// plies with a result drawn at random and leaning towards the side with more material. The tags
// name the opening by the first two moves and the variation by the next two; every tenth game
// carries a comment, an annotation glyph and a side line, so the output exercises the reader.
// The same GAMES and SEED give the same text.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "core/rutiny.h"
#include "core/rychle.h"
#include "tools/book/notation.h"

namespace {

std::uint64_t Promichej(std::uint64_t hodnota) {
  hodnota ^= hodnota >> 30;
  hodnota *= 0xBF58476D1CE4E5B9ull;
  hodnota ^= hodnota >> 27;
  hodnota *= 0x94D049BB133111EBull;
  return hodnota ^ (hodnota >> 31);
}

// The player's taste for the moves of a position: the same in every game.
std::uint64_t HashPozice(const Tpozice& pozice) {
  std::uint64_t hash = 0x51A7E;
  for (int i = 0; i < 64; i += 8) {
    std::uint64_t slovo;
    std::memcpy(&slovo, pozice.sch + i, 8);
    hash = Promichej(hash ^ slovo);
  }
  return Promichej(hash ^ pozice.stav.b);
}
std::uint64_t Chut(std::uint64_t hashPozice, const TTah1& tah) {
  return Promichej(hashPozice ^ (std::uint64_t(tah.p1) << 16) ^ (std::uint64_t(tah.p2) << 24) ^
                   (std::uint64_t(static_cast<std::uint8_t>(tah.promena)) << 32));
}

struct TNahoda {
  std::uint64_t stav;
  std::uint64_t Dalsi() { return Promichej(stav += 0x9E3779B97F4A7C15ull); }
};

int Material(const Tpozice& pozice) {
  static constexpr int hodnoty[] = {0, 1, 3, 3, 5, 9, 0};
  int soucet = 0;
  for (const std::int8_t figura : pozice.sch) soucet += figura > 0 ? hodnoty[figura] : -hodnoty[-figura];
  return soucet;
}

void Partie(int cislo, TNahoda& nahoda) {
  Tpozice pozice = ZakladniPozice;
  std::vector<std::string> tahy;
  const int delka = 40 + static_cast<int>(nahoda.Dalsi() % 81);
  std::string vysledek;
  for (int pultah = 0; pultah < delka && vysledek.empty(); ++pultah) {
    TTahy mozne;
    const bool sach = GenerujTahy(pozice, mozne);
    if (mozne.poctah == 0) {
      vysledek = !sach ? "1/2-1/2" : (pozice.stav.b & bBilyTahne) != 0 ? "0-1" : "1-0";
      break;
    }
    // The k-th move by taste, k taken with probability 1/2, 1/4, ...
    std::vector<std::pair<std::uint64_t, int>> poradi;
    const std::uint64_t hash = HashPozice(pozice);
    for (int i = 1; i <= mozne.poctah; ++i) poradi.emplace_back(Chut(hash, mozne.t[i]), i);
    std::sort(poradi.begin(), poradi.end());
    std::size_t k = 0;
    while (k + 1 < poradi.size() && (nahoda.Dalsi() & 1) != 0) ++k;
    const TTah1 tah = mozne.t[poradi[k].second];
    tahy.push_back(TahNaSAN(tah, pozice));
    ProvedTah(pozice, tah);
  }
  if (vysledek.empty()) {
    const int material = Material(pozice);
    const std::uint64_t los = nahoda.Dalsi() % 100;
    const int prahBileho = 35 + std::max(-30, std::min(30, 6 * material));
    vysledek = los < 30 ? "1/2-1/2" : static_cast<int>(los - 30) * 100 / 70 < prahBileho ? "1-0" : "0-1";
  }

  const auto dvojice = [&](std::size_t od) {
    return od + 1 < tahy.size() ? tahy[od] + " " + tahy[od + 1] : std::string("?");
  };
  std::printf("[Event \"Sample games\"]\n[Site \"?\"]\n[Date \"2026.01.01\"]\n[Round \"%d\"]\n", cislo);
  std::printf("[White \"Sample A\"]\n[Black \"Sample B\"]\n[Result \"%s\"]\n", vysledek.c_str());
  std::printf("[Opening \"%s\"]\n[Variation \"%s\"]\n\n", dvojice(0).c_str(), dvojice(2).c_str());
  std::string radek;
  for (std::size_t i = 0; i < tahy.size(); ++i) {
    std::string slovo = (i % 2 == 0 ? std::to_string(i / 2 + 1) + ". " : "") + tahy[i];
    if (cislo % 10 == 0 && i == 6) slovo += " $1 {a comment} (" + std::to_string(i / 2 + 1) + "... a6 b4)";
    if (radek.size() + slovo.size() + 1 > 79) {
      std::printf("%s\n", radek.c_str());
      radek.clear();
    }
    radek += (radek.empty() ? "" : " ") + slovo;
  }
  std::printf("%s%s%s\n\n", radek.c_str(), radek.empty() ? "" : " ", vysledek.c_str());
}

constexpr const char* Usage =
    "usage: quorlin-sample-games GAMES [SEED]\n"
    "\n"
    "Writes GAMES made-up games as PGN to standard output, for trying quorlin-book build on\n"
    "databases of any size: a random player with fixed tastes, so that the games share their\n"
    "openings and spread out later. The same GAMES and SEED (default 1) give the same text.\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::fputs(Usage, stdout);
    return 0;
  }
  if (argc < 2 || argc > 3 || std::atoi(argv[1]) < 1) {
    std::fputs(Usage, stderr);
    return 2;
  }
  try {
    TNahoda nahoda{argc == 3 ? std::strtoull(argv[2], nullptr, 10) : 1};
    const int pocet = std::atoi(argv[1]);
    for (int cislo = 1; cislo <= pocet; ++cislo) Partie(cislo, nahoda);
  } catch (const std::exception& chyba) {
    std::fprintf(stderr, "quorlin-sample-games: %s\n", chyba.what());
    return 2;
  }
  return 0;
}
