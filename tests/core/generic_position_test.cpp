// The generic game model: move lists in the arena, the variant registry, the position helpers.
#include <gtest/gtest.h>

#include <cstring>

#include "core/generic_position.h"

namespace {

TEST(MoveList, MovesComeBackInOrder) {
  TMoveStack stack;
  PMoveList list = stack.GetNewMoveList();
  EXPECT_EQ(list->FirstMove(), nullptr);
  for (std::uint8_t i = 0; i < 3; ++i) reinterpret_cast<std::uint8_t*>(list->Add(3))[1] = i;
  EXPECT_EQ(list->Count, 3u);
  // Size counts the list's header as well as the three moves of 3 bytes.
  EXPECT_EQ(list->Size, sizeof(TMoveList) + 9);
  PMove move = list->FirstMove();
  ASSERT_NE(move, nullptr);
  EXPECT_EQ(reinterpret_cast<std::uint8_t*>(move)[1], 0);
  move = list->NextMove();
  ASSERT_NE(move, nullptr);
  EXPECT_EQ(reinterpret_cast<std::uint8_t*>(move)[1], 1);
  move = list->NextMove();
  ASSERT_NE(move, nullptr);
  EXPECT_EQ(reinterpret_cast<std::uint8_t*>(move)[1], 2);
  // Running past the last move gives null rather than starting over. Get counts from 0, so 3 is
  // already outside a list of three.
  EXPECT_EQ(list->NextMove(), nullptr);
  EXPECT_EQ(reinterpret_cast<std::uint8_t*>(list->Get(2))[1], 2);
  EXPECT_EQ(list->Get(3), nullptr);
  list->Clear();
  EXPECT_EQ(list->Count, 0u);
  EXPECT_EQ(list->FirstMove(), nullptr);
}

TEST(MoveStack, ListsStackUpAndComeOff) {
  TMoveStack stack;
  PMoveList first = stack.GetNewMoveList();
  // The move goes in before the second list is taken, because that list is placed behind the Size
  // the first one has by then.
  first->Add(5);
  PMoveList second = stack.GetNewMoveList();
  EXPECT_EQ(second->LastMoveList, first);
  // At or behind the end of first, not exactly there, so padding between lists is allowed.
  EXPECT_GE(reinterpret_cast<std::byte*>(second), reinterpret_cast<std::byte*>(first) + first->Size);
  EXPECT_EQ(stack.LastMoveList(), second);
  stack.RemovePrevious();
  EXPECT_EQ(stack.LastMoveList(), first);
  stack.RemovePrevious();
  EXPECT_EQ(stack.LastMoveList(), nullptr);
  // Removing from an empty stack must change nothing: the next list still starts where first did.
  stack.RemovePrevious();
  EXPECT_EQ(stack.GetNewMoveList(), first);  // the arena is used again from its start
}

TEST(MoveStack, ListsThatWouldPassTheArenaEndAreRefused) {
  TMoveStack stack;
  PMoveList list = stack.GetNewMoveList();
  std::size_t added = 0;
  try {
    // Only the exception ends the loop. added grows after an accepted move, so the refused one is
    // not counted, and the fill writes each move up to its last byte.
    for (;; ++added) std::memset(list->Add(255), 0xAB, 255);
  } catch (const std::exception& error) {
    EXPECT_NE(std::string(error.what()).find("end of the move stack"), std::string::npos) << error.what();
  }
  // The header uses part of the arena and the division rounds down: with 1000 bytes behind the
  // header, 3 moves of 255 would fit and the fourth would be refused.
  EXPECT_EQ(added, (TMoveStack::MemorySize - sizeof(TMoveList)) / 255);
  EXPECT_EQ(list->Count, added);
  // The rest of the arena still takes small moves, up to its very last byte.
  while (list->Size < TMoveStack::MemorySize) list->Add(1);
  EXPECT_THROW(list->Add(1), std::exception);
  // A full arena has no room for another header either, and even a move of zero bytes is refused.
  EXPECT_THROW(stack.GetNewMoveList(), std::exception);
  EXPECT_THROW(list->Add(0), std::exception);
}

TEST(MoveGenerator, GenerateTakesANewListAndClearsTheScore) {
  TMoveGenerator generator;
  generator.SetScore(17);
  PMoveList list = generator.Generate();
  // Generate puts the score back from 17 to -32768, so a score has to be set after it, not before.
  EXPECT_EQ(generator.Score(), -32768);
  EXPECT_EQ(list->Count, 0u);
  EXPECT_EQ(generator.Generate()->LastMoveList, list);
  generator.RemovePrevious();
  // RemovePrevious took off only the second list, so the new one links to the first again.
  EXPECT_EQ(generator.Generate()->LastMoveList, list);
}

// A small concrete position: pieces 1-3 are "K", "Q", "R".
class TTestPosition : public TPosition {
 public:
  using TPosition::PieceToString;
  std::string SideColorToString(int APlayerIndex) const override {
    return APlayerIndex == 0 ? "White" : APlayerIndex == 1 ? "Black" : "";
  }
  std::string PieceToString(int APiece, TPieceLanguage) const override {
    static const char* const names[] = {"", "K", "Q", "R"};
    // Negative numbers are the second player's pieces: -2 gives a minus and the name of 2, "-Q".
    if (APiece < 0) return "-" + PieceToString(-APiece, plEnglish);
    return APiece <= 3 ? names[APiece] : "";
  }
  int GetRemainMoveCount() const override { return 0; }
  THash GetHash() const override { return THash{7, 99}; }
  void DoMove(PMove) override {}
  void NextSideToPlay() override {}
  void MakeRevertableMove(PMove) override {}
  void RevertMove(PMove) override {}
  void FromString(const std::string&) override {}
  std::string ToFENString() const override { return ""; }
  void WriteToConsole() const override {}
  std::string MoveToString(PMove) const override { return ""; }
  void StringToMove(const std::string&, PMove) const override {}
  std::unique_ptr<TPosition> Clone() const override { return std::make_unique<TTestPosition>(*this); }
};

TEST(Position, Helpers) {
  TTestPosition position;
  EXPECT_EQ(position.SideColorToChar(0), "w");
  EXPECT_EQ(position.SideColorToChar(1), "b");
  EXPECT_EQ(position.SideColorToChar(2), "-");
  EXPECT_EQ(position.PieceToString(2, 1, plEnglish), "-Q");
  EXPECT_EQ(position.PieceToString(2, 0, plEnglish), "Q");

  std::size_t index = 1;
  // index moves on only when a piece is read: R at 1 gives 3 and index 2, while the refused q
  // leaves it at 2 for the next try.
  EXPECT_EQ(position.StringToPiece("xRq", index, false, plEnglish), 3);
  EXPECT_EQ(index, 2u);
  EXPECT_EQ(position.StringToPiece("xRq", index, false, plEnglish), 0);  // lower case without both sides
  EXPECT_EQ(index, 2u);
  EXPECT_EQ(position.StringToPiece("xRq", index, true, plEnglish), -2);
  EXPECT_EQ(index, 3u);
  EXPECT_EQ(position.StringToPiece("xRq", index, true, plEnglish), 0);  // beyond the line

  position.InitializeHash();
  TTestPosition copy;
  copy.Assign(position);
  EXPECT_EQ(copy.Hash().Code, 99u);
  THash hash = copy.Hash();
  CombineHash(hash, THash{7, 98});
  // Equal values cancel, as in an exclusive or: 7 ^ 7 = 0 and 99 ^ 98 = 1.
  EXPECT_EQ(hash.Index, 0u);
  EXPECT_EQ(hash.Code, 1u);
  ClearHash(hash);
  EXPECT_EQ(hash.Code, 0u);
}

class TTestVariant : public TGameVariant {
 public:
  explicit TTestVariant(const std::string& name) { SetName(name); }
  std::unique_ptr<TPosition> CreateStartPosition() const override { return std::make_unique<TTestPosition>(); }
  std::unique_ptr<TMoveGenerator> CreateMoveGenerator() const override { return std::make_unique<TMoveGenerator>(); }
  TGameTermination GetStalemateGameTermination() const override { return {grDraw, rcStalemate}; }
};

TEST(GameVariants, RegistryLookups) {
  // The shared registry must still be empty here, so no test that runs earlier in the same program
  // may add a variant to it; the additions below go to a separate registry.
  EXPECT_EQ(GameVariants().Count(), 0u);
  EXPECT_EQ(GameVariants().FindByName("shogi"), nullptr);
  EXPECT_EQ(GameVariants().FindByName(""), nullptr);
  EXPECT_EQ(GameVariants().ToWinBoardString(), "");

  TGameVariants variants;
  variants.Add(std::make_unique<TTestVariant>("alpha"));
  variants.Add(std::make_unique<TTestVariant>("Beta"));
  // The lookup ignores case, but Name keeps the spelling given at registration.
  ASSERT_NE(variants.FindByName("BETA"), nullptr);
  EXPECT_EQ(variants.FindByName("BETA")->Name(), "Beta");
  EXPECT_EQ(variants.FindByName("gamma"), nullptr);
  EXPECT_EQ(variants.ToWinBoardString(), "alpha,Beta");

  const TTestVariant variant("x");
  EXPECT_EQ(variant.PlayerToString(0), "White");
  EXPECT_EQ(variant.PlayerToString(1), "Black");
  // From the third player on, the name carries the index plus 1.
  EXPECT_EQ(variant.PlayerToString(2), "Player3");
  EXPECT_EQ(variant.PlayerToString(3), "Player4");
}

}  // namespace
