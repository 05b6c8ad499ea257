// The writer of datagen's games: rounds written in order whatever order they finish in, a repeated
// opening passed over, and the limit cutting the output at a game's position.
#include "tools/datagen/game_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace datagen;

// A game whose kept positions are scored first, first + 1, ... (centipawns), from one opening.
TSelfPlayGame Game(int first, int count, std::uint64_t opening) {
  TSelfPlayGame game;
  game.OpeningKey = opening;
  for (int k = 0; k < count; ++k) {
    TTrainingRecord record{};
    EXPECT_TRUE(PackRecord(ZakladniPozice, 0, 1, first + k, 1, record));
    game.Positions.push_back(record);
  }
  return game;
}

// The scores of the records in the file, in order.
std::vector<int> Scores(std::FILE* file) {
  std::fflush(file);
  std::rewind(file);
  std::vector<int> scores;
  for (TTrainingRecord record; std::fread(&record, sizeof record, 1, file) == 1;) scores.push_back(record.Score);
  return scores;
}

struct TTempFile {
  std::FILE* File = std::tmpfile();
  ~TTempFile() { std::fclose(File); }
};

TEST(GameWriter, WritesRoundsInOrderAndPassesOverRepeatedOpenings) {
  TTempFile out;
  ASSERT_NE(out.File, nullptr);
  TGameWriter writer(out.File, TDataFormat::Records, nullptr, UINT64_MAX, true);
  EXPECT_TRUE(writer.Write(Game(30, 2, 3), 3));
  EXPECT_TRUE(writer.Write(Game(20, 1, 2), 2));
  EXPECT_EQ(writer.Games(), 0u);
  EXPECT_TRUE(Scores(out.File).empty());
  EXPECT_TRUE(writer.Write(Game(10, 2, 1), 1));
  EXPECT_EQ(Scores(out.File), (std::vector<int>{10, 11, 20, 30, 31}));
  // Round 4 opens as round 2 did; round 5 is new.
  EXPECT_TRUE(writer.Write(Game(40, 2, 2), 4));
  EXPECT_TRUE(writer.Write(Game(50, 1, 5), 5));
  EXPECT_EQ(Scores(out.File), (std::vector<int>{10, 11, 20, 30, 31, 50}));
  EXPECT_EQ(writer.Games(), 4u);
  EXPECT_EQ(writer.Repeated(), 1u);
  EXPECT_EQ(writer.Positions(), 6u);

  // Without the check for openings, a repeated one is written.
  TTempFile all;
  TGameWriter every(all.File, TDataFormat::Records, nullptr, UINT64_MAX, false);
  EXPECT_TRUE(every.Write(Game(10, 1, 1), 1));
  EXPECT_TRUE(every.Write(Game(20, 1, 1), 2));
  EXPECT_EQ(Scores(all.File), (std::vector<int>{10, 20}));
}

// The limit cuts the game that reaches it; the run is then over and nothing more is written, even
// a game that was waiting for its turn.
TEST(GameWriter, LimitCutsTheGameThatReachesIt) {
  TTempFile out;
  TGameWriter writer(out.File, TDataFormat::Records, nullptr, 5, true);
  EXPECT_TRUE(writer.Write(Game(30, 3, 3), 3));
  EXPECT_TRUE(writer.Write(Game(10, 3, 1), 1));
  EXPECT_FALSE(writer.Write(Game(20, 3, 2), 2));
  EXPECT_FALSE(writer.Write(Game(40, 3, 4), 4));
  EXPECT_EQ(Scores(out.File), (std::vector<int>{10, 11, 12, 20, 21}));
  EXPECT_EQ(writer.Positions(), 5u);
  EXPECT_EQ(writer.Games(), 2u);
}

// Text: the lines of the records, cut at the limit alike.
TEST(GameWriter, WritesLinesInText) {
  TTempFile out;
  TGameWriter writer(out.File, TDataFormat::Text, nullptr, 3, true);
  EXPECT_TRUE(writer.Write(Game(-5, 2, 1), 1));
  EXPECT_FALSE(writer.Write(Game(7, 2, 2), 2));
  std::fflush(out.File);
  std::rewind(out.File);
  std::string text(1000, '\0');
  text.resize(std::fread(text.data(), 1, text.size(), out.File));
  const std::string start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 | 0.5 | ";
  EXPECT_EQ(text, start + "-5\n" + start + "-4\n" + start + "7\n");
}

}  // namespace
