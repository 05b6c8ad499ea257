// The game record and the draw test.
//
// A game record is held as its head, a PJednoPartie: nullptr for an empty record, else the node
// of the most recent move, whose l leads to the move before it. The record owns its nodes, one
// allocation per move. PultahuDoRemizy counts the plies that may still be played from the
// position last set before the fifty-move rule applies.
#pragma once
#include <atomic>
#include <cstdint>

#include "core/coty.h"

extern std::atomic<std::int64_t> PultahuDoRemizy;

// Pushes the move as the new head.
void PridejDoPartie(PJednoPartie& partie, const TTah2& tah);
// Frees the head; nothing on an empty record.
void OdeberZPartie(PJednoPartie& partie) noexcept;
// Frees every node.
void SmazPartii(PJednoPartie& partie) noexcept;
// Whether the move, on the board after it, was a capture, a promotion or a pawn move.
bool JeNevratny(const TSch& sch, const TTah2& tah) noexcept;
// Rebuilds kopie (freeing what it held) as the moves played since the last irreversible move,
// most recent first, never including the record's oldest move; returns their number. The
// position is the one reached after the record's head move.
int KopirujPartii(const Tpozice& pozice, PJednoPartie partie, PJednoPartie& kopie);
// Whether the position (reached after the record's head move) repeats an earlier position of the
// record's reversible tail, or the fifty-move counter is used up. A counter at or below zero
// counts as used up.
bool JeRemiza(PJednoPartie partie, const Tpozice& pozice) noexcept;
// The same with the plies that could still be played from the position last set given, for a
// search that keeps its own copy of the counter.
bool JeRemiza(PJednoPartie partie, const Tpozice& pozice, std::int64_t pultahuDoRemizy) noexcept;
