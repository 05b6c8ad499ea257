#include "search/knihovna.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <utility>
#include <vector>

#include "core/rychle.h"

namespace {

// Every whole record of the file, in file order; nothing when it is not a readable regular file
// (a folder or a device must not be read as a book).
std::vector<TKnihData> CtiZaznamy(const std::string& soubor) {
  std::error_code chyba;
  if (!std::filesystem::is_regular_file(soubor, chyba)) return {};
  const std::uintmax_t velikost = std::filesystem::file_size(soubor, chyba);
  if (chyba) return {};
  std::ifstream vstup(soubor, std::ios::binary);
  if (!vstup) return {};
  std::vector<TKnihData> zaznamy(static_cast<std::size_t>(velikost / sizeof(TKnihData)));
  vstup.read(reinterpret_cast<char*>(zaznamy.data()), static_cast<std::streamsize>(zaznamy.size() * sizeof(TKnihData)));
  // A file that shrank meanwhile keeps the records that were read whole.
  zaznamy.resize(static_cast<std::size_t>(vstup.gcount()) / sizeof(TKnihData));
  return zaznamy;
}

// The length of the UTF-8 sequence at text[pozice], or 0 when the bytes there do not form one.
std::size_t DelkaUtf8(const std::uint8_t* text, std::size_t delka, std::size_t pozice) {
  const std::uint8_t prvni = text[pozice];
  std::size_t pokracovani;
  if (prvni < 0x80) return 1;
  if (prvni >= 0xC2 && prvni <= 0xDF)
    pokracovani = 1;
  else if (prvni >= 0xE0 && prvni <= 0xEF)
    pokracovani = 2;
  else if (prvni >= 0xF0 && prvni <= 0xF4)
    pokracovani = 3;
  else
    return 0;
  if (pozice + pokracovani >= delka) return 0;
  for (std::size_t k = 1; k <= pokracovani; ++k)
    if ((text[pozice + k] & 0xC0) != 0x80) return 0;
  return pokracovani + 1;
}

}  // namespace

void TKnihovna::otevri(const std::string& soubor) {
  SmazStrom();
  const std::vector<TKnihData> zaznamy = CtiZaznamy(soubor);
  // The middle record of a range first, then its lower half, then its upper half, as a recursive
  // loader would take them; the ranges wait on an explicit stack (half-open: from, to).
  std::vector<std::pair<std::size_t, std::size_t>> useky{{0, zaznamy.size()}};
  while (!useky.empty()) {
    const auto [od, po] = useky.back();
    useky.pop_back();
    if (od >= po) continue;
    const std::size_t stred = od + (po - 1 - od) / 2;
    PridejData(zaznamy[stred]);
    useky.emplace_back(stred + 1, po);
    useky.emplace_back(od, stred);
  }
  Zmeneno = false;
}

void TKnihovna::PridejData(const TKnihData& data) {
  Zmeneno = true;
  ++FNodeCount;
  TKnihStrom** misto = &KnihStrom;
  while (*misto != nullptr) {
    const int porovnani = PorovnejPozice((*misto)->Data.Pozice, data.Pozice);
    if (porovnani == 0) {
      (*misto)->Data = data;
      return;
    }
    misto = porovnani < 0 ? &(*misto)->R : &(*misto)->L;
  }
  *misto = new TKnihStrom{nullptr, nullptr, data};
}

const TKnihData* TKnihovna::DejData(const Tpozice& pozice) const noexcept {
  const TKnihStrom* uzel = KnihStrom;
  while (uzel != nullptr) {
    const int porovnani = PorovnejPozice(uzel->Data.Pozice, pozice);
    if (porovnani == 0) return &uzel->Data;
    uzel = porovnani < 0 ? uzel->R : uzel->L;
  }
  return nullptr;
}

void TKnihovna::DejTahy(const Tpozice& pozice, TTahy& tahy, std::string& nazev) {
  // 1. Nothing yet.
  nazev.clear();
  tahy.poctah = 0;
  // 2. The position's record.
  const TKnihData* data = DejData(pozice);
  if (data == nullptr) return;
  // 3. The name.
  nazev = NazevNaText(data->Nazev);
  // 4. The occupied slots.
  int pocet = 0;
  for (const TTah1& tah : data->Tahy) pocet += tah.p1 != PrazdnySlot;
  // 5. Slot order rotated by a random amount: the k-th move goes to place (r + k) mod j.
  if (pocet == 0) return;
  const int posun = static_cast<int>(FRandomGenerator.RangeU4(static_cast<std::uint32_t>(pocet - 1)));
  int k = 0;
  for (const TTah1& tah : data->Tahy) {
    if (tah.p1 == PrazdnySlot) continue;
    tahy.t[1 + (posun + k) % pocet] = tah;
    ++k;
  }
  tahy.poctah = static_cast<std::uint8_t>(pocet);
}

