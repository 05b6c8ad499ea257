// Whole protocol sessions as an interface holds them, one row of a table each: the lines sent,
// the replies waited for, and what must never appear. Each row guards a behaviour that an earlier
// build got wrong.
//
// A script step is a line to send, or:
//   "? PATTERN"    read on until a line matches PATTERN as a whole (the step fails at the deadline);
//   "= N PATTERN"  exactly N of the lines read so far match PATTERN.
// After the script the input is closed, the rest of the output is read, and then no line of the
// whole output may match a pattern of the row's "never" list, standard error must be empty (under
// a protocol every error takes the protocol's form), and with a log pattern no entry of the log
// may match it.
//
// A pattern is a small regular expression: "." any character, "[...]" a class (ranges, "^" first
// negates), "*" and "+" repeat the item before, "\" takes the next character as it is.
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "e2e_support.h"

namespace {

struct TSessionCase {
  std::string Name;
  std::vector<std::string> Environment;
  std::vector<std::string> Script;
  std::vector<std::string> Never;
  std::string LogNever;  // a pattern no log line may match; empty: the log is not read
};

std::ostream& operator<<(std::ostream& out, const TSessionCase& session) { return out << session.Name; }

const std::string LongLine(1100000, 'a');

// Thinking output of WinBoard begins with the depth; a line of depth 4 comes from the search
// thread (a book move is reported at depth 0 before the search begins).
const char* const ThinkingLine = "? 4 .*";

std::vector<TSessionCase> Sessions() {
  return {
      // A refused FEN leaves the position, the game record and the fifty-move counter as they were.
      {"RefusedFenKeepsTheCounterUnderUci",
       {},
       {"uci", "position fen 8/8/8/8/8/8/8/K1k5 w - - 37 1", "showboard fen",
        "? info string 8/8/8/8/8/8/8/K1k5 w - - 37 1", "position fen 8/8/x",
        "? info string Error: Command Position: Invalid figure letter \\(x\\)\\.", "showboard fen",
        "? info string 8/8/8/8/8/8/8/K1k5 w - - 37 1", "position startpos moves e2e4 e7e5 g1f3",
        "position fen 8/8/8/8/8/8/7x/K1k5 w - - 0 1", "showboard fen",
        "? info string rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2"},
       {},
       {}},
      {"RefusedFenKeepsTheCounterUnderUsi",
       {},
       {"usi", "position sfen 8/8/8/8/8/8/8/K1k5 w - - 37 1", "position sfen 8/8/x", "showboard fen",
        "? info string 8/8/8/8/8/8/8/K1k5 w - - 37 1"},
       {},
       {}},
      // The halfmove clock is shown as the position holds it, not wrapped to 32 bits.
      {"HugeHalfmoveClockIsShownWhole",
       {},
       {"uci", "position fen 8/8/8/8/8/8/8/K1k5 w - - 4294967396 1", "showboard",
        "? info string FEN: 8/8/8/8/8/8/8/K1k5 w - - 4294967396 1", "? info string Halfmove clock: 4294967396"},
       {},
       {}},
      // U+00E9 is no piece letter but a character of its own: a complaint, and reading goes on.
      {"LatinOneCharacterInAFenIsAComplaint",
       {},
       {"uci", "position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBN\xC3\xA9 w KQkq - 0 1",
        "? info string Error: Piece, integer or '/' expected but \xC3\xA9 found", "showboard fen",
        "? info string rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBN1 w Qkq - 0 1"},
       {".*Invalid figure letter.*"},
       {}},
      // The book offers only moves the root-move filter lets through; with none left it searches.
      {"BookObeysSearchmoves",
       {},
       {"uci", "position startpos", "go wtime 60000 btime 60000 searchmoves a2a3", "? bestmove a2a3"},
       {},
       {}},
      {"BookObeysWinBoardInclude",
       {},
       {"xboard", "new", "excludeall", "include a2a3", "level 40 5 0", "go", "? move a2a3"},
       {},
       {}},
      // A root move that repeats the position is scored as the draw, with no line of another move.
      {"RootDrawHasNoBorrowedLine",
       {},
       {"uci", "setoption name Own Book value false", "setoption name Random Play value false",
        "setoption name Contempt Value value 10", "position startpos moves g1f3 g8f6 f3g1 f6g8", "go depth 2",
        "? info depth 2 seldepth [0-9]+ multipv 1 time [0-9]+ nodes [0-9]+ nps [0-9]+ score cp 10 pv g1f3",
        "? bestmove g1f3"},
       {"info .* pv g1f3 .*"},
       {}},
      // One move left by the filter is searched on the clock, not answered with the evaluation.
      {"SingleMoveLeftBySearchmovesIsSearched",
       {},
       {"uci", "setoption name Own Book value false", "position startpos moves e2e4 e7e5 g1f3",
        "go movetime 1500 searchmoves b8c6", "? info depth 3 .* pv b8c6 [a-h][1-8].*", "? bestmove b8c6"},
       {"info depth 0 .*"},
       {}},
      // Only a running search is aborted: one that ended by itself reports no stop cause later.
      {"NoAbortAfterASearchEndedUnderUci",
       {},
       {"uci", "position fen 7k/8/8/8/8/8/6q1/K7 w - - 0 1", "go depth 5", "? bestmove a1b1",
        "position fen 8/8/8/8/8/4k3/4p3/4K3 w - - 0 1", "go depth 5", "? info string No move available\\.",
        "? bestmove .*", "isready", "? readyok", "quit"},
       {".*Stop Cause: User Abort"},
       {}},
      {"NoAbortAfterASearchEndedUnderWinBoard",
       {},
       {"xboard", "new", "force", "setboard 7k/8/8/8/8/8/6q1/K7 w - - 0 1", "st 1", "go", "? move a1b1", "force",
        "result 0-1 {test}", "new", "ping 1", "? pong 1", "= 0 .*Stop Cause: User Abort", "analyze", ThinkingLine,
        "= 0 .*Stop Cause: User Abort", "exit"},
       {},
       {}},
      // A benchmark refuses while a search runs and touches nothing: the game goes on.
      {"BenchmarkWhileThinkingKeepsTheLevel",
       {},
       {"xboard", "option Own Book=0", "new", "st 1", "go", "benchmark basic",
        "? Error \\(Command Benchmark: Engine is running\\.\\)", "? move [a-h][1-8][a-h][1-8]", "usermove e7e5",
        "? move [a-h][1-8][a-h][1-8]"},
       {"move @@@@", ".*No level is set.*"},
       {}},
      {"BenchmarkWhileAnalysingKeepsTheInfiniteFlag",
       {},
       {"xboard", "new", "analyze", ThinkingLine, "benchmark basic",
        "? Error \\(Command Benchmark: Engine is running\\.\\)", "enginestate", "? # Infinite Analysis: true", "exit"},
       {},
       {}},
      // A finished benchmark in the middle of a game plays no move and leaves the game as it was.
      {"BenchmarkDuringAGameLeavesTheGame",
       {},
       {"xboard", "option Own Book=0", "new", "st 1", "go", "? move [a-h][1-8][a-h][1-8]", "benchmark basic",
        "? # Total bechmark score: .*", "showboard fen", "? # [^ ]+ b KQkq [-a-h]3* [01] 1", "enginestate",
        "? # Analyze Mode: false", "? # Level: Move Time: 1\\.000", "= 1 move .*", "usermove e7e5",
        "? move [a-h][1-8][a-h][1-8]"},
       {"move @@@@", ".*No level is set.*"},
       {}},
      // Switched on during an analysis, the current line shows at the next tick.
      {"CurrentLineFollowsTheOptionDuringAnalysis",
       {},
       {"xboard", "new", "analyze", ThinkingLine, "option UCI_ShowCurrLine=1",
        "? # Current line: [a-h][1-8][a-h][1-8] .*", "exit"},
       {},
       {}},
      // A line beyond the reader's limit is a protocol error on standard output.
      {"OverlongLineIsAProtocolError",
       {},
       {"uci", LongLine, "isready", "? info string Error: Input line longer than 1048576 bytes ignored\\.",
        "? readyok"},
       {},
       {}},
      {"OverlongLineIsAWinBoardError",
       {},
       {"xboard", LongLine, "ping 1", "? Error \\(Input line longer than 1048576 bytes ignored\\.\\)", "? pong 1"},
       {},
       {}},
      // The debug log has an entry for every block that wrote text, and for no other.
      {"DebugLogHasNoEmptyOutputEntries",
       {"LoggingLevel=Debug"},
       {"uci", "setoption name Own Book value false", "position startpos", "go movetime 2200", "? bestmove .*", "quit"},
       {},
       ".*\xE2\x80\x93>: "},
  };
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += (line.size() > 300 ? line.substr(0, 300) + "..." : line) + "\n";
  return text;
}

// One item of a pattern at p: its length in the pattern, and whether it takes the character c.
std::size_t Item(std::string_view pattern, std::size_t p, char c, bool& takes) {
  if (pattern[p] == '\\' && p + 1 < pattern.size()) {
    takes = c == pattern[p + 1];
    return 2;
  }
  if (pattern[p] == '.') {
    takes = true;
    return 1;
  }
  if (pattern[p] != '[') {
    takes = c == pattern[p];
    return 1;
  }
  std::size_t q = p + 1;
  const bool negated = q < pattern.size() && pattern[q] == '^';
  if (negated) ++q;
  bool inClass = false;
  for (; q < pattern.size() && (pattern[q] != ']' || q == p + 1 + negated); ++q) {
    if (q + 2 < pattern.size() && pattern[q + 1] == '-' && pattern[q + 2] != ']') {
      inClass = inClass || (pattern[q] <= c && c <= pattern[q + 2]);
      q += 2;
    } else {
      inClass = inClass || pattern[q] == c;
    }
  }
  takes = inClass != negated;
  return q + 1 - p;
}

bool Matches(std::string_view text, std::string_view pattern) {
  if (pattern.empty()) return text.empty();
  bool takes = false;
  const std::size_t length = Item(pattern, 0, text.empty() ? '\0' : text[0], takes);
  const char repeat = length < pattern.size() ? pattern[length] : '\0';
  if (repeat == '*' || repeat == '+') {
    const std::string_view rest = pattern.substr(length + 1);
    // Greedy, then giving back one character at a time.
    std::size_t taken = 0;
    while (taken < text.size() && (Item(pattern, 0, text[taken], takes), takes)) ++taken;
    for (std::size_t k = taken + 1; k-- > (repeat == '+' ? 1u : 0u);)
      if (Matches(text.substr(k), rest)) return true;
    return false;
  }
  return !text.empty() && takes && Matches(text.substr(1), pattern.substr(length));
}

bool AnyMatches(const std::vector<std::string>& lines, const std::string& pattern) {
  for (const std::string& line : lines)
    if (Matches(line, pattern)) return true;
  return false;
}

// The patterns themselves: a "never" pattern that matched nothing would guard nothing.
TEST(SessionPatterns, MatchWholeLines) {
  const struct {
    const char* text;
    const char* pattern;
    bool matches;
  } cases[] = {
      {"bestmove e2e4", "bestmove .*", true},
      {"bestmove", "bestmove .*", false},
      {"info depth 12 x", "info depth [0-9]+ x", true},
      {"info depth  x", "info depth [0-9]+ x", false},
      {"# 8/8 b KQkq e3 0 1", "# [^ ]+ b KQkq [-a-h]3* [01] 1", true},
      {"# 8/8 b KQkq - 1 1", "# [^ ]+ b KQkq [-a-h]3* [01] 1", true},
      {"# 8/8 w KQkq - 1 1", "# [^ ]+ b KQkq [-a-h]3* [01] 1", false},
      {"Error (x.)", "Error \\(x\\.\\)", true},
      {"Error (xy)", "Error \\(x\\.\\)", false},
      {"info string Stop Cause: User Abort", ".*Stop Cause: User Abort", true},
      {"info depth 2 pv g1f3", "info .* pv g1f3 .*", false},
      {"info depth 2 pv g1f3 a7a5", "info .* pv g1f3 .*", true},
  };
  for (const auto& c : cases) EXPECT_EQ(Matches(c.text, c.pattern), c.matches) << c.text << " ~ " << c.pattern;
}

class ProtocolSessions : public ::testing::TestWithParam<TSessionCase> {};

TEST_P(ProtocolSessions, Run) {
  const TSessionCase& session = GetParam();
  TempHome home;
  std::vector<std::string> environment = home.Environment();
  environment.insert(environment.end(), session.Environment.begin(), session.Environment.end());
  platform::ChildProcess process({ProgramPath()}, environment, home.Path());
  std::vector<std::string> lines;
  for (const std::string& step : session.Script) {
    if (step.rfind("? ", 0) == 0) {
      const std::string pattern = step.substr(2);
      const auto deadline = std::chrono::steady_clock::now() + 30s;
      bool found = false;
      while (!found) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        std::optional<std::string> line = left.count() > 0 ? process.ReadLine(left) : std::nullopt;
        if (!line) break;
        lines.push_back(*line);
        found = Matches(*line, pattern);
      }
      ASSERT_TRUE(found) << "no line matching '" << step.substr(2) << "'; read:\n" << Joined(lines);
    } else if (step.rfind("= ", 0) == 0) {
      const std::size_t blank = step.find(' ', 2);
      const std::string pattern = step.substr(blank + 1);
      const auto matching =
          std::count_if(lines.begin(), lines.end(), [&](const std::string& line) { return Matches(line, pattern); });
      ASSERT_EQ(matching, std::stol(step.substr(2, blank - 2))) << step << "\n" << Joined(lines);
    } else {
      process.Write(step + "\n");
    }
  }
  process.CloseInput();
  for (const std::string& line : Lines(process.ReadAllOutput(30s))) lines.push_back(line);
  const std::string errors = process.ReadAllErrors(1s);
  EXPECT_EQ(process.Wait(10s), 0);
  for (const std::string& never : session.Never)
    EXPECT_FALSE(AnyMatches(lines, never)) << never << "\n" << Joined(lines);
  EXPECT_EQ(errors, "");
  if (!session.LogNever.empty()) {
    std::ifstream log(home.Path() + "/state/Quorlin/Quorlin/Log/Quorlin.log", std::ios::binary);
    ASSERT_TRUE(log) << "no log";
    std::vector<std::string> entries;
    // Entries end with a carriage return before the line feed.
    for (std::string entry; std::getline(log, entry);)
      entries.push_back(entry.ends_with('\r') ? entry.substr(0, entry.size() - 1) : entry);
    EXPECT_GT(entries.size(), 10u);
    EXPECT_FALSE(AnyMatches(entries, session.LogNever)) << Joined(entries);
  }
}

INSTANTIATE_TEST_SUITE_P(, ProtocolSessions, ::testing::ValuesIn(Sessions()),
                         [](const ::testing::TestParamInfo<TSessionCase>& info) { return info.param.Name; });

}  // namespace
