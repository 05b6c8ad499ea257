// Where quorlin-datagen's finished games go: their kept positions (records or text lines, cut at
// the run's limit) and, when asked, the games in PGN.
//
// Games are written in the order of their rounds, whatever order the threads finish them in: a
// game that comes early waits until every round before it is written. So a run's output depends on
// its seed and options alone, not on the number of threads or their timing, and a limit cuts it at
// the same place every time. A game whose opening position an earlier round of the run already
// played is passed over (the search is deterministic, so it would repeat that game).
//
// Every write is whole and flushed at once, so whatever stops the run leaves only whole games
// behind. A failed write ends the run: a closed pipe quietly, anything else with an error.
#pragma once
#include <cstdint>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <unordered_set>

#include "tools/datagen/record_file.h"
#include "tools/datagen/self_play.h"

namespace datagen {

class TGameWriter {
 public:
  // positions: where the kept positions go, in the form given; pgn: where the games go (or
  // null); limit: the positions to write at most; distinctOpenings: pass over a game whose opening
  // an earlier round played.
  TGameWriter(std::FILE* positions, TDataFormat format, std::FILE* pgn, std::uint64_t limit, bool distinctOpenings);

  // The finished game of the round (rounds count from 1). Writes it and the waiting games that
  // follow it once every round before it is written. False when the run must end: the limit
  // reached or the output gone.
  bool Write(TSelfPlayGame game, std::uint64_t round);

  std::uint64_t Games() const;      // written
  std::uint64_t Positions() const;  // written
  std::uint64_t Repeated() const;   // passed over for a repeated opening
  // Empty unless a write failed for another reason than a closed pipe.
  std::string Error() const;

 private:
  bool Finished() const noexcept { return FPositions >= FLimit || FClosed || !FError.empty(); }
  void Put(const TSelfPlayGame& game, std::uint64_t round);
  bool PutBytes(std::FILE* file, const void* data, std::size_t size, const char* what);

  mutable std::mutex FLock;
  std::FILE* FOutput;
  TDataFormat FFormat;
  std::FILE* FPgn;
  std::uint64_t FLimit;
  bool FDistinctOpenings;
  std::map<std::uint64_t, TSelfPlayGame> FWaiting;
  std::uint64_t FNextRound = 1;
  std::unordered_set<std::uint64_t> FOpenings;
  std::uint64_t FPositions = 0, FGames = 0, FRepeated = 0;
  bool FClosed = false;
  std::string FError;
};

}  // namespace datagen
