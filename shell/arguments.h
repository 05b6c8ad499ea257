// Tables of arguments: the command-line parameters of the application and the engine's options.
// Including this header gives the whole argument family.
#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "shell/argument_kinds.h"
#include "shell/custom_argument.h"

// One name/value pair of a command line, in the order given; the value is empty when none was given.
using TArgumentPair = std::pair<std::string, std::string>;

// Splits a command line into name/value pairs. The program part comes first and is dropped. Then
// "-" or "/" announces a name; a name runs to a blank or ":", a value to a blank; a double
// quotation mark quotes a token (a backslash before a quotation mark makes it part of the token;
// without a closing mark the rest of the line is the token). A token is a name when a name is
// expected, else the value of the last name; after a value a name is expected again. So
// "-name:value", "-name value", "/name value" and "name value" all mean the same.
std::vector<TArgumentPair> SplitCommandLine(const std::string& ACommandLine);

// A list of arguments with a caption. It does not own them: whoever creates an argument destroys
// it, after the table. Parsing sets FExists and the value of each argument named; the reports
// (Check, ShowRequired, ShowUnused) and the help tables read the list in order.
class TArguments {
 public:
  TArguments() = default;
  virtual ~TArguments() = default;
  TArguments(const TArguments&) = delete;
  TArguments& operator=(const TArguments&) = delete;

  void Add(TCustomArgument* argument) { FArguments.push_back(argument); }
  // Moves an argument of the list to its end (nothing when it is not in the list).
  void MoveToEnd(TCustomArgument* argument);
  // Takes an argument out of the list (nothing when it is not in the list); it stays alive.
  void Remove(TCustomArgument* argument);
  // The first argument whose shortcut equals the name, ignoring ASCII letter case; null if none.
  TCustomArgument* FindByString(const std::string& name) const;
  TCustomArgument* Get(std::size_t index) const;
  std::size_t GetDefinedCount() const noexcept { return FArguments.size(); }
  // Arguments given, without marking them used.
  std::size_t GetExistsCount() const;
  std::size_t GetRequiredArgumentCount() const;
  // Forgets which arguments were given and used.
  void Clear();
  // Empties the list (the arguments themselves stay alive).
  void DeleteAll() { FArguments.clear(); }

  // Applies the pairs of a command line in order (ParsePairs).
  void Parse(const std::string& ACommandLine);
  // Parses the process's own command line (the argv given to main, through PairsFromArgv).
  void Parse();
  // Applies name/value pairs in order. An unknown name raises an argument exception; the pairs
  // before it stay applied.
  virtual void ParsePairs(const std::vector<TArgumentPair>& pairs);
  // The name/value pairs of an argument vector, whose items the system has already split (and the
  // shell unquoted): each item is one token, taken as it is. The first item, the program, is
  // dropped. An item is a name when it starts with "-", when it starts with "/" while a name is
  // expected or names a known argument (otherwise a leading "/" is an absolute path), or when it
  // stands where a name is expected; "name:value" in one item gives both. Any other item is the
  // value of the name before it. "-" or "/" alone only announces a name.
  std::vector<TArgumentPair> PairsFromArgv(const std::vector<std::string>& argv) const;

  // Every argument's dependency report, concatenated.
  std::string Check() const;
  // For each required argument not given: a line feed and "  Argument \"x\" required".
  std::string ShowRequired() const;
  // For each required argument given but never read: a line feed and the "not used in program" line.
  std::string ShowUnused() const;
  // Warns with ShowUnused's text when there is one.
  void WriteUnused() const;
  // The help table (parameter, description, required) to the common output.
  void WriteToCommonOutput() const;
  // The value table (parameter, value) to the common output.
  void WriteValuesToCommonOutput() const;

  const std::string& GetName() const noexcept { return FName; }
  void SetName(const std::string& value) { FName = value; }

 private:
  std::vector<TCustomArgument*> FArguments;
  std::string FName;
};

// The application's table: it holds the switch "h" (owned), and after parsing writes the help
// table when "h" was given, or when nothing was given although something is required.
class TDefaultArguments : public TArguments {
 public:
  TDefaultArguments();
  void ParsePairs(const std::vector<TArgumentPair>& pairs) override;
  TSwitchArgument& GetHelpArgument() noexcept { return *FHelpArgument; }

 private:
  std::unique_ptr<TSwitchArgument> FHelpArgument;
};
