#include "protocols/position_go_commands.h"

#include <algorithm>
#include <memory>

#include "engine/internal_engine.h"
#include "engine/root_moves.h"
#include "protocols/common_protocol.h"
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

// What a "go" line asks for, read whole before anything of the engine changes.
struct TGoRequest {
  std::int64_t MovesToGo = 0, WhiteTime = 0, BlackTime = 0, WhiteIncrement = 0, BlackIncrement = 0;
  bool Infinite = false;
  bool Ponder = false;
  // Whether any word limits the search (a clock, a depth, "infinite" ...): "searchmoves" and
  // "ponder" alone do not.
  bool Limited = false;
  // Depth, mate, movetime or nodes; none for a clock search.
  std::shared_ptr<TCustomLevel> Level;
};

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

namespace {

bool IsGoWord(const std::string& word) {
  return word == "ponder" ||
         std::find(TGoCommand::Keywords.begin(), TGoCommand::Keywords.end(), word) != TGoCommand::Keywords.end();
}

// Step 3. The words of the line; an unknown word, a duplicate or a searchmoves word that is no
// legal move raises before the engine is touched.
TGoRequest ReadGoRequest(const std::string& parameters, const TInternalEngine& engine, TRootMoves& filter) {
  if (parameters.empty()) throw EParseError(TGoCommand::Keywords, "");
  TGoRequest request;
  TParameterScanner scanner(parameters);
  while (!scanner.AtEnd()) {
    const std::string word = scanner.NextWord();
    if (word.empty()) continue;
    request.Limited = request.Limited || (word != "searchmoves" && word != "ponder");
    if (word == "searchmoves") {
      // The moves up to the next keyword (usually the end of the line), each under the text the
      // searchers give it; no move at all leaves every move to the search.
      filter.ExcludeAll();
      bool restricted = false;
      while (!scanner.AtEnd()) {
        const std::size_t before = scanner.Position();
        const std::string move = scanner.NextWord();
        if (move.empty()) continue;
        if (IsGoWord(move)) {
          scanner.SetPosition(before);
          break;
        }
        try {
          filter.Include(engine.RootMoveText(move));
        } catch (const EConvertError& error) {
          throw EConvertError(std::string("searchmoves: ") + error.what());
        }
        restricted = true;
      }
      if (!restricted) filter.Clear();
    } else if (word == "ponder") {
      // A ponder search until "ponderhit" or "stop", when the engine can ponder.
      request.Ponder = true;
    } else if (word == "movestogo") {
      request.MovesToGo = scanner.ReadInteger();
    } else if (word == "wtime") {
      request.WhiteTime = ReadClock(scanner);
    } else if (word == "btime") {
      request.BlackTime = ReadClock(scanner);
    } else if (word == "winc") {
      request.WhiteIncrement = scanner.ReadInteger();
    } else if (word == "binc") {
      request.BlackIncrement = scanner.ReadInteger();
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
      request.Level = depth;
    } else if (word == "movetime") {
      auto moveTime = std::make_shared<TMoveTimeLevel>();
      moveTime->SetValueType(TLevelValueType::lvtEqual);
      moveTime->SetValue(Ticks(scanner.ReadInteger()));
      request.Level = moveTime;
    } else if (word == "nodes") {
      auto nodes = std::make_shared<TNodesLevel>();
      nodes->SetValueType(TLevelValueType::lvtEqual);
      nodes->SetValue(static_cast<std::uint64_t>(std::max<std::int64_t>(0, scanner.ReadInteger())));
      request.Level = nodes;
    } else if (word == "infinite") {
      request.Infinite = true;
    } else {
      throw EParseError(TGoCommand::Keywords, word);
    }
  }
  // A line that limits nothing ("searchmoves e2e4", "ponder") searches until "stop", as
  // "infinite" does.
  if (!request.Limited) request.Infinite = true;
  return request;
}

}  // namespace

