// The feature list a WinBoard/XBoard interface receives in answer to "protover": name/value pairs
// sent as "feature name=value" lines, flags as 0 or 1 and texts in double quotation marks.
#pragma once
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/engine_output.h"
#include "shell/arguments.h"

class TWinBoardFeatures {
 public:
  using TPair = std::pair<std::string, std::string>;

  // Appends the flag as "0" or "1".
  void Add(const std::string& name, bool flag);
  // Appends the text between double quotation marks (a quotation mark inside is not escaped).
  void Add(const std::string& name, const std::string& text);
  void Add(const std::string& name, const char* text) { Add(name, std::string(text)); }

  // One output block: "feature " + name + "=" as a keyword, then the value, one line per pair.
  void ExportToEngineOutput(TEngineOutput& output) const;

  const std::vector<TPair>& Pairs() const noexcept { return FPairs; }

 private:
  std::vector<TPair> FPairs;
};

// The engine switch that XBoard's variant "fischerandom" turns on and "normal" (and "new") off.
inline constexpr const char* Chess960OptionName = "UCI_Chess960";

// Tells whether the protocol supports the command of this name.
using TSupportedCommand = std::function<bool(const std::string& name)>;

// The whole list in its order, from "done=0" to "done=1": the fixed features, one flag per group
// of commands, the variants, and one "option" pair per option of the table.
TWinBoardFeatures CreateWinBoardFeatures(const TSupportedCommand& supported, const TArguments& options);

// An option as the option feature describes it: "Own Book -check 1", "Contempt Value -spin 0
// -32767 32767", "Book File -file Book.dat", ... An option of a kind that cannot be described
// raises ENotImplemented "Argument.".
std::string WinBoardOptionText(TCustomArgument& option);
