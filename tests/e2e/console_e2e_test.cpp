// The console as a user meets it: commands piped in, output and exit code read back.
#include <csignal>
#include <iterator>
#include <thread>

#include "e2e_support.h"

namespace {

// Starts the real program as a child process with a temporary home and checks its output, errors,
// exit code and, for signals, its log file. Tests that can hand over their whole input at once use
// RunProgram and look at the RunResult. Tests that depend on timing, signals or a standard input
// left open hold a ChildProcess and usually read up to a known line before they act. UnknownPrefix
// is the common start of the complaint about an unknown command; a test appends the offending
// token and the closing words.
const std::string UnknownPrefix = "Parse: 'Valid command' expected but token '";

TEST(ConsoleE2E, StartsWithSplashAndInitialisationMessages) {
  TempHome home;
  RunResult run = RunProgram(home, {}, "quit\n");
  ASSERT_EQ(run.ExitCode, 0) << run.Errors;
  std::vector<std::string> lines = Lines(run.Output);
  // Fatal on purpose: with no output at all, lines[0] below would read past the end of the vector.
  ASSERT_GE(lines.size(), 6u) << run.Output;
  EXPECT_EQ(lines[0], "Quorlin [Version 0.1 x64]");
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Starting initialization sequence"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Enter 'help' for list of all commands."), lines.end());
  // Only the leading "0." is compared: the fraction differs from run to run, but the start must
  // take less than one second.
  EXPECT_NE(run.Output.find("Initialization sequence done in 0."), std::string::npos) << run.Output;
  // UTF-8 into a pipe as onto a terminal, only without colour.
  EXPECT_NE(run.Output.find("Copyright \xC2\xA9 2026"), std::string::npos) << run.Output;
  EXPECT_EQ(run.Output.find('\x1b'), std::string::npos) << "no colour sequences into a pipe";
  EXPECT_TRUE(run.Errors.empty()) << run.Errors;
}

TEST(ConsoleE2E, HelpIgnoresLetterCase) {
  TempHome home;
  // The last case has nothing but blanks after the name. They are skipped as leading blanks of the
  // parameters, so help runs as if it had none.
  for (const char* name : {"help", "HELP", "Help", "help  "}) {
    RunResult run = RunProgram(home, {}, std::string(name) + "\n");
    EXPECT_EQ(run.ExitCode, 0) << name;
    EXPECT_NE(run.Output.find("Command name and parameters"), std::string::npos) << name << run.Output;
    EXPECT_NE(run.Output.find("Terminate application."), std::string::npos) << name;
    EXPECT_TRUE(run.Errors.empty()) << name << ": " << run.Errors;
  }
}

TEST(ConsoleE2E, CommentsAndEmptyLinesAreSilent) {
  TempHome home;
  // A run with empty input gives the number of start-up lines, so the comparison below holds even
  // if the splash grows or shrinks. The "\r\n" line must count as empty, and "# help" must not
  // print the help.
  RunResult quiet = RunProgram(home, {}, "");
  RunResult comments = RunProgram(home, {}, "#x\n;x\n\n\r\n# help\n");
  EXPECT_EQ(comments.ExitCode, 0);
  EXPECT_TRUE(comments.Errors.empty()) << comments.Errors;
  EXPECT_EQ(Lines(comments.Output).size(), Lines(quiet.Output).size()) << comments.Output;
}

