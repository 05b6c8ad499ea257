// The score scales both searches share: the searches' own scale (thousandths of a pawn, mates in
// the band beyond +-MateBand, NoScore for an interrupted search) and the framework's reported one
// (centipawns from the root's side to move, a mate n plies away as 32767 - n). The classic search
// counts from White's point of view and the strong one from the side to move's, but both report
// through ToReportedScore.
#pragma once
#include <cstdint>
#include <string>

constexpr std::int16_t NoScore = -32768;
constexpr std::int16_t MateScore = 32765;
// Scores beyond this in absolute value are mate scores.
constexpr std::int16_t MateBand = 32665;

// A mate one ply further from the root is worth one point less; NoScore stays.
constexpr std::int16_t AdjustMateDistance(std::int16_t v) noexcept {
  if (v == NoScore) return v;
  if (v > MateBand) return static_cast<std::int16_t>(v - 1);
  if (v < -MateBand) return static_cast<std::int16_t>(v + 1);
  return v;
}
// The text of an internal score for the trace messages: the number, "?", "+infinity",
// "-infinity" or "mate " and the number of moves of the mating side ("-" when Black mates).
std::string ScoreToText(std::int16_t v);
// An internal score on the framework's reported scale: centipawns rounded half away from zero,
// mates as +-(32767 - plies from the root), NoScore kept, +-infinity as +-32767.
std::int16_t ToReportedScore(std::int16_t v) noexcept;
