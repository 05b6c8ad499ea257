#include "tools/book/game_book.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <exception>
#include <unordered_map>

#include "core/rutiny.h"
#include "core/rychle.h"
#include "tools/book/book_builder.h"
#include "tools/book/notation.h"

namespace {

constexpr std::uint32_t Zadny = 0xFFFFFFFF;
constexpr int BituFiltru = 24;  // 16 MiB of one-byte counts

std::uint64_t Promichej(std::uint64_t hodnota) noexcept {
  hodnota ^= hodnota >> 30;
  hodnota *= 0xBF58476D1CE4E5B9ull;
  hodnota ^= hodnota >> 27;
  hodnota *= 0x94D049BB133111EBull;
  return hodnota ^ (hodnota >> 31);
}

std::uint64_t HashPozice(const Tpozice& pozice) noexcept {
  std::uint64_t hash = 0;
  for (int i = 0; i < 8; ++i) {
    std::uint64_t slovo;
    std::memcpy(&slovo, pozice.sch + 8 * i, 8);
    hash = Promichej(hash ^ slovo) + static_cast<std::uint64_t>(i);
  }
  std::uint16_t stav;
  std::memcpy(&stav, &pozice.stav, 2);
  return Promichej(hash ^ stav);
}

struct THashPozice {
  std::size_t operator()(const Tpozice& pozice) const noexcept { return HashPozice(pozice); }
};
struct TRovnePozice {
  bool operator()(const Tpozice& prvni, const Tpozice& druha) const noexcept { return StejnePozice(prvni, druha); }
};

// The game's result from White's view: 2 a win, 1 a draw, 0 a loss; -1 unknown.
int Vysledek(const TPartiePGN& partie) {
  const std::string& text = !partie.konec.empty() && partie.konec != "*" ? partie.konec : partie.result;
  if (text == "1-0") return 2;
  if (text == "1/2-1/2") return 1;
  if (text == "0-1") return 0;
  return -1;
}

bool BilyTahne(const Tpozice& pozice) { return (pozice.stav.b & bBilyTahne) != 0; }

// Whether the text is well-formed UTF-8.
bool JeUtf8(const std::string& text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto bajt = static_cast<unsigned char>(text[i]);
    std::size_t delka = bajt < 0x80                    ? 1
                        : bajt >= 0xC2 && bajt <= 0xDF ? 2
                        : bajt >= 0xE0 && bajt <= 0xEF ? 3
                        : bajt >= 0xF0 && bajt <= 0xF4 ? 4
                                                       : 0;
    if (delka == 0 || i + delka > text.size()) return false;
    for (std::size_t k = 1; k < delka; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    i += delka;
  }
  return true;
}

// A game played through as far as the book looks.
struct TPrubeh {
  std::vector<std::pair<Tpozice, TTah1>> tahy;  // each position and the move played from it
  std::string chyba;                            // why the game ends early, or is skipped
  bool vynechana = false;                       // no start position: nothing of it counts
};

void Zahraj(const TPartiePGN& partie, TPrubeh& prubeh) {
  prubeh.tahy.clear();
  prubeh.chyba.clear();
  prubeh.vynechana = false;
  Tpozice pozice = ZakladniPozice;
  int prvniCislo = 1;
  if (!partie.variant.empty() && partie.variant != "Standard" && partie.variant != "standard" &&
      partie.variant != "chess" && partie.variant != "Chess") {
    prubeh.chyba = "variant '" + partie.variant + "' is not chess";
    prubeh.vynechana = true;
    return;
  }
  if (!partie.fen.empty()) {
    std::string stiznosti;
    try {
      stiznosti = CtiFEN(partie.fen, pozice);
    } catch (const std::exception& chyba) {
      stiznosti = chyba.what();
    }
    if (!stiznosti.empty() || !JePoziceCitelna(pozice)) {
      if (!stiznosti.empty() && stiznosti.back() == '\n') stiznosti.pop_back();
      for (char& znak : stiznosti)
        if (znak == '\n') znak = ';';
      prubeh.chyba = "cannot read its FEN '" + partie.fen + "': " + stiznosti;
      prubeh.vynechana = true;
      return;
    }
    // The move number of the FEN's sixth field, for the reports.
    std::size_t pole = 0, poz = 0;
    while (pole < 5 && poz < partie.fen.size()) {
      poz = partie.fen.find(' ', poz);
      if (poz == std::string::npos) break;
      poz = partie.fen.find_first_not_of(' ', poz);
      ++pole;
    }
    if (pole == 5 && poz != std::string::npos) prvniCislo = std::max(1, std::atoi(partie.fen.c_str() + poz));
  }
  const int polovina = BilyTahne(pozice) ? 0 : 1;
  for (std::size_t i = 0; i < partie.tahy.size(); ++i) {
    const std::string& text = partie.tahy[i];
    TTah1 tah;
    try {
      tah = CtiTah(text, pozice);
    } catch (const ETah& chyba) {
      const char* proc = chyba.Vada == TVadaTahu::Nejednoznacny ? " is ambiguous" : " is not a legal move";
      prubeh.chyba = "move " + std::to_string(prvniCislo + static_cast<int>((i + polovina) / 2)) + ": " + text + proc;
      return;
    } catch (const std::exception& chyba) {
      prubeh.chyba = "move " + std::to_string(prvniCislo + static_cast<int>((i + polovina) / 2)) + ": " + text + ": " +
                     chyba.what();
      return;
    }
    prubeh.tahy.emplace_back(pozice, tah);
    ProvedTah(pozice, tah);
  }
}

}  // namespace

