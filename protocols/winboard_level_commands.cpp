/*
 * Turns the clock and limit commands into settings of the engine's level manager and stop manager.
 * Each Execute calls its base class, reads its text and stores the result last, so a figure
 * refused while reading changes nothing. ReadTime is the shared converter from text and unit to a
 * time span for "level", "st" and the two clocks. CreateClockLevel serves both "level" and the
 * default clock, while "st" and, when no level exists, "sd" install levels of other types.
 */
#include "protocols/winboard_level_commands.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <memory>

#include "protocols/parameter_scanner.h"
#include "support/exceptions.h"
#include "support/expression_reader.h"

namespace {

// A time figure: a duration ("1:30" is 90 seconds whatever the unit) when it holds ":", else an
// expression in the unit. The range is given in the unit.
TTimeSpan ReadTime(const std::string& text, std::int64_t unitMilliseconds, double defaultValue, double minimum,
                   double maximum) {
  // With a unit of 60000 (minutes), "1:30" is 90 seconds: it is range-checked as 90 * 1000 / 60000
  // = 1.5 minutes and returned as 90000 ms. The division is needed because minimum and maximum are
  // given in the unit, not in seconds.
  if (text.find(':') != std::string::npos) {
    const double seconds = ReadDuration(text);
    CheckValueRange(seconds * 1000 / static_cast<double>(unitMilliseconds), minimum, maximum);
    return MillisecondsToTimeSpan(std::llround(seconds * 1000));
  }
  // Without a colon the figure is scaled by the unit: "2" in minutes gives 120000 ms. The default
  // value plays a part on this path only.
  const double value = ReadExpression(text, defaultValue, minimum, maximum);
  return MillisecondsToTimeSpan(std::llround(value * static_cast<double>(unitMilliseconds)));
}

// "Parse: '<label>' expected but token '' found." for a missing parameter.
void RequireParameters(const std::string& parameters, const std::string& label) {
  if (parameters.empty()) throw EParseError({label}, "");
}

}  // namespace

TLevelCommand::TLevelCommand()
    : TWinBoardEngineCommand("TLevelCommand", "[RemainMoves BaseTimeInMinutes TimeIncrementInSeconds]",
                             "Set a conventional or incremental clock: RemainMoves moves (0: the whole game) in "
                             "BaseTimeInMinutes minutes, and TimeIncrementInSeconds seconds added after every move. "
                             "Times may also be given as minutes:seconds.") {}

std::shared_ptr<TTimeControlLevel> CreateClockLevel(TInternalEngine& engine, std::uint32_t moves, TTimeSpan periodTime,
                                                    TTimeSpan increment) {
  auto level = std::make_shared<TTimeControlLevel>();
  level->SetMoveCount(moves);
  level->SetMaximalMoveOverhead(MillisecondsToTimeSpan(engine.CommonOptions().MaximalMoveOverhead().GetValue()));
  // Two increments are set here: this one receives the time of a whole period, while the time
  // added after each move goes to SetMoveIncrementTime.
  level->SetIncrementTime(periodTime);
  level->SetPeriodTime(periodTime);
  level->SetMoveIncrementTime(increment);
  level->SetFreeTime(0);
  level->SetTimeUsage(static_cast<std::uint32_t>(engine.CommonOptions().TimeUsage().GetValue()));
  // The count repeats: 40 moves in 5 minutes, then 40 more in the next 5, and so on.
  level->SetPeriodic(moves > 0);
  level->SetMoveIndex(0);
  // The level receives the address of the engine's own analysis object, not ownership of it.
  level->SetAnalysisInfo(&engine.AnalysisInfo());
  return level;
}

bool InstallDefaultLevel(TInternalEngine& engine) {
  TLevelManager& levels = engine.LevelManager();
  // A level that is already there is kept, including the infinite one that "sd" installs, so a
  // depth limit alone does not bring in this clock.
  if (levels.MyLevel()) return false;
  levels.SetMyLevel(CreateClockLevel(engine, 40, MillisecondsToTimeSpan(5 * 60 * 1000), 0));
  // The engine may have no output; the level is installed all the same and only the message is
  // dropped.
  if (engine.Output() != nullptr) engine.Output()->TellGUIInfo("No level was set: playing 40 moves in 5 minutes.");
  return true;
}

void TLevelCommand::Execute(const std::string& parameters) {
  // Step 1.
  TWinBoardEngineCommand::Execute(parameters);
  // "40 0:30 2" is read as 40 moves, a base of 30000 ms and an increment of 2000 ms. The count is
  // clamped while still 64 bits wide, so 5000000000 becomes 4294967295 instead of wrapping round
  // in the cast.
  TParameterScanner scanner(parameters);
  // Step 2. Moves per period; a count below 0 is taken as 0.
  const auto moves = static_cast<std::uint32_t>(std::clamp<std::int64_t>(scanner.ReadInteger(), 0, UINT32_MAX));
  scanner.SkipBlanks();
  // Steps 4-6. A refused figure leaves the earlier level in place.
  const TTimeSpan base = ReadTime(scanner.NextWord(), 60000, 0, 0, MaximalBaseMinutes);
  // Both times are read before the level is built, so a refused increment discards the base time
  // as well.
  const TTimeSpan increment = ReadTime(scanner.NextWord(), 1000, 0, 0, MaximalIncrementSeconds);
  // Steps 3, 7 and 8.
  FInternalEngine->LevelManager().SetMyLevel(CreateClockLevel(*FInternalEngine, moves, base, increment));
}

