#include "core/rutiny.h"

#include <cctype>

#include "core/partie.h"
#include "core/rosady.h"
#include "core/tabulky.h"
#include "support/exceptions.h"

using namespace tabulky;

bool JePoleNapadeno(int x, int y, bool utocnikBily, const TSch& sch) noexcept {
  // The masks are built for the side under attack.
  return utocnikBily ? NapadenoMaskami<false>(VytvorMaskyBoardu<false>(sch), x * 8 + y)
                     : NapadenoMaskami<true>(VytvorMaskyBoardu<true>(sch), x * 8 + y);
}

std::uint64_t NajdiVazby(int kralX, int kralY, const TSch& sch) noexcept {
  if (kralX == ZadnyKral) return 0;
  const int kralPole = kralX * 8 + kralY;
  return sch[kralPole] > 0 ? VazbyMaskami<true>(VytvorMaskyBoardu<true>(sch), kralPole)
                           : VazbyMaskami<false>(VytvorMaskyBoardu<false>(sch), kralPole);
}

TTah2 DoplnTah(const TTah1& tah, const Tpozice& pozice) noexcept {
  return TTah2{tah.p1, tah.p2, tah.promena, pozice.sch[PoleNaIndex(tah.p2)], pozice.stav};
}

void ProvedTah(Tpozice& pozice, const TTah1& tah) noexcept {
  if (pozice.stav.b & bBilyTahne)
    Proved<true>(pozice, PoleNaIndex(tah.p1), PoleNaIndex(tah.p2), tah.promena);
  else
    Proved<false>(pozice, PoleNaIndex(tah.p1), PoleNaIndex(tah.p2), tah.promena);
}

void VratTah(Tpozice& pozice, const TTah2& tah) noexcept {
  // The colour that made the move is the one not to move now.
  if (pozice.stav.b & bBilyTahne)
    Vrat<false>(pozice, PoleNaIndex(tah.p1), PoleNaIndex(tah.p2), tah.promena, tah.bere, tah.stav);
  else
    Vrat<true>(pozice, PoleNaIndex(tah.p1), PoleNaIndex(tah.p2), tah.promena, tah.bere, tah.stav);
}

namespace {

// One whole UTF-8 character starting at text[pozice], for messages.
std::string Znak(std::string_view text, std::size_t pozice) {
  std::size_t delka = 1;
  const auto prvni = static_cast<unsigned char>(text[pozice]);
  if (prvni >= 0xF0)
    delka = 4;
  else if (prvni >= 0xE0)
    delka = 3;
  else if (prvni >= 0xC0)
    delka = 2;
  // A sequence cut short ends before the first byte that does not continue it.
  std::size_t konec = pozice + 1;
  while (konec < text.size() && konec < pozice + delka && (static_cast<unsigned char>(text[konec]) & 0xC0) == 0x80)
    ++konec;
  return std::string(text.substr(pozice, konec - pozice));
}

[[noreturn]] void NeznamePismeno(const std::string& pismeno) {
  throw EConvertError("Invalid figure letter (" + pismeno + ").");
}

bool JeMezera(char znak) { return znak == ' ' || znak == '\t'; }
bool JeCislice(char znak) { return znak >= '0' && znak <= '9'; }
// The character at text[pozice] belongs to the letter class: A-Z, a-z, the underscore and every
// character above U+00FF. U+0080-U+00FF (two-byte sequences led by C2 or C3) and bytes that
// start no valid sequence are classes of their own, like the other ASCII characters.
bool JePismeno(std::string_view text, std::size_t pozice) {
  const auto kod = static_cast<unsigned char>(text[pozice]);
  if (kod < 0x80) return (kod >= 'A' && kod <= 'Z') || (kod >= 'a' && kod <= 'z') || kod == '_';
  return kod >= 0xC4 && kod <= 0xF4;
}
char Velke(char znak) { return znak >= 'a' && znak <= 'z' ? static_cast<char>(znak - 32) : znak; }

// Reads a run of digits; values beyond any sensible count saturate instead of overflowing.
std::int64_t CtiCislo(std::string_view text, std::size_t& pozice) {
  std::int64_t cislo = 0;
  for (; pozice < text.size() && JeCislice(text[pozice]); ++pozice)
    cislo = cislo > 1'000'000'000'000 ? cislo : cislo * 10 + (text[pozice] - '0');
  return cislo;
}

}  // namespace

