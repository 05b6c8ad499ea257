// The strong engine's score scale: thousandths of a pawn from the side to move's point of view,
// as the classic search counts them, with the same mate band. Mated at the node is -Mate; a mate
// n plies away is Mate - n from the mating side's view; beyond +-MateBand every score is a mate.
#pragma once

namespace strong {

constexpr int Mate = 32765;
constexpr int MateBand = 32665;
constexpr int Infinite = 32766;
// The evaluation never leaves +-EvalLimit, well below the mate band.
constexpr int EvalLimit = 32000;
// The deepest ply of a search.
constexpr int MaxPly = 120;

constexpr bool IsMateScore(int value) noexcept { return value > MateBand || value < -MateBand; }

}  // namespace strong
