#include "search/current_line.h"

#include <algorithm>
#include <thread>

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
  FDelka = std::clamp(delka, 0, FDelka);
  Publish(FDelka);
}

void TCurrentLine::Append(int delka, const TTah1& tah) noexcept {
  char tahText[6];
  const int tahDelka = TahNaZnaky(tah, tahText);
  tahText[tahDelka] = ' ';
  const int od = std::clamp(delka, 0, FDelka);
  int konec = od;
  for (int k = 0; k <= tahDelka && konec < Kapacita; ++k) FZnaky[static_cast<std::size_t>(konec++)] = tahText[k];
  FDelka = konec;
  Publish(od);
}

void TCurrentLine::Publish(int od) noexcept {
  FPublikovanoShodne = std::min(FPublikovanoShodne, od);
  const bool zobrazit = FZapnuto == nullptr || FZapnuto->Get();
  const int cil = zobrazit ? FDelka : 0;
  if (FPublikovanaDelka == cil && (!zobrazit || FPublikovanoShodne >= FDelka)) return;
  // A reader is reading: the copy waits for the next write after the read.
  if (FCtenari.load(std::memory_order_seq_cst) != 0) return;
  BeginWrite();
  if (zobrazit) {
    for (int k = FPublikovanoShodne; k < FDelka; ++k)
      FSdileneZnaky[static_cast<std::size_t>(k)].store(FZnaky[static_cast<std::size_t>(k)], std::memory_order_relaxed);
    FPublikovanoShodne = FDelka;
  }
  FSdilenaDelka.store(static_cast<std::uint8_t>(cil), std::memory_order_relaxed);
  EndWrite();
  FPublikovanaDelka = cil;
}

std::string TCurrentLine::Read() const {
  // Announced, the reader keeps the writer off the copy: at most the write under way when the
  // read began spoils one attempt.
  struct TOhlaseni {
    std::atomic<int>& ctenari;
    explicit TOhlaseni(std::atomic<int>& pocet) : ctenari(pocet) { ctenari.fetch_add(1, std::memory_order_seq_cst); }
    ~TOhlaseni() { ctenari.fetch_sub(1, std::memory_order_seq_cst); }
  } ohlaseni(FCtenari);
  std::string text;
  for (;;) {
    const std::uint32_t pred = FVerze.load(std::memory_order_acquire);
    if (pred & 1) {
      std::this_thread::yield();
      continue;
    }
    const int delka = FSdilenaDelka.load(std::memory_order_relaxed);
    text.resize(static_cast<std::size_t>(delka));
    for (int k = 0; k < delka; ++k)
      text[static_cast<std::size_t>(k)] = FSdileneZnaky[static_cast<std::size_t>(k)].load(std::memory_order_relaxed);
    // A read-modify-write keeps the reads of the line before it.
    if (FVerze.fetch_add(0, std::memory_order_acq_rel) == pred) return text;
  }
}
