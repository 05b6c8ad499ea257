// A streaming reader of PGN files, game by game, as people and programs write them.
//
// Understood: tag pairs ("[Name "Value"]", escapes \" and \\), movetext with move numbers of one
// or three dots (also glued to the move: "1.e4", "12...Nf6"), annotation glyphs ("!?", "$14"),
// comments in braces (over several lines) and from ";" to the end of the line, lines that start
// with "%", nested variations in parentheses (passed over, never followed), and the results
// "1-0", "0-1", "1/2-1/2" and "*". A game ends at its result, or where a line that starts with a
// tag pair begins the next game (a brace or parenthesis left open ends there too), or where the
// number of White's first move ("1.", "1.e4") comes after moves of the game's main line, or at
// the end of the file. So games without tags follow one another also without results, as long as
// each game's movetext begins with its move number 1 ("1. ... e5", Black's first move after a
// comment, stays in its game); one without move numbers runs on into the next. Any other
// bracketed line amid the moves is passed over.
// Windows line ends and a byte-order mark are taken in. Tag values keep their bytes as written
// (UTF-8 or Latin-1); moves are not checked here.
//
// Only the first moves of a game are kept (the limit given); the rest are counted and passed
// over, so a game of any length costs the same memory.
#pragma once
#include <cstddef>
#include <istream>
#include <string>
#include <vector>

struct TPartiePGN {
  int cislo = 0;  // the game's number in its file, from 1
  // The tags the book uses; empty when absent.
  std::string opening, variation, result, fen, setUp, variant;
  std::vector<std::string> tahy;  // the first moves of the main line, as written
  std::size_t dalsichTahu = 0;    // moves beyond those kept
  std::string konec;              // the result that ended the movetext; empty when none did
};

class TCtecPGN {
 public:
  TCtecPGN(std::istream& vstup, std::size_t maxTahu) : FVstup(vstup), FMaxTahu(maxTahu) {}
  // The next game; false when the input holds no more.
  bool Dalsi(TPartiePGN& partie);

 private:
  bool DalsiRadek();
  void CtiTagy(TPartiePGN& partie);

  std::istream& FVstup;
  std::size_t FMaxTahu;
  std::string FRadek;    // the line being read
  std::size_t FPoz = 0;  // the next byte of it to read
  bool FPrvniRadek = true;
  bool FNovyRadek = false;  // the line has not been looked at for tags yet
  bool FKomentar = false;   // inside a brace comment
  int FCislo = 0;
};
