// The operation shared by UCI's "setoption" and WinBoard's "option": apply one engine option by
// name.
#pragma once
#include <string>

#include "engine/common_engine.h"

// Applies one option of the engine's table by name: the shared operation below, also for the
// WinBoard commands that stand for an option ("memory" for Hash, "cores" for Threads, "hard" and
// "easy" for Ponder).
void ApplyEngineOption(TCommonEngine& engine, const std::string& name, const std::string& value);

class TCommonSetOptionCommand : public TEngineCommand {
 public:
  using TEngineCommand::TEngineCommand;

 protected:
  // Looks the name up in the engine's option table (ASCII case ignored) and lets the option read
  // the value, which fires its change handler when the value changes; the option's own errors
  // propagate. "NalimovCache" and "NalimovPath" are ignored; any other unknown name raises
  // "Option '" + name + "' not found.".
  void ApplyOption(const std::string& name, const std::string& value);
};
