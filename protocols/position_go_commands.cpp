#include "protocols/position_go_commands.h"

#include <algorithm>
#include <memory>

#include "engine/internal_engine.h"
#include "protocols/parameter_scanner.h"
#include "support/exceptions.h"

// --- position ---

TPositionCommand::TPositionCommand() : TEngineCommand("TPositionCommand") {
  SetDescription(
      "Set up the position described in fenstring on the internal board and play the moves on the internal chess "
      "board.");
}

void TPositionCommand::Execute(const std::string& parameters) {
  // Step 1.
  TEngineCommand::Execute(parameters);
  TParameterScanner scanner(parameters);
  const std::string word = scanner.NextWord();
  if (word == "startpos") {
    // Step 2.
    FInternalEngine->SetStartPos();
    const std::string next = scanner.NextWord();
    if (next.empty()) return;
    if (next != "moves") throw EParseError({"moves"}, next);
  } else if (word == "fen" || word == "sfen") {
    // Step 3. The position text goes to the engine as it is, up to "moves".
    bool found = false;
    FInternalEngine->SetPositionFromString(scanner.UpTo("moves", found));
    scanner.SkipBlanks();
  } else {
    // Step 4.
    throw EParseError({"startpos", "fen", "sfen"}, word);
  }
  // Step 5.
  FInternalEngine->DoMoves(scanner.Rest());
}

// --- go ---

namespace {

// The interfaces' "no clock" value: 15 minutes are assumed instead.
constexpr std::int64_t UnlimitedClock = 2147483647;
constexpr std::int64_t UnlimitedClockReplacement = 900000;
// Milliseconds beyond this (about 31 years) would overflow the tick count.
constexpr std::int64_t MillisecondLimit = 1'000'000'000'000;

TTimeSpan Ticks(std::int64_t milliseconds) {
  return MillisecondsToTimeSpan(std::clamp(milliseconds, -MillisecondLimit, MillisecondLimit));
}

std::int64_t ReadClock(TParameterScanner& scanner) {
  const std::int64_t value = scanner.ReadInteger();
  return value == UnlimitedClock ? UnlimitedClockReplacement : value;
}

}  // namespace

const std::vector<std::string> TGoCommand::Keywords = {"searchmoves", "infinite", "depth", "mate", "movetime", "nodes",
                                                       "movestogo",   "wtime",    "btime", "winc", "binc"};

TGoCommand::TGoCommand() : TEngineCommand("TGoCommand") {
  SetDescription("Start calculating on the current position set up with the \"position\" command.");
}

std::string TGoCommand::GetSyntax() const {
  std::string syntax = "[";
  for (const std::string& keyword : Keywords) syntax += (syntax.size() > 1 ? " | " : "") + keyword;
  return syntax + "]";
}

