/*
 * Keeps a game as a linked list with the newest move at its head, and looks for draws by walking
 * it backwards. KopirujPartii and JeRemiza take moves back on their own copy of the position, so
 * the caller's board stays unchanged. At each node JeNevratny must run before VratTah, because it
 * reads the board as it stood after that move.
 */
#include "core/partie.h"

#include "core/rutiny.h"

std::atomic<std::int64_t> PultahuDoRemizy{100};

void PridejDoPartie(PJednoPartie& partie, const TTah2& tah) { partie = new TJednoPartie{tah, partie}; }

void OdeberZPartie(PJednoPartie& partie) noexcept {
  if (partie == nullptr) return;
  PJednoPartie starsi = partie->l;
  delete partie;
  partie = starsi;
}

void SmazPartii(PJednoPartie& partie) noexcept {
  while (partie != nullptr) OdeberZPartie(partie);
}

bool JeNevratny(const TSch& sch, const TTah2& tah) noexcept {
  const std::int8_t figura = sch[PoleNaIndex(tah.p2)];
  // A Chess960 castling "takes" the own rook: no capture.
  const bool bilyTahl = (tah.stav.b & bBilyTahne) != 0;
  // White castling e1h1 stores its own rook, a positive bere, so the signs agree and brani is
  // false.
  const bool brani = tah.bere != 0 && (tah.bere > 0) != bilyTahl;
  return brani || tah.promena != 0 || figura == pesec || figura == -pesec;
}

int KopirujPartii(const Tpozice& pozice, PJednoPartie partie, PJednoPartie& kopie) {
  Tpozice prace = pozice;
  // This frees the old nodes before the walk, so partie must not be the list kopie holds.
  SmazPartii(kopie);
  int pocet = 0;
  // The position set before the first move is never part of the history: stop at the oldest.
  for (PJednoPartie uzel = partie; uzel != nullptr && uzel->l != nullptr; uzel = uzel->l) {
    if (JeNevratny(prace.sch, uzel->t2)) break;
    PridejDoPartie(kopie, uzel->t2);
    ++pocet;
    VratTah(prace, uzel->t2);
  }
  // Reverse, so that the head is again the most recent move.
  PJednoPartie obracena = nullptr;
  while (kopie != nullptr) {
    PJednoPartie dalsi = kopie->l;
    kopie->l = obracena;
    obracena = kopie;
    kopie = dalsi;
  }
  kopie = obracena;
  return pocet;
}

bool JeRemiza(PJednoPartie partie, const Tpozice& pozice) noexcept {
  return JeRemiza(partie, pozice, PultahuDoRemizy.load(std::memory_order_relaxed));
}

bool JeRemiza(PJednoPartie partie, const Tpozice& pozice, std::int64_t pultahuDoRemizy) noexcept {
  std::int64_t zbyva = pultahuDoRemizy;
  Tpozice prace = pozice;
  for (PJednoPartie uzel = partie; uzel != nullptr && zbyva > 0; uzel = uzel->l) {
    --zbyva;
    if (JeNevratny(prace.sch, uzel->t2)) break;
    VratTah(prace, uzel->t2);
    // Compared only after a take-back, so the position never meets itself; one earlier occurrence
    // is enough.
    if (StejnePozice(pozice, prace)) return true;
  }
  return zbyva <= 0;
}