TEST(ConsoleE2E, UnknownCommandsAreReportedOnStandardError) {
  TempHome home;
  // Expected texts are complete, since the errors are compared as a whole: a second complaint
  // would fail the case. The NUL case passes its length (5 + 1 + 1 = 7), because a string built
  // from the bare literal would stop at the NUL.
  const std::pair<std::string, std::string> cases[] = {
      {" help", UnknownPrefix + "' found."},     // a leading blank gives an empty name
      {"exit", UnknownPrefix + "exit' found."},  // the engine console has no exit command
      {"foo bar", UnknownPrefix + "foo' found."},
      {"about x", "Command About: No parameters required."},
      // trailing blanks stay in the parameters
      {"help about  ", "Command Help: " + UnknownPrefix + "about  ' found."},
      // the whole line, control bytes shown escaped: a NUL does not end the text
      {std::string("About\0x", 7), UnknownPrefix + "About\\x00x' found."},
      {"help \x1b[2Jx\ty\x7f", "Command Help: " + UnknownPrefix + "\\e[2Jx\\ty\\x7F' found."},
  };
  for (const auto& [input, expected] : cases) {
    RunResult run = RunProgram(home, {}, input + "\n");
    EXPECT_EQ(run.ExitCode, 0) << input;
    EXPECT_EQ(run.Errors, expected + "\n") << "input: '" << input << "'";
  }
}

TEST(ConsoleE2E, ParametersSkipLeadingBlanksOnly) {
  TempHome home;
  RunResult run = RunProgram(home, {}, "help   about\n");
  EXPECT_TRUE(run.Errors.empty()) << run.Errors;
  EXPECT_NE(run.Output.find("Display about information."), std::string::npos) << run.Output;
}

TEST(ConsoleE2E, AboutListsProjectInformation) {
  TempHome home;
  RunResult run = RunProgram(home, {}, "about\n");
  EXPECT_NE(run.Output.find("Product Name=Quorlin\n"), std::string::npos) << run.Output;
  EXPECT_NE(run.Output.find("Product Version=0.1 x64\n"), std::string::npos) << run.Output;
  EXPECT_NE(run.Output.find("Internal Name=Quorlin\n"), std::string::npos) << run.Output;
  EXPECT_EQ(run.Output.find("E Mail="), std::string::npos) << "empty fields are left out";
}

TEST(ConsoleE2E, UnknownCommandLineParameterStopsStartUp) {
  TempHome home;
  RunResult run = RunProgram(home, {"-x"}, "help\n");
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_EQ(run.Errors, "Fatal Error: Unknown command-line parameter 'x'.\n");
  // The help command was waiting on standard input; its absence from the output shows that the
  // program stopped before reading commands.
  EXPECT_EQ(run.Output.find("Command name and parameters"), std::string::npos);
}

TEST(ConsoleE2E, StartupFileRunsBeforeStandardInput) {
  TempHome home;
  // The first line ends in "\r\n" and the others in "\n". If the "\r" stayed in the command, about
  // would not run and the exact comparison of the errors below would fail.
  std::string startup = home.WriteFile("startup.txt", "about\r\nhelp help\nfoo\n");
  RunResult run = RunProgram(home, {"-startup", startup}, "help quit\n");
  EXPECT_EQ(run.ExitCode, 0);
  std::size_t about = run.Output.find("Product Name=Quorlin");
  std::size_t helpAbout = run.Output.find("Name and parameters: Help [{empty} or a valid command]\nDisplays name");
  std::size_t helpQuit = run.Output.find("\nTerminate application.\n");
  ASSERT_NE(about, std::string::npos) << run.Output;
  ASSERT_NE(helpAbout, std::string::npos) << run.Output;
  ASSERT_NE(helpQuit, std::string::npos) << run.Output;
  // The positions in the output prove the order: both commands of the file come first, then the
  // one from standard input. The unknown foo in between is reported without stopping either.
  EXPECT_LT(about, helpAbout);
  EXPECT_LT(helpAbout, helpQuit);
  EXPECT_EQ(run.Errors, UnknownPrefix + "foo' found.\n");
}

