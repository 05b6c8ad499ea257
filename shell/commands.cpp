/*
 * Holds the behaviour shared by commands and the table that owns them and finds them by name.
 * Adding or deleting only flags the name index as out of date; the next lookup rebuilds it and
 * then searches it by bisection. Execution passes through the base class first, so a call is
 * counted even when the command then refuses it. Disabling leaves a command in the table, where
 * the plain lookup still returns it and the raising lookup rejects it.
 */
#include "shell/commands.h"

#include <algorithm>

#include "shell/output_info.h"
#include "support/exceptions.h"
#include "support/format.h"

namespace {

std::string AsciiLower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

}  // namespace

TCustomCommand::TCustomCommand(const std::string& className) : FShortcut(ShortcutFromClassName(className)) {}

// Strips the prefix first, then the suffix: TGoCommand gives Go, and TCommand gives an empty
// shortcut. Only the letter T is tested, so a name such as Table would lose its first letter too.
std::string TCustomCommand::ShortcutFromClassName(const std::string& className) {
  std::string shortcut = className;
  if (!shortcut.empty() && shortcut.front() == 'T') shortcut.erase(0, 1);
  const std::string suffix = "Command";
  // The size test keeps the start offset from wrapping below zero for names shorter than the
  // suffix.
  if (shortcut.size() >= suffix.size() && shortcut.compare(shortcut.size() - suffix.size(), suffix.size(), suffix) == 0)
    shortcut.erase(shortcut.size() - suffix.size());
  return shortcut;
}

void TCustomCommand::Execute(const std::string&) { ++FExecuteCount; }

std::string TCustomCommand::SyntaxOrFallback() const {
  try {
    return GetSyntax();
  } catch (const std::exception&) {
    return "???";
  }
}

std::string TCustomCommand::GetShortcutAndSyntax() const {
  std::string syntax = SyntaxOrFallback();
  return syntax.empty() ? FShortcut : FShortcut + " " + syntax;
}

void TSimpleCommand::Execute(const std::string& parameters) {
  // Counted before the parameter check, so a refused call is included.
  TCustomCommand::Execute(parameters);
  if (!parameters.empty()) throw EArgumentException("No parameters required.");
  ExecuteNoParam();
}

void TUnsupportedCommand::Execute(const std::string& parameters) {
  TCustomCommand::Execute(parameters);
  throw ENotSupportedException(Shortcut() + " command is not supported.");
}

// Removes blanks and folds case to form the key used for sorting: "Set Option" becomes
// "setoption". Other white space is kept.
std::string TCommands::LookupName(const std::string& shortcut) {
  std::string name;
  name.reserve(shortcut.size());
  for (char c : shortcut)
    if (c != ' ') name += c;
  return AsciiLower(std::move(name));
}

// The command must not be null, because rebuilding the index and writing help both dereference
// each entry.
TCustomCommand* TCommands::Add(std::unique_ptr<TCustomCommand> command) {
  FCommands.push_back(std::move(command));
  FChanged = true;
  return FCommands.back().get();
}

void TCommands::Add(std::vector<std::unique_ptr<TCustomCommand>>& commands) {
  for (auto& command : commands) FCommands.push_back(std::move(command));
  commands.clear();
  FChanged = true;
}

// Matches by address, not by name. The pointer must still refer to a live command even when it is
// not in the table, since the error text reads its shortcut. On success the command is destroyed
// and the pointer must not be used again.
void TCommands::Delete(TCustomCommand* command) {
  auto found =
      std::find_if(FCommands.begin(), FCommands.end(), [command](const auto& held) { return held.get() == command; });
  if (found == FCommands.end())
    throw EArgumentException("Can not delete command \"" + (command ? command->Shortcut() : std::string()) +
                             "\" because not found in command list.");
  // Erasing shifts the later positions, so the stored indexes no longer fit.
  FChanged = true;
  FCommands.erase(found);
}

void TCommands::Disable(TCustomCommand* command) {
  auto found =
      std::find_if(FCommands.begin(), FCommands.end(), [command](const auto& held) { return held.get() == command; });
  if (found == FCommands.end())
    throw EArgumentException("Can not disable command \"" + (command ? command->Shortcut() : std::string()) +
                             "\" because not found in command list.");
  command->SetEnabled(false);
}

void TCommands::Clear() {
  // The index and the list are both emptied, so they agree and no rebuild is needed.
  FChanged = false;
  FCommandIndexes.clear();
  FCommandNamesSorted.clear();
  FCommands.clear();
}

// Builds two parallel vectors: sorted names and, at the same place, each name's position in
// FCommands. Adding go, stop, Go gives the names go, go, stop with positions 0, 2, 1. Shortcuts
// are read here, so one changed afterwards is found only after another Add or Delete.
void TCommands::RebuildIndex() {
  FChanged = false;
  std::vector<std::string> names;
  names.reserve(FCommands.size());
  FCommandIndexes.resize(FCommands.size());
  for (std::size_t i = 0; i < FCommands.size(); ++i) {
    FCommandIndexes[i] = static_cast<std::int64_t>(i);
    names.push_back(LookupName(FCommands[i]->Shortcut()));
  }
  // Stable, ordinal: equal names keep the order in which they were added.
  std::stable_sort(FCommandIndexes.begin(), FCommandIndexes.end(),
                   [&names](std::int64_t a, std::int64_t b) { return names[a] < names[b]; });
  FCommandNamesSorted.clear();
  for (std::int64_t index : FCommandIndexes) FCommandNamesSorted.push_back(names[index]);
}

TCustomCommand* TCommands::FindByString(const std::string& shortcut) {
  if (FChanged) RebuildIndex();
  std::string key = AsciiLower(shortcut);
  // Finds the first of equal names, which the stable sort made the earliest added. The key keeps
  // its blanks, so one containing a blank matches nothing.
  auto found = std::lower_bound(FCommandNamesSorted.begin(), FCommandNamesSorted.end(), key);
  if (found == FCommandNamesSorted.end() || *found != key) return nullptr;
  return FCommands[FCommandIndexes[found - FCommandNamesSorted.begin()]].get();
}

TCustomCommand* TCommands::FindByStringException(const std::string& shortcut) {
  TCustomCommand* command = FindByString(shortcut);
  // An unknown name is reported before the enabled flag is looked at, so the two errors stay
  // distinct.
  if (command == nullptr) throw EParseError({"Valid command"}, shortcut);
  if (!command->Enabled()) throw EParseError({"Enabled command"}, shortcut);
  return command;
}

void TCommands::WriteToCommonOutput() const {
  TTable table(3);
  TRow& header = table.AddHeaderRow({"Command name and parameters", "Description", "Used"});
  header[0].HorizontalAlignment = THorizontalAlignment::haCenter;
  header[1].VerticalAlignment = TVerticalAlignment::vaCenter;
  header[2].VerticalAlignment = TVerticalAlignment::vaCenter;
  for (const auto& command : FCommands) {
    TRow& row = table.AddRow(
        {command->GetShortcutAndSyntax(), command->Description(), FormatThousands(command->ExecuteCount())});
    if (!command->Enabled() || command->IsUnsupported()) row.SetTextColor(ccGray);
  }
  if (CommonOutput != nullptr) CommonOutput->AddTable(table);
}
