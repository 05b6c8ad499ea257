// The strong search's evaluation: Ohodnot, which the classic search and the console's "eval" use
// unchanged, plus the terms it lacks: piece mobility, pressure on the king's surroundings and a
// bonus for the side to move. Thousandths of a pawn from the side to move's point of view, kept
// inside Ohodnot's range so that it never reaches the band of mate scores.
#pragma once
#include <cstdint>

#include "core/coty.h"

// The terms beyond Ohodnot, White's point of view.
std::int32_t StrongExtraTerms(const Tpozice& pozice) noexcept;

// The whole evaluation for the side to move.
int StrongEvaluate(const Tpozice& pozice) noexcept;
