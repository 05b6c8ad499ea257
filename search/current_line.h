// Texts of the search that must not allocate: a bounded line buffer, and the current line that
// the search writes and other threads read.
#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/coty.h"
#include "support/relaxed_atomic.h"

// A text of at most 255 single-byte characters in place (a principal variation while the search
// builds it).
class TRadek {
 public:
  static constexpr int Kapacita = 255;

  int Delka() const noexcept { return FDelka; }
  bool Prazdny() const noexcept { return FDelka == 0; }
  std::string_view Text() const noexcept { return {FZnaky.data(), FDelka}; }
  void Smaz() noexcept { FDelka = 0; }
  // Keeps at most the first delka characters.
  void Zkrat(int delka) noexcept {
    if (delka < FDelka) FDelka = static_cast<std::uint8_t>(delka < 0 ? 0 : delka);
  }
  // Appends as much of the text as fits.
  void Pridej(std::string_view text) noexcept;
  void Pridej(char znak) noexcept {
    if (FDelka < Kapacita) FZnaky[FDelka++] = znak;
  }

 private:
  std::uint8_t FDelka = 0;
  std::array<char, Kapacita> FZnaky{};
};

// The coordinate text of a move written into a buffer of at least five characters; returns its
// length (4, or 5 with a promotion letter).
int TahNaZnaky(const TTah1& tah, char* znaky) noexcept;

// The current line: the moves from the root to the node being searched, each followed by one
// blank, at most 255 characters. The search thread is the only writer; any thread may read a
// copy.
//
// The writer keeps the line in a private buffer and publishes it to the readers' copy through a
// sequence counter: it never waits. A reader announces itself first; while a reader reads, the
// writer leaves the readers' copy alone and publishes the whole line at its next write after the
// read. So a read meets at most the one write that was already under way when it began: it gets
// a whole line, old or new, after a retry at most. The readers' copy stays empty while the switch
// (the option "UCI_ShowCurrLine") is off; the private line is kept in any case, so that the
// switch can be turned on in the middle of a search.
class TCurrentLine {
 public:
  static constexpr int Kapacita = 255;

  // The switch is read at every write; without one the line is always shown.
  void SetSwitch(const TRelaxedAtomic<bool>* zapnuto) noexcept { FZapnuto = zapnuto; }

  // Writer side (the search thread).
  int Length() const noexcept { return FDelka; }
  void Truncate(int delka) noexcept;
  // Keeps the first delka characters and appends the move and one blank, cut to 255 characters.
  void Append(int delka, const TTah1& tah) noexcept;
  void Clear() noexcept { Truncate(0); }

  // Reader side (any thread).
  std::string Read() const;

 private:
  // Brings the readers' copy up to date after a write that changed the characters from od on.
  void Publish(int od) noexcept;
  void BeginWrite() noexcept;
  void EndWrite() noexcept;

  // The writer's own line.
  int FDelka = 0;
  std::array<char, Kapacita> FZnaky{};
  // What the readers' copy holds: the writer's line up to FPublikovanoShodne characters (the
  // rest of the copy may differ), and its length.
  int FPublikovanoShodne = 0;
  int FPublikovanaDelka = 0;
  const TRelaxedAtomic<bool>* FZapnuto = nullptr;

  // The readers' copy.
  mutable std::atomic<int> FCtenari{0};          // readers reading now
  mutable std::atomic<std::uint32_t> FVerze{0};  // odd while a write is under way
  std::atomic<std::uint8_t> FSdilenaDelka{0};
  std::array<std::atomic<char>, Kapacita> FSdileneZnaky{};
};
