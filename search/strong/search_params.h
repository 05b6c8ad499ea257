// The numbers that steer the strong search, in one place: every margin, depth limit, reduction
// and scale that the worker (worker.cpp) and the move picker (movepicker.cpp) use, with its unit.
// Scores are in thousandths of a pawn (score.h), depths in plies, history scores in the units of
// history.h (+-THistory::Limit). A retune is one edit here; a change of any value changes the
// search's signature and wants a self-play match.
#pragma once

namespace strong {

// Late-move reductions: LmrBase + ln(depth) * ln(move number) / LmrDivisor plies.
inline constexpr double LmrBase = 0.75;
inline constexpr double LmrDivisor = 2.25;
// The history bonus of a cut-off at a depth: HistoryBonusQuadratic * d^2 + HistoryBonusLinear * d,
// at most HistoryBonusMax (history units).
inline constexpr int HistoryBonusQuadratic = 16;
inline constexpr int HistoryBonusLinear = 32;
inline constexpr int HistoryBonusMax = 1600;

// Capture search. Captures that leave the score this far below alpha are left out (thousandths,
// beyond the captured piece's value); below this many plies of captures only recaptures go on;
// in check, quiet evasions that do not check are left out once this many evasions were tried.
inline constexpr int QSearchFutilityMargin = 1500;
inline constexpr int QSearchRecaptureDepth = 4;
inline constexpr int QSearchEvasionsTried = 2;

// Reverse futility pruning: up to this depth, a static evaluation this far above beta per ply
// (a ply less when improving) returns at once.
inline constexpr int ReverseFutilityDepth = 8;
inline constexpr int ReverseFutilityMargin = 800;
// Razoring: up to this depth, a static evaluation this far below alpha per ply tries the capture
// search alone.
inline constexpr int RazoringDepth = 3;
inline constexpr int RazoringMargin = 2000;
// Null-move pruning: from this depth, with the static evaluation at most NullMoveEvalMargin per
// ply below beta; the reduction is NullMoveReduction + depth / NullMoveDepthDivisor plies, one more
// per NullMoveEvalDivisor above beta up to NullMoveEvalReductionMax.
inline constexpr int NullMoveDepth = 2;
inline constexpr int NullMoveEvalMargin = 200;
inline constexpr int NullMoveReduction = 4;
inline constexpr int NullMoveDepthDivisor = 4;
inline constexpr int NullMoveEvalDivisor = 2000;
inline constexpr int NullMoveEvalReductionMax = 3;
// Internal iterative reduction: from this depth, a node without a table move loses a ply.
inline constexpr int IirDepth = 4;

// Late-move pruning: up to this depth, quiet moves after (LmpBase + depth^2) tried (half as many
// when not improving) are left out.
inline constexpr int LmpDepth = 8;
inline constexpr int LmpBase = 3;
// Futility pruning: up to this reduced depth, a quiet move is left out when the static evaluation
// plus FutilityBase plus FutilityMargin per ply stays at or below alpha.
inline constexpr int FutilityDepth = 8;
inline constexpr int FutilityBase = 1500;
inline constexpr int FutilityMargin = 1200;
// Exchange pruning: a quiet move that loses more than SeeQuietMargin * lmrDepth^2 by exchange; up
// to SeeTacticalDepth, a capture that loses more than SeeTacticalMargin per ply.
inline constexpr int SeeQuietMargin = 200;
inline constexpr int SeeTacticalDepth = 6;
inline constexpr int SeeTacticalMargin = 1000;

// Singular extensions: from this depth, for a table move whose entry is at most SingularTtDepth
// plies shallower; the others are searched to half the depth against the table value less
// SingularMargin per ply. Beaten by DoubleExtensionMargin more (off the principal variation), the
// move gets two plies, at most DoubleExtensionsMax times on a line.
inline constexpr int SingularDepth = 8;
inline constexpr int SingularTtDepth = 3;
inline constexpr int SingularMargin = 20;
inline constexpr int DoubleExtensionMargin = 250;
inline constexpr int DoubleExtensionsMax = 6;

// Late-move reductions from this depth; a cut node's moves are reduced LmrCutNode plies more, and
// a quiet move's reduction shrinks by a ply per LmrHistoryDivisor of its history score.
inline constexpr int LmrDepth = 3;
inline constexpr int LmrCutNode = 2;
inline constexpr int LmrHistoryDivisor = 8000;
// The quiet moves a node remembers for the history's penalties.
inline constexpr int QuietsRemembered = 64;

// Aspiration windows from this depth: AspirationDelta around the last score, widened by half at
// every fail.
inline constexpr int AspirationDepth = 4;
inline constexpr int AspirationDelta = 150;
// A mate proven this many plies within the depth ends the iterations; the iterations stay
// IterationPlyReserve plies below MaxPly, and extensions stop at ExtensionPlyFactor times the
// iteration's depth.
inline constexpr int MateDepthMargin = 4;
inline constexpr int IterationPlyReserve = 10;
inline constexpr int ExtensionPlyFactor = 2;

// The move picker: captures by the victim's exchange value times NoisyVictimWeight; quiet
// evasions after every noisy one by QuietEvasionOffset.
inline constexpr int NoisyVictimWeight = 8;
inline constexpr int QuietEvasionOffset = 1 << 20;

}  // namespace strong
