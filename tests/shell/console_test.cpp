/*
 * Checks the TConsole writer and the UTF-8 helpers it is used with. Text written through TConsole
 * passes to the installed TCaptureConsole, which plays either a terminal or redirected output and
 * keeps the two streams apart. Terminal text arrives at once with colour sequences, while
 * redirected text is plain and stays pending until a flush. AutoFlushRedirectedOutput is shared by
 * the whole program, so tests that depend on it set it through TAutoFlush.
 */
#include "shell/console.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "shell/utf8.h"
#include "tests/shell/console_test_device.h"

namespace {

// Sets AutoFlushRedirectedOutput for one test and restores it.
class TAutoFlush {
 public:
  // The exchange stores the new value and hands back the old one in a single step. The destructor
  // puts the old value back, also when a failed ASSERT leaves the test early.
  explicit TAutoFlush(bool value) : FPrevious(AutoFlushRedirectedOutput.exchange(value)) {}
  ~TAutoFlush() { AutoFlushRedirectedOutput = FPrevious; }

 private:
  bool FPrevious;
};

}  // namespace

TEST(Console, RedirectedOutputHasNoColourAndWaitsForAFlush) {
  TAutoFlush autoFlush(false);
  TCaptureConsole console(/*terminal=*/false);
  TConsole::Write("a", ccWhite, ccRed);
  TConsole::WriteLine("b", ccLightBlue);
  TConsole::WriteLine("c", 0x4F);
  // With automatic flushing off, even finished lines stay pending, and the colours passed above
  // leave no sequences in the text.
  EXPECT_EQ(console.Out, "");
  TConsole::Flush();
  EXPECT_EQ(console.Out, "ab\nc\n");

  AutoFlushRedirectedOutput = true;
  TConsole::Write("d");
  // "d" has no line end yet, so it still waits with automatic flushing on. The end of the next
  // line sends both, which gives "de".
  EXPECT_EQ(console.Out, "ab\nc\n");
  TConsole::WriteLine("e");
  EXPECT_EQ(console.Out, "ab\nc\nde\n");
}

TEST(Console, TerminalGetsColourOnlyAwayFromTheDefault) {
  TCaptureConsole console(/*terminal=*/true);
  TConsole::Write("plain", ccLightGray, ccBlack);  // the default colour: no sequence
  TConsole::WriteLine("red", ccWhite, ccRed);
  TConsole::Write("blue", ccLightBlue);
  // The reset comes before the line end, so a coloured background does not run on into the next
  // line.
  EXPECT_EQ(console.Out, "plain" + Ansi(0x4F) + "red" + Reset() + "\n" + Ansi(0x09) + "blue" + Reset());
}

TEST(Console, ErrorLinesGoToStandardErrorAfterPendingOutput) {
  // Automatic flushing is off so that "before" can reach Out only because WriteErrorLine flushes
  // it. This keeps the two streams in the order in which they were written.
  TAutoFlush autoFlush(false);
  {
    TCaptureConsole console(/*terminal=*/false);
    TConsole::WriteLine("before");
    TConsole::WriteErrorLine("failed");
    EXPECT_EQ(console.Out, "before\n");
    EXPECT_EQ(console.Err, "failed\n");
  }
  TCaptureConsole terminal(/*terminal=*/true);
  TConsole::WriteErrorLine("failed");
  EXPECT_EQ(terminal.Out, "");
  EXPECT_EQ(terminal.Err, Ansi(0x4F) + "failed" + Reset() + "\n");
}

TEST(Console, TextIsUtf8OnTerminalsAndPipesAlike) {
  for (bool terminal : {true, false}) {
    TCaptureConsole console(terminal);
    TConsole::WriteLine("\xC2\xA9 2026 \xC2\xA9");
    EXPECT_EQ(console.Out, "\xC2\xA9 2026 \xC2\xA9\n") << terminal;
  }
}

TEST(Console, WriteAlignedPadsOrCutsToTheWidth) {
  // The mark takes one column of the width: "abcdef" at width 4 keeps three letters and the mark,
  // at width 1 only the mark, and at width 0 nothing is written.
  const struct {
    const char* text;
    std::size_t width;
    THorizontalAlignment alignment;
    const char* expected;
  } cases[] = {
      {"abc", 5, THorizontalAlignment::haLeft, "abc  "},
      {"abc", 5, THorizontalAlignment::haRight, "  abc"},
      {"abc", 6, THorizontalAlignment::haCenter, " abc  "},  // the odd blank goes right
      {"abc", 3, THorizontalAlignment::haRight, "abc"},
      {"abcdef", 4, THorizontalAlignment::haLeft, "abc\xC2\xBB"},
      {"abcdef", 1, THorizontalAlignment::haLeft, "\xC2\xBB"},
      {"abc", 0, THorizontalAlignment::haLeft, ""},
      {"\xC4\x8D\xC5\xA1\xC5\xBE", 5, THorizontalAlignment::haLeft, "\xC4\x8D\xC5\xA1\xC5\xBE  "},  // code points
      {"\xC4\x8D\xC5\xA1\xC5\xBE", 2, THorizontalAlignment::haLeft, "\xC4\x8D\xC2\xBB"},
      {"a\xFF", 3, THorizontalAlignment::haLeft, "a\xEF\xBF\xBD "},  // an invalid byte becomes U+FFFD
  };
  for (const auto& c : cases) {
    TCaptureConsole console(/*terminal=*/false);
    TConsole::WriteAligned(c.text, c.width, c.alignment, ccWhite);
    TConsole::Flush();
    EXPECT_EQ(console.Out, c.expected) << c.text << " " << c.width;
  }
}

