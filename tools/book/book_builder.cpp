#include "tools/book/book_builder.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>

#include "core/rutiny.h"
#include "support/exceptions.h"
#include "tools/book/notation.h"

namespace {

constexpr std::size_t MaxTahuPozice = 5;

struct TMensiPozice {
  bool operator()(const Tpozice& prvni, const Tpozice& druha) const noexcept {
    return PorovnejPozice(prvni, druha) < 0;
  }
};

// A line of the input that has been played through: its positions from the start on.
struct TLinie {
  int radek;
  std::vector<Tpozice> pozice;
};

// A position of the book while it is being built.
struct TUzel {
  std::vector<TTah1> tahy;
  std::size_t linie = 0;                  // the first line through the position
  std::size_t poradi = 0;                 // the position's index on that line
  std::optional<std::string> nazevKonce;  // the name of the first named line that ends here
  int radekKonce = 0;
};

std::string_view Orizni(std::string_view text) {
  const std::size_t zacatek = text.find_first_not_of(" \t");
  if (zacatek == std::string_view::npos) return {};
  return text.substr(zacatek, text.find_last_not_of(" \t") - zacatek + 1);
}

// The line without its comment: from a "#" that starts the line or follows a blank.
std::string_view BezKomentare(std::string_view radek) {
  for (std::size_t i = 0; i < radek.size(); ++i)
    if (radek[i] == '#' && (i == 0 || radek[i - 1] == ' ' || radek[i - 1] == '\t')) return radek.substr(0, i);
  return radek;
}

// The move of a token without its move number; empty for a bare move number or a result.
std::string_view TahTokenu(std::string_view token) {
  if (token == "1-0" || token == "0-1" || token == "1/2-1/2" || token == "*") return {};
  std::size_t cislice = 0;
  while (cislice < token.size() && token[cislice] >= '0' && token[cislice] <= '9') ++cislice;
  if (cislice > 0 && cislice < token.size() && token[cislice] == '.') {
    token.remove_prefix(cislice);
    while (!token.empty() && token.front() == '.') token.remove_prefix(1);
  }
  return token;
}

std::vector<std::string_view> Slova(std::string_view text) {
  std::vector<std::string_view> slova;
  std::size_t pozice = 0;
  while ((pozice = text.find_first_not_of(" \t", pozice)) != std::string_view::npos) {
    const std::size_t konec = std::min(text.find_first_of(" \t", pozice), text.size());
    slova.push_back(text.substr(pozice, konec - pozice));
    pozice = konec;
  }
  return slova;
}

std::string TahyText(const std::vector<TTah1>& tahy) {
  std::string text;
  for (const TTah1& tah : tahy) text += (text.empty() ? "" : " ") + TahNaText(tah);
  return text;
}

}  // namespace

std::string ZkratNazev(std::string_view nazev) {
  std::size_t delka = std::min(nazev.size(), sizeof(string30::znaky));
  if (delka < nazev.size())
    while (delka > 0 && (static_cast<unsigned char>(nazev[delka]) & 0xC0) == 0x80) --delka;
  return std::string(Orizni(nazev.substr(0, delka)));
}

TKnihData ZaznamKnihy(const Tpozice& pozice, const std::vector<TTah1>& tahy, const std::string& nazev) {
  TKnihData data{};
  data.Pozice = pozice;
  for (std::size_t slot = 0; slot < MaxTahuPozice; ++slot)
    data.Tahy[slot] = slot < tahy.size() ? tahy[slot] : TTah1{PrazdnySlot, PrazdnySlot, 0};
  data.Nazev.delka = static_cast<std::uint8_t>(nazev.size());
  std::memcpy(data.Nazev.znaky, nazev.data(), nazev.size());
  return data;
}