std::int8_t PismenoNaFiguru(char pismeno) {
  switch (pismeno) {
    case 'P':
    case 'p': return pesec;
    case 'N':
    case 'n': return kun;
    case 'B':
    case 'b': return strelec;
    case 'R':
    case 'r': return vez;
    case 'Q':
    case 'q': return dama;
    case 'K':
    case 'k': return kral;
    default: NeznamePismeno(std::string(1, pismeno));
  }
}

std::string PoleNaText(int x, int y) { return std::string{static_cast<char>('a' + x), static_cast<char>('1' + y)}; }

std::string TahNaText(const TTah1& tah) {
  std::string text = PoleNaText(tah.p1 & 15, tah.p1 >> 4) + PoleNaText(tah.p2 & 15, tah.p2 >> 4);
  if (tah.promena != 0) {
    const int druh = tah.promena < 0 ? -tah.promena : tah.promena;
    if (druh <= 6) text += "pnbrqk"[druh - 1];
  }
  return text;
}

TTah1 TextNaTah(std::string_view text, bool cerny) {
  // Squares must lie on the board: a move with an off-board square must never reach a position.
  auto pole = [&](std::size_t pozice) -> std::uint8_t {
    const char pismeno = Velke(text[pozice]), cislice = text[pozice + 1];
    if (pismeno < 'A' || pismeno > 'H' || cislice < '1' || cislice > '8')
      throw EConvertError("Invalid move format:" + std::string(text));
    return static_cast<std::uint8_t>((pismeno - 'A') + 16 * (cislice - '1'));
  };
  if (text.size() < 4) throw EConvertError("Invalid move format:" + std::string(text));
  TTah1 tah{pole(0), pole(2), 0};
  if (text.size() >= 5) {
    if (static_cast<unsigned char>(text[4]) >= 0x80) NeznamePismeno(Znak(text, 4));
    const std::int8_t druh = PismenoNaFiguru(text[4]);
    tah.promena = cerny ? static_cast<std::int8_t>(-druh) : druh;
  }
  return tah;
}

TTah1 TextNaTahVPozici(std::string_view text, const Tpozice& pozice) {
  const bool bily = (pozice.stav.b & bBilyTahne) != 0;
  const bool mala = text == "O-O" || text == "0-0";
  if (!mala && text != "O-O-O" && text != "0-0-0") return TextNaTah(text, !bily);
  const TRosady& rosady = RosadyPartie;
  const int rada = bily ? 0 : 7;
  const int kralX = rosady.Kral[bily] >= 0 ? rosady.Kral[bily] : 4;
  int cilX = kralX;
  if (!rosady.Chess960)
    cilX = KralPoRosade(mala);
  else if (const int vezX = mala ? rosady.MalaVez[bily] : rosady.VelkaVez[bily]; vezX >= 0)
    cilX = vezX;
  return TTah1{static_cast<std::uint8_t>(kralX + 16 * rada), static_cast<std::uint8_t>(cilX + 16 * rada), 0};
}