void TGoCommand::Execute(const std::string& parameters) {
  // Step 1.
  TEngineCommand::Execute(parameters);
  TInternalEngine& engine = *FInternalEngine;
  TLevelManager& levels = engine.LevelManager();
  // A running search keeps its levels, root moves and analysis mode, and its best move is the
  // answer: "go" is refused before it reads a word. One told to stop is only ending: "go" waits
  // for its move.
  engine.WaitForStoppingSearch();
  if (engine.AnalysisInfo().ElapsedTimeStopwatch().GetIsRunning()) throw EInvalidOperation("Engine is running.");
  // Steps 2 and 3. The line is read into local values first, so an error leaves the engine as it
  // was until the refusal is answered.
  TRootMoves filter;
  TGoRequest request;
  try {
    request = ReadGoRequest(parameters, engine, filter);
  } catch (const std::exception& error) {
    AnswerRefusal(error);
    throw EAbort(error.what());
  }
  std::shared_ptr<TCustomLevel> level = request.Level;
  std::shared_ptr<TCustomLevel> opponentLevel;
  // Step 4. A clock search (also "infinite" alone).
  if (!level) {
    const int sideToMove = engine.SideToMove();
    if (engine.Output()->DebugMode()) engine.Output()->TellGUIDebug("Side to move: " + std::to_string(sideToMove));
    std::int64_t ownTime = request.WhiteTime, opponentTime = request.BlackTime;
    std::int64_t ownIncrement = request.WhiteIncrement, opponentIncrement = request.BlackIncrement;
    if (sideToMove == 1) {
      std::swap(ownTime, opponentTime);
      std::swap(ownIncrement, opponentIncrement);
    }
    auto clock = [&](std::int64_t time, std::int64_t increment) {
      auto control = std::make_shared<TTimeControlLevel>();
      control->SetMoveCount(static_cast<std::uint32_t>(std::clamp<std::int64_t>(request.MovesToGo, 0, UINT32_MAX)));
      control->SetMaximalMoveOverhead(Ticks(engine.CommonOptions().MaximalMoveOverhead().GetValue()));
      control->SetIncrementTime(Ticks(time));
      control->SetMoveIncrementTime(Ticks(increment));
      control->SetFreeTime(0);
      control->SetTimeUsage(static_cast<std::uint32_t>(engine.CommonOptions().TimeUsage().GetValue()));
      control->SetMoveIndex(0);
      return control;
    };
    level = clock(ownTime, ownIncrement);
    opponentLevel = clock(opponentTime, opponentIncrement);
    levels.SetMyRemainTime(Ticks(ownTime));
    levels.SetOpponentRemainTime(Ticks(opponentTime));
  }
  // Step 6.
  engine.RootMoves().SetState(filter.State());
  levels.SetInfiniteAnalysis(request.Infinite);
  level->SetAnalysisInfo(&engine.AnalysisInfo());
  if (opponentLevel) opponentLevel->SetAnalysisInfo(&engine.AnalysisInfo());
  levels.SetMyLevel(level);
  levels.SetOpponentLevel(opponentLevel);
  // Step 7. The search runs on the engine's thread.
  engine.SetPonderRequest(request.Ponder);
  engine.Start();
}

void TGoCommand::AnswerRefusal(const std::exception& error) {
  TInternalEngine& engine = *FInternalEngine;
  TLevelManager& levels = engine.LevelManager();
  // A best move still held answers the go before this one: it goes out first.
  engine.ReleaseHeldBestMove();
  engine.Output()->TellGUIError(CommandErrorText(this, error.what()));
  // The interface still waits for a best move: the one a search of a single ply finds among all
  // the moves of the position (or the book's move), "0000" only when there is no legal move.
  engine.RootMoves().Clear();
  levels.SetInfiniteAnalysis(false);
  auto onePly = std::make_shared<TMaximalDepthLevel>();
  onePly->SetValue(1);
  onePly->SetAnalysisInfo(&engine.AnalysisInfo());
  levels.SetMyLevel(onePly);
  levels.SetOpponentLevel(nullptr);
  engine.SetPonderRequest(false);
  try {
    engine.Start();
  } catch (const EAbort&) {
    // The book's move, reported already.
  } catch (const std::exception& startError) {
    engine.Output()->TellGUIError(CommandErrorText(this, startError.what()));
  }
  // The answer is complete before the next line is read: that line finds the engine idle.
  while (!engine.WaitForCalculationDone(1000)) continue;
}