std::string NazevZTagu(const std::string& text) {
  if (JeUtf8(text)) return ZkratNazev(text);
  std::string utf8;
  for (const char znak : text) {
    const auto bajt = static_cast<unsigned char>(znak);
    if (bajt < 0x80) {
      utf8 += znak;
    } else {
      utf8 += static_cast<char>(0xC0 | (bajt >> 6));
      utf8 += static_cast<char>(0x80 | (bajt & 0x3F));
    }
  }
  return ZkratNazev(utf8);
}

struct TKnihaPartii::TData {
  // One move of a position, in a list per position.
  struct TTahPozice {
    TTah1 tah;
    TStatistikaTahu statistika;
    std::uint32_t dalsi = Zadny;
  };
  struct TUzel {
    std::uint32_t id = 0;  // the order the positions were first met in
    // The nearest position with an entry before it on the game that first reached it.
    std::uint32_t rodic = Zadny;
    std::uint32_t prvniTah = Zadny;
    std::uint32_t her = 0;  // games that reached it
    // The first name of each kind met here and its count, kept in the entry: most positions only
    // ever see one name, and then the shared table below holds nothing for them.
    std::uint32_t jmeno[2] = {Zadny, Zadny};
    std::uint32_t pocetJmena[2] = {0, 0};
  };

  TNastaveniPartii nastaveni;
  std::vector<std::uint8_t> filtr;  // the first pass's counts; empty for one pass
  std::unordered_map<Tpozice, TUzel, THashPozice, TRovnePozice> uzly;
  std::vector<const std::pair<const Tpozice, TUzel>*> poradi;  // by id
  std::vector<TTahPozice> tahy;
  // Names: each distinct text once; the counts of the other names per position, kind (0 the full
  // name, 1 the Opening alone) and name, keyed id << 33 | kind << 32 | name.
  std::unordered_map<std::string, std::uint32_t> cislaJmen;
  std::vector<std::string> jmena;
  std::unordered_map<std::uint64_t, std::uint32_t> pocetJmen;
  TPrubeh prubeh;  // reused from game to game
  std::vector<std::uint64_t> videne;

  void Napocitej(TUzel& uzel, int druh, std::uint32_t jmeno) {
    if (uzel.jmeno[druh] == Zadny) uzel.jmeno[druh] = jmeno;
    if (uzel.jmeno[druh] == jmeno)
      ++uzel.pocetJmena[druh];
    else
      ++pocetJmen[std::uint64_t{uzel.id} << 33 | std::uint64_t(druh) << 32 | jmeno];
  }

  std::uint32_t Jmeno(const std::string& text) {
    const auto [misto, nove] = cislaJmen.try_emplace(text, static_cast<std::uint32_t>(jmena.size()));
    if (nove) jmena.push_back(text);
    return misto->second;
  }

  // The two cells of a position in the first pass's table.
  std::array<std::size_t, 2> Bunky(const Tpozice& pozice) const {
    const std::uint64_t hash = HashPozice(pozice);
    const std::size_t maska = (std::size_t{1} << BituFiltru) - 1;
    return {static_cast<std::size_t>(hash) & maska, static_cast<std::size_t>(hash >> 40) & maska};
  }
  int Pocet(const Tpozice& pozice) const {
    const auto [prvni, druha] = Bunky(pozice);
    return std::min(filtr[prvni], filtr[druha]);
  }

