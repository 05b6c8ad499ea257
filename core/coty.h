// The chess core's shared types: positions, moves, move lists and game-record nodes.
//
// All records are plain values, copied and compared byte for byte. Tpozice, TTah1 and string30
// are stored byte for byte in the opening-book file, so their layouts are exact and gap-free.
//
// Board: 64 signed bytes indexed file * 8 + rank (a1 = 0, a2 = 1, a8 = 7, b1 = 8, h8 = 63).
// Piece codes: 0 empty; 1 pawn, 2 knight, 3 bishop, 4 rook, 5 queen, 6 king; White positive,
// Black negative.
//
// Square byte (inside moves): file + 16 * rank, low nibble the file, high nibble the rank
// (a1 = 0x00, e2 = 0x14, e4 = 0x34, h8 = 0x77). Board index = (byte & 15) * 8 + (byte >> 4).
#pragma once
#include <cstddef>
#include <cstdint>
#include <type_traits>

// Piece kinds.
constexpr std::int8_t pesec = 1, kun = 2, strelec = 3, vez = 4, dama = 5, kral = 6;

// The state of a position.
//   b bit 0 (1): White may castle king-side     bit 1 (2): White may castle queen-side
//   b bit 2 (4): Black may castle king-side     bit 3 (8): Black may castle queen-side
//   b bit 4 (16): White to move (clear: Black); bits 5-7 always 0
//   mimoch: file 0-7 of a pawn that has just advanced two squares; 100 when none
struct TStav {
  std::uint8_t b;
  std::int8_t mimoch;
};
static_assert(sizeof(TStav) == 2);
static_assert(offsetof(TStav, b) == 0 && offsetof(TStav, mimoch) == 1);

constexpr std::uint8_t bBileMaleRosada = 1, bBileVelkeRosada = 2, bCerneMaleRosada = 4, bCerneVelkeRosada = 8,
                       bBilyTahne = 16;
constexpr std::int8_t ZadnyMimochod = 100;

using TSch = std::int8_t[64];

struct Tpozice {
  TSch sch;
  TStav stav;
};
static_assert(sizeof(Tpozice) == 66);
static_assert(offsetof(Tpozice, sch) == 0 && offsetof(Tpozice, stav) == 64);

// A move in compact form. Castling is the king's two-file move; en passant the pawn's diagonal
// move to the empty square; promena is the signed piece code placed on p2, 0 for no promotion.
struct TTah1 {
  std::uint8_t p1;
  std::uint8_t p2;
  std::int8_t promena;
};
static_assert(sizeof(TTah1) == 3);
static_assert(offsetof(TTah1, p1) == 0 && offsetof(TTah1, p2) == 1 && offsetof(TTah1, promena) == 2);

// A move that can be taken back: the compact move, the captured piece code (0 for an empty
// square, so also for en passant) and the state before the move.
struct TTah2 {
  std::uint8_t p1;
  std::uint8_t p2;
  std::int8_t promena;
  std::int8_t bere;
  TStav stav;
};
static_assert(sizeof(TTah2) == 6);
static_assert(offsetof(TTah2, promena) == 2 && offsetof(TTah2, bere) == 3 && offsetof(TTah2, stav) == 4);

// A move list; t is numbered from 1, only t[1..poctah] are meaningful.
constexpr int MaxTahu = 128;
struct TTahy {
  std::uint8_t poctah;
  TTah1 t[MaxTahu + 1];
};
static_assert(sizeof(TTahy) == 1 + 3 * (MaxTahu + 1));

// One node of a game record: a singly linked list, newest move first.
struct TJednoPartie;
using PJednoPartie = TJednoPartie*;
struct TJednoPartie {
  TTah2 t2;
  PJednoPartie l;
};

// A text of at most 30 single-byte characters with a length byte in front.
struct string30 {
  std::uint8_t delka;
  char znaky[30];
};
static_assert(sizeof(string30) == 31);
static_assert(offsetof(string30, delka) == 0 && offsetof(string30, znaky) == 1);
static_assert(std::is_trivially_copyable_v<Tpozice> && std::is_trivially_copyable_v<TTah1> &&
              std::is_trivially_copyable_v<string30>);

// Board index of a square byte and back.
constexpr int PoleNaIndex(std::uint8_t pole) { return (pole & 15) * 8 + (pole >> 4); }
constexpr std::uint8_t IndexNaPole(int index) { return static_cast<std::uint8_t>((index >> 3) + ((index & 7) << 4)); }

extern const Tpozice ZakladniPozice;

// Compares the 66 bytes as unsigned values: -1, 0 or 1 at the first difference.
int PorovnejPozice(const Tpozice& prvni, const Tpozice& druha) noexcept;
bool StejnePozice(const Tpozice& prvni, const Tpozice& druha) noexcept;