// Reads the fields into the position and the fifty-move counter into pultahu; the caller stores
// the counter only when the reading did not raise.
static std::string CtiPoleFEN(std::string_view text, Tpozice& pozice, std::int64_t& pultahu, std::string& rosady) {
  std::string zpravy;
  auto zprava = [&](const std::string& radek) { zpravy += radek + "\n"; };
  std::size_t pos = 0;
  const std::size_t delka = text.size();
  auto konec = [&] { return pos >= delka; };
  auto preskocMezery = [&] {
    while (pos < delka && JeMezera(text[pos])) ++pos;
  };

  // 1. Reset.
  pozice = Tpozice{};
  pozice.stav.mimoch = ZadnyMimochod;
  pultahu = 100;
  preskocMezery();
  if (pos + 1 >= delka) return zpravy;

  // 2. Placement, from the eighth rank down.
  std::int64_t sloupec = 0;
  int rada = 7;
  while (pos < delka) {
    const char znak = text[pos];
    if (JeMezera(znak)) break;
    if (JeCislice(znak)) {
      sloupec += CtiCislo(text, pos);
    } else if (znak == '/') {
      if (sloupec < 8) zprava("Row " + std::to_string(rada + 1) + " too short");
      if (sloupec > 8) zprava("Row " + std::to_string(rada + 1) + " too long");
      if (rada > 0)
        --rada;
      else
        zprava("Too many rows.");
      sloupec = 0;
      ++pos;
    } else if (znak == '?' || znak == '-') {
      ++sloupec;
      ++pos;
    } else if (JePismeno(text, pos)) {
      if (static_cast<unsigned char>(znak) >= 0x80) NeznamePismeno(Znak(text, pos));
      const std::int8_t druh = PismenoNaFiguru(znak);
      if (sloupec < 8) pozice.sch[sloupec * 8 + rada] = Velke(znak) == znak ? druh : static_cast<std::int8_t>(-druh);
      ++sloupec;
      ++pos;
    } else {
      zprava("Piece, integer or '/' expected but " + Znak(text, pos) + " found");
      pos += Znak(text, pos).size();
    }
  }
  if (rada > 0) zprava("Less that 8 rows");

  // 3. Side to move.
  preskocMezery();
  if (konec()) return zpravy;
  if (text[pos] == 'w') {
    pozice.stav.b |= bBilyTahne;
    ++pos;
  } else if (text[pos] == 'b') {
    ++pos;
  } else {
    zprava("Side specification w or b required.");
  }

  // 4. Castling rights: the letters are collected here and read against the board afterwards; a
  // field that ends the text keeps its last letter.
  if (konec()) return zpravy;
  preskocMezery();
  for (; pos < delka; ++pos) {
    const char znak = text[pos], velke = Velke(znak);
    if (velke != 'K' && velke != 'Q' && (velke < 'A' || velke > 'H') && znak != '-') break;
    rosady += znak;
  }

  // 5. En-passant file; a letter outside a-h means no en-passant file.
  if (konec()) return zpravy;
  preskocMezery();
  if (pos < delka && text[pos] == '-') {
    ++pos;
  } else if (pos < delka && JePismeno(text, pos)) {
    if (pos + 1 == delka) return zpravy;
    const char soubor = Velke(text[pos]);
    if (soubor >= 'A' && soubor <= 'H')
      pozice.stav.mimoch = static_cast<std::int8_t>(soubor - 'A');
    else
      zprava("ep square expected");
    pos += 2;
  } else {
    zprava("ep square expected");
    if (pos < delka) pos += Znak(text, pos).size();
  }

  // 6. Halfmove clock.
  if (konec()) return zpravy;
  preskocMezery();
  if (konec()) return zpravy;
  if (JeCislice(text[pos])) {
    pultahu = 100 - CtiCislo(text, pos);
    ++pos;
  }

  // 7. Fullmove number: checked, not kept.
  if (konec()) return zpravy;
  if (JeCislice(text[pos]) && CtiCislo(text, pos) < 1) zprava("Game offset out of range");
  return zpravy;
}

// The castling field read against the board, as Shredder-FEN (the rooks' files, "HAha") or
// X-FEN ("KQkq" for the outermost rook on that side of the king, a file letter where another
// rook stands further out). A right stands for the king on its first rank and the rook it names;
// a right without them is dropped, since interfaces often send "KQkq" loosely and a right left
// in place would let the generator make a move the rules do not allow. Standard chess castles
// with the king on e and the rooks on a and h only: a file letter that names another rook is
// refused there with an exception, rather than read as a position with other rights.
static TRosady CtiRosady(const std::string& pole, Tpozice& pozice, bool chess960) {
  TRosady rosady{chess960, {-1, -1}, {-1, -1}, {-1, -1}};
  pozice.stav.b &= static_cast<std::uint8_t>(~15);
  for (const char znak : pole) {
    if (znak == '-') continue;
    const bool bily = Velke(znak) == znak;
    const int rada = bily ? 0 : 7;
    const std::int8_t znamenko = bily ? 1 : -1;
    auto je = [&](int x, std::int8_t druh) { return pozice.sch[x * 8 + rada] == znamenko * druh; };
    int kralX = 0;
    while (kralX < 8 && !je(kralX, kral)) ++kralX;
    if (kralX == 8) continue;
    int vezX = -1;
    bool kralovska = Velke(znak) == 'K';
    if (Velke(znak) == 'K') {
      for (int x = 7; x > kralX && vezX < 0; --x)
        if (je(x, vez)) vezX = x;
    } else if (Velke(znak) == 'Q') {
      for (int x = 0; x < kralX && vezX < 0; ++x)
        if (je(x, vez)) vezX = x;
    } else {
      const int x = Velke(znak) - 'A';
      kralovska = x > kralX;
      if (!chess960 && x != 0 && x != 7)
        throw EConvertError("Castling field '" + pole + "' names the rook on " + PoleNaText(x, rada) +
                            ": castling with it needs Chess960.");
      if (je(x, vez)) vezX = x;
    }
    if (vezX < 0 || (!chess960 && (kralX != 4 || vezX != (kralovska ? 7 : 0)))) continue;
    pozice.stav.b |=
        bily ? (kralovska ? bBileMaleRosada : bBileVelkeRosada) : (kralovska ? bCerneMaleRosada : bCerneVelkeRosada);
    rosady.Kral[bily] = static_cast<std::int8_t>(kralX);
    (kralovska ? rosady.MalaVez : rosady.VelkaVez)[bily] = static_cast<std::int8_t>(vezX);
  }
  return chess960 ? rosady : StandardniRosady;
}

