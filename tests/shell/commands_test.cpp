/*
 * Exercises the command table and the base classes of commands, from the name derived from a class
 * name through lookup and disabling to execution and the help table. Add takes a command over
 * through a unique_ptr and returns a plain pointer, which the tests use as the command's identity.
 * Execute counts the call even when the command then refuses or raises. The help test puts its own
 * collector into the global CommonOutput and restores the earlier pointer afterwards.
 */
#include "shell/commands.h"

#include <gtest/gtest.h>

#include <functional>

#include "shell/output_info.h"
#include "support/exceptions.h"

namespace {

class TProbeCommand : public TSimpleCommand {
 public:
  explicit TProbeCommand(const std::string& className = "TProbeCommand") : TSimpleCommand(className) {}
  // Counts real runs, so a test can tell them from calls that were counted but refused.
  void ExecuteNoParam() override { ++Runs; }
  int Runs = 0;
};

class TPonderHitCommand : public TUnsupportedCommand {
 public:
  TPonderHitCommand() : TUnsupportedCommand("TPonderHitCommand") {}
  std::string GetSyntax() const override { return {}; }
};

class TBrokenSyntaxCommand : public TCustomCommand {
 public:
  TBrokenSyntaxCommand() : TCustomCommand("TBrokenSyntaxCommand") {}
  std::string GetSyntax() const override { throw Exception("no syntax"); }
};

// Collects the tables handed to the common output.
class TTableCollector : public IOutputInfo {
 public:
  void AddCaption(const std::string&) override {}
  void AddMessage(const std::string&, TMessageLevel) override {}
  void AddTable(const TTable& table) override { Tables.push_back(table); }
  TDlgBtn Confirmation(const std::string&, TDlgButtons) override { return TDlgBtn::mbCancel; }
  std::vector<TTable> Tables;
};

std::string MessageOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const std::exception& error) {
    return error.what();
  }
  // Returned when nothing was raised, so that a comparison with an expected message fails visibly.
  return "(no exception)";
}

TEST(Commands, ShortcutComesFromTheClassName) {
  // A capital T at the front and "Command" at the end are removed independently: TFooCommands
  // loses only the T, tLower keeps its small t, and TCommand has nothing left.
  const std::pair<const char*, const char*> cases[] = {
      {"TExitCommand", "Exit"},       {"TSystemInfoCommand", "SystemInfo"},
      {"TUCICommand", "UCI"},         {"Plain", "Plain"},
      {"tLower", "tLower"},           {"TCommand", ""},
      {"TFooCommands", "FooCommands"}};
  for (const auto& [className, shortcut] : cases)
    EXPECT_EQ(TCustomCommand::ShortcutFromClassName(className), shortcut) << className;
}

TEST(Commands, LookupIgnoresCaseButNotInnerBlanksOfTheKey) {
  TCommands table;
  TCustomCommand* help = table.Add(std::make_unique<TProbeCommand>("THelpCommand"));
  TCustomCommand* spaced = table.Add(std::make_unique<TProbeCommand>());
  spaced->SetShortcut("Show Board");
  for (const char* key : {"Help", "help", "HELP"}) EXPECT_EQ(table.FindByString(key), help) << key;
  // Blanks are removed from the stored name but not from the key, so "showboard" finds "Show
  // Board" while "he lp" does not find Help.
  EXPECT_EQ(table.FindByString("he lp"), nullptr);
  EXPECT_EQ(table.FindByString("showboard"), spaced) << "blanks of stored names are removed";
  EXPECT_EQ(table.FindByString(""), nullptr);
  EXPECT_EQ(TCommands().FindByString("x"), nullptr);
}

TEST(Commands, FirstAddedWinsUntilDeleted) {
  TCommands table;
  TCustomCommand* first = table.Add(std::make_unique<TProbeCommand>("TSameCommand"));
  TCustomCommand* second = table.Add(std::make_unique<TProbeCommand>("TSameCommand"));
  EXPECT_EQ(table.FindByString("same"), first);
  // The pointer first must not be dereferenced after this call.
  table.Delete(first);
  EXPECT_EQ(table.FindByString("same"), second);
  // It has the same name as the remaining command, so the refusal shows that Delete goes by
  // identity and not by name.
  TProbeCommand outsider("TSameCommand");
  EXPECT_EQ(MessageOf([&] { table.Delete(&outsider); }),
            "Can not delete command \"Same\" because not found in command list.");
}

