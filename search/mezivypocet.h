// The store of root search states.
//
// A root state (TMeziData) holds everything the iterative deepening of one position needs to go
// on: the aspiration window, the depth, where the next root pass continues, the root moves in
// their current order and their values. DejInfo hands out the stored state of a position or,
// when there is none, makes a fresh one: the legal moves, the static evaluation and the first
// window around it. The searcher takes the root state of every search from here, and the perft
// walk takes its move lists from here.
#pragma once
#include <cstdint>
#include <forward_list>

#include "core/coty.h"

struct TMeziData {
  std::int16_t Alfa = 0;  // the window, internal score scale
  std::int16_t Beta = 0;
  std::int32_t Hloubka = 0;             // depth given to the root's children; the iteration depth is Hloubka + 1
  std::int32_t I = 1;                   // root move (from 1) at which the next pass continues
  std::int32_t Platnych = 1;            // leading root moves whose values are exact and sorted
  bool Dojeto = false;                  // the search of this position is finished
  Tpozice Pozice{};                     // the key
  TTahy Tahy{};                         // the root moves in their current order
  std::int16_t Hodnoty[MaxTahu + 1]{};  // Hodnoty[k] is the value of Tahy.t[k]
};

class TMezivypocet {
 public:
  TMezivypocet() = default;
  TMezivypocet(const TMezivypocet&) = delete;
  TMezivypocet& operator=(const TMezivypocet&) = delete;

  // The stored state of the position, or a fresh one: Hloubka 0, I 1, Platnych 1, the legal moves
  // in generation order, Hodnoty[1] the static evaluation e and the window e - W ... e + W (one
  // point beyond e on the side of a mate limit that the window would cross).
  void DejInfo(const Tpozice& pozice, TMeziData& data) const;
  // Stores a copy of the state. A state already stored for the position is replaced only by a
  // further-advanced one: a greater Hloubka, or the same Hloubka and a greater I.
  void Pridej(const TMeziData& data);
  // Forgets every state.
  void SmazSeznam() noexcept { Seznam.clear(); }

  // Half-width W of the first window, thousandths of a pawn.
  void SetAspirationWindowSize(std::int16_t value) noexcept { FAspirationWindowSize = value; }
  std::int16_t AspirationWindowSize() const noexcept { return FAspirationWindowSize; }
  // The stored states, newest first.
  const std::forward_list<TMeziData>& Stored() const noexcept { return Seznam; }

 private:
  std::int16_t FAspirationWindowSize = 0;
  std::forward_list<TMeziData> Seznam;
};
