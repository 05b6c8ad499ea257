// The opening book: positions with up to five book moves and the name of the opening variant,
// read from a book file into a binary search tree keyed by the position.
//
// Book file: records of 112 bytes and nothing else (TKnihData), stored in ascending order of their
// first 66 bytes compared as unsigned bytes. Loading reads the middle record first and then the
// two halves, so a sorted file gives a balanced tree; a file in any other order still loads.
// Every walk over the tree (insertion, lookup, height, freeing) is a loop, never a recursion: a
// file in an unlucky order gives a tree as deep as it has records.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/coty.h"
#include "support/random.h"

// One record of the book file.
struct TKnihData {
  Tpozice Pozice;  // the key: board and state
  TTah1 Tahy[5];   // book moves; a slot whose p1 is 255 is empty
  string30 Nazev;  // the variant's name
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

// The text of a variant name: the length byte is capped at 30; bytes that form UTF-8 are kept,
// any other byte is read as Latin-1 (books written elsewhere use single-byte code pages), and
// control characters become '?' so that a name can never break an output line.
std::string NazevNaText(const string30& nazev);

// Whether the list holds the move, compared byte for byte.
bool ObsahujeTah(const TTahy& tahy, const TTah1& tah) noexcept;
// Drops the moves that are not legal in the position, keeping the order of the rest. A book
// written for another program, or damaged, must never make the engine play an illegal move.
void PonechPlatneTahy(const Tpozice& pozice, TTahy& tahy);

// The book file to open for the name the option "Book File" holds. A relative name is looked for
// in the current folder, then in the program's folder, then in the installed data folder; the
// first that exists wins. An absolute name is used as it is, except that a missing one inside
// the current folder counts as the relative name it was made from (the option stores every name
// the user types as a full path against the start folder, and the default is plain "Book.dat").
// When no candidate exists the name itself comes back and the book stays empty. Folder names may
// end in a separator or not; an empty folder is passed over.
std::string NajdiKnihu(const std::string& jmeno, const std::string& aktualniSlozka, const std::string& slozkaProgramu,
                       const std::string& datovaSlozka);