TEST(ConsoleE2E, StartupArgumentForms) {
  TempHome home;
  home.WriteFile("cmds.txt", "about\n");
  // The value may follow a colon or be the next argument, the name may start with "-", "/" or
  // nothing, and its letter case does not matter. The file name is relative, so it is looked up
  // from the working folder of the program.
  for (const std::vector<std::string>& arguments : {std::vector<std::string>{"-startup:cmds.txt"},
                                                    {"-startup", "cmds.txt"},
                                                    {"/startup", "cmds.txt"},
                                                    {"startup", "cmds.txt"},
                                                    {"-STARTUP", "cmds.txt"}}) {
    RunResult run = RunProgram(home, arguments, "");
    EXPECT_EQ(run.ExitCode, 0) << arguments[0] << run.Errors;
    EXPECT_NE(run.Output.find("Product Name=Quorlin"), std::string::npos) << arguments[0];
  }
}

TEST(ConsoleE2E, QuitInStartupFileNeverReadsStandardInput) {
  TempHome home;
  std::string startup = home.WriteFile("startup.txt", "quit\n");
  platform::ChildProcess process({ProgramPath(), "-startup", startup}, home.Environment(), home.Path());
  // This command must stay unread. Because the input is never closed, the program can only end
  // through the quit in the file, not through end of input.
  process.Write("about\n");  // standard input stays open
  EXPECT_EQ(process.Wait(10s), 0);
  EXPECT_EQ(process.ReadAllOutput(1s).find("Product Name="), std::string::npos);
}

TEST(ConsoleE2E, MissingStartupFileIsFatal) {
  TempHome home;
  RunResult run = RunProgram(home, {"-startup", "missing.txt"}, "");
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_EQ(run.Errors, "Fatal Error: File \"missing.txt\" not found.\n");
}

// Every start runs the startup file again, so a restart in it is refused (it would start the
// program for ever) and the rest of the file runs; a restart typed on standard input works.
TEST(ConsoleE2E, RestartStartsTheProgramAgainWithTheSameArguments) {
  TempHome home;
  std::string startup = home.WriteFile("startup.txt", "restart\nabout\n");
  // The new start replaces the process: the output ends when it has ended too.
  RunResult run = RunProgram(home, {"-startup", startup}, "restart\n", 20s);
  EXPECT_EQ(run.ExitCode, 0);
  // Two starts happen: the first one and the one typed on standard input. Each runs the startup
  // file once, which gives one refusal and one about, hence 2 for every count. A restart obeyed in
  // the file would raise them; one ignored on standard input would leave them at 1.
  EXPECT_EQ(Count(run.Output, "Starting initialization sequence"), 2) << run.Output;
  EXPECT_EQ(Count(run.Output, "Product Name=Quorlin"), 2) << run.Output;
  EXPECT_EQ(Count(run.Errors, "Command Restart: Refused in the startup file: every start runs that file again"), 2)
      << run.Errors;
}

TEST(ConsoleE2E, EndOfInputEndsTheProgramPromptly) {
  TempHome home;
  platform::ChildProcess process({ProgramPath()}, home.Environment(), home.Path());
  // Waiting for the first line keeps the launch of the process out of the time measured below.
  ASSERT_TRUE(process.ReadLine(10s).has_value());
  process.CloseInput();
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(process.Wait(5s), 0);
  // The 5 s above only bound a hang; the promise being tested is the one second here.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
}

TEST(ConsoleE2E, WaitingForInputUsesNoProcessor) {
  TempHome home;
  platform::ChildProcess process({ProgramPath()}, home.Environment(), home.Path());
  std::optional<std::string> line;
  // Reads up to the end of start-up, so that its work is not counted as idle time. The loop also
  // stops when no line comes, which the assertion after it tells apart from success.
  while ((line = process.ReadLine(10s)) && line->find("Initialization sequence done") == std::string::npos) {
  }
  ASSERT_TRUE(line.has_value());
  std::optional<long> before = process.CpuTicks();
  std::this_thread::sleep_for(1s);  // measuring idle time, not ordering
  std::optional<long> after = process.CpuTicks();
  ASSERT_TRUE(before && after);
  // A loop that polls without sleeping would use nearly the whole second. The 2 ticks leave room
  // for rounding and a little background work; at 100 ticks a second they are 20 ms.
  EXPECT_LE(*after - *before, 2) << "processor ticks used while idle";
  process.Write("quit\n");
  EXPECT_EQ(process.Wait(5s), 0);
}