TEST(Commands, DisabledCommandHidesLaterOneAndReportsEnabledCommand) {
  TCommands table;
  TCustomCommand* uci = table.Add(std::make_unique<TProbeCommand>("TUCICommand"));
  table.Add(std::make_unique<TProbeCommand>("TUCICommand"));
  table.Disable(uci);
  // A disabled command is still found and hides the enabled one behind it; FindByStringException
  // is what turns this into an error.
  EXPECT_EQ(table.FindByString("uci"), uci);
  EXPECT_EQ(MessageOf([&] { table.FindByStringException("uci"); }),
            "Parse: 'Enabled command' expected but token 'uci' found.");
  EXPECT_EQ(MessageOf([&] { table.FindByStringException("foo"); }),
            "Parse: 'Valid command' expected but token 'foo' found.");
  TProbeCommand outsider;
  EXPECT_EQ(MessageOf([&] { table.Disable(&outsider); }),
            "Can not disable command \"Probe\" because not found in command list.");
}

TEST(Commands, SimpleCommandRefusesParametersButCountsTheCall) {
  TProbeCommand command;
  EXPECT_EQ(MessageOf([&] { command.Execute("x"); }), "No parameters required.");
  // The call is counted before the parameters are refused, so the count is 1 while Runs stays 0.
  EXPECT_EQ(command.ExecuteCount(), 1u);
  EXPECT_EQ(command.Runs, 0);
  command.Execute("");
  EXPECT_EQ(command.ExecuteCount(), 2u);
  EXPECT_EQ(command.Runs, 1);
}

TEST(Commands, UnsupportedCommandSaysSo) {
  TPonderHitCommand command;
  EXPECT_EQ(MessageOf([&] { command.Execute(""); }), "PonderHit command is not supported.");
  EXPECT_EQ(command.ExecuteCount(), 1u);
}

TEST(Commands, SyntaxFallsBackWhenItFails) {
  TBrokenSyntaxCommand broken;
  EXPECT_EQ(broken.GetShortcutAndSyntax(), "BrokenSyntax ???");
  EXPECT_EQ(broken.Description(), "???");
}

TEST(Commands, HelpTableListsCommandsInAddedOrderWithCounts) {
  TTableCollector collector;
  // Saved because the collector is local and the global must not point to it after the test.
  IOutputInfo* previous = CommonOutput;
  CommonOutput = &collector;
  TCommands table;
  TCustomCommand* zulu = table.Add(std::make_unique<TProbeCommand>("TZuluCommand"));
  TCustomCommand* alpha = table.Add(std::make_unique<TProbeCommand>("TAlphaCommand"));
  table.Add(std::make_unique<TPonderHitCommand>());
  // Four digits, so that the thousands separator shows in the count column as 1,234.
  zulu->SetExecuteCount(1234);
  table.Disable(alpha);
  table.WriteToCommonOutput();
  CommonOutput = previous;

  ASSERT_EQ(collector.Tables.size(), 1u);
  const TTable& help = collector.Tables[0];
  // One header row and three commands, in the order of adding and not of the alphabet: Zulu stays
  // before Alpha.
  ASSERT_EQ(help.RowCount(), 4u);
  EXPECT_EQ(help.Row(0)[0].Lines()[0], "Command name and parameters");
  EXPECT_EQ(help.Row(0)[0].HorizontalAlignment, THorizontalAlignment::haCenter);
  EXPECT_EQ(help.Row(0)[2].VerticalAlignment, TVerticalAlignment::vaCenter);
  EXPECT_EQ(help.Row(1)[0].Lines()[0], "Zulu");
  EXPECT_EQ(help.Row(1)[2].Lines()[0], "1,234");
  EXPECT_EQ(help.Row(1)[0].TextColor, ccLightGray);
  EXPECT_EQ(help.Row(2)[0].Lines()[0], "Alpha");
  EXPECT_EQ(help.Row(2)[0].TextColor, ccGray) << "disabled commands are gray";
  EXPECT_EQ(help.Row(3)[0].Lines()[0], "PonderHit");
  EXPECT_EQ(help.Row(3)[1].TextColor, ccGray) << "unsupported commands are gray";
}

}  // namespace
