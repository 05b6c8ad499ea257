// What the rules say of a position as a whole, for the protocols: whether it can arise in a game
// at all, and whether the side to move still has a move. The chess core generates moves and tests
// attacks; it takes for granted that each side has its king, which is checked here first.
#pragma once
#include <string>

#include "core/coty.h"

// Why the position cannot arise in a game: "White has no king", "Black has 2 kings", "a pawn
// stands on the first or last rank", "the side not to move is in check"; empty when it can.
std::string PositionProblem(const Tpozice& pozice);

// Whether the text names a legal move of the side to move, in coordinate notation ("e7e8q").
bool IsLegalMove(const Tpozice& pozice, const std::string& move);

// The state of the game on a legal board: the side to move has a move, is mated, or is
// stalemated.
enum class TBoardOutcome { boPlaying, boCheckmate, boStalemate };
TBoardOutcome BoardOutcome(const Tpozice& pozice);

// The protocols' result text for a board whose game has ended ("1-0 {White mates}",
// "0-1 {Black mates}", "1/2-1/2 {Stalemate}"); empty while the game goes on.
std::string BoardResultText(const Tpozice& pozice);
