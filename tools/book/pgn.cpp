#include "tools/book/pgn.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace {

bool JeMezera(char znak) { return znak == ' ' || znak == '\t' || znak == '\v' || znak == '\f'; }
bool JeCislice(char znak) { return znak >= '0' && znak <= '9'; }

bool JeVysledek(std::string_view token) {
  return token == "1-0" || token == "0-1" || token == "1/2-1/2" || token == "*";
}

// The token without a leading move number ("12.", "12...", "..."); annotation glyphs alone
// ("!?", "$14") give nothing.
std::string_view BezCisla(std::string_view token) {
  std::size_t cislice = 0;
  while (cislice < token.size() && JeCislice(token[cislice])) ++cislice;
  if (cislice == token.size() && cislice > 0) return {};  // a bare number: a move number without dots
  if (cislice < token.size() && token[cislice] == '.') {
    token.remove_prefix(cislice);
    while (!token.empty() && token.front() == '.') token.remove_prefix(1);
  }
  if (!token.empty() && token.front() == '$') return {};
  if (token.find_first_not_of("!?") == std::string_view::npos) return {};
  return token;
}

// Whether the token at `od` of the line is the number of White's first move ("1." alone or glued
// to the move, "1.e4"), and not "1." before Black's first move after a comment ("1. ... e5").
bool JePrvniTahBileho(std::string_view radek, std::size_t od, std::size_t konec) {
  const std::string_view token = radek.substr(od, konec - od);
  if (token.size() < 2 || token[0] != '1' || token[1] != '.') return false;
  if (token.size() > 2) return token[2] != '.';
  const std::size_t dalsi = radek.find_first_not_of(" \t\v\f", konec);
  return dalsi == std::string_view::npos || radek.substr(dalsi, 2) != "..";
}

// Whether the text starts with a tag pair's name and the quote of its value: '[Name "'.
bool JeTagPar(std::string_view text) {
  std::size_t poz = 1;
  while (poz < text.size() && (std::isalnum(static_cast<unsigned char>(text[poz])) || text[poz] == '_')) ++poz;
  if (poz == 1) return false;
  const std::size_t jmeno = poz;
  while (poz < text.size() && JeMezera(text[poz])) ++poz;
  return poz > jmeno && poz < text.size() && text[poz] == '"';
}

}  // namespace

bool TCtecPGN::DalsiRadek() {
  if (!std::getline(FVstup, FRadek)) return false;
  if (!FRadek.empty() && FRadek.back() == '\r') FRadek.pop_back();
  if (FPrvniRadek && FRadek.compare(0, 3, "\xEF\xBB\xBF") == 0) FRadek.erase(0, 3);
  FPrvniRadek = false;
  FPoz = 0;
  // An escape line: another program's private data.
  if (!FKomentar && !FRadek.empty() && FRadek.front() == '%') FPoz = FRadek.size();
  return true;
}

void TCtecPGN::CtiTagy(TPartiePGN& partie) {
  // Every tag pair on the line: [Name "Value"].
  while (true) {
    const std::size_t zacatek = FRadek.find('[', FPoz);
    if (zacatek == std::string::npos) break;
    std::size_t poz = zacatek + 1;
    while (poz < FRadek.size() && JeMezera(FRadek[poz])) ++poz;
    const std::size_t jmenoOd = poz;
    while (poz < FRadek.size() && !JeMezera(FRadek[poz]) && FRadek[poz] != '"' && FRadek[poz] != ']') ++poz;
    const std::string jmeno = FRadek.substr(jmenoOd, poz - jmenoOd);
    const std::size_t uvozovky = FRadek.find('"', poz);
    std::string hodnota;
    poz = uvozovky == std::string::npos ? FRadek.size() : uvozovky + 1;
    for (; poz < FRadek.size() && FRadek[poz] != '"'; ++poz) {
      if (FRadek[poz] == '\\' && poz + 1 < FRadek.size()) ++poz;
      hodnota += FRadek[poz];
    }
    const std::size_t konec = FRadek.find(']', poz);
    FPoz = konec == std::string::npos ? FRadek.size() : konec + 1;
    if (jmeno == "Opening")
      partie.opening = hodnota;
    else if (jmeno == "Variation")
      partie.variation = hodnota;
    else if (jmeno == "Result")
      partie.result = hodnota;
    else if (jmeno == "FEN")
      partie.fen = hodnota;
    else if (jmeno == "SetUp")
      partie.setUp = hodnota;
    else if (jmeno == "Variant")
      partie.variant = hodnota;
  }
  FPoz = FRadek.size();
}

bool TCtecPGN::Dalsi(TPartiePGN& partie) {
  partie = TPartiePGN{};
  bool obsah = false;       // tags or movetext seen
  bool tahovyText = false;  // movetext seen: a tag line now starts the next game
  int hloubka = 0;          // of nested variations
  while (true) {
    if (FPoz >= FRadek.size()) {
      if (!DalsiRadek()) break;
      FNovyRadek = true;
      continue;
    }
    if (FNovyRadek) {
      FNovyRadek = false;
      const std::size_t prvni = FRadek.find_first_not_of(" \t");
      if (prvni != std::string::npos && FRadek[prvni] == '[') {
        // A brace or a parenthesis that a game left open ends where a tag pair begins.
        const bool tagPar = JeTagPar(std::string_view(FRadek).substr(prvni));
        if (tagPar) {
          FKomentar = false;
          hloubka = 0;
        }
        if (!FKomentar && hloubka == 0) {
          if (tahovyText && tagPar) {
            FNovyRadek = true;  // the line stays for the next game
            break;
          }
          if (tahovyText) {
            FPoz = FRadek.size();  // bracketed data amid the moves ("[%clk 0:05]"): passed over
            continue;
          }
          FPoz = prvni;
          CtiTagy(partie);
          obsah = true;
          continue;
        }
      }
    }
    const char znak = FRadek[FPoz];
    if (FKomentar) {
      const std::size_t konec = FRadek.find('}', FPoz);
      FKomentar = konec == std::string::npos;
      FPoz = FKomentar ? FRadek.size() : konec + 1;
      continue;
    }
    if (JeMezera(znak)) {
      ++FPoz;
      continue;
    }
    // Every byte that ends a token is taken here, a stray "}" too, so that a token is never empty.
    if (znak == '{' || znak == '}' || znak == ';' || znak == '(' || znak == ')') {
      if (znak == '{') FKomentar = true;
      if (znak == ';') FPoz = FRadek.size() - 1;
      if (znak == '(') ++hloubka;
      if (znak == ')' && hloubka > 0) --hloubka;
      ++FPoz;
      continue;
    }
    const std::size_t konec = std::min(FRadek.find_first_of(" \t\v\f{};()", FPoz + 1), FRadek.size());
    const std::string_view token = std::string_view(FRadek).substr(FPoz, konec - FPoz);
    if (hloubka == 0 && !(partie.tahy.empty() && partie.dalsichTahu == 0) && JePrvniTahBileho(FRadek, FPoz, konec))
      break;  // a game without a result ended before it: the token stays for the next game
    FPoz = konec;
    if (hloubka > 0) continue;
    obsah = tahovyText = true;
    if (JeVysledek(token)) {
      partie.konec = token;
      break;
    }
    const std::string_view tah = BezCisla(token);
    if (tah.empty()) continue;
    if (partie.tahy.size() < FMaxTahu)
      partie.tahy.emplace_back(tah);
    else
      ++partie.dalsichTahu;
  }
  if (!obsah) return false;
  partie.cislo = ++FCislo;
  return true;
}
