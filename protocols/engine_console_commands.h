// The engine's console commands: EngineState, ShowBoard, Eval, Benchmark, Perft and Debug. They
// stay usable under every protocol; their output goes through the engine's current output.
#pragma once
#include <memory>
#include <vector>

#include "engine/internal_engine.h"

class TEngineStateCommand : public TSimpleEngineCommand {
 public:
  TEngineStateCommand();
  void ExecuteNoParam() override;
};

class TShowBoardCommand : public TEngineCommand {
 public:
  TShowBoardCommand();
  std::string GetSyntax() const override { return {}; }
  void Execute(const std::string& parameters) override;
};

class TEvalCommand : public TSimpleEngineCommand {
 public:
  TEvalCommand();
  void ExecuteNoParam() override;
};

// Five positions searched for three seconds each; their node rates and the total rate.
class TBenchmarkCommand : public TEngineCommand {
 public:
  static constexpr int MoveTimeSeconds = 3;
  static const char* const Positions[5];

  TBenchmarkCommand();
  std::string GetSyntax() const override { return "[basic]"; }
  void Execute(const std::string& parameters) override;
};

class TPerftCommand : public TEngineCommand {
 public:
  TPerftCommand();
  std::string GetSyntax() const override { return "[maximal depth]"; }
  void Execute(const std::string& parameters) override;
};

class TDebugCommand : public TEngineCommand {
 public:
  TDebugCommand();
  std::string GetSyntax() const override { return "[on | off]"; }
  void Execute(const std::string& parameters) override;
};

// The six in their order of registration.
std::vector<std::unique_ptr<TCustomCommand>> CreateEngineConsoleCommands();
