// The WinBoard clock and limit commands: "level" (a conventional or incremental clock), "st" (a
// fixed time per move), "sd" (a depth limit), "nps" (a node-rate limit), "time" and "otim" (the
// two clocks in centiseconds). Each installs or changes a level or a limit; none starts a search.
// Numbers are read by the expression reader, so "0:30", "1,500" and "2*60" are understood; a
// refused value leaves the earlier level or value in place.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "protocols/winboard_commands.h"

// "level MPS BASE INC": MPS moves in BASE minutes (0 moves: the whole game), INC seconds added
// per move, 0 when left out. BASE and INC may also be durations such as "0:30".
class TLevelCommand : public TWinBoardEngineCommand {
 public:
  static constexpr double MaximalBaseMinutes = 5256000;         // ten years
  static constexpr double MaximalIncrementSeconds = 315360000;  // ten years
  TLevelCommand();
  void Execute(const std::string& parameters) override;
};

// A conventional or incremental clock as "level" installs it: moves per period (0: the whole
// game), the period's time and the increment, with the engine's clock options.
std::shared_ptr<TTimeControlLevel> CreateClockLevel(TInternalEngine& engine, std::uint32_t moves, TTimeSpan periodTime,
                                                    TTimeSpan increment);

// The level the engine plays on when the interface set none before asking for a move, as XBoard
// starts its games: 40 moves in 5 minutes, the engine keeping the clock unless told it. Installs
// it and says so; false when a level was set.
bool InstallDefaultLevel(TInternalEngine& engine);

// "st SECONDS": exactly that long for every move, at most one day.
class TStCommand : public TWinBoardEngineCommand {
 public:
  static constexpr double MaximalSeconds = 86400;
  TStCommand();
  void Execute(const std::string& parameters) override;
};

// "sd DEPTH": no iteration beyond the depth, together with any clock; alone it is enough to start.
class TSdCommand : public TWinBoardEngineCommand {
 public:
  TSdCommand();
  void Execute(const std::string& parameters) override;
};

// "nps RATE": the search paces itself to that many nodes per second; 0 switches the limit off.
class TNpsCommand : public TWinBoardEngineCommand {
 public:
  TNpsCommand();
  void Execute(const std::string& parameters) override;
};

// "time" and "otim": a clock in centiseconds, within ten years either way. The text
// "214748364.7", which some interfaces send for a clock without limit, means 15 minutes.
class TClockCommand : public TWinBoardEngineCommand {
 public:
  static constexpr double MaximalCentiseconds = 31536000000;
  static constexpr const char* UnlimitedClockText = "214748364.7";
  using TWinBoardEngineCommand::TWinBoardEngineCommand;

 protected:
  // The clock's time span; the label names the missing parameter in the parse error.
  TTimeSpan ReadClock(const std::string& parameters, const std::string& label) const;
};

class TTimeCommand : public TClockCommand {
 public:
  TTimeCommand();
  void Execute(const std::string& parameters) override;
};

class TOTimCommand : public TClockCommand {
 public:
  TOTimCommand();
  void Execute(const std::string& parameters) override;
};