int TKnihovna::HloubkaStromu() const {
  // Depth-first with an explicit stack of nodes and their levels.
  int hloubka = 0;
  std::vector<std::pair<const TKnihStrom*, int>> cekajici;
  if (KnihStrom != nullptr) cekajici.emplace_back(KnihStrom, 1);
  while (!cekajici.empty()) {
    const auto [uzel, uroven] = cekajici.back();
    cekajici.pop_back();
    hloubka = std::max(hloubka, uroven);
    if (uzel->L != nullptr) cekajici.emplace_back(uzel->L, uroven + 1);
    if (uzel->R != nullptr) cekajici.emplace_back(uzel->R, uroven + 1);
  }
  return hloubka;
}

void TKnihovna::SmazStrom() noexcept {
  // A node with a left child is rotated right until the left side is empty; then the node goes
  // and its right child takes its place. No stack, whatever the tree's shape.
  TKnihStrom* uzel = KnihStrom;
  while (uzel != nullptr) {
    if (uzel->L != nullptr) {
      TKnihStrom* levy = uzel->L;
      uzel->L = levy->R;
      levy->R = uzel;
      uzel = levy;
    } else {
      TKnihStrom* pravy = uzel->R;
      delete uzel;
      uzel = pravy;
    }
  }
  KnihStrom = nullptr;
  FNodeCount = 0;
}

std::string NazevNaText(const string30& nazev) {
  const std::size_t delka = std::min<std::size_t>(nazev.delka, sizeof(nazev.znaky));
  const auto* bajty = reinterpret_cast<const std::uint8_t*>(nazev.znaky);
  std::string text;
  for (std::size_t pozice = 0; pozice < delka;) {
    const std::size_t sekvence = DelkaUtf8(bajty, delka, pozice);
    const std::uint8_t bajt = bajty[pozice];
    if (sekvence > 1) {
      text.append(nazev.znaky + pozice, sekvence);
      pozice += sekvence;
      continue;
    }
    if (bajt < 0x20 || bajt == 0x7F || (bajt >= 0x80 && bajt < 0xA0)) {
      text += '?';
    } else if (bajt < 0x80) {
      text += static_cast<char>(bajt);
    } else {
      text += static_cast<char>(0xC0 | (bajt >> 6));
      text += static_cast<char>(0x80 | (bajt & 0x3F));
    }
    ++pozice;
  }
  return text;
}

bool ObsahujeTah(const TTahy& tahy, const TTah1& tah) noexcept {
  return std::any_of(tahy.t + 1, tahy.t + 1 + tahy.poctah, [&](const TTah1& jiny) {
    return jiny.p1 == tah.p1 && jiny.p2 == tah.p2 && jiny.promena == tah.promena;
  });
}

void PonechPlatneTahy(const Tpozice& pozice, TTahy& tahy) {
  if (tahy.poctah == 0) return;
  TTahy platne;
  platne.poctah = 0;
  try {
    GenerujTahy(pozice, platne);
  } catch (const std::exception&) {
    // More than 128 legal moves: the list keeps the first 128, and a book move beyond them is
    // dropped like an illegal one.
  }
  int ponechano = 0;
  for (int i = 1; i <= tahy.poctah; ++i) {
    if (ObsahujeTah(platne, tahy.t[i])) tahy.t[++ponechano] = tahy.t[i];
  }
  tahy.poctah = static_cast<std::uint8_t>(ponechano);
}

std::string NajdiKnihu(const std::string& jmeno, const std::string& aktualniSlozka, const std::string& slozkaProgramu,
                       const std::string& datovaSlozka) {
  namespace fs = std::filesystem;
  if (jmeno.empty()) return jmeno;
  fs::path relativni = jmeno;
  if (relativni.is_absolute()) {
    std::error_code chyba;
    if (fs::exists(relativni, chyba)) return jmeno;
    // A full path that the option made of a relative name: the part below the current folder.
    const fs::path aktualni = fs::path(aktualniSlozka).lexically_normal();
    if (aktualniSlozka.empty() || !aktualni.is_absolute()) return jmeno;
    relativni = relativni.lexically_normal().lexically_relative(aktualni);
    if (relativni.empty() || *relativni.begin() == "..") return jmeno;
  }
  for (const std::string* slozka : {&aktualniSlozka, &slozkaProgramu, &datovaSlozka}) {
    if (slozka->empty()) continue;
    const fs::path kandidat = fs::path(*slozka) / relativni;
    std::error_code chyba;
    if (fs::is_regular_file(kandidat, chyba)) return kandidat.string();
  }
  return jmeno;
}
