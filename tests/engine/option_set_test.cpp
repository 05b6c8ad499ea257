// An option set: each declaration gives an option of its kind at its default, never required and
// listed in order; its handler runs after a change and never for the default set at declaration.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/option_set.h"

namespace {

TEST(OptionSet, DeclarationsKeepTheirOrderAndDefaultsWithoutRunningHandlers) {
  TOptionSet set;
  std::vector<std::string> changed;
  TComboArgument& choice = set.Choice("Kind", "k", {"One", "Two"}, 1, [&] { changed.push_back("Kind"); });
  TNumericalIntervalArgument& number = set.Number("Size", "s", 2, 9, 5, [&] { changed.push_back("Size"); });
  TSwitchArgument& flag = set.Switch("Flag", "f", true, [&] { changed.push_back("Flag"); });
  TButtonArgument& button = set.Button("Press", "p", [&] { changed.push_back("Press"); });
  TStringArgument& text = set.Text("Name", "n", [&] { changed.push_back("Name"); });
  EXPECT_TRUE(changed.empty());

  const std::vector<TCustomArgument*> expected = {&choice, &number, &flag, &button, &text};
  EXPECT_EQ(set.All(), expected);
  for (TCustomArgument* option : set.All()) EXPECT_EQ(option->GetRequireCheck(), rcOptional) << option->GetShortcut();
  EXPECT_EQ(choice.GetValueAsString(), "Two");
  EXPECT_EQ(number.GetValue(), 5);
  EXPECT_TRUE(number.GetNumericalInterval().Contains(2));
  EXPECT_FALSE(number.GetNumericalInterval().Contains(10));
  EXPECT_TRUE(flag.GetValue());

  choice.SetValueFromString("one");
  number.SetValue(7);
  flag.SetValue(false);
  button.Press();
  text.SetValue("x");
  const std::vector<std::string> order = {"Kind", "Size", "Flag", "Press", "Name"};
  EXPECT_EQ(changed, order);
}

}  // namespace
