#include "search/see.h"

#include <algorithm>

namespace {

constexpr int Smery[8][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}};
constexpr int Skoky[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};

bool NaDesce(int x, int y) noexcept { return x >= 0 && x < 8 && y >= 0 && y < 8; }

// The board index of the least valuable piece of the colour that attacks (x, y) on the board, -1
// when none does. Sliders are found through the pieces already taken off, so x-rays count.
int NejlevnejsiUtocnik(const std::int8_t* sch, int x, int y, bool bily) noexcept {
  const int znamenko = bily ? 1 : -1;
  // Pawns: a White pawn attacks from the rank below.
  const int pesecY = y - znamenko;
  for (int dx : {-1, 1})
    if (NaDesce(x + dx, pesecY) && sch[(x + dx) * 8 + pesecY] == znamenko * pesec) return (x + dx) * 8 + pesecY;
  for (const auto& skok : Skoky) {
    const int sx = x + skok[0], sy = y + skok[1];
    if (NaDesce(sx, sy) && sch[sx * 8 + sy] == znamenko * kun) return sx * 8 + sy;
  }
  // The first piece along every ray, then the cheapest slider among them.
  int nejlepsi = -1, nejlepsiDruh = 7;
  for (int smer = 0; smer < 8; ++smer) {
    int sx = x + Smery[smer][0], sy = y + Smery[smer][1];
    while (NaDesce(sx, sy) && sch[sx * 8 + sy] == 0) {
      sx += Smery[smer][0];
      sy += Smery[smer][1];
    }
    if (!NaDesce(sx, sy)) continue;
    const std::int8_t figura = sch[sx * 8 + sy];
    if (figura * znamenko <= 0) continue;
    const int druh = figura * znamenko;
    const bool diagonalni = smer < 4;
    const bool muze = druh == dama || (diagonalni ? druh == strelec : druh == vez);
    if (muze && druh < nejlepsiDruh) {
      nejlepsi = sx * 8 + sy;
      nejlepsiDruh = druh;
    }
  }
  if (nejlepsi >= 0) return nejlepsi;
  for (int dx = -1; dx <= 1; ++dx)
    for (int dy = -1; dy <= 1; ++dy)
      if ((dx != 0 || dy != 0) && NaDesce(x + dx, y + dy) && sch[(x + dx) * 8 + y + dy] == znamenko * kral)
        return (x + dx) * 8 + y + dy;
  return -1;
}

}  // namespace

int See(const Tpozice& pozice, const TTah1& tah) noexcept {
  std::int8_t sch[64];
  std::copy(pozice.sch, pozice.sch + 64, sch);
  const int z = PoleNaIndex(tah.p1), na = PoleNaIndex(tah.p2);
  const int x = na >> 3, y = na & 7;
  const std::int8_t figura = sch[z];
  bool bily = figura > 0;
  int druhNaPoli = figura < 0 ? -figura : figura;
  int zisk[40];
  // The first capture: the piece on the square, or the pawn taken en passant; a promotion gains
  // the new piece's value over the pawn's.
  int prvni = SeeValue[sch[na] < 0 ? -sch[na] : sch[na]];
  if (druhNaPoli == pesec && (z >> 3) != x && sch[na] == 0) {
    prvni = SeeValue[pesec];
    sch[x * 8 + (z & 7)] = 0;
  }
  if (tah.promena != 0) {
    druhNaPoli = tah.promena < 0 ? -tah.promena : tah.promena;
    prvni += SeeValue[druhNaPoli] - SeeValue[pesec];
  }
  zisk[0] = prvni;
  sch[z] = 0;
  sch[na] = static_cast<std::int8_t>(bily ? druhNaPoli : -druhNaPoli);
  int d = 0;
  for (;;) {
    bily = !bily;
    const int utocnik = NejlevnejsiUtocnik(sch, x, y, bily);
    if (utocnik < 0 || d + 1 >= 40) break;
    ++d;
    // Taking with this piece wins the piece on the square and gives what the other side won.
    zisk[d] = SeeValue[druhNaPoli] - zisk[d - 1];
    // Neither side can gain by going on: the rest does not change the outcome.
    if (std::max(-zisk[d - 1], zisk[d]) < 0) break;
    const std::int8_t bere = sch[utocnik];
    druhNaPoli = bere < 0 ? -bere : bere;
    sch[utocnik] = 0;
    sch[na] = bere;
    // A king may take only when nothing defends the square any more.
    if (druhNaPoli == kral && NejlevnejsiUtocnik(sch, x, y, !bily) >= 0) {
      --d;
      break;
    }
  }
  while (d > 0) {
    zisk[d - 1] = -std::max(-zisk[d - 1], zisk[d]);
    --d;
  }
  return zisk[0];
}
