// What the strong search remembers about quiet moves across the nodes of one search: the killer
// moves of each ply (quiet moves that refuted a sibling) and the history score of each move by
// side, from-square and to-square (raised when the move cut a node off, lowered when another move
// did after it was tried). The move picker orders quiet moves by them.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/coty.h"

class THistory {
 public:
  static constexpr int MaxPly = 130;
  static constexpr int Limit = 16384;

  void Clear() noexcept {
    std::memset(FHistory, 0, sizeof FHistory);
    std::memset(FKillers, 0, sizeof FKillers);
  }
  // Killers belong to a ply of one search; the history carries over, halved.
  void NewSearch() noexcept {
    std::memset(FKillers, 0, sizeof FKillers);
    for (auto& strana : FHistory)
      for (auto& odkud : strana)
        for (std::int16_t& hodnota : odkud) hodnota = static_cast<std::int16_t>(hodnota / 2);
  }

  int Score(bool bily, const TTah1& tah) const noexcept {
    return FHistory[bily][PoleNaIndex(tah.p1)][PoleNaIndex(tah.p2)];
  }
  // Moves the score towards +-Limit by the bonus, less the further it has got already.
  void Update(bool bily, const TTah1& tah, int bonus) noexcept {
    std::int16_t& hodnota = FHistory[bily][PoleNaIndex(tah.p1)][PoleNaIndex(tah.p2)];
    bonus = std::clamp(bonus, -Limit, Limit);
    hodnota = static_cast<std::int16_t>(hodnota + bonus - hodnota * std::abs(bonus) / Limit);
  }

  const TTah1* Killers(int ply) const noexcept { return FKillers[ply]; }
  void AddKiller(int ply, const TTah1& tah) noexcept {
    if (SameMove(FKillers[ply][0], tah)) return;
    FKillers[ply][1] = FKillers[ply][0];
    FKillers[ply][0] = tah;
  }

  static bool SameMove(const TTah1& a, const TTah1& b) noexcept {
    return a.p1 == b.p1 && a.p2 == b.p2 && a.promena == b.promena;
  }

 private:
  std::int16_t FHistory[2][64][64];
  TTah1 FKillers[MaxPly][2];
};
