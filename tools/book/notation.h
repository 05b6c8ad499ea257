// Move and position text for the book tool: reading a move in coordinate notation or in standard
// algebraic notation (SAN) against a position (the FEN writer is the core's PoziceNaFEN).
//
// The engine itself speaks only coordinate notation; SAN is read here because opening lines are
// written and checked by people, who write "Nf3", not "g1f3".
#pragma once
#include <string>
#include <string_view>

#include "core/coty.h"
#include "support/exceptions.h"

// What is wrong with a move text that CtiTah refuses.
enum class TVadaTahu { Necitelny, Nepovoleny, Nejednoznacny };

class ETah : public EConvertError {
 public:
  ETah(const std::string& zprava, TVadaTahu vada) : EConvertError(zprava), Vada(vada) {}
  const char* ClassName() const noexcept override { return "ETah"; }
  TVadaTahu Vada;
};

// Reads one move of the side to move and returns it as the move generator gives it (so castling
// is the king's two-file move and a promotion carries its signed piece code). Accepted forms:
//   coordinate: e2e4, e7e8q, e1g1
//   SAN: e4, exd5, e8=Q, e8Q, Nf3, Nbd7, R1e2, Qh4xe1, O-O, O-O-O (also with zeros), with any
//   trailing + # ! ? marks; a capture's "x" and a "-" between squares are optional.
// Raises ETah (an EConvertError) "unreadable move" for text of neither form, "illegal move" when
// no legal move fits and "ambiguous move" when several do (the message names the move).
TTah1 CtiTah(std::string_view text, const Tpozice& pozice);

// The SAN of a legal move of the side to move: the piece letter, the file, rank or square of
// departure only when another piece of the kind could reach the target, "x" for a capture, "=Q"
// for a promotion, O-O and O-O-O, and "+" or "#" after a check or a mate.
std::string TahNaSAN(const TTah1& tah, const Tpozice& pozice);

// Whether every board byte is a piece code and the state bytes hold only defined values, so
// that the move generator may be run on the position. A record from a damaged file may fail.
bool JePoziceCitelna(const Tpozice& pozice);
