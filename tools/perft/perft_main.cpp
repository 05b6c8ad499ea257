// quorlin-perft [--chess960] [--divide] DEPTH [FEN]: counts the leaves of the move tree of a
// position (the start position when no FEN is given) and reports the leaf rate. With --chess960
// the position is a Chess960 game's (its castling field read as Shredder-FEN or X-FEN, castling
// written as the king taking its rook); with --divide each root move is listed with its count,
// in generation order. Bad input ends with a message on standard error and exit code 2; --help
// shows the usage.
#include <charconv>
#include <chrono>
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>

#include "core/coty.h"
#include "core/perft.h"
#include "core/rutiny.h"

namespace {

constexpr int ChybaVstupu = 2;

int Chyba(const std::string& zprava) {
  std::fprintf(stderr, "quorlin-perft: %s\n", zprava.c_str());
  return ChybaVstupu;
}

const char* const Pouziti = "usage: quorlin-perft [--chess960] [--divide] DEPTH [FEN]\n";

const char* const Napoveda =
    "\n"
    "Counts the positions DEPTH plies below FEN (default: the start position), with the time and\n"
    "the leaves per second. The FEN may be one argument or several.\n"
    "\n"
    "  --chess960  the position is a Chess960 game's: its castling field read as Shredder-FEN or\n"
    "              X-FEN, castling written as the king taking its rook\n"
    "  --divide    list each move of the position with the count below it, in generation order\n";

int Spust(int argc, char** argv) {
  for (int k = 1; k < argc; ++k) {
    if (std::string_view(argv[k]) == "--help") {
      std::printf("%s%s", Pouziti, Napoveda);
      return 0;
    }
  }
  int arg = 1;
  bool rozpis = false;
  TRosady rosady = StandardniRosady;
  if (arg < argc && std::string_view(argv[arg]) == "--chess960") {
    rosady.Chess960 = true;
    ++arg;
  }
  if (arg < argc && std::string_view(argv[arg]) == "--divide") {
    rozpis = true;
    ++arg;
  }
  if (arg >= argc) {
    std::fputs(Pouziti, stderr);
    return ChybaVstupu;
  }
  const std::string_view hloubkaText = argv[arg++];
  int hloubka = 0;
  auto [konec, chyba] = std::from_chars(hloubkaText.data(), hloubkaText.data() + hloubkaText.size(), hloubka);
  if (chyba != std::errc() || konec != hloubkaText.data() + hloubkaText.size() || hloubka <= 0)
    return Chyba("depth must be a positive integer, not '" + std::string(hloubkaText) + "'");
  if (hloubka > MaxHloubkaPerftu) return Chyba("depth must not exceed " + std::to_string(MaxHloubkaPerftu));

  Tpozice pozice = ZakladniPozice;
  if (arg < argc) {
    // The FEN may come as one argument or spread over several.
    std::string fen = argv[arg++];
    for (; arg < argc; ++arg) fen += std::string(" ") + argv[arg];
    const std::string stiznosti = CtiFEN(fen, pozice, rosady);
    if (!stiznosti.empty()) return Chyba("bad FEN '" + fen + "':\n" + stiznosti.substr(0, stiznosti.size() - 1));
  }
  RosadyPartie = rosady;

  const auto start = std::chrono::steady_clock::now();
  std::uint64_t listy = 0;
  if (rozpis) {
    for (const TPerftKoren& koren : PerftRozpis(pozice, hloubka)) {
      std::printf("%s: %llu\n", TahNaText(koren.tah).c_str(), static_cast<unsigned long long>(koren.listy));
      listy += koren.listy;
    }
    std::printf("\n");
  } else {
    listy = Perft(pozice, hloubka);
  }
  const double sekundy = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("Leaves: %llu\n", static_cast<unsigned long long>(listy));
  std::printf("Time: %.3f s\n", sekundy);
  std::printf("Leaves per second: %.0f\n", sekundy > 0 ? static_cast<double>(listy) / sekundy : 0.0);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Spust(argc, argv);
  } catch (const std::exception& chyba) {
    return Chyba(chyba.what());
  }
}