TSestava SestavKnihu(std::string_view text) {
  TSestava sestava;
  std::map<Tpozice, TUzel, TMensiPozice> uzly;
  std::vector<TLinie> linie;
  // The node of a position on the line being read, made when the line is the first through it.
  auto uzelNa = [&](const Tpozice& pozice, std::size_t poradi) -> TUzel& {
    const auto [misto, novy] = uzly.try_emplace(pozice);
    if (novy) {
      misto->second.linie = linie.size();
      misto->second.poradi = poradi;
    }
    return misto->second;
  };
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);

  int cisloRadku = 0;
  for (std::size_t zacatek = 0; zacatek < text.size();) {
    std::size_t konec = std::min(text.find('\n', zacatek), text.size());
    std::string_view radek = text.substr(zacatek, konec - zacatek);
    zacatek = konec + 1;
    ++cisloRadku;
    if (!radek.empty() && radek.back() == '\r') radek.remove_suffix(1);
    radek = Orizni(BezKomentare(radek));
    if (radek.empty()) continue;

    const std::size_t strednik = radek.find(';');
    if (strednik == std::string_view::npos) {
      sestava.chyby.push_back({cisloRadku, "expected 'Name; moves'"});
      continue;
    }
    ++sestava.pocetLinii;
    const std::string_view plnyNazev = Orizni(radek.substr(0, strednik));
    const std::string nazev = ZkratNazev(plnyNazev);
    if (nazev.size() < plnyNazev.size())
      sestava.varovani.push_back({cisloRadku, "name '" + std::string(plnyNazev) + "' cut to '" + nazev + "'"});

    // Play the line through; every position on it gets the next move.
    TLinie hrana{cisloRadku, {ZakladniPozice}};
    bool chybna = false;
    for (const std::string_view token : Slova(radek.substr(strednik + 1))) {
      const std::string_view zapis = TahTokenu(token);
      if (zapis.empty()) continue;
      const Tpozice& pozice = hrana.pozice.back();
      TTah1 tah;
      try {
        tah = CtiTah(zapis, pozice);
      } catch (const EConvertError& chyba) {
        sestava.chyby.push_back({cisloRadku, chyba.what()});
        chybna = true;
        break;
      }
      TUzel& uzel = uzelNa(pozice, hrana.pozice.size() - 1);
      const bool znamy = std::any_of(uzel.tahy.begin(), uzel.tahy.end(), [&](const TTah1& jiny) {
        return jiny.p1 == tah.p1 && jiny.p2 == tah.p2 && jiny.promena == tah.promena;
      });
      if (!znamy && uzel.tahy.size() == MaxTahuPozice)
        sestava.varovani.push_back({cisloRadku, "a sixth move '" + std::string(zapis) + "' for " + PoziceNaFEN(pozice) +
                                                    " skipped (it has " + TahyText(uzel.tahy) + ")"});
      else if (!znamy)
        uzel.tahy.push_back(tah);
      Tpozice dalsi = pozice;
      ProvedTah(dalsi, tah);
      hrana.pozice.push_back(dalsi);
    }
    if (chybna) {
      // Kept all the same: the positions before the bad move refer to it.
      linie.push_back(std::move(hrana));
      continue;
    }

    // The position where the line ends carries its name.
    TUzel& posledni = uzelNa(hrana.pozice.back(), hrana.pozice.size() - 1);
    if (!nazev.empty() && !posledni.nazevKonce) {
      posledni.nazevKonce = nazev;
      posledni.radekKonce = cisloRadku;
    } else if (!nazev.empty() && *posledni.nazevKonce != nazev) {
      sestava.varovani.push_back({cisloRadku, "the position is already named '" + *posledni.nazevKonce + "' on line " +
                                                  std::to_string(posledni.radekKonce) + "; '" + nazev + "' ignored"});
    }
    linie.push_back(std::move(hrana));
  }

  // The names, now that every line is known; then the records in key order.
  for (const auto& [pozice, uzel] : uzly) {
    std::string nazev = uzel.nazevKonce.value_or("");
    const TLinie& prvni = linie[uzel.linie];
    for (std::size_t i = uzel.poradi; nazev.empty() && i > 0; --i) {
      const TUzel& predchozi = uzly.at(prvni.pozice[i - 1]);
      if (predchozi.nazevKonce) nazev = *predchozi.nazevKonce;
    }
    sestava.zaznamy.push_back(ZaznamKnihy(pozice, uzel.tahy, nazev));
  }
  return sestava;
}
