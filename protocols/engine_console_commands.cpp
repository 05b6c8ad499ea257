#include "protocols/engine_console_commands.h"

#include <cmath>

#include "protocols/parameter_scanner.h"
#include "support/exceptions.h"
#include "support/format.h"

const char* const TBenchmarkCommand::Positions[5] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "rnbqkbnr/qqqqqqqq/8/8/8/8/QQQQQQQQ/RNBQKBNR w KQkq - 0 1",
    "rnbqkbnr/8/1p1p1p1p/p1p1p1p1/P1P1P1P1/1P1P1P1P/8/RNBQKBNR w KQkq - 0 1",
    "5rk1/2bpp3/b2n1p2/8/8/3B4/PPPPP1Q1/2KRR3 b - - 0 1",
    "4k3/3pp3/8/8/8/8/3PP3/4K3 w - - 0 1",
};

TEngineStateCommand::TEngineStateCommand() : TSimpleEngineCommand("TEngineStateCommand") {
  SetDescription("Displays engine state.");
}

void TEngineStateCommand::ExecuteNoParam() { FInternalEngine->EngineStateToConsole(); }

TShowBoardCommand::TShowBoardCommand() : TEngineCommand("TShowBoardCommand") {
  SetDescription("Displays board of current position.");
}

void TShowBoardCommand::Execute(const std::string& parameters) {
  TEngineCommand::Execute(parameters);
  FInternalEngine->WriteBoardToConsole(parameters);
}

TEvalCommand::TEvalCommand() : TSimpleEngineCommand("TEvalCommand") {
  SetDescription("Displays evaluation of current position.");
}

void TEvalCommand::ExecuteNoParam() { FInternalEngine->EvalToConsole(); }

TBenchmarkCommand::TBenchmarkCommand() : TEngineCommand("TBenchmarkCommand") {
  SetDescription("Benchmark engine speed on current computer.");
}

namespace {

// Nodes per second, rounded to the nearest integer with ties to even.
std::uint64_t NodeRate(std::uint64_t nodes, double seconds) {
  if (seconds <= 0) return 0;
  return static_cast<std::uint64_t>(std::nearbyint(static_cast<double>(nodes) / seconds));
}

std::string Lowercase(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

}  // namespace

void TBenchmarkCommand::Execute(const std::string& parameters) {
  // Step 1.
  TEngineCommand::Execute(parameters);
  if (Lowercase(parameters) != "basic") throw EParseError({"basic"}, parameters);
  TInternalEngine& engine = *FInternalEngine;
  TEngineOutput& output = *engine.Output();
  TAnalysisInfo& info = engine.AnalysisInfo();
  TLevelManager& levels = engine.LevelManager();
  // A benchmark never disturbs a search: while one runs (or holds its best move for "stop") it
  // refuses before it changes anything. One told to stop is only ending.
  engine.WaitForStoppingSearch();
  if (info.ElapsedTimeStopwatch().GetIsRunning() || engine.BestMoveHeld())
    throw EInvalidOperation("Engine is running.");
  // The game, the level, the analysis mode and the root-move filter are put back afterwards, so
  // a benchmark in the middle of a game leaves the game as it was. Its searches announce and
  // play no move. The opening book, which would answer the start position at once, is off
  // meanwhile: the benchmark measures the search.
  const std::unique_ptr<TGameSnapshot> game = engine.SaveGame();
  const std::shared_ptr<TCustomLevel> savedLevel = levels.MyLevel();
  const bool savedInfinite = levels.InfiniteAnalysis();
  const TRootMoves::TState savedRootMoves = engine.RootMoves().State();
  TSwitchArgument& ownBook = engine.CommonOptions().OwnBook();
  const bool savedOwnBook = ownBook.GetValue();
  auto restore = [&] {
    // A search still running after its time says nothing either.
    engine.CancelSearch();
    engine.SetQuietBestMove(false);
    ownBook.SetValue(savedOwnBook);
    levels.SetMyLevel(savedLevel);
    levels.SetInfiniteAnalysis(savedInfinite);
    engine.RestoreGame(*game);
    engine.RootMoves().SetState(savedRootMoves);
  };
  engine.SetQuietBestMove(true);
  ownBook.SetValue(false);
  try {
    // Step 2.
    output.TellGUIInfo("Testing, please wait " + std::to_string(5 * MoveTimeSeconds) + " seconds\xE2\x80\xA6");
    // Step 3. A level of exactly three seconds per position.
    auto level = std::make_shared<TMoveTimeLevel>();
    level->SetValueType(TLevelValueType::lvtEqual);
    level->SetValue(MillisecondsToTimeSpan(1000 * MoveTimeSeconds));
    level->SetAnalysisInfo(&info);
    levels.SetMyLevel(level);
    levels.SetInfiniteAnalysis(false);
    // Steps 4-6.
    std::uint64_t totalNodes = 0;
    double totalSeconds = 0;
    for (int i = 0; i < 5; ++i) {
      engine.SetPositionFromString(Positions[i]);
      engine.Start();
      engine.WaitForCalculationDone(1000 * MoveTimeSeconds + 1000);
      const std::uint64_t nodes = info.Nodes();
      const double seconds = TimeSpanToSeconds(static_cast<TTimeSpan>(info.ElapsedTimeStopwatch().GetElapsed()));
      output.TellGUIInfo("Bechmark score " + std::to_string(i + 1) + ": " + FormatThousands(NodeRate(nodes, seconds)));
      totalNodes += nodes;
      totalSeconds += seconds;
    }
    output.TellGUIInfo("Total bechmark score: " + FormatThousands(NodeRate(totalNodes, totalSeconds)));
  } catch (...) {
    // Step 7: everything as it was, however the benchmark ends.
    restore();
    throw;
  }
  restore();
}

TPerftCommand::TPerftCommand() : TEngineCommand("TPerftCommand") {
  SetDescription(
      "The complete game tree up to depth \"Value\" plies will be computed from the momentary position. No "
      "evaluations or tree-cuts will be done. This is just for testing the correctness and speed of the move "
      "generator.");
}

void TPerftCommand::Execute(const std::string& parameters) {
  TEngineCommand::Execute(parameters);
  if (parameters.empty()) throw EParseError({"maximal depth"}, "");
  TParameterScanner scanner(parameters);
  const std::int64_t depth = scanner.ReadInteger();
  FInternalEngine->GetPerft(static_cast<int>(std::clamp<std::int64_t>(depth, INT32_MIN, INT32_MAX)));
}

TDebugCommand::TDebugCommand() : TEngineCommand("TDebugCommand") {
  SetDescription("Switch the debug mode of the engine on and off.");
}

void TDebugCommand::Execute(const std::string& parameters) {
  TEngineCommand::Execute(parameters);
  TParameterScanner scanner(parameters);
  const std::string word = scanner.NextWord();
  if (word != "on" && word != "off") throw EParseError({"on", "off"}, word);
  FInternalEngine->Output()->SetDebugMode(word == "on");
}

std::vector<std::unique_ptr<TCustomCommand>> CreateEngineConsoleCommands() {
  std::vector<std::unique_ptr<TCustomCommand>> commands;
  commands.push_back(std::make_unique<TEngineStateCommand>());
  commands.push_back(std::make_unique<TShowBoardCommand>());
  commands.push_back(std::make_unique<TEvalCommand>());
  commands.push_back(std::make_unique<TBenchmarkCommand>());
  commands.push_back(std::make_unique<TPerftCommand>());
  commands.push_back(std::make_unique<TDebugCommand>());
  return commands;
}
