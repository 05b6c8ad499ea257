// The two move generators.
//
// GenerujTahy produces every legal move of the side to move; GenerujBrani only the legal
// captures, en-passant captures and queen promotions (or every legal move when in check). Both
// produce strictly legal moves without making them: out of check they work from a pin map and
// test only king moves and en-passant captures for safety; in check every candidate is judged by
// whether the own king would be attacked after it. Occupancy masks built once per call from the
// board bytes answer these attack questions; the position itself is never changed.
#pragma once
#include "core/coty.h"

// Empties the list and fills it with every legal move, captures and queen promotions gathered
// at the front; returns whether the side to move is in check. Castling follows the game's set-up
// (RosadyPartie): in Chess960 the king taking its rook, at the end of the list. A 129th move raises
// "Moc tahů v pozici" (the list then holds the first 128).
bool GenerujTahy(const Tpozice& pozice, TTahy& tahy);

// Out of check: the legal captures, en-passant captures and queen promotions, false. In check:
// GenerujTahy's list, true. Moves beyond 128 are dropped.
bool GenerujBrani(const Tpozice& pozice, TTahy& tahy);

// The text of the exception raised for a 129th move.
inline constexpr const char* MocTahuVPozici = "Moc tahů v pozici";

// Whether GenerujBrani's list would be empty, without keeping it: true when the side to move has
// a legal capture, en-passant capture or queen promotion, or (in check, which sach tells) any
// legal move. The search asks it where it needs no more than that.
bool MaBrani(const Tpozice& pozice, bool& sach);