  // The first occurrence of each position in the game, in order.
  template <typename TAkce>
  void ProKazdouPozici(TAkce&& akce) {
    videne.clear();
    for (std::size_t i = 0; i < prubeh.tahy.size(); ++i) {
      const std::uint64_t hash = HashPozice(prubeh.tahy[i].first);
      bool opakovana = false;
      for (std::size_t j = 0; j < i && !opakovana; ++j)
        opakovana = videne[j] == hash && StejnePozice(prubeh.tahy[j].first, prubeh.tahy[i].first);
      videne.push_back(hash);
      if (!opakovana) akce(prubeh.tahy[i].first, prubeh.tahy[i].second);
    }
  }
};

TKnihaPartii::TKnihaPartii(const TNastaveniPartii& nastaveni) : F(std::make_unique<TData>()) {
  F->nastaveni = nastaveni;
  if (nastaveni.minHer >= 2) F->filtr.assign(std::size_t{1} << BituFiltru, 0);
}

TKnihaPartii::~TKnihaPartii() = default;

bool TKnihaPartii::DvaPruchody() const noexcept { return !F->filtr.empty(); }

void TKnihaPartii::Spocitej(const TPartiePGN& partie) {
  Zahraj(partie, F->prubeh);
  F->ProKazdouPozici([&](const Tpozice& pozice, const TTah1&) {
    // Both cells at the lower count go up: the smaller of the two never counts too few.
    const auto [prvni, druha] = F->Bunky(pozice);
    const std::uint8_t nejmene = std::min(F->filtr[prvni], F->filtr[druha]);
    if (nejmene == 255) return;
    if (F->filtr[prvni] == nejmene) ++F->filtr[prvni];
    if (F->filtr[druha] == nejmene) ++F->filtr[druha];
  });
}

std::string TKnihaPartii::Pridej(const TPartiePGN& partie) {
  TData& d = *F;
  ++FPrectenych;
  Zahraj(partie, d.prubeh);
  if (d.prubeh.vynechana) {
    ++FVynechanych;
    return d.prubeh.chyba;
  }
  if (!d.prubeh.chyba.empty()) ++FPrerusenych;

  const int vysledek = Vysledek(partie);
  const std::string opening = NazevZTagu(partie.opening);
  std::uint32_t plneJmeno = Zadny, jmenoOtevreni = Zadny;
  if (!opening.empty()) {
    jmenoOtevreni = d.Jmeno(opening);
    const std::string variation = NazevZTagu(partie.variation);
    plneJmeno = variation.empty() ? jmenoOtevreni : d.Jmeno(NazevZTagu(opening + ": " + variation));
  }
  const int prahFiltru = std::min(d.nastaveni.minHer, 255);
  std::uint32_t predchozi = Zadny;  // the game's last position with an entry
  d.ProKazdouPozici([&](const Tpozice& pozice, const TTah1& tah) {
    if (!d.filtr.empty() && d.Pocet(pozice) < prahFiltru) return;
    auto [misto, nova] = d.uzly.try_emplace(pozice);
    TData::TUzel& uzel = misto->second;
    if (nova) {
      uzel.id = static_cast<std::uint32_t>(d.poradi.size());
      uzel.rodic = predchozi;
      d.poradi.push_back(&*misto);
    }
    predchozi = uzel.id;
    ++uzel.her;
    if (plneJmeno != Zadny) {
      d.Napocitej(uzel, 0, plneJmeno);
      d.Napocitej(uzel, 1, jmenoOtevreni);
    }

    // The move, when its side's moves enter.
    const bool bily = BilyTahne(pozice);
    if (d.nastaveni.strana == (bily ? TStrana::Cerna : TStrana::Bila)) return;
    const int body = vysledek < 0 ? -1 : bily ? vysledek : 2 - vysledek;
    if (d.nastaveni.jenUspesne && body < 1) return;
    std::uint32_t* odkaz = &uzel.prvniTah;
    while (*odkaz != Zadny && std::memcmp(&d.tahy[*odkaz].tah, &tah, sizeof tah) != 0) odkaz = &d.tahy[*odkaz].dalsi;
    std::uint32_t cislo = *odkaz;
    if (cislo == Zadny) {
      cislo = *odkaz = static_cast<std::uint32_t>(d.tahy.size());
      d.tahy.push_back({tah, {}, Zadny});  // odkaz may point into the list: not used after this
    }
    TStatistikaTahu& statistika = d.tahy[cislo].statistika;
    ++statistika.hry;
    statistika.pulBody += static_cast<std::uint32_t>(std::max(body, 0));
  });
  return d.prubeh.chyba;
}

