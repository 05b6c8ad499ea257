// quorlin-book: builds and reads opening-book files.
//
//   quorlin-book build [options] IN... OUT.dat   opening lines (see book_builder.h) or PGN games
//                                                (see game_book.h) to a book file
//   quorlin-book dump FILE.dat                   every record: FEN | moves | name
//   quorlin-book probe FILE.dat [FEN]            the moves and name of one position (default: the
//                                                start)
//
// Several input files are merged. An input is PGN when its name ends in ".pgn" or with --pgn;
// the options --plies N, --min-games N, --side white|black|both and --only-wins choose the moves
// taken from games. A book built from games gets a side file, the book's name followed by
// ".games", with the games and points behind each move; dump and probe show them when the side
// file belongs to the book (its first line holds the book's size and a hash of its bytes).
//
// Bad input (a missing file, a truncated record, an illegal move in an opening line, an unknown
// letter) ends with a message on standard error and exit code 2; a build with errors writes
// nothing. In PGN a game with a bad move is reported and the build goes on with its moves up to
// there. A probed position that is not in the book gives exit code 1. The book and its side file
// appear only when the build succeeds, and then together (tools/output_file.h); a signal during
// the build leaves the files of the name as they were. --help shows the usage.
#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/rutiny.h"
#include "core/rychle.h"
#include "search/knihovna.h"
#include "tools/book/book_builder.h"
#include "tools/book/game_book.h"
#include "tools/book/notation.h"
#include "tools/book/pgn.h"
#include "tools/output_file.h"