void TGoCommand::Execute(const std::string& parameters) {
  // Step 1.
  TEngineCommand::Execute(parameters);
  if (parameters.empty()) throw EParseError(Keywords, "");
  TInternalEngine& engine = *FInternalEngine;
  TLevelManager& levels = engine.LevelManager();
  // A running search keeps its levels, root moves and analysis mode: "go" is refused before it
  // changes any of them. One told to stop is only ending: "go" waits for its move.
  engine.WaitForStoppingSearch();
  if (engine.AnalysisInfo().ElapsedTimeStopwatch().GetIsRunning()) throw EInvalidOperation("Engine is running.");
  // Step 2. The levels are local until the search starts, so an error releases them.
  engine.RootMoves().Clear();
  std::int64_t movesToGo = 0, whiteTime = 0, blackTime = 0, whiteIncrement = 0, blackIncrement = 0;
  levels.SetInfiniteAnalysis(false);
  bool ponder = false;
  std::shared_ptr<TCustomLevel> level;
  std::shared_ptr<TCustomLevel> opponentLevel;
  // Step 3.
  TParameterScanner scanner(parameters);
  while (!scanner.AtEnd()) {
    const std::string word = scanner.NextWord();
    if (word.empty()) continue;
    if (word == "searchmoves") {
      engine.RootMoves().ExcludeAll();
      while (!scanner.AtEnd()) {
        const std::string move = scanner.NextWord();
        if (!move.empty()) engine.RootMoves().Include(move);
      }
    } else if (word == "ponder") {
      // A ponder search until "ponderhit" or "stop", when the engine can ponder.
      ponder = true;
    } else if (word == "movestogo") {
      movesToGo = scanner.ReadInteger();
    } else if (word == "wtime") {
      whiteTime = ReadClock(scanner);
    } else if (word == "btime") {
      blackTime = ReadClock(scanner);
    } else if (word == "winc") {
      whiteIncrement = scanner.ReadInteger();
    } else if (word == "binc") {
      blackIncrement = scanner.ReadInteger();
    } else if (word == "depth" || word == "mate") {
      std::shared_ptr<TDepthLimitLevel> depth;
      if (word == "depth") {
        depth = std::make_shared<TMaximalDepthLevel>();
      } else {
        depth = std::make_shared<TWinInLevel>();
      }
      // Mate is given in moves, the level counts plies.
      const std::int64_t plies = scanner.ReadInteger() * (word == "mate" ? 2 : 1);
      depth->SetValue(static_cast<int>(std::clamp<std::int64_t>(plies, INT32_MIN, INT32_MAX)));
      level = depth;
    } else if (word == "movetime") {
      auto moveTime = std::make_shared<TMoveTimeLevel>();
      moveTime->SetValueType(TLevelValueType::lvtEqual);
      moveTime->SetValue(Ticks(scanner.ReadInteger()));
      level = moveTime;
    } else if (word == "nodes") {
      auto nodes = std::make_shared<TNodesLevel>();
      nodes->SetValueType(TLevelValueType::lvtEqual);
      nodes->SetValue(static_cast<std::uint64_t>(std::max<std::int64_t>(0, scanner.ReadInteger())));
      level = nodes;
    } else if (word == "infinite") {
      levels.SetInfiniteAnalysis(true);
    } else {
      throw EParseError(Keywords, word);
    }
  }
  // Step 4. A clock search (also "infinite" alone).
  if (!level) {
    const int sideToMove = engine.SideToMove();
    if (engine.Output()->DebugMode()) engine.Output()->TellGUIDebug("Side to move: " + std::to_string(sideToMove));
    if (sideToMove == 1) {
      std::swap(whiteTime, blackTime);
      std::swap(whiteIncrement, blackIncrement);
    }
    auto clock = [&](std::int64_t time, std::int64_t increment) {
      auto control = std::make_shared<TTimeControlLevel>();
      control->SetMoveCount(static_cast<std::uint32_t>(std::clamp<std::int64_t>(movesToGo, 0, UINT32_MAX)));
      control->SetMaximalMoveOverhead(Ticks(engine.CommonOptions().MaximalMoveOverhead().GetValue()));
      control->SetIncrementTime(Ticks(time));
      control->SetMoveIncrementTime(Ticks(increment));
      control->SetFreeTime(0);
      control->SetTimeUsage(static_cast<std::uint32_t>(engine.CommonOptions().TimeUsage().GetValue()));
      control->SetMoveIndex(0);
      return control;
    };
    level = clock(whiteTime, whiteIncrement);
    opponentLevel = clock(blackTime, blackIncrement);
    levels.SetMyRemainTime(Ticks(whiteTime));
    levels.SetOpponentRemainTime(Ticks(blackTime));
  }
  // Step 6.
  level->SetAnalysisInfo(&engine.AnalysisInfo());
  if (opponentLevel) opponentLevel->SetAnalysisInfo(&engine.AnalysisInfo());
  levels.SetMyLevel(level);
  levels.SetOpponentLevel(opponentLevel);
  // Step 7. The search runs on the engine's thread.
  engine.SetPonderRequest(ponder);
  engine.Start();
}