TStCommand::TStCommand()
    : TWinBoardEngineCommand("TStCommand", "[exact time per move in seconds]",
                             "Set an exact number of seconds per move.") {}

void TStCommand::Execute(const std::string& parameters) {
  // Step 1.
  TWinBoardEngineCommand::Execute(parameters);
  RequireParameters(parameters, "exact time per move in seconds");
  // Steps 2-3.
  auto level = std::make_shared<TMoveTimeLevel>();
  level->SetValueType(TLevelValueType::lvtEqual);
  // Only the text before the first line break counts; without one, find_first_of gives npos and
  // the whole text is taken.
  const std::string line = parameters.substr(0, parameters.find_first_of("\r\n"));
  level->SetValue(ReadTime(line, 1000, 1, 0, MaximalSeconds));
  // Step 4.
  level->SetAnalysisInfo(&FInternalEngine->AnalysisInfo());
  FInternalEngine->LevelManager().SetMyLevel(level);
}

TSdCommand::TSdCommand()
    : TWinBoardEngineCommand("TSdCommand", "[maximal depth]",
                             "Limit the thinking to the given depth in plies; any clock stays in force as well.") {}

void TSdCommand::Execute(const std::string& parameters) {
  // Step 1.
  TWinBoardEngineCommand::Execute(parameters);
  RequireParameters(parameters, "maximal depth");
  // Step 2.
  TParameterScanner scanner(parameters);
  // Clamping comes before the cast to int: 3000000000 becomes 2147483647. The depth is kept in the
  // stop manager, apart from the level, which is why it can work together with any clock.
  FInternalEngine->StopManager().SetLevelMaxDepth(
      static_cast<int>(std::clamp<std::int64_t>(scanner.ReadInteger(), INT_MIN, INT_MAX)));
  // Step 3. A depth alone is enough to start a search.
  TLevelManager& levels = FInternalEngine->LevelManager();
  // An existing level stays, so its clock and the depth both apply. Otherwise the infinite level
  // leaves the depth as the limit set here.
  if (!levels.MyLevel()) {
    auto level = std::make_shared<TInfiniteLevel>();
    level->SetAnalysisInfo(&FInternalEngine->AnalysisInfo());
    levels.SetMyLevel(level);
  }
}

TNpsCommand::TNpsCommand()
    : TWinBoardEngineCommand("TNpsCommand", "[NodeRate]",
                             "Think as if time were measured by nodes searched, at the given number of nodes per "
                             "second; 0 switches this off.") {}

void TNpsCommand::Execute(const std::string& parameters) {
  // Step 1.
  TWinBoardEngineCommand::Execute(parameters);
  RequireParameters(parameters, "exact time per move in seconds");
  // Step 2.
  TParameterScanner scanner(parameters);
  // Only the stop manager changes. Unlike "sd", this installs no level, so InstallDefaultLevel can
  // still supply the default clock later.
  FInternalEngine->StopManager().SetLimitNodesPerSecond(static_cast<double>(scanner.ReadInteger()));
}

// The unit is 10 ms: "6000" gives 60000 ms, one minute, and a negative figure is accepted down to
// the lower bound. The unlimited text has to be compared first, because as a number it would pass
// the range check and become 2147483647 ms, almost 25 days, instead of 900000 ms.
TTimeSpan TClockCommand::ReadClock(const std::string& parameters, const std::string& label) const {
  // Step 1.
  RequireParameters(parameters, label);
  // Step 2.
  if (parameters == UnlimitedClockText) return MillisecondsToTimeSpan(15 * 60 * 1000);
  // Step 3. A duration such as "1:30" is a time (90 seconds), not a count of centiseconds.
  return ReadTime(parameters, 10, 0, -MaximalCentiseconds, MaximalCentiseconds);
}

TTimeCommand::TTimeCommand()
    : TClockCommand("TTimeCommand", "", "Set the engine's own clock: the time it has left, in centiseconds.") {}

void TTimeCommand::Execute(const std::string& parameters) {
  TClockCommand::Execute(parameters);
  // Step 4.
  FInternalEngine->LevelManager().SetMyRemainTime(ReadClock(parameters, "your remain time in centi-seconds"));
}

TOTimCommand::TOTimCommand()
    : TClockCommand("TOTimCommand", "", "Set the opponent's clock: the time it has left, in centiseconds.") {}

void TOTimCommand::Execute(const std::string& parameters) {
  TClockCommand::Execute(parameters);
  // ReadClock finishes before the setter is called, so a missing or refused figure leaves the
  // opponent's earlier time in force.
  FInternalEngine->LevelManager().SetOpponentRemainTime(ReadClock(parameters, "opponent time in centi-seconds"));
}