// An en-passant file that the board cannot back is dropped: it needs the pawn that has just
// advanced two squares with the two squares behind it empty.
static void OpravMimochod(Tpozice& pozice) noexcept {
  const TSch& sch = pozice.sch;
  const int soubor = pozice.stav.mimoch;
  if (soubor < 0 || soubor > 7) {
    pozice.stav.mimoch = ZadnyMimochod;
    return;
  }
  const bool bily = (pozice.stav.b & bBilyTahne) != 0;
  // The pawn stands on its fourth rank; the square it crossed and the one it came from are empty.
  const int pesecRada = bily ? 4 : 3, krok = bily ? 1 : -1;
  if (sch[soubor * 8 + pesecRada] != (bily ? -pesec : pesec) || sch[soubor * 8 + pesecRada + krok] != 0 ||
      sch[soubor * 8 + pesecRada + 2 * krok] != 0)
    pozice.stav.mimoch = ZadnyMimochod;
}

std::string CtiFEN(std::string_view text, Tpozice& pozice, TRosady& rosady) {
  // A text refused for an unknown piece letter or a castling field leaves the counter of the
  // position kept so far.
  std::int64_t pultahu = 100;
  std::string poleRosad;
  std::string zpravy = CtiPoleFEN(text, pozice, pultahu, poleRosad);
  rosady = CtiRosady(poleRosad, pozice, rosady.Chess960);
  PultahuDoRemizy = pultahu;
  OpravMimochod(pozice);
  return zpravy;
}

std::string CtiFEN(std::string_view text, Tpozice& pozice) {
  TRosady rosady = StandardniRosady;
  return CtiFEN(text, pozice, rosady);
}

std::string PoziceNaFEN(const Tpozice& pozice) {
  std::string fen;
  for (int rada = 7; rada >= 0; --rada) {
    int prazdnych = 0;
    for (int sloupec = 0; sloupec < 8; ++sloupec) {
      const std::int8_t figura = pozice.sch[sloupec * 8 + rada];
      if (figura == 0) {
        ++prazdnych;
        continue;
      }
      if (prazdnych > 0) fen += static_cast<char>('0' + prazdnych);
      prazdnych = 0;
      if (figura >= -kral && figura <= kral) {
        const char pismeno = " PNBRQK"[figura < 0 ? -figura : figura];
        fen += figura > 0 ? pismeno : static_cast<char>(std::tolower(static_cast<unsigned char>(pismeno)));
      } else {
        fen += '?';
      }
    }
    if (prazdnych > 0) fen += static_cast<char>('0' + prazdnych);
    if (rada > 0) fen += '/';
  }
  const std::uint8_t b = pozice.stav.b;
  fen += (pozice.stav.b & bBilyTahne) != 0 ? " w " : " b ";
  // X-FEN: in Chess960 a rook with another one further out on its side goes by its file.
  const TRosady& rosady = RosadyPartie;
  auto pravo = [&](std::uint8_t bit, bool bily, bool kralovska) {
    if (!(b & bit)) return;
    char pismeno = kralovska ? 'K' : 'Q';
    if (rosady.Chess960) {
      const int rada = bily ? 0 : 7, smer = kralovska ? 1 : -1;
      const int vezX = kralovska ? rosady.MalaVez[bily] : rosady.VelkaVez[bily];
      for (int x = vezX + smer; x >= 0 && x < 8; x += smer)
        if (pozice.sch[x * 8 + rada] == (bily ? vez : -vez)) pismeno = static_cast<char>('A' + vezX);
    }
    fen += bily ? pismeno : static_cast<char>(std::tolower(static_cast<unsigned char>(pismeno)));
  };
  pravo(bBileMaleRosada, true, true);
  pravo(bBileVelkeRosada, true, false);
  pravo(bCerneMaleRosada, false, true);
  pravo(bCerneVelkeRosada, false, false);
  if ((b & 15) == 0) fen += '-';
  const int mimoch = pozice.stav.mimoch;
  if (mimoch >= 0 && mimoch <= 7) {
    // The square behind the pawn that has just advanced: rank 3 when Black is to move.
    fen += ' ';
    fen += static_cast<char>('a' + mimoch);
    fen += (pozice.stav.b & bBilyTahne) != 0 ? '6' : '3';
  } else {
    fen += " -";
  }
  return fen;
}
