/*
 * Drives the root-move filter through its include and exclude lists, with a fresh filter in each
 * test so that no state carries over. Moves are handled as plain texts, with no position set up.
 */
#include "engine/root_moves.h"

#include <gtest/gtest.h>

#include "support/exceptions.h"

TEST(RootMoves, DefaultAcceptsAllButTheExcluded) {
  TRootMoves filter;
  EXPECT_TRUE(filter.AcceptAll());
  EXPECT_TRUE(filter.AcceptMove("e2e4"));
  filter.Exclude("e2e4");
  EXPECT_FALSE(filter.AcceptMove("e2e4"));
  EXPECT_FALSE(filter.AcceptMove("E2E4"));  // texts compare without regard to case
  EXPECT_TRUE(filter.AcceptMove("d2d4"));
  EXPECT_FALSE(filter.AcceptAll());
  // Including it again moves it out of the exclude list.
  filter.Include("E2e4");
  EXPECT_TRUE(filter.AcceptMove("e2e4"));
  EXPECT_TRUE(filter.AcceptAll());
  filter.Exclude("g1f3");
  filter.IncludeAll();
  EXPECT_TRUE(filter.AcceptMove("g1f3"));
  // The earlier Include of "E2e4" leaves nothing here: after IncludeAll, accepting everything
  // means empty lists, not a list of every move.
  EXPECT_EQ(filter.GetIncludedMoves(), "");
}

TEST(RootMoves, ExcludeAllAcceptsOnlyTheIncluded) {
  TRootMoves filter;
  filter.Exclude("a2a3");
  filter.ExcludeAll();
  EXPECT_TRUE(filter.ExcludeAllMode());
  EXPECT_TRUE(filter.AcceptAll());  // the exclude list was emptied; the mode is not consulted
  EXPECT_FALSE(filter.AcceptMove("a2a3"));
  filter.Include("e2e4");
  EXPECT_TRUE(filter.AcceptMove("e2e4"));
  EXPECT_FALSE(filter.AcceptMove("d2d4"));
  // Moves e2e4 from the include list to the exclude list, which is why AcceptAll turns false
  // below; the mode stays, so d2d4, in neither list, is still refused.
  filter.Exclude("e2e4");
  EXPECT_FALSE(filter.AcceptMove("e2e4"));
  EXPECT_FALSE(filter.AcceptMove("d2d4"));
  EXPECT_FALSE(filter.AcceptAll());
  filter.Clear();
  EXPECT_FALSE(filter.ExcludeAllMode());
  EXPECT_TRUE(filter.AcceptMove("e2e4"));
}

TEST(RootMoves, SortedListsRefuseDuplicates) {
  TRootMoves filter;
  filter.ExcludeAll();
  filter.Include("g1f3");
  filter.Include("B1c3");
  filter.Include("e2e4");
  // Entries keep the case they were given, and a space follows each one, the last included.
  EXPECT_EQ(filter.GetIncludedMoves(), "B1c3 e2e4 g1f3 ");
  EXPECT_THROW(filter.Include("e2e4"), EInvalidOperation);
  // EXPECT_THROW checks only the type, so the message needs a catch.
  try {
    filter.Include("G1F3");
    ADD_FAILURE() << "duplicate accepted";
  } catch (const EInvalidOperation& error) {
    EXPECT_STREQ(error.what(), "String list does not allow duplicates");
  }
  // A refused duplicate must leave the list as it was.
  EXPECT_EQ(filter.GetIncludedMoves(), "B1c3 e2e4 g1f3 ");
  filter.Exclude("d2d4");
  EXPECT_THROW(filter.Exclude("D2D4"), EInvalidOperation);
}
