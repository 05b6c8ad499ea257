/*
 * Puts games that threads finish in any order into one sequence. Write, called by the player
 * threads, parks each game in FWaiting under FLock and hands the unbroken run from FNextRound to
 * Put, which sends its bytes through PutBytes. Once Finished() holds, Write returns false and the
 * players stop.
 */
#include "tools/datagen/game_writer.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace datagen {

TGameWriter::TGameWriter(std::FILE* positions, TDataFormat format, std::FILE* pgn, std::uint64_t limit,
                         bool distinctOpenings)
    : FOutput(positions), FFormat(format), FPgn(pgn), FLimit(limit), FDistinctOpenings(distinctOpenings) {}

bool TGameWriter::Write(TSelfPlayGame game, std::uint64_t round) {
  std::lock_guard lock(FLock);
  if (Finished()) return false;
  if (round >= FNextRound) FWaiting.emplace(round, std::move(game));
  // With FNextRound at 3 and rounds 4 and 5 waiting, the arrival of 3 writes all three and leaves
  // FNextRound at 6.
  for (auto next = FWaiting.find(FNextRound); next != FWaiting.end() && !Finished(); next = FWaiting.find(FNextRound)) {
    Put(next->second, next->first);
    FWaiting.erase(next);
    ++FNextRound;
  }
  return !Finished();
}

void TGameWriter::Put(const TSelfPlayGame& game, std::uint64_t round) {
  if (FDistinctOpenings && !FOpenings.insert(game.OpeningKey).second) {
    ++FRepeated;
    return;
  }
  // The subtraction cannot wrap, because Write calls Put only while FPositions is below FLimit.
  // With a limit of 100 and 90 written, a game of 25 positions is cut to 10.
  const std::size_t count =
      static_cast<std::size_t>(std::min<std::uint64_t>(game.Positions.size(), FLimit - FPositions));
  bool written = false;
  if (FFormat == TDataFormat::Text) {
    const std::string text = PositionLines(game, count);
    written = PutBytes(FOutput, text.data(), text.size(), "the positions");
  } else {
    written = PutBytes(FOutput, game.Positions.data(), count * sizeof(TTrainingRecord), "the positions");
  }
  if (!written) return;
  if (FPgn != nullptr) {
    const std::string text = GameToPgn(game, round);
    if (!PutBytes(FPgn, text.data(), text.size(), "the games")) return;
  }
  FPositions += count;
  ++FGames;
}

bool TGameWriter::PutBytes(std::FILE* file, const void* data, std::size_t size, const char* what) {
  // The flush makes a closed pipe or full disk show at this game, not at a later one.
  if (std::fwrite(data, 1, size, file) == size && std::fflush(file) == 0) return true;
  if (errno == EPIPE)
    FClosed = true;
  else
    FError = std::string("cannot write ") + what + ": " + std::strerror(errno);
  return false;
}

std::uint64_t TGameWriter::Games() const {
  std::lock_guard lock(FLock);
  return FGames;
}

std::uint64_t TGameWriter::Positions() const {
  std::lock_guard lock(FLock);
  return FPositions;
}

std::uint64_t TGameWriter::Repeated() const {
  std::lock_guard lock(FLock);
  return FRepeated;
}

std::string TGameWriter::Error() const {
  std::lock_guard lock(FLock);
  return FError;
}

}  // namespace datagen