namespace {

constexpr int Nenalezeno = 1;
constexpr int ChybaVstupu = 2;

// Bad input; main reports it.
struct EVstup : std::runtime_error {
  using std::runtime_error::runtime_error;
};

void Hlas(const std::string& zprava) { std::fprintf(stderr, "quorlin-book: %s\n", zprava.c_str()); }

const char* const Pouziti =
    "usage: quorlin-book build [--pgn] [--plies N] [--min-games N] [--side white|black|both]\n"
    "                          [--only-wins] IN... OUT.dat\n"
    "       quorlin-book dump FILE.dat\n"
    "       quorlin-book probe FILE.dat [FEN]\n";

const char* const Napoveda =
    "\n"
    "build  makes a book of the opening lines (\"Name; moves\", one a line) or of the games in PGN\n"
    "       (inputs named *.pgn, or every input with --pgn) of the input files, merged; a book\n"
    "       from games gets a side file, OUT.dat.games, with the games and points behind each move\n"
    "dump   lists every record: FEN | moves | name\n"
    "probe  shows the moves and the name of one position (default: the start position); exit\n"
    "       code 1 when it is not in the book\n"
    "\n"
    "  --pgn          read every input as PGN\n"
    "  --plies N      how deep the book goes, in plies (default 24)\n"
    "  --min-games N  a move enters when at least N games played it (default 3)\n"
    "  --side SIDE    whose moves enter: white, black or both (default both)\n"
    "  --only-wins    only the moves of a side that went on to win or draw\n";

int ChybaPouziti() {
  std::fputs(Pouziti, stderr);
  return ChybaVstupu;
}

// A file to read must be there and be a regular file.
void OverSoubor(const std::string& soubor) {
  std::error_code chyba;
  if (!std::filesystem::exists(soubor, chyba)) throw EVstup("cannot read '" + soubor + "': no such file");
  if (!std::filesystem::is_regular_file(soubor, chyba)) throw EVstup("cannot read '" + soubor + "': not a file");
}

std::string CtiText(const std::string& soubor) {
  OverSoubor(soubor);
  std::ifstream vstup(soubor, std::ios::binary);
  std::ostringstream text;
  text << vstup.rdbuf();
  if (!vstup) throw EVstup("cannot read '" + soubor + "'");
  return text.str();
}

// The records of a book file in file order. The tool is strict where the engine is lenient: a
// size that is not a whole number of records is an error here.
std::vector<TKnihData> CtiKnihu(const std::string& soubor) {
  const std::string obsah = CtiText(soubor);
  if (obsah.size() % sizeof(TKnihData) != 0)
    throw EVstup("'" + soubor + "' ends in a truncated record (" + std::to_string(obsah.size()) +
                 " bytes, not a multiple of " + std::to_string(sizeof(TKnihData)) + ")");
  std::vector<TKnihData> zaznamy(obsah.size() / sizeof(TKnihData));
  std::memcpy(zaznamy.data(), obsah.data(), obsah.size());
  return zaznamy;
}

// The side file of a book: the book's name followed by ".games".
std::string SouborPoctu(const std::string& kniha) { return kniha + ".games"; }

// FNV-1a, which may be fed piece by piece: the hash of the pieces so far goes in as the start.
constexpr std::uint64_t FnvZacatek = 0xCBF29CE484222325ull;
std::uint64_t HashBajtu(const void* data, std::size_t delka, std::uint64_t hash = FnvZacatek) {
  for (std::size_t i = 0; i < delka; ++i) {
    hash ^= static_cast<const unsigned char*>(data)[i];
    hash *= 0x100000001B3ull;
  }
  return hash;
}

using TPocty = std::vector<std::array<TStatistikaTahu, 5>>;

// The counts of the side file, one entry per record; empty when there is no side file or when it
// belongs to another book (then a note says so).
TPocty CtiPocty(const std::string& kniha, const std::vector<TKnihData>& zaznamy) {
  const std::string soubor = SouborPoctu(kniha);
  std::error_code chyba;
  if (!std::filesystem::is_regular_file(soubor, chyba)) return {};
  std::ifstream vstup(soubor);
  std::string hlavicka, znacka;
  std::size_t pocet = 0;
  std::uint64_t hash = 0;
  vstup >> hlavicka >> znacka >> pocet >> std::hex >> hash >> std::dec;
  TPocty pocty;
  if (vstup && hlavicka == "quorlin-book" && znacka == "games" && pocet == zaznamy.size() &&
      hash == HashBajtu(zaznamy.data(), zaznamy.size() * sizeof(TKnihData))) {
    pocty.resize(pocet);
    for (auto& zaznam : pocty)
      for (TStatistikaTahu& tah : zaznam) vstup >> tah.hry >> tah.pulBody;
    if (vstup) return pocty;
  }
  Hlas("note: '" + soubor + "' does not belong to this book; the counts are not shown");
  return {};
}

std::string Body(std::uint32_t pulBody) { return std::to_string(pulBody / 2) + (pulBody % 2 != 0 ? ".5" : ""); }

// The book moves of a record in slot order, each one that the position does not allow marked,
// each with its games and points when the counts are known.
std::string TahyZaznamu(const TKnihData& data, const std::array<TStatistikaTahu, 5>* pocty = nullptr) {
  TTahy platne;
  platne.poctah = 0;
  const bool citelna = JePoziceCitelna(data.Pozice);
  if (citelna) {
    try {
      GenerujTahy(data.Pozice, platne);
    } catch (const std::exception&) {
      // Over 128 moves: the first 128 are there.
    }
  }
  std::string text;
  for (std::size_t slot = 0; slot < 5; ++slot) {
    const TTah1& tah = data.Tahy[slot];
    if (tah.p1 == PrazdnySlot) continue;
    const bool platny = ObsahujeTah(platne, tah);
    const bool naSachovnici = (tah.p1 & 0x88) == 0 && (tah.p2 & 0x88) == 0;
    text += (text.empty() ? "" : " ") + (naSachovnici ? TahNaText(tah) : std::string("??"));
    if (!platny) text += citelna ? " (illegal)" : " (unchecked)";
    if (pocty != nullptr) {
      const TStatistikaTahu& pocet = (*pocty)[slot];
      text += " (" + std::to_string(pocet.hry) + (pocet.hry == 1 ? " game, " : " games, ") + Body(pocet.pulBody) +
              (pocet.pulBody == 2 ? " point)" : " points)");
    }
  }
  return text;
}

// The options of "build".
struct TVolby {
  std::vector<std::string> vstupy;
  std::string vystup;
  bool pgn = false;
  bool volbyPartii = false;  // an option that only games use was given
  TNastaveniPartii nastaveni;
};

int CisloVolby(const std::string& volba, const std::string& text, int nejmene) {
  std::size_t delka = 0;
  int cislo = 0;
  try {
    cislo = std::stoi(text, &delka);
  } catch (const std::exception&) {
    delka = 0;
  }
  if (delka == 0 || delka != text.size() || cislo < nejmene)
    throw EVstup(volba + " wants a whole number of at least " + std::to_string(nejmene) + ", not '" + text + "'");
  return cislo;
}

TVolby CtiVolby(const std::vector<std::string>& argumenty) {
  TVolby volby;
  std::vector<std::string> soubory;
  for (std::size_t i = 1; i < argumenty.size(); ++i) {
    const std::string& argument = argumenty[i];
    const bool sHodnotou = argument == "--plies" || argument == "--min-games" || argument == "--side";
    if (sHodnotou && i + 1 == argumenty.size()) throw EVstup(argument + " wants a value");
    if (argument == "--pgn") {
      volby.pgn = true;
    } else if (argument == "--only-wins") {
      volby.nastaveni.jenUspesne = volby.volbyPartii = true;
    } else if (argument == "--plies") {
      volby.nastaveni.pultahy = CisloVolby(argument, argumenty[++i], 1);
      volby.volbyPartii = true;
    } else if (argument == "--min-games") {
      volby.nastaveni.minHer = CisloVolby(argument, argumenty[++i], 1);
      volby.volbyPartii = true;
    } else if (argument == "--side") {
      const std::string& strana = argumenty[++i];
      if (strana != "white" && strana != "black" && strana != "both")
        throw EVstup("--side wants white, black or both, not '" + strana + "'");
      volby.nastaveni.strana = strana == "white" ? TStrana::Bila : strana == "black" ? TStrana::Cerna : TStrana::Obe;
      volby.volbyPartii = true;
    } else if (argument.size() > 2 && argument.compare(0, 2, "--") == 0) {
      throw EVstup("unknown option '" + argument + "'");
    } else {
      soubory.push_back(argument);
    }
  }
  if (soubory.size() < 2) throw EVstup("build wants at least one input file and the book file");
  volby.vystup = soubory.back();
  soubory.pop_back();
  volby.vstupy = soubory;

  auto jePgn = [](std::string jmeno) {
    if (jmeno.size() < 4) return false;
    std::transform(jmeno.end() - 4, jmeno.end(), jmeno.end() - 4,
                   [](unsigned char znak) { return std::tolower(znak); });
    return jmeno.compare(jmeno.size() - 4, 4, ".pgn") == 0;
  };
  const std::size_t pgn = static_cast<std::size_t>(std::count_if(volby.vstupy.begin(), volby.vstupy.end(), jePgn));
  if (!volby.pgn && pgn > 0 && pgn < volby.vstupy.size())
    throw EVstup("cannot mix opening lines and PGN files in one build (--pgn reads every input as PGN)");
  volby.pgn = volby.pgn || pgn > 0;
  if (!volby.pgn && volby.volbyPartii)
    throw EVstup("--plies, --min-games, --side and --only-wins apply to PGN input only");
  return volby;
}

// Opening lines: the files are read as one text, and every report names the file and its line.
int SestavZLinii(const TVolby& volby) {
  for (const std::string& vstup : volby.vstupy) OverSoubor(vstup);
  tools::TOutputFile vystup(volby.vystup);
  std::string text;
  struct TUsek {
    int prvniRadek;
    const std::string* soubor;
  };
  std::vector<TUsek> useky;
  int radku = 0;
  for (const std::string& vstup : volby.vstupy) {
    std::string obsah = CtiText(vstup);
    if (obsah.compare(0, 3, "\xEF\xBB\xBF") == 0) obsah.erase(0, 3);
    if (!obsah.empty() && obsah.back() != '\n') obsah += '\n';
    useky.push_back({radku + 1, &vstup});
    radku += static_cast<int>(std::count(obsah.begin(), obsah.end(), '\n'));
    text += obsah;
  }
  auto misto = [&](int radek) {
    auto usek = std::upper_bound(useky.begin(), useky.end(), radek,
                                 [](int cislo, const TUsek& jeden) { return cislo < jeden.prvniRadek; });
    --usek;
    return *usek->soubor + ":" + std::to_string(radek - usek->prvniRadek + 1);
  };
  const TSestava sestava = SestavKnihu(text);
  for (const THlaseni& varovani : sestava.varovani) Hlas(misto(varovani.radek) + ": " + varovani.text);
  for (const THlaseni& chyba : sestava.chyby) Hlas(misto(chyba.radek) + ": " + chyba.text);
  if (!sestava.chyby.empty()) throw EVstup(std::to_string(sestava.chyby.size()) + " error(s); nothing written");

  vystup.Write({reinterpret_cast<const char*>(sestava.zaznamy.data()), sestava.zaznamy.size() * sizeof(TKnihData)});
  {
    // Counts left from an earlier build from games would no longer belong to the book.
    const tools::TSignalHold drz;
    vystup.Commit();
    std::error_code chyba;
    if (std::filesystem::is_regular_file(std::filesystem::symlink_status(SouborPoctu(volby.vystup), chyba)))
      std::filesystem::remove(SouborPoctu(volby.vystup), chyba);
  }
  std::printf("%d lines, %zu records written to %s\n", sestava.pocetLinii, sestava.zaznamy.size(),
              volby.vystup.c_str());
  return 0;
}

// Games: every file is read game by game, twice when the builder asks for a counting pass.
int SestavZPartii(const TVolby& volby) {
  for (const std::string& vstup : volby.vstupy) OverSoubor(vstup);
  tools::TOutputFile vystup(volby.vystup);
  tools::TOutputFile vystupPoctu(SouborPoctu(volby.vystup));
  TKnihaPartii kniha(volby.nastaveni);
  auto projdi = [&](bool pocitej) {
    TPartiePGN partie;
    for (const std::string& vstup : volby.vstupy) {
      std::ifstream soubor(vstup, std::ios::binary);
      if (!soubor) throw EVstup("cannot read '" + vstup + "'");
      TCtecPGN ctec(soubor, static_cast<std::size_t>(volby.nastaveni.pultahy));
      while (ctec.Dalsi(partie)) {
        if (pocitej) {
          kniha.Spocitej(partie);
          continue;
        }
        const std::string zprava = kniha.Pridej(partie);
        if (!zprava.empty()) Hlas(vstup + ": game " + std::to_string(partie.cislo) + ", " + zprava);
      }
      if (soubor.bad()) throw EVstup("cannot read '" + vstup + "'");
    }
  };
  if (kniha.DvaPruchody()) projdi(true);
  projdi(false);

  // The book, then the side file with the book's size and hash; both take their names together.
  std::uint64_t hash = FnvZacatek;
  std::size_t zaznamu = 0;
  kniha.ProKazdyZaznam([&](const TZaznamPartii& zaznam) {
    vystup.Write({reinterpret_cast<const char*>(&zaznam.data), sizeof zaznam.data});
    hash = HashBajtu(&zaznam.data, sizeof zaznam.data, hash);
    ++zaznamu;
  });
  char text[64];
  std::snprintf(text, sizeof text, "quorlin-book games %zu %016llx\n", zaznamu, static_cast<unsigned long long>(hash));
  vystupPoctu.Write(text);
  kniha.ProKazdyZaznam([&](const TZaznamPartii& zaznam) {
    std::string radek;
    for (std::size_t slot = 0; slot < 5; ++slot)
      radek += (slot == 0 ? "" : " ") + std::to_string(zaznam.statistika[slot].hry) + " " +
               std::to_string(zaznam.statistika[slot].pulBody);
    vystupPoctu.Write(radek + "\n");
  });
  {
    const tools::TSignalHold drz;
    vystup.Commit();
    vystupPoctu.Commit();
  }
  std::printf("%d games read (%d cut short at a bad move, %d skipped); %zu records written to %s\n", kniha.Prectenych(),
              kniha.Prerusenych(), kniha.Vynechanych(), zaznamu, volby.vystup.c_str());
  return 0;
}

int Vypis(const std::string& soubor) {
  const std::vector<TKnihData> zaznamy = CtiKnihu(soubor);
  const TPocty pocty = CtiPocty(soubor, zaznamy);
  std::size_t mimoPoradi = 0;
  for (std::size_t i = 0; i < zaznamy.size(); ++i) {
    const TKnihData& data = zaznamy[i];
    std::printf("%s | %s | %s\n", PoziceNaFEN(data.Pozice).c_str(),
                TahyZaznamu(data, pocty.empty() ? nullptr : &pocty[i]).c_str(), NazevNaText(data.Nazev).c_str());
    if (i > 0 && PorovnejPozice(zaznamy[i - 1].Pozice, data.Pozice) >= 0) ++mimoPoradi;
  }
  if (mimoPoradi > 0) Hlas("note: " + std::to_string(mimoPoradi) + " record(s) not above the one before in key order");
  return 0;
}

int Zkus(const std::string& soubor, const std::string& fen) {
  const std::vector<TKnihData> zaznamy = CtiKnihu(soubor);
  Tpozice pozice = ZakladniPozice;
  if (!fen.empty()) {
    const std::string stiznosti = CtiFEN(fen, pozice);
    if (!stiznosti.empty()) throw EVstup("bad FEN '" + fen + "':\n" + stiznosti.substr(0, stiznosti.size() - 1));
  }
  // The engine's own loader answers, so the probe sees what the engine sees.
  TKnihovna kniha;
  kniha.otevri(soubor);
  const TKnihData* data = kniha.DejData(pozice);
  if (data == nullptr) {
    std::printf("Not in the book: %s\n", PoziceNaFEN(pozice).c_str());
    return Nenalezeno;
  }
  // The counts of the record the loader kept.
  const TPocty pocty = CtiPocty(soubor, zaznamy);
  const std::array<TStatistikaTahu, 5>* pocet = nullptr;
  for (std::size_t i = 0; i < pocty.size() && pocet == nullptr; ++i)
    if (std::memcmp(&zaznamy[i], data, sizeof *data) == 0) pocet = &pocty[i];
  std::printf("Moves: %s\nName: %s\n", TahyZaznamu(*data, pocet).c_str(), NazevNaText(data->Nazev).c_str());
  return 0;
}

int Spust(int argc, char** argv) {
  const std::vector<std::string> argumenty(argv + 1, argv + argc);
  if (std::find(argumenty.begin(), argumenty.end(), "--help") != argumenty.end()) {
    std::printf("%s%s", Pouziti, Napoveda);
    return 0;
  }
  if (argumenty.empty()) return ChybaPouziti();
  // From here on a signal leaves no temporary file behind.
  const tools::TSignalCleanup signaly;
  if (argumenty[0] == "build") {
    if (argumenty.size() < 3) return ChybaPouziti();
    const TVolby volby = CtiVolby(argumenty);
    return volby.pgn ? SestavZPartii(volby) : SestavZLinii(volby);
  }
  if (argumenty.size() == 2 && argumenty[0] == "dump") return Vypis(argumenty[1]);
  if (argumenty.size() >= 2 && argumenty[0] == "probe") {
    // The FEN may come as one argument or spread over several.
    std::string fen;
    for (std::size_t i = 2; i < argumenty.size(); ++i) fen += (i > 2 ? " " : "") + argumenty[i];
    return Zkus(argumenty[1], fen);
  }
  return ChybaPouziti();
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Spust(argc, argv);
  } catch (const std::exception& chyba) {
    Hlas(chyba.what());
    return ChybaVstupu;
  }
}
