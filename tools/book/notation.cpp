#include "tools/book/notation.h"

#include <cctype>
#include <cstdlib>
#include <optional>

#include "core/rutiny.h"
#include "core/rychle.h"
#include "support/exceptions.h"

namespace {

bool JeSloupec(char znak) { return znak >= 'a' && znak <= 'h'; }
bool JeRada(char znak) { return znak >= '1' && znak <= '8'; }
bool BilyTahne(const Tpozice& pozice) { return (pozice.stav.b & bBilyTahne) != 0; }

[[noreturn]] void Chyba(TVadaTahu vada, std::string_view text) {
  static constexpr const char* duvody[] = {"unreadable move", "illegal move", "ambiguous move"};
  throw ETah(std::string(duvody[static_cast<int>(vada)]) + " '" + std::string(text) + "'", vada);
}

// The piece kind of a SAN piece letter (upper case only: a lower-case b is a file).
std::optional<std::int8_t> Figura(char znak) {
  switch (znak) {
    case 'N': return kun;
    case 'B': return strelec;
    case 'R': return vez;
    case 'Q': return dama;
    case 'K': return kral;
    default: return std::nullopt;
  }
}

// What a move text asks for; an unset part matches any move.
struct TPozadavek {
  std::int8_t druh = pesec;  // the moving piece's kind
  int zSloupec = -1, zRada = -1;
  int naSloupec = -1, naRada = -1;
  std::int8_t promena = 0;  // kind, 0 for none
};

// The one legal move that fits the request.
TTah1 JedinyTah(const TPozadavek& pozadavek, const Tpozice& pozice, std::string_view text) {
  TTahy tahy;
  GenerujTahy(pozice, tahy);
  const TTah1* nalezeny = nullptr;
  for (int i = 1; i <= tahy.poctah; ++i) {
    const TTah1& tah = tahy.t[i];
    const std::int8_t figura = pozice.sch[PoleNaIndex(tah.p1)];
    const std::int8_t promena = static_cast<std::int8_t>(tah.promena < 0 ? -tah.promena : tah.promena);
    if ((figura < 0 ? -figura : figura) != pozadavek.druh || promena != pozadavek.promena) continue;
    if ((tah.p2 & 15) != pozadavek.naSloupec || (tah.p2 >> 4) != pozadavek.naRada) continue;
    if (pozadavek.zSloupec >= 0 && (tah.p1 & 15) != pozadavek.zSloupec) continue;
    if (pozadavek.zRada >= 0 && (tah.p1 >> 4) != pozadavek.zRada) continue;
    if (nalezeny != nullptr) Chyba(TVadaTahu::Nejednoznacny, text);
    nalezeny = &tah;
  }
  if (nalezeny == nullptr) Chyba(TVadaTahu::Nepovoleny, text);
  return *nalezeny;
}

// SAN without its trailing marks; castling is handled by the caller.
TPozadavek CtiSAN(std::string_view san, std::string_view text) {
  TPozadavek pozadavek;
  std::string_view zbytek = san;
  if (!zbytek.empty() && Figura(zbytek.front())) {
    pozadavek.druh = *Figura(zbytek.front());
    zbytek.remove_prefix(1);
  }
  // A pawn's promotion: "=Q" or "Q" after the target square (a SAN move otherwise always ends in
  // the target's rank digit, so a trailing letter is never a file).
  if (pozadavek.druh == pesec && !zbytek.empty()) {
    const char posledni = static_cast<char>(std::toupper(static_cast<unsigned char>(zbytek.back())));
    if (Figura(posledni) && posledni != 'K') {
      pozadavek.promena = *Figura(posledni);
      zbytek.remove_suffix(1);
      if (!zbytek.empty() && zbytek.back() == '=') zbytek.remove_suffix(1);
    }
  }
  // The target square is the last two characters; what stands before them disambiguates.
  if (zbytek.size() < 2 || !JeSloupec(zbytek[zbytek.size() - 2]) || !JeRada(zbytek.back()))
    Chyba(TVadaTahu::Necitelny, text);
  pozadavek.naSloupec = zbytek[zbytek.size() - 2] - 'a';
  pozadavek.naRada = zbytek.back() - '1';
  zbytek.remove_suffix(2);
  if (!zbytek.empty() && (zbytek.back() == 'x' || zbytek.back() == '-')) zbytek.remove_suffix(1);
  if (!zbytek.empty() && JeSloupec(zbytek.front())) {
    pozadavek.zSloupec = zbytek.front() - 'a';
    zbytek.remove_prefix(1);
  }
  if (!zbytek.empty() && JeRada(zbytek.front())) {
    pozadavek.zRada = zbytek.front() - '1';
    zbytek.remove_prefix(1);
  }
  if (!zbytek.empty()) Chyba(TVadaTahu::Necitelny, text);
  // A pawn that does not capture stays on its file.
  if (pozadavek.druh == pesec && pozadavek.zSloupec < 0) pozadavek.zSloupec = pozadavek.naSloupec;
  return pozadavek;
}

}  // namespace