void TKnihaPartii::ProKazdyZaznam(const std::function<void(const TZaznamPartii&)>& akce) const {
  const TData& d = *F;
  // The names: a majority name of the position itself, else the one before it. A position's
  // entry is always made after the entry before it, so one walk in id order settles them all.
  std::vector<std::uint32_t> vlastni(d.poradi.size() * 2, Zadny);
  for (std::size_t id = 0; id < d.poradi.size(); ++id) {
    const TData::TUzel& uzel = d.poradi[id]->second;
    for (int druh = 0; druh < 2; ++druh)
      if (2 * std::uint64_t{uzel.pocetJmena[druh]} > uzel.her) vlastni[2 * id + druh] = uzel.jmeno[druh];
  }
  for (const auto& [klic, pocet] : d.pocetJmen) {
    const std::size_t id = static_cast<std::size_t>(klic >> 33);
    if (2 * std::uint64_t{pocet} > d.poradi[id]->second.her)
      vlastni[2 * id + ((klic >> 32) & 1)] = static_cast<std::uint32_t>(klic & 0xFFFFFFFF);
  }
  std::vector<std::uint32_t> jmeno(d.poradi.size(), Zadny);
  for (std::size_t id = 0; id < d.poradi.size(); ++id) {
    const std::uint32_t rodic = d.poradi[id]->second.rodic;
    jmeno[id] = vlastni[2 * id] != Zadny       ? vlastni[2 * id]
                : vlastni[2 * id + 1] != Zadny ? vlastni[2 * id + 1]
                : rodic != Zadny               ? jmeno[rodic]
                                               : Zadny;
  }

  // The positions in key order; each record is made when its turn comes, so that a big book is
  // never held twice.
  std::vector<const std::pair<const Tpozice, TData::TUzel>*> vzestupne(d.poradi);
  std::sort(vzestupne.begin(), vzestupne.end(),
            [](const auto* a, const auto* b) { return PorovnejPozice(a->first, b->first) < 0; });
  std::vector<const TData::TTahPozice*> kandidati;
  std::vector<TTah1> tahy;
  for (const auto* prvek : vzestupne) {
    const auto& [pozice, uzel] = *prvek;
    kandidati.clear();
    for (std::uint32_t i = uzel.prvniTah; i != Zadny; i = d.tahy[i].dalsi)
      if (d.tahy[i].statistika.hry >= static_cast<std::uint32_t>(std::max(d.nastaveni.minHer, 1)))
        kandidati.push_back(&d.tahy[i]);
    if (kandidati.empty()) continue;
    std::sort(kandidati.begin(), kandidati.end(), [](const TData::TTahPozice* a, const TData::TTahPozice* b) {
      if (a->statistika.pulBody != b->statistika.pulBody) return a->statistika.pulBody > b->statistika.pulBody;
      if (a->statistika.hry != b->statistika.hry) return a->statistika.hry > b->statistika.hry;
      return std::memcmp(&a->tah, &b->tah, sizeof a->tah) < 0;
    });
    kandidati.resize(std::min<std::size_t>(kandidati.size(), 5));
    tahy.clear();
    TZaznamPartii zaznam{};
    for (std::size_t slot = 0; slot < kandidati.size(); ++slot) {
      tahy.push_back(kandidati[slot]->tah);
      zaznam.statistika[slot] = kandidati[slot]->statistika;
    }
    const std::uint32_t nazev = jmeno[uzel.id];
    zaznam.data = ZaznamKnihy(pozice, tahy, nazev == Zadny ? std::string() : d.jmena[nazev]);
    akce(zaznam);
  }
}

std::vector<TZaznamPartii> TKnihaPartii::Zaznamy() const {
  std::vector<TZaznamPartii> zaznamy;
  ProKazdyZaznam([&](const TZaznamPartii& zaznam) { zaznamy.push_back(zaznam); });
  return zaznamy;
}
