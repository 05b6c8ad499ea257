// What the engine shows on the console as lines of text: the board with its FEN and state, and
// the static evaluation term by term, by the classic evaluation or the strong one.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/coty.h"
#include "search/strong/evaluate.h"

// Thousandths of a pawn as pawns with a sign and two decimals: "+0.17", "-1.50", "0.00".
std::string Pawns(std::int32_t thousandths);

// The board as a diagram from White's side, then its FEN, side to move, castling rights, en-passant
// file and halfmove clock.
std::vector<std::string> BoardDisplay(const Tpozice& pozice, const std::string& fen, std::int64_t halfmoves);

// The classic evaluation's total and terms (White's view).
std::vector<std::string> ClassicEvalDisplay(const Tpozice& pozice);

// The strong evaluation's total by the means given (White's view), named by inUse ("its built-in
// net", "the weights of 'FILE'"). By the net: its width, output and what the endgame layer did. By
// the tuned terms: the terms by kind, middlegame and endgame, with the phase and the endgame
// scale; a known ending shows only its score. The position must be one the strong board can stand
// for.
std::vector<std::string> StrongEvalDisplay(const Tpozice& pozice, const strong::TEvalSource& eval,
                                           const std::string& inUse);