TEST(ConsoleE2E, BadInputNeverCrashes) {
  TempHome home;
  // The length 9 counts the embedded NUL and the final newline; without it the string would end
  // after four bytes.
  std::string binary("\x01\x02\xff\xfe\x00zz\x80\n", 9);
  std::string longLine(3 * 1024 * 1024, 'a');
  // After the binary line come 3 MiB without a line break, a UTF-8 lead byte followed by "("
  // instead of a continuation byte, and a name with a NUL inside. The plain about at the end shows
  // that reading finds the next line again after each of them.
  std::string input = binary + longLine + "\n" + "\xc3\x28 help\n" + std::string("he\0lp\n", 6) + "about\n";
  RunResult run = RunProgram(home, {}, input, 20s);
  EXPECT_EQ(run.ExitCode, 0) << run.Errors;
  EXPECT_NE(run.Output.find("Product Name=Quorlin"), std::string::npos) << "later commands still run";
  EXPECT_NE(run.Errors.find("Input line longer than"), std::string::npos);
}

TEST(ConsoleE2E, ColoursOnlyOnATerminal) {
  TempHome home;
  // script(1) gives the program a pseudo-terminal as its standard output.
  if (system("command -v script >/dev/null 2>&1") != 0) GTEST_SKIP() << "script(1) is not installed";
  RunResult run = RunProgram(home, {}, "", 10s);
  EXPECT_EQ(run.Output.find('\x1b'), std::string::npos);
  // With -e script returns the exit code of the command it ran, so the 0 expected below is the
  // program's own. The quit in the startup file ends the run without relying on what script passes
  // on as input.
  platform::ChildProcess terminal(
      {"/usr/bin/script", "-qfec", ProgramPath() + " -startup " + home.WriteFile("q.txt", "about\nquit\n"),
       "/dev/null"},
      home.Environment(), home.Path());
  std::string output = terminal.ReadAllOutput(10s);
  EXPECT_EQ(terminal.Wait(10s), 0);
  EXPECT_NE(output.find("\x1b["), std::string::npos) << output;
}

}  // namespace

