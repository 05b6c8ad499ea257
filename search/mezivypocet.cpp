#include "search/mezivypocet.h"

#include <algorithm>

#include "core/ohodnot.h"
#include "core/rychle.h"

void TMezivypocet::DejInfo(const Tpozice& pozice, TMeziData& data) const {
  auto stored = std::find_if(Seznam.begin(), Seznam.end(),
                             [&](const TMeziData& item) { return StejnePozice(item.Pozice, pozice); });
  if (stored != Seznam.end()) {
    data = *stored;
    return;
  }
  // Step 1. A fresh state: nothing searched yet.
  data = TMeziData{};
  // Step 2. The legal moves in generation order.
  GenerujTahy(pozice, data.Tahy);
  // Step 3. The key.
  data.Pozice = pozice;
  // Step 4. The static evaluation stands in as the first move's value.
  const std::int32_t e = Ohodnot(pozice);
  data.Hodnoty[1] = static_cast<std::int16_t>(e);
  // Step 5. The first window: W either side of e, but never past the mate limit.
  const std::int32_t w = FAspirationWindowSize;
  std::int32_t alfa = e - w, beta = e + w;
  if (e > 32765 - w) {
    beta = e + 1;
  } else if (e < w - 32765) {
    alfa = e - 1;
  }
  data.Alfa = static_cast<std::int16_t>(alfa);
  data.Beta = static_cast<std::int16_t>(beta);
}

void TMezivypocet::Pridej(const TMeziData& data) {
  auto stored = std::find_if(Seznam.begin(), Seznam.end(),
                             [&](const TMeziData& item) { return StejnePozice(item.Pozice, data.Pozice); });
  if (stored == Seznam.end()) {
    Seznam.push_front(data);
  } else if (data.Hloubka > stored->Hloubka || (data.Hloubka == stored->Hloubka && data.I > stored->I)) {
    *stored = data;
  }
}
