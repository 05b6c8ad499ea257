// Turns games into the records of a book file: every position of the games' first moves with the
// moves played from it, ranked by how they scored.
//
// Which moves enter (TNastaveniPartii): only the first `pultahy` moves of each game (plies, both
// sides counted); only moves of the chosen side; with `jenUspesne` only moves of a side that went
// on to win or draw; and only moves that at least `minHer` games played. A game that reaches a
// position twice counts there once, with the move it played the first time. Moves beyond
// `pultahy` are not read, so a bad move there goes unreported.
//
// Ranking. For a move m of a position p, over the games that played m in p (and passed the
// filters above): n = the number of those games, points = wins + draws / 2, a win being a win
// for the side that played m (an unknown result "*" counts as played, with no points). Moves are
// ranked by points, then by n, then by the move's bytes (from-square, to-square, promotion) in
// ascending order; the first five go into the record's slots in that order. Points reward both
// a good result and a frequent one: 60 games at 50 % (30 points) outrank 10 games at 100 %.
//
// Names. A game's name is its Opening tag, joined by ": " with its Variation tag when it has one
// (Latin-1 tags are converted to UTF-8; the name is cut to 30 bytes at a character boundary).
// A full name that more than half of the games reaching a position hold names the position;
// failing that, an Opening tag that more than half of them hold; failing that, the position takes
// the name of the nearest position before it on the first game that reached it (games without
// tags count among those reaching a position, so a few tagged games in an untagged collection
// name nothing on their own). So the start position of a mixed collection stays unnamed, 1.e4 c5
// of a collection of Sicilians is "Sicilian Defence", and a position deep in the Najdorf games is
// "Sicilian Defence: Najdorf". The most frequent name alone would name the start position after
// whichever opening the collection holds most of.
//
// Memory. A game is read, played through and forgotten; the builder keeps one entry per position
// (a hash table keyed by the position) with the moves played from it and the name counts. When
// minHer is 2 or more the games are read twice: the first pass counts the positions in a table
// of fixed size (16 MiB, counts that may only err upwards), and the second keeps only the
// positions that at least minHer games may have reached, which bounds the memory by the number of
// frequent positions instead of the size of the input.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "search/knihovna.h"
#include "tools/book/pgn.h"

enum class TStrana { Obe, Bila, Cerna };

struct TNastaveniPartii {
  int pultahy = 24;
  int minHer = 3;
  TStrana strana = TStrana::Obe;
  bool jenUspesne = false;
};

// The counts behind a book move.
struct TStatistikaTahu {
  std::uint32_t hry = 0;      // games that played it
  std::uint32_t pulBody = 0;  // twice its points
};

struct TZaznamPartii {
  TKnihData data;
  TStatistikaTahu statistika[5];  // per slot; zero for an empty slot
};

class TKnihaPartii {
 public:
  explicit TKnihaPartii(const TNastaveniPartii& nastaveni);
  ~TKnihaPartii();
  TKnihaPartii(const TKnihaPartii&) = delete;
  TKnihaPartii& operator=(const TKnihaPartii&) = delete;

  // Whether the games must be given twice: first to Spocitej, then to Pridej.
  bool DvaPruchody() const noexcept;
  // The first pass: counts the positions the game reaches.
  void Spocitej(const TPartiePGN& partie);
  // Adds a game. Returns what was wrong with it, empty when nothing was: a bad move ends the
  // game there ("move 17: Nxe9 is not a legal move"; the moves before it count), a game that
  // cannot be set up ("its FEN ...", "variant ...") is skipped.
  std::string Pridej(const TPartiePGN& partie);

  // The records in key order, ready to be written: one at a time, or all at once.
  void ProKazdyZaznam(const std::function<void(const TZaznamPartii&)>& akce) const;
  std::vector<TZaznamPartii> Zaznamy() const;

  int Prectenych() const noexcept { return FPrectenych; }  // games added, skipped ones included
  int Prerusenych() const noexcept { return FPrerusenych; }
  int Vynechanych() const noexcept { return FVynechanych; }

 private:
  struct TData;
  std::unique_ptr<TData> F;
  int FPrectenych = 0, FPrerusenych = 0, FVynechanych = 0;
};

// A name as stored in a record: valid UTF-8 is kept and any other text is read as Latin-1;
// blanks at either end are dropped and the rest is cut to 30 bytes at a character boundary.
std::string NazevZTagu(const std::string& text);
