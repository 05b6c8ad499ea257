#include "search/current_line.h"

#include <algorithm>

void TRadek::Pridej(std::string_view text) noexcept {
  const int kolik = std::min<int>(static_cast<int>(text.size()), Kapacita - FDelka);
  std::copy_n(text.data(), kolik, FZnaky.data() + FDelka);
  FDelka = static_cast<std::uint8_t>(FDelka + kolik);
}

int TahNaZnaky(const TTah1& tah, char* znaky) noexcept {
  znaky[0] = static_cast<char>('a' + (tah.p1 & 15));
  znaky[1] = static_cast<char>('1' + (tah.p1 >> 4));
  znaky[2] = static_cast<char>('a' + (tah.p2 & 15));
  znaky[3] = static_cast<char>('1' + (tah.p2 >> 4));
  const int druh = tah.promena < 0 ? -tah.promena : tah.promena;
  if (druh == 0 || druh > 6) return 4;
  znaky[4] = "pnbrqk"[druh - 1];
  return 5;
}

// The writer's counter steps are read-modify-writes: the first keeps the writes of the line
// after it, the second keeps them before it. (No stand-alone fence, which the thread sanitizer
// cannot follow.)
void TCurrentLine::BeginWrite() noexcept { FVerze.fetch_add(1, std::memory_order_acq_rel); }

void TCurrentLine::EndWrite() noexcept { FVerze.fetch_add(1, std::memory_order_release); }

void TCurrentLine::Truncate(int delka) noexcept {
  if (delka >= FDelkaZapisovatele) return;
  FDelkaZapisovatele = std::max(0, delka);
  BeginWrite();
  FDelka.store(static_cast<std::uint8_t>(FDelkaZapisovatele), std::memory_order_relaxed);
  EndWrite();
}

void TCurrentLine::Append(int delka, const TTah1& tah) noexcept {
  char tahText[6];
  const int tahDelka = TahNaZnaky(tah, tahText);
  tahText[tahDelka] = ' ';
  int konec = std::clamp(delka, 0, FDelkaZapisovatele);
  BeginWrite();
  for (int k = 0; k <= tahDelka && konec < Kapacita; ++k) FZnaky[konec++].store(tahText[k], std::memory_order_relaxed);
  FDelka.store(static_cast<std::uint8_t>(konec), std::memory_order_relaxed);
  EndWrite();
  FDelkaZapisovatele = konec;
}

std::string TCurrentLine::Read() const {
  std::string text;
  // A write takes a few stores; a reader that keeps meeting writes gives up after many tries
  // with the last text it read.
  for (int pokus = 0; pokus < 1000; ++pokus) {
    const std::uint32_t pred = FVerze.load(std::memory_order_acquire);
    if (pred & 1) continue;
    const int delka = FDelka.load(std::memory_order_relaxed);
    text.resize(static_cast<std::size_t>(delka));
    for (int k = 0; k < delka; ++k)
      text[static_cast<std::size_t>(k)] = FZnaky[static_cast<std::size_t>(k)].load(std::memory_order_relaxed);
    // A read-modify-write keeps the reads of the line before it.
    if (FVerze.fetch_add(0, std::memory_order_acq_rel) == pred) break;
  }
  return text;
}
