// The weights of the static evaluation and the two margins of the search, in one constant table.
//
// VahyOhodnoceni holds 299 signed values indexed from 0; every value fits in 16 bits. Scores are in
// thousandths of a pawn. Entries 0 and 1 are the search's margins; the evaluation reads entries 2 to
// 298. The four square tables hold 64 entries each at base + 8 * file + rank (the board's own order);
// White reads its own square, Black the square mirrored across the middle rank. Below they are
// written as seen from White with rank 8 on top, the way a player reads a diagram, and rearranged
// into board order at compile time.
#pragma once
#include <array>
#include <cstdint>

// Indexes into VahyOhodnoceni.
constexpr int vRootAlphaMargin = 0;  // the root search's alpha margin
constexpr int vDruhyOkraj = 1;       // a second search margin
constexpr int vPesec = 2, vKun = 3, vStrelec = 4, vVez = 5, vDama = 6;
// Advancement bonuses: base + relative rank index 1-6 (the pawn's 2nd to 7th rank).
constexpr int vPostup = 6;                 // a pawn neither passed nor protected
constexpr int vPostupVolneho = 12;         // passed, not protected
constexpr int vPostupKryteho = 18;         // protected, not passed
constexpr int vPostupVolnehoKryteho = 24;  // passed and protected
constexpr int vZdvojenyPesec = 31;         // each extra pawn on a file
constexpr int vIzolovanyPesec = 32;
constexpr int vVolnyPesec = 33;          // passed, not protected
constexpr int vKrytyPesec = 34;          // protected, not passed
constexpr int vVolnyKrytyPesec = 35;     // passed and protected
constexpr int vPesecVedle = 36;          // an own pawn beside it on the same rank
constexpr int vVezNaVolnemSloupci = 37;  // no pawn of either colour on the rook's file
constexpr int vDvojiceStrelcu = 38;
constexpr int vBezRosady = 39;     // neither castling right left
constexpr int vKralOdStredu = 40;  // per step of the king from the centre, in its own endgame
constexpr int vKralOdKrale = 41;   // per step of the weaker king away from the stronger beyond 2
constexpr int vDamaUOkraje = 42;   // queen on the line next to the edge of the enemy king
constexpr int vTabulkaPescu = 43, vTabulkaJezdcu = 107, vTabulkaStrelcu = 171, vTabulkaKrale = 235;
constexpr int PocetVah = 299;

namespace vahy_detail {

using TDiagram = std::int32_t[8][8];  // [8 - rank][file], rank 8 first

// clang-format off
constexpr TDiagram DiagramPescu = {
    {0, 0, 0, 0, 0, 0, 0, 0},
    {200, 200, 200, 200, 200, 200, 200, 200},
    {100, 100, 100, 100, 100, 100, 100, 100},
    {-150, -100, 150, 250, 250, 0, -150, -100},
    {-200, -150, 200, 250, 250, 0, -250, -200},
    {20, 10, -50, 50, 50, -300, 10, 20},
    {10, 20, 0, 0, 0, 0, 20, 10},
    {0, 0, 0, 0, 0, 0, 0, 0},
};

constexpr TDiagram DiagramJezdcu = {
    {-150, 0, 0, 50, 50, 0, 0, -150},
    {0, 0, 150, 250, 250, 150, 0, 0},
    {0, 120, 150, 250, 250, 150, 120, 0},
    {0, 120, 150, 250, 250, 150, 120, 0},
    {-50, 0, 80, 200, 200, 80, 0, -50},
    {-100, -50, 100, 70, 70, 100, -50, -100},
    {-200, -150, 50, 0, 0, 50, -150, -200},
    {-300, -100, -150, -50, -50, -150, -100, -300},
};

constexpr TDiagram DiagramStrelcu = {
    {-30, -30, -20, -20, -20, -20, -30, -30},
    {-10, 20, 40, 60, 60, 40, 20, -10},
    {20, 30, 50, 70, 70, 50, 30, 20},
    {50, 200, 50, 50, 50, 50, 200, 50},
    {50, 20, 200, 20, 20, 200, 20, 50},
    {-20, -20, -20, -100, -100, -20, -20, -20},
    {20, 200, -20, 100, 100, -20, 200, 20},
    {0, -20, 0, -200, -200, 0, -20, 0},
};

constexpr TDiagram DiagramKrale = {
    {-1000, -1000, -1000, -1000, -1000, -1000, -1000, -1000},
    {-1000, -1000, -1000, -1000, -1000, -1000, -1000, -1000},
    {-1000, -1000, -1000, -1000, -1000, -1000, -1000, -1000},
    {-1000, -1000, -1000, -1000, -1000, -1000, -1000, -1000},
    {-1000, -1000, -1000, -1000, -1000, -1000, -1000, -1000},
    {-500, -500, -500, -500, -500, -500, -500, -500},
    {0, -200, -300, 0, 0, -300, -200, 0},
    {100, 450, 400, 0, 0, 0, 500, 100},
};
// clang-format on

constexpr void VlozDiagram(std::array<std::int32_t, PocetVah>& vahy, int zaklad, const TDiagram& diagram) {
  for (int sloupec = 0; sloupec < 8; ++sloupec)
    for (int rada = 0; rada < 8; ++rada) vahy[zaklad + 8 * sloupec + rada] = diagram[7 - rada][sloupec];
}

constexpr std::array<std::int32_t, PocetVah> SestavVahy() {
  std::array<std::int32_t, PocetVah> vahy{};
  // clang-format off
  constexpr std::int32_t zacatek[vTabulkaPescu] = {
      0, 0,                                // search margins
      1000, 3200, 3300, 5500, 9500,        // pawn, knight, bishop, rook, queen
      -20, 20, 100, 150, 250, 1500,        // advancement: neither passed nor protected
      -20, 50, 150, 250, 350, 1500,        // advancement: passed
      -20, 50, 100, 200, 270, 1500,        // advancement: protected
      -20, 50, 350, 1000, 1500, 2500,      // advancement: passed and protected
      -200, -100,                          // doubled, isolated
      100, 100, 250, 80,                   // passed, protected, passed and protected, beside
      100, 300, -300,                      // rook on a file without pawns, bishop pair, no castling
      -100, 60, 200,                       // king from centre, king from king, queen by the edge
  };
  // clang-format on
  for (int i = 0; i < vTabulkaPescu; ++i) vahy[i] = zacatek[i];
  VlozDiagram(vahy, vTabulkaPescu, DiagramPescu);
  VlozDiagram(vahy, vTabulkaJezdcu, DiagramJezdcu);
  VlozDiagram(vahy, vTabulkaStrelcu, DiagramStrelcu);
  VlozDiagram(vahy, vTabulkaKrale, DiagramKrale);
  return vahy;
}

}  // namespace vahy_detail

inline constexpr std::array<std::int32_t, PocetVah> VahyOhodnoceni = vahy_detail::SestavVahy();
