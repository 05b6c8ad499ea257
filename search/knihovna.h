// The opening book: positions with up to five book moves and the name of the opening variant,
// read from a book file into a binary search tree keyed by the position.
//
// Book file: records of 112 bytes and nothing else (TKnihData), stored in ascending order of their
// first 66 bytes compared as unsigned bytes. Loading reads the middle record first and then the
// two halves, so a sorted file gives a balanced tree; a file in any other order still loads.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/coty.h"
#include "support/random.h"

// One record of the book file.
struct TKnihData {
  Tpozice Pozice;     // the key: board and state
  TTah1 Tahy[5];      // book moves; a slot whose p1 is 255 is empty
  string30 Nazev;     // the variant's name
};
static_assert(sizeof(TKnihData) == 112);
static_assert(offsetof(TKnihData, Pozice) == 0 && offsetof(TKnihData, Tahy) == 66 && offsetof(TKnihData, Nazev) == 81);

constexpr std::uint8_t PrazdnySlot = 255;

// One tree node.
struct TKnihStrom {
  TKnihStrom* L = nullptr;
  TKnihStrom* R = nullptr;
  TKnihData Data{};
};

class TKnihovna {
 public:
  TKnihovna() = default;
  ~TKnihovna() { SmazStrom(); }
  TKnihovna(const TKnihovna&) = delete;
  TKnihovna& operator=(const TKnihovna&) = delete;

  // Clears the tree and loads the file; a file that cannot be opened leaves the book empty.
  void otevri(const std::string& soubor);
  // Adds a record; a record with a key already in the tree replaces that node's content.
  void PridejData(const TKnihData& data);
  // The record of the position, or null.
  const TKnihData* DejData(const Tpozice& pozice) const noexcept;
  // The book moves of the position, every one once, in slot order rotated to start at a random
  // one; the variant's name. No moves and an empty name when the position is not in the book.
  void DejTahy(const Tpozice& pozice, TTahy& tahy, std::string& nazev);
  // 0 for an empty tree, else 1 + the greater height of the two subtrees.
  int HloubkaStromu() const;
  // Frees every node; FNodeCount becomes 0.
  void SmazStrom() noexcept;

  std::int32_t NodeCount() const noexcept { return FNodeCount; }
  bool Changed() const noexcept { return Zmeneno; }
  const TKnihStrom* Root() const noexcept { return KnihStrom; }
  TKwRandomGenerator& RandomGenerator() noexcept { return FRandomGenerator; }

 private:
  std::int32_t FNodeCount = 0;
  TKwRandomGenerator FRandomGenerator;
  bool Zmeneno = false;
  TKnihStrom* KnihStrom = nullptr;
};
