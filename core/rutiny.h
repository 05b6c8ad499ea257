// The chess core's routines: the attack test, the pin map, completing, making and taking back a
// move, and the conversions between positions, moves and text.
//
// Text is UTF-8. The FEN reader is forgiving: it reads what it can, collects one line of
// complaint per problem and always leaves a position behind; only an unknown piece letter aborts
// it with an exception.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "core/coty.h"
#include "core/rosady.h"

// King-file value for "no king" in NajdiVazby.
constexpr int ZadnyKral = -1;

// Whether a piece of the given colour attacks the square (file x, rank y); the square's own
// contents are not looked at.
bool JePoleNapadeno(int x, int y, bool utocnikBily, const TSch& sch) noexcept;

// Pin map of the colour of the piece on the king's square (positive: White; zero or negative:
// Black): bit file * 8 + rank is set for each own piece pinned to the king. kralX = ZadnyKral
// gives an empty map.
std::uint64_t NajdiVazby(int kralX, int kralY, const TSch& sch) noexcept;

// The undoable form of a move, from the position before the move.
TTah2 DoplnTah(const TTah1& tah, const Tpozice& pozice) noexcept;
// Makes the move for the side to move. The move is trusted, not checked for legality; its
// squares must lie on the board.
void ProvedTah(Tpozice& pozice, const TTah1& tah) noexcept;
// Takes back the last move made on the position.
void VratTah(Tpozice& pozice, const TTah2& tah) noexcept;

// Piece kind 1-6 of a letter in either case (PNBRQK); raises "Invalid figure letter (x).".
std::int8_t PismenoNaFiguru(char pismeno);
// "a1".."h8".
std::string PoleNaText(int x, int y);
// Coordinate notation: from-square, to-square and for a promotion the lowercase piece letter.
std::string TahNaText(const TTah1& tah);
// Reads coordinate notation; raises "Invalid move format:" + text for texts shorter than four
// characters or with squares off the board, and "Invalid figure letter (x)." for an unknown
// promotion letter. The promoted piece is Black when cerny is set.
TTah1 TextNaTah(std::string_view text, bool cerny);
// Reads a move of the side to move: coordinate notation as TextNaTah reads it, or castling as
// "O-O" / "O-O-O" (also with zeros), made the castling move of the game's set-up (in Chess960
// the king taking its rook). A castling the set-up has no rook for gives a move no position
// allows (the king staying on its square).
TTah1 TextNaTahVPozici(std::string_view text, const Tpozice& pozice);
// The four key fields of a FEN: placement, side to move, castling rights and the en-passant
// square ("-" when none). A board byte that is no piece code is written as "?". In a Chess960
// game the castling field is X-FEN: "KQkq" for the outermost rooks, a rook's file letter where
// another rook stands further out on its side.
std::string PoziceNaFEN(const Tpozice& pozice);
// Fills the position (and PultahuDoRemizy) from a FEN text; returns the complaints, one line
// each, every line ended by a line feed, empty when the text was read without complaint. An
// unknown piece letter raises and leaves PultahuDoRemizy as it was. The castling field may be
// "KQkq", X-FEN or Shredder-FEN ("HAha"); rosady.Chess960 tells whether the game is Chess960, and
// rosady receives the game's castling set-up read from the field and the board. In standard
// chess a rook's file letter other than a or h raises ("Castling field 'HFhf' names the rook on
// f1: castling with it needs Chess960."). Castling rights without the king on its first rank and
// the rook they name, and an en-passant file without the pawn that has just advanced, are
// dropped without complaint.
std::string CtiFEN(std::string_view text, Tpozice& pozice, TRosady& rosady);
// The same for standard chess.
std::string CtiFEN(std::string_view text, Tpozice& pozice);