namespace {

TEST(ConsoleE2E, HelpSwitchShowsArgumentsAndContinues) {
  TempHome home;
  RunResult run = RunProgram(home, {"-h"}, "about\n");
  EXPECT_EQ(run.ExitCode, 0) << run.Errors;
  EXPECT_NE(run.Output.find("Display this help."), std::string::npos) << run.Output;
  EXPECT_NE(run.Output.find("-startup <filename>"), std::string::npos) << run.Output;
  // The bytes are the UTF-8 form of U+2554 and U+2550, the upper left corner and the horizontal
  // bar of a double frame.
  EXPECT_NE(run.Output.find("\xE2\x95\x94\xE2\x95\x90"), std::string::npos) << "double lines into a pipe";
  EXPECT_NE(run.Output.find("Product Name=Quorlin"), std::string::npos) << "the program goes on";
}

TEST(ConsoleE2E, MinimizedIsAcceptedAndCheckedAsASwitch) {
  TempHome home;
  EXPECT_EQ(RunProgram(home, {"-minimized"}, "").ExitCode, 0);
  // The word after the switch is taken as its value, just as the file name after -startup, so it
  // is checked and refused rather than ignored.
  RunResult wrong = RunProgram(home, {"-minimized", "yes"}, "");
  EXPECT_EQ(wrong.ExitCode, 1);
  EXPECT_EQ(wrong.Errors,
            "Fatal Error: Argument 'minimized' is switch,  '{no value}', 'false', 'true', '0' or '1' expected but "
            "token 'yes' found.\n");
}

TEST(ConsoleE2E, SignalsEndTheProgramNormallyAndAreLogged) {
  const std::pair<int, const char*> cases[] = {
      {SIGINT, "Received Ctrl+C signal."},
      {SIGQUIT, "Received Ctrl+Break signal."},  // the terminal's Ctrl+Backslash
      {SIGTERM, "Received shutdown event."},
      {SIGHUP, "Received close event."}};
  for (const auto& [signalNumber, text] : cases) {
    // A new home for each signal gives each run its own log, so a message left by an earlier case
    // cannot satisfy the search below.
    TempHome home;
    std::vector<std::string> environment = home.Environment();
    environment.push_back("LoggingLevel=warning");
    platform::ChildProcess process({ProgramPath()}, environment, home.Path());
    std::optional<std::string> line;
    // The signal must not come too early: until a program has installed its handlers, these four
    // signals end it by their default action, with no log entry and no normal exit code.
    while ((line = process.ReadLine(10s)) && line->find("Initialization sequence done") == std::string::npos) {
    }
    ASSERT_TRUE(line.has_value());
    process.Kill(signalNumber);  // standard input stays open: the signal alone ends the run
    EXPECT_EQ(process.Wait(5s), 0) << text;
    // The log is read only after the process has ended, when nothing more can be written to it.
    std::ifstream log(home.Path() + "/state/Quorlin/Quorlin/Log/Quorlin.log");
    std::string content((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_NE(content.find(std::string("\tW\t") + text), std::string::npos) << content;
  }
}

TEST(ConsoleE2E, ASecondSignalEndsACommandThatWouldNeverReturn) {
  TempHome home;
  std::vector<std::string> environment = home.Environment();
  environment.push_back("LoggingLevel=warning");
  platform::ChildProcess process({ProgramPath()}, environment, home.Path());
  // The board line printed by the first command tells the test that perft is next. A walk to depth
  // 1000 does not finish in any practical time, so only the signals can end it.
  process.Write("showboard fen\nperft 1000\n");
  std::optional<std::string> line;
  while ((line = process.ReadLine(10s)) && line->find("rnbqkbnr/") != 0) {
  }
  ASSERT_TRUE(line.has_value());
  // Two different signals, so that they cannot merge into one. The walk has almost always begun
  // by now; if the first signal came before it, the program ends in order, which is as good.
  process.Kill(SIGINT);
  process.Kill(SIGTERM);
  const std::optional<int> exitCode = process.Wait(5s);
  // No value means that the wait ran out, which is the hang this test is there to catch.
  ASSERT_TRUE(exitCode.has_value()) << "the program must end promptly";
  // Exit code 1 marks the forced end by the second signal, and only then is its log message looked
  // for. After an orderly end that message need not exist.
  if (*exitCode != 1) return;
  std::ifstream log(home.Path() + "/state/Quorlin/Quorlin/Log/Quorlin.log");
  std::string content((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  EXPECT_NE(content.find("Second close event: the program ends at once."), std::string::npos) << content;
}

TEST(ConsoleE2E, ShowLogWithoutAnOpenerSaysWhy) {
  TempHome home;
  std::vector<std::string> environment = home.Environment();
  // The search path names a folder that does not exist, so the opener cannot be found even on a
  // machine that has it installed.
  environment.push_back("PATH=" + home.Path() + "/no-such-folder");
  platform::ChildProcess process({ProgramPath()}, environment, home.Path());
  process.Write("showlog\n");
  process.CloseInput();
  std::string errors = process.ReadAllErrors(10s);
  // A command that fails is reported on standard error but does not change the exit code of the
  // program.
  EXPECT_EQ(process.Wait(5s), 0);
  EXPECT_NE(errors.find("Command ShowLog: Can not open \""), std::string::npos) << errors;
  EXPECT_NE(errors.find("xdg-open not found"), std::string::npos) << errors;
}

}  // namespace
