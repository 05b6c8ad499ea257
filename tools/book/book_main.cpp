// quorlin-book: builds and reads opening-book files.
//
//   quorlin-book build IN.txt OUT.dat   opening lines (see book_builder.h) to a book file
//   quorlin-book dump FILE.dat          every record: FEN | moves | name
//   quorlin-book probe FILE.dat [FEN]   the moves and name of one position (default: the start)
//
// Bad input (a missing file, a truncated record, an illegal move, an unknown letter) ends with a
// message on standard error and exit code 2; a build with errors writes nothing. A probed position
// that is not in the book gives exit code 1.
#include <algorithm>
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
#include "tools/book/notation.h"

namespace {

constexpr int Nenalezeno = 1;
constexpr int ChybaVstupu = 2;

// Bad input; main reports it.
struct EVstup : std::runtime_error {
  using std::runtime_error::runtime_error;
};

void Hlas(const std::string& zprava) { std::fprintf(stderr, "quorlin-book: %s\n", zprava.c_str()); }

int Pouziti() {
  std::fprintf(stderr,
               "usage: quorlin-book build IN.txt OUT.dat\n"
               "       quorlin-book dump FILE.dat\n"
               "       quorlin-book probe FILE.dat [FEN]\n");
  return ChybaVstupu;
}

std::string CtiText(const std::string& soubor) {
  std::error_code chyba;
  if (!std::filesystem::exists(soubor, chyba)) throw EVstup("cannot read '" + soubor + "': no such file");
  if (!std::filesystem::is_regular_file(soubor, chyba)) throw EVstup("cannot read '" + soubor + "': not a file");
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

// The book moves of a record in slot order, each one that the position does not allow marked.
std::string TahyZaznamu(const TKnihData& data) {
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
  for (const TTah1& tah : data.Tahy) {
    if (tah.p1 == PrazdnySlot) continue;
    const bool platny = ObsahujeTah(platne, tah);
    const bool naSachovnici = (tah.p1 & 0x88) == 0 && (tah.p2 & 0x88) == 0;
    text += (text.empty() ? "" : " ") + (naSachovnici ? TahNaText(tah) : std::string("??"));
    if (!platny) text += citelna ? " (illegal)" : " (unchecked)";
  }
  return text;
}

int Sestav(const std::string& vstup, const std::string& vystup) {
  const TSestava sestava = SestavKnihu(CtiText(vstup));
  for (const THlaseni& varovani : sestava.varovani)
    Hlas(vstup + ":" + std::to_string(varovani.radek) + ": " + varovani.text);
  for (const THlaseni& chyba : sestava.chyby) Hlas(vstup + ":" + std::to_string(chyba.radek) + ": " + chyba.text);
  if (!sestava.chyby.empty()) throw EVstup(std::to_string(sestava.chyby.size()) + " error(s); nothing written");

  // Written beside the target and renamed, so that a failed write leaves no half book behind.
  const std::string docasny = vystup + ".part";
  {
    std::ofstream soubor(docasny, std::ios::binary | std::ios::trunc);
    soubor.write(reinterpret_cast<const char*>(sestava.zaznamy.data()),
                 static_cast<std::streamsize>(sestava.zaznamy.size() * sizeof(TKnihData)));
    soubor.close();
    if (!soubor) {
      std::error_code chyba;
      std::filesystem::remove(docasny, chyba);
      throw EVstup("cannot write '" + vystup + "'");
    }
  }
  std::error_code chyba;
  std::filesystem::rename(docasny, vystup, chyba);
  if (chyba) throw EVstup("cannot write '" + vystup + "': " + chyba.message());
  std::printf("%d lines, %zu records written to %s\n", sestava.pocetLinii, sestava.zaznamy.size(), vystup.c_str());
  return 0;
}

int Vypis(const std::string& soubor) {
  const std::vector<TKnihData> zaznamy = CtiKnihu(soubor);
  std::size_t mimoPoradi = 0;
  for (std::size_t i = 0; i < zaznamy.size(); ++i) {
    const TKnihData& data = zaznamy[i];
    std::printf("%s | %s | %s\n", PoziceNaFEN(data.Pozice).c_str(), TahyZaznamu(data).c_str(),
                NazevNaText(data.Nazev).c_str());
    if (i > 0 && PorovnejPozice(zaznamy[i - 1].Pozice, data.Pozice) >= 0) ++mimoPoradi;
  }
  if (mimoPoradi > 0) Hlas("note: " + std::to_string(mimoPoradi) + " record(s) not above the one before in key order");
  return 0;
}

int Zkus(const std::string& soubor, const std::string& fen) {
  CtiKnihu(soubor);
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
  std::printf("Moves: %s\nName: %s\n", TahyZaznamu(*data).c_str(), NazevNaText(data->Nazev).c_str());
  return 0;
}

int Spust(int argc, char** argv) {
  const std::vector<std::string> argumenty(argv + 1, argv + argc);
  if (argumenty.size() == 3 && argumenty[0] == "build") return Sestav(argumenty[1], argumenty[2]);
  if (argumenty.size() == 2 && argumenty[0] == "dump") return Vypis(argumenty[1]);
  if (argumenty.size() >= 2 && argumenty[0] == "probe") {
    // The FEN may come as one argument or spread over several.
    std::string fen;
    for (std::size_t i = 2; i < argumenty.size(); ++i) fen += (i > 2 ? " " : "") + argumenty[i];
    return Zkus(argumenty[1], fen);
  }
  return Pouziti();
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
