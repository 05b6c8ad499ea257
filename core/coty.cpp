/*
 * Builds the starting position and compares positions as raw bytes, which works because Tpozice
 * has no padding.
 */
#include "core/coty.h"

#include <cstring>

namespace {

constexpr Tpozice VytvorZakladniPozici() {
  Tpozice pozice{};
  constexpr std::int8_t zadniRada[8] = {vez, kun, strelec, dama, kral, strelec, kun, vez};
  for (int sloupec = 0; sloupec < 8; ++sloupec) {
    // Squares run file first: file 4 puts White's king at index 32 and Black's at 39.
    pozice.sch[sloupec * 8 + 0] = zadniRada[sloupec];
    pozice.sch[sloupec * 8 + 1] = pesec;
    pozice.sch[sloupec * 8 + 6] = -pesec;
    pozice.sch[sloupec * 8 + 7] = static_cast<std::int8_t>(-zadniRada[sloupec]);
  }
  // 31 is 1 + 2 + 4 + 8 + 16: all four castling rights, White to move.
  pozice.stav.b = 31;
  pozice.stav.mimoch = ZadnyMimochod;
  return pozice;
}

}  // namespace

const Tpozice ZakladniPozice = VytvorZakladniPozici();

int PorovnejPozice(const Tpozice& prvni, const Tpozice& druha) noexcept {
  int rozdil = std::memcmp(&prvni, &druha, sizeof(Tpozice));
  return (rozdil > 0) - (rozdil < 0);
}

bool StejnePozice(const Tpozice& prvni, const Tpozice& druha) noexcept {
  return std::memcmp(&prvni, &druha, sizeof(Tpozice)) == 0;
}