TEST(Console, CutMarkIsLightYellowOnTheDefaultBackground) {
  TCaptureConsole console(/*terminal=*/true);
  TConsole::WriteAligned("abcdef", 4, THorizontalAlignment::haLeft, ccWhite, ccGray);
  // The cut mark does not use the colours passed in. The text goes out as white on gray (0x8F),
  // the mark in a sequence of its own as 0x0E on black.
  EXPECT_EQ(console.Out, Ansi(0x8F) + "abc" + Reset() + Ansi(0x0E) + "\xC2\xBB" + Reset());
}

TEST(Console, SizeAndClearScreenFollowTheDevice) {
  {
    TCaptureConsole console(/*terminal=*/false);
    EXPECT_EQ(TConsole::GetSize().width, 256);
    // Redirected output has a width to lay text out in but no screen height, which is reported as
    // 0.
    EXPECT_EQ(TConsole::GetSize().height, 0);
    TConsole::ClearScreen();
    // A redirected device is not asked to clear, so no "<clear>" turns up in the recorded text.
    EXPECT_EQ(console.Out, "");
  }
  TCaptureConsole console(/*terminal=*/true, 100);
  EXPECT_EQ(TConsole::GetSize().width, 100);
  TConsole::ClearScreen();
  EXPECT_EQ(console.Out, "<clear>");
}

// Four threads write lines at once into redirected output, in pieces and whole: every line
// arrives intact.
TEST(ConsoleThread, ConcurrentLinesNeverInterleave) {
  TAutoFlush autoFlush(true);
  TCaptureConsole console(/*terminal=*/false);
  constexpr int threadCount = 4;
  constexpr int lineCount = 500;
  std::vector<std::thread> threads;
  for (int t = 0; t < threadCount; ++t) {
    threads.emplace_back([t] {
      // The thread number appears both as a digit and as the repeated letter, so a line mixed from
      // two threads cannot match: thread 2 writes forty times 'c'.
      const std::string line = "thread " + std::to_string(t) + " " + std::string(40, static_cast<char>('a' + t));
      for (int i = 0; i < lineCount; ++i) TConsole::WriteLine(line, ccLightBlue);
    });
  }
  // Out is a plain string without a lock of its own, so it is read only after the writers have
  // ended.
  for (auto& thread : threads) thread.join();
  TConsole::Flush();
  std::vector<int> counts(threadCount, 0);
  std::size_t start = 0;
  for (std::size_t end; (end = console.Out.find('\n', start)) != std::string::npos; start = end + 1) {
    const std::string line = console.Out.substr(start, end - start);
    // "thread " takes 7 characters, the digit 1, the blank 1 and the letters 40, together 49. The
    // digit is therefore at index 7, which holds as long as threadCount is at most 10.
    ASSERT_EQ(line.size(), 49u) << line;
    const int t = line[7] - '0';
    ASSERT_EQ(line, "thread " + std::to_string(t) + " " + std::string(40, static_cast<char>('a' + t)));
    ++counts[t];
  }
  // Nothing may follow the last line end; a leftover piece would leave start short of the size.
  EXPECT_EQ(start, console.Out.size());
  // An exact count for each thread shows that no line was lost or written twice.
  for (int count : counts) EXPECT_EQ(count, lineCount);
}

TEST(ConsoleText, InvalidUtf8CountsAsOneReplacedCodePointPerByte) {
  // Each byte that is not part of a valid sequence counts as one and becomes three bytes of
  // U+FFFD. "a" with two bytes of a cut sequence thus has length 3 and grows to 1 + 3 + 3 = 7
  // bytes.
  const struct {
    std::string text;
    std::size_t length;
    std::string sanitized;
  } cases[] = {
      {"abc", 3, "abc"},
      {"\xC3\xA9\xE2\x80\x93\xF0\x9F\x98\x80", 3, "\xC3\xA9\xE2\x80\x93\xF0\x9F\x98\x80"},  // 2, 3 and 4 bytes
      {"\x80", 1, "\xEF\xBF\xBD"},                                                          // stray continuation
      {"\xC0\xAF", 2, "\xEF\xBF\xBD\xEF\xBF\xBD"},                                          // overlong
      {"\xED\xA0\x80", 3, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},                          // surrogate
      {"\xF4\x90\x80\x80", 4, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},          // above U+10FFFF
      {"a\xE2\x80", 3, "a\xEF\xBF\xBD\xEF\xBF\xBD"},                                        // cut short
      {"\xE2\x80x", 3, "\xEF\xBF\xBD\xEF\xBF\xBDx"},                                        // broken sequence
  };
  for (const auto& c : cases) {
    EXPECT_EQ(utf8::Length(c.text), c.length) << c.text;
    EXPECT_EQ(utf8::Sanitize(c.text), c.sanitized) << c.text;
  }
  // Left counts code points too: two of the three two-byte characters remain, which is 4 bytes,
  // and none is split.
  EXPECT_EQ(utf8::Left("\xC3\xA9\xC3\xA9\xC3\xA9", 2), "\xC3\xA9\xC3\xA9");
}
