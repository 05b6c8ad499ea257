// Turns a text of opening lines into the records of a book file.
//
// Input: one line per opening line, "Name; moves". The moves are in coordinate notation or SAN,
// move numbers ("1.", "12...") and results ("1-0", "0-1", "1/2-1/2", "*") are ignored, and a "#"
// at the start of a line or after a blank starts a comment (a "#" right after a move is a mate
// sign). Empty lines are passed over.
//
// Every position along a line gets the line's next move; a position keeps at most five distinct
// moves, in the order they first appear. The position where a line ends gets the line's name (a
// record without moves when no line goes on from it). Any other position is named after the
// nearest named position before it on the first line that passes through it; names are cut to
// 30 bytes at a UTF-8 character boundary.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "search/knihovna.h"

// A problem in the input: its line number (from 1) and what it is.
struct THlaseni {
  int radek;
  std::string text;
};

struct TSestava {
  std::vector<TKnihData> zaznamy;  // ascending by key, ready to be written
  // Sixth moves skipped, names cut, a position named differently by two lines: the book is
  // still written.
  std::vector<THlaseni> varovani;
  // Lines without ";", unreadable or illegal moves: nothing may be written.
  std::vector<THlaseni> chyby;
  int pocetLinii = 0;  // opening lines read
};

TSestava SestavKnihu(std::string_view text);

// At most 30 bytes, never ending inside a UTF-8 character; blanks at either end dropped.
std::string ZkratNazev(std::string_view nazev);
// A record of the position with the moves in its first slots (five at most; the rest empty) and
// the name, which must already fit.
TKnihData ZaznamKnihy(const Tpozice& pozice, const std::vector<TTah1>& tahy, const std::string& nazev);
