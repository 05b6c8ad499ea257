// Texts of the search that must not allocate: a bounded line buffer, and the current line that
// the search writes and other threads read.
#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/coty.h"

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
// copy. Writes are published through a sequence counter, so the writer never waits and a reader
// gets a whole line (it retries while a write is under way).
class TCurrentLine {
 public:
  static constexpr int Kapacita = 255;

  // Writer side (the search thread).
  int Length() const noexcept { return FDelkaZapisovatele; }
  void Truncate(int delka) noexcept;
  // Keeps the first delka characters and appends the move and one blank, cut to 255 characters.
  void Append(int delka, const TTah1& tah) noexcept;
  void Clear() noexcept { Truncate(0); }

  // Reader side (any thread).
  std::string Read() const;

 private:
  void BeginWrite() noexcept;
  void EndWrite() noexcept;

  int FDelkaZapisovatele = 0;            // the writer's own copy of the length
  mutable std::atomic<std::uint32_t> FVerze{0};  // odd while a write is under way
  std::atomic<std::uint8_t> FDelka{0};
  std::array<std::atomic<char>, Kapacita> FZnaky{};
};
