// The engine's console commands as a person at the terminal uses them before choosing a protocol.
#include <algorithm>

#include "e2e_support.h"

namespace {

// Each test hands a whole batch of commands to one run and judges the collected texts only after
// the program has ended. Answers are looked for in the output and refusals in the error stream, so
// a message on the wrong stream fails. HasLine wants a complete line to be equal; where only part
// of a line is known, the tests search the text instead.
bool HasLine(const std::string& text, const std::string& line) {
  std::vector<std::string> lines = Lines(text);
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST(EngineConsoleE2E, BoardEvaluationStateAndTheirErrors) {
  TempHome home;
  RunResult run = RunProgram(home, {},
                             "showboard\nshowboard fen\neval\nenginestate\neval x\nbenchmark\nbenchmark full\n"
                             "debug ON\ndebug\nperft\nquit\n");
  // The batch holds six refused commands, yet the run goes on to "quit" and ends with 0.
  ASSERT_EQ(run.ExitCode, 0) << run.Errors;
  EXPECT_TRUE(HasLine(run.Output, "8 | r | n | b | q | k | b | n | r |")) << run.Output;
  EXPECT_TRUE(HasLine(run.Output, "    a   b   c   d   e   f   g   h"));
  // The full board view puts "FEN: " before the position and "showboard fen" prints it bare. As
  // whole lines are compared, neither can pass for the other.
  EXPECT_TRUE(HasLine(run.Output, "FEN: rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"));
  EXPECT_TRUE(HasLine(run.Output, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"));
  EXPECT_TRUE(HasLine(run.Output, "Side to move: White"));
  EXPECT_TRUE(HasLine(run.Output, "Evaluation: 0.00 (White's view)"));
  EXPECT_TRUE(HasLine(run.Output, "Analyze Mode: true"));
  EXPECT_TRUE(HasLine(run.Output, "Infinite Analysis: false"));
  // The three escaped bytes are one table border character in UTF-8. The literals are split after
  // it because a hex escape takes every hex digit that follows: the A of "Aspiration" or the 250
  // would become part of it.
  EXPECT_NE(run.Output.find("\xE2\x95\x91"
                            "Aspiration Window Size\xE2\x95\x91"
                            "250"),
            std::string::npos)
      << run.Output;
  // One message for each refused command, in the order sent. "ON" is refused because the case of
  // this word counts.
  for (const char* error :
       {"Command Eval: No parameters required.", "Command Benchmark: Parse: 'basic' expected but token '' found.",
        "Command Benchmark: Parse: 'basic' expected but token 'full' found.",
        "Command Debug: Parse: 'on' or 'off' expected but token 'ON' found.",
        "Command Debug: Parse: 'on' or 'off' expected but token '' found.",
        "Command Perft: Parse: 'maximal depth' expected but token '' found."})
    EXPECT_TRUE(HasLine(run.Errors, error)) << error << "\n" << run.Errors;
}

// The walk's result is its leaf count, one line; debug mode adds the time and the rate. A depth
// that is no number walks nothing and says nothing.
TEST(EngineConsoleE2E, PerftReportsTheLeafCountAndTimesInDebugMode) {
  TempHome home;
  RunResult quiet = RunProgram(home, {}, "perft x\nperft 4\nquit\n");
  // A run with nothing but "quit" gives the number of lines every run prints, so the difference is
  // what the two perft commands added: none for "x" and one for 4.
  RunResult none = RunProgram(home, {}, "quit\n");
  ASSERT_EQ(quiet.ExitCode, 0);
  EXPECT_EQ(Lines(quiet.Output).size(), Lines(none.Output).size() + 1) << quiet.Output;
  EXPECT_NE(quiet.Output.find("Perft 4: 197281 leaves\n"), std::string::npos) << quiet.Output;
  EXPECT_EQ(quiet.Output.find(" leaves in "), std::string::npos) << quiet.Output;
  EXPECT_TRUE(quiet.Errors.empty()) << quiet.Errors;

  RunResult debug = RunProgram(home, {}, "debug on\nperft 5\nquit\n");
  // The newline in the first text matters: the plain result must still stand as a line of its own
  // beside the timed one.
  EXPECT_NE(debug.Output.find("Perft 5: 4865609 leaves\n"), std::string::npos) << debug.Output;
  EXPECT_NE(debug.Output.find("Perft 5: 4865609 leaves in "), std::string::npos) << debug.Output;
}

TEST(EngineConsoleE2E, PerftRefusesDepthsBeyondTheStack) {
  // Such a walk never ends; it used to recurse until the stack overflowed.
  TempHome home;
  // 1001 is the first depth over the limit; the second number, about 10^20, does not fit in 64
  // bits (at most about 1.8 * 10^19) and must get the same answer.
  RunResult run = RunProgram(home, {}, "perft 1001\nperft 99999999999999999999\nquit\n");
  ASSERT_EQ(run.ExitCode, 0) << run.Errors;
  const auto errors = Lines(run.Errors);
  ASSERT_EQ(errors.size(), 2u) << run.Errors;
  for (const std::string& error : errors)
    EXPECT_NE(error.find("Perft depth must not exceed 1000."), std::string::npos) << error;
}

TEST(SlowEngineConsoleE2E, BenchmarkBasicGivesFiveScoresAndATotal) {
  TempHome home;
  // The program announces 15 seconds of work, more than the default timeout of 10 seconds.
  RunResult run = RunProgram(home, {}, "benchmark BASIC\nquit\n", 40s);
  ASSERT_EQ(run.ExitCode, 0) << run.Errors;
  EXPECT_TRUE(HasLine(run.Output, "Testing, please wait 15 seconds\xE2\x80\xA6")) << run.Output;
  for (int i = 1; i <= 5; ++i)
    EXPECT_NE(run.Output.find("Bechmark score " + std::to_string(i) + ": "), std::string::npos) << run.Output;
  EXPECT_NE(run.Output.find("Total bechmark score: "), std::string::npos);
  EXPECT_TRUE(run.Errors.empty()) << run.Errors;
}

}  // namespace