TTah1 CtiTah(std::string_view text, const Tpozice& pozice) {
  std::string_view san = text;
  while (!san.empty() && std::string_view("+#!?").find(san.back()) != std::string_view::npos) san.remove_suffix(1);
  const bool bily = BilyTahne(pozice);

  // Coordinate notation: four square characters and perhaps a promotion letter.
  const bool souradnice = (san.size() == 4 || san.size() == 5) && JeSloupec(san[0]) && JeRada(san[1]) &&
                          JeSloupec(san[2]) && JeRada(san[3]);
  if (souradnice) {
    if (san.size() == 5 && std::string_view("nbrqNBRQ").find(san[4]) == std::string_view::npos)
      Chyba(TVadaTahu::Necitelny, text);
    const TTah1 tah = TextNaTah(san, !bily);
    TPozadavek pozadavek;
    pozadavek.druh = static_cast<std::int8_t>(std::abs(pozice.sch[PoleNaIndex(tah.p1)]));
    pozadavek.zSloupec = tah.p1 & 15;
    pozadavek.zRada = tah.p1 >> 4;
    pozadavek.naSloupec = tah.p2 & 15;
    pozadavek.naRada = tah.p2 >> 4;
    pozadavek.promena = static_cast<std::int8_t>(std::abs(tah.promena));
    return JedinyTah(pozadavek, pozice, text);
  }

  // Castling: the king's two-file move.
  const bool kratka = san == "O-O" || san == "0-0", dlouha = san == "O-O-O" || san == "0-0-0";
  if (kratka || dlouha) {
    TPozadavek pozadavek;
    pozadavek.druh = kral;
    pozadavek.zSloupec = 4;
    pozadavek.zRada = pozadavek.naRada = bily ? 0 : 7;
    pozadavek.naSloupec = kratka ? 6 : 2;
    return JedinyTah(pozadavek, pozice, text);
  }
  return JedinyTah(CtiSAN(san, text), pozice, text);
}

bool JePoziceCitelna(const Tpozice& pozice) {
  for (const std::int8_t figura : pozice.sch)
    if (figura < -kral || figura > kral) return false;
  const int mimoch = pozice.stav.mimoch;
  return (pozice.stav.b & ~31) == 0 && ((mimoch >= 0 && mimoch <= 7) || mimoch == ZadnyMimochod);
}

std::string TahNaSAN(const TTah1& tah, const Tpozice& pozice) {
  const std::int8_t figura = pozice.sch[PoleNaIndex(tah.p1)];
  const std::int8_t druh = static_cast<std::int8_t>(std::abs(figura));
  const int zSloupec = tah.p1 & 15, naSloupec = tah.p2 & 15;
  std::string san;
  if (druh == kral && std::abs(naSloupec - zSloupec) == 2) {
    san = naSloupec > zSloupec ? "O-O" : "O-O-O";
  } else {
    const bool bere = pozice.sch[PoleNaIndex(tah.p2)] != 0 || (druh == pesec && zSloupec != naSloupec);
    if (druh == pesec) {
      if (bere) san += static_cast<char>('a' + zSloupec);
    } else {
      san += "PNBRQK"[druh - 1];
      // Another piece of the kind that reaches the target: name the file, else the rank, else both.
      TTahy tahy;
      GenerujTahy(pozice, tahy);
      bool jiny = false, stejnySloupec = false, stejnaRada = false;
      for (int i = 1; i <= tahy.poctah; ++i) {
        const TTah1& druhy = tahy.t[i];
        if (druhy.p2 != tah.p2 || druhy.p1 == tah.p1 || pozice.sch[PoleNaIndex(druhy.p1)] != figura) continue;
        jiny = true;
        stejnySloupec |= (druhy.p1 & 15) == zSloupec;
        stejnaRada |= (druhy.p1 >> 4) == (tah.p1 >> 4);
      }
      if (jiny && (!stejnySloupec || stejnaRada)) san += static_cast<char>('a' + zSloupec);
      if (jiny && stejnySloupec) san += static_cast<char>('1' + (tah.p1 >> 4));
    }
    if (bere) san += 'x';
    san += PoleNaText(naSloupec, tah.p2 >> 4);
    if (tah.promena != 0) san += std::string("=") + "PNBRQK"[std::abs(tah.promena) - 1];
  }
  Tpozice dalsi = pozice;
  ProvedTah(dalsi, tah);
  TTahy odpovedi;
  if (GenerujTahy(dalsi, odpovedi)) san += odpovedi.poctah == 0 ? "#" : "+";
  return san;
}
