/*
 * Checks how TConsoleOutputInfo turns messages, questions and tables into console text. The tests
 * put a TCaptureConsole in place, call the output object and compare what reached standard output
 * and standard error. Questions are answered by TScriptedAnswers through the reader given to the
 * constructor, so no keyboard is needed. Redirected text may be held back, so those tests call
 * TConsole::Flush before they compare.
 */
#include "shell/console_output_info.h"

#include <gtest/gtest.h>

#include <deque>

#include "tests/shell/console_test_device.h"

namespace {

// Answers confirmations from a list; false (end of input) once it is used up.
struct TScriptedAnswers {
  std::deque<std::string> answers;
  int reads = 0;
  // The returned reader keeps a pointer to this object, so the script must outlive the output
  // object that uses it. A read is counted even when the list is already empty.
  TConsoleLineReader Reader() {
    return [this](std::string& line) {
      ++reads;
      if (answers.empty()) return false;
      line = answers.front();
      answers.pop_front();
      return true;
    };
  }
};

}  // namespace

TEST(ConsoleOutputInfo, MessagesGetTheirPrefixAndStream) {
  const struct {
    TMessageLevel level;
    const char* out;
    const char* err;
  } cases[] = {
      {TMessageLevel::mlConfirmation, "m\n", ""}, {TMessageLevel::mlDebug, "Debug: m\n", ""},
      {TMessageLevel::mlInformation, "m\n", ""},  {TMessageLevel::mlWarning, "m\n", ""},
      {TMessageLevel::mlError, "", "m\n"},        {TMessageLevel::mlFatalError, "", "Fatal Error: m\n"},
      {TMessageLevel::mlNone, "m\n", ""},
  };
  TConsoleOutputInfo output;
  for (const auto& c : cases) {
    TCaptureConsole console(/*terminal=*/false);
    output.AddMessage("m", c.level);
    TConsole::Flush();
    EXPECT_EQ(console.Out, c.out) << MessageLevelName(c.level);
    EXPECT_EQ(console.Err, c.err) << MessageLevelName(c.level);
  }
}

TEST(ConsoleOutputInfo, TerminalShowsTheLevelColours) {
  TConsoleOutputInfo output;
  TCaptureConsole console(/*terminal=*/true);
  output.AddInfo("info");
  output.AddDebug("trace");
  output.AddFatalError("broken");
  output.AddCaption("Caption");
  EXPECT_EQ(console.Out, Ansi(0x09) + "info" + Reset() + "\n" + Ansi(0x1B) + "Debug: trace" + Reset() + "\nCaption\n");
  // The fatal error arrives in 0x4F, the attribute of an error line, although the dark theme gives
  // 0x5F for its level.
  EXPECT_EQ(console.Err, Ansi(0x4F) + "Fatal Error: broken" + Reset() + "\n");
}

TEST(ConsoleOutputInfo, RedirectedConfirmationCancelsWithoutAsking) {
  // The script holds a valid answer, so a cancelled question shows that the reader was not asked,
  // rather than that it had nothing to give.
  TScriptedAnswers script{{"Yes"}};
  TConsoleOutputInfo output(script.Reader());
  TCaptureConsole console(/*terminal=*/false);
  EXPECT_EQ(output.Confirmation("Delete?", ButtonBit(TDlgBtn::mbYes) | ButtonBit(TDlgBtn::mbNo)), TDlgBtn::mbCancel);
  EXPECT_FALSE(output.ConfirmationYesNo("Delete?"));
  TConsole::Flush();
  EXPECT_EQ(console.Out, "");
  EXPECT_EQ(script.reads, 0);
}

TEST(ConsoleOutputInfo, ConfirmationRepeatsUntilACaptionMatches) {
  TScriptedAnswers script{{"maybe", "yes to all"}};
  TConsoleOutputInfo output(script.Reader());
  TCaptureConsole console(/*terminal=*/true);
  const TDlgButtons buttons = ButtonBit(TDlgBtn::mbNo) | ButtonBit(TDlgBtn::mbYesToAll) | ButtonBit(TDlgBtn::mbYes);
  EXPECT_EQ(output.Confirmation("Overwrite?", buttons), TDlgBtn::mbYesToAll);
  // Captions in value order, without the accelerator mark.
  EXPECT_EQ(console.Out, Ansi(0x0B) + "Overwrite? [Yes|Yes to All|No]" + Reset() + "\n");
  // The rejected answer is reported on standard error and the question is not printed again: it
  // stands once in Out although two answers were read.
  EXPECT_EQ(console.Err, Ansi(0x4F) + "Parse: 'Yes|Yes to All|No' expected but token 'maybe' found." + Reset() + "\n");
}

TEST(ConsoleOutputInfo, ConfirmationHelpersAndEndOfInput) {
  // The capitals in RETRY still match the caption, because case is ignored.
  TScriptedAnswers script{{"RETRY", "no"}};
  TConsoleOutputInfo output(script.Reader());
  TCaptureConsole console(/*terminal=*/true);
  EXPECT_TRUE(output.ConfirmationRetryIgnore("Disk full."));
  EXPECT_FALSE(output.ConfirmationYesNo("Again?"));
  // Both answers are used up, so the reader returns false and the result is mbCancel although only
  // mbOK was offered.
  EXPECT_EQ(output.Confirmation("Again?", ButtonBit(TDlgBtn::mbOK)), TDlgBtn::mbCancel);  // input ended
}

TEST(ConsoleOutputInfo, AddTableDrawsTheTable) {
  TTable table(1);
  table.AddRow({"x"});
  TConsoleOutputInfo output;
  TCaptureConsole console(/*terminal=*/false);
  output.AddTable(table);
  TConsole::Flush();
  EXPECT_EQ(console.Out, "╔═╗\n║x║\n╚═╝\n");
}
