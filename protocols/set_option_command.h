// The operation shared by UCI's "setoption" and WinBoard's "option": apply one engine option by
// name.
#pragma once
#include <string>

#include "engine/common_engine.h"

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
