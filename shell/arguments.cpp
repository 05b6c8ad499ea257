/*
 * Turns a command line into name/value pairs and applies them to a list of arguments that it does
 * not own. A raw text line and an argv vector are split by separate routes, which meet in the
 * virtual ParsePairs; there each name is looked up, its argument marked as given and the value
 * text handed over. The reports and tables read those same flags and values, so they are meant to
 * follow parsing. Clear resets the flags but leaves the values. The derived table owns a help
 * switch and prints help once the pairs are applied.
 */
#include "shell/arguments.h"

#include <algorithm>

#include "platform/process.h"
#include "shell/output_info.h"
#include "support/exceptions.h"
#include "support/table.h"

namespace {

// Reads a quoted token from just after its opening mark; `position` ends after the closing mark,
// or at the end of the text when there is none.
std::string ReadQuoted(const std::string& text, std::size_t& position) {
  std::string token;
  while (position < text.size()) {
    char c = text[position];
    // Only a backslash directly before a quotation mark is dropped, so a\"b gives a"b while the
    // backslash in a\b stays in the token.
    if (c == '\\' && position + 1 < text.size() && text[position + 1] == '"') {
      token += '"';
      position += 2;
    } else if (c == '"') {
      ++position;
      return token;
    } else {
      token += c;
      ++position;
    }
  }
  return token;
}

}  // namespace

// Walks the text once, with expectName telling whether the next token opens a pair or fills the
// last one. For example, prog -n:5 m 7 gives (n, 5) and (m, 7).
std::vector<TArgumentPair> SplitCommandLine(const std::string& ACommandLine) {
  const std::string& text = ACommandLine;
  std::size_t position = text.find_first_not_of(" \t");
  if (position == std::string::npos) return {};

  // Step 1. Drop the program part.
  if (text[position] == '"') {
    ++position;
    ReadQuoted(text, position);
  } else {
    // An unquoted program part ends at the first blank; when there is none, the position moves to
    // the end and no pairs result.
    position = text.find(' ', position);
    position = position == std::string::npos ? text.size() : position + 1;
  }

  // Step 2. Names and values.
  std::vector<TArgumentPair> pairs;
  bool expectName = true;
  while (position < text.size()) {
    char c = text[position];
    // Tested only where a token starts, so the hyphen in a-b is kept. A name followed by another
    // prefix keeps its empty value: -a -b 1 gives (a, empty) and (b, 1). A value that begins with
    // a hyphen can be quoted, since the quotation mark is then seen first.
    if (c == '-' || c == '/') {
      expectName = true;
      ++position;
      continue;
    }
    if (c == ' ') {
      ++position;
      continue;
    }
    std::string token;
    if (c == '"') {
      ++position;
      token = ReadQuoted(text, position);
    } else {
      // A colon ends a name but not a value, so a value such as C:\x stays whole.
      std::size_t stop = expectName ? text.find_first_of(" :", position) : text.find(' ', position);
      if (stop == std::string::npos) stop = text.size();
      token = text.substr(position, stop - position);
      // Skips the separator. At the end of the text this lands one past the size, which the loop
      // condition accepts as finished.
      position = stop + 1;
    }
    if (expectName) {
      pairs.emplace_back(std::move(token), std::string());
      expectName = false;
    } else {
      // There is a last pair here, because expectName turns false only after a pair has been
      // added.
      pairs.back().second = std::move(token);
      expectName = true;
    }
  }
  return pairs;
}

TCustomArgument* TArguments::FindByString(const std::string& name) const {
  for (TCustomArgument* argument : FArguments)
    if (SameTextAscii(argument->GetShortcut(), name)) return argument;
  return nullptr;
}

// Rotates the tail left by one, so the others keep their order: moving b in a, b, c, d gives a, c,
// d, b.
void TArguments::MoveToEnd(TCustomArgument* argument) {
  const auto found = std::find(FArguments.begin(), FArguments.end(), argument);
  if (found != FArguments.end()) std::rotate(found, found + 1, FArguments.end());
}

void TArguments::Remove(TCustomArgument* argument) {
  // Takes out every occurrence, should the same argument have been added twice.
  FArguments.erase(std::remove(FArguments.begin(), FArguments.end(), argument), FArguments.end());
}

TCustomArgument* TArguments::Get(std::size_t index) const {
  if (index >= FArguments.size())
    throw EArgumentOutOfRangeException("Argument index " + std::to_string(index) + " out of range.");
  return FArguments[index];
}

std::size_t TArguments::GetExistsCount() const {
  std::size_t count = 0;
  for (const TCustomArgument* argument : FArguments) count += argument->GetExistsNoUsed() ? 1 : 0;
  return count;
}

std::size_t TArguments::GetRequiredArgumentCount() const {
  std::size_t count = 0;
  for (const TCustomArgument* argument : FArguments) count += argument->GetRequireCheck() == rcRequired ? 1 : 0;
  return count;
}

void TArguments::Clear() {
  for (TCustomArgument* argument : FArguments) {
    argument->SetExists(false);
    argument->SetUsed(false);
  }
}

void TArguments::Parse(const std::string& ACommandLine) { ParsePairs(SplitCommandLine(ACommandLine)); }

void TArguments::Parse() { ParsePairs(PairsFromArgv(platform::CommandLine())); }

// Both Parse overloads end here through the virtual call, so an override sees pairs from either
// source.
void TArguments::ParsePairs(const std::vector<TArgumentPair>& pairs) {
  for (const auto& [name, value] : pairs) {
    TCustomArgument* argument = FindByString(name);
    if (argument == nullptr) {
      std::string quotedName;
      // Doubles single quotes so that the quoted name stays unambiguous: o'k is shown as 'o''k'.
      for (char c : name) quotedName += c == '\'' ? std::string("''") : std::string(1, c);
      throw EArgumentException("Unknown command-line parameter '" + quotedName + "'.");
    }
    // Set before the value is converted, so an argument whose text is rejected still counts as
    // given.
    argument->SetExists(true);
    argument->SetValueFromString(value);
  }
}

std::vector<TArgumentPair> TArguments::PairsFromArgv(const std::vector<std::string>& argv) const {
  std::vector<TArgumentPair> pairs;
  bool expectName = true;
  for (std::size_t i = 1; i < argv.size(); ++i) {
    const std::string& item = argv[i];
    const char first = item.empty() ? '\0' : item.front();
    const std::size_t prefixLength = first == '-' || first == '/' ? 1 : 0;
    // The search starts after the prefix and takes the first colon, so -file:C:\x splits into file
    // and C:\x.
    const std::size_t colon = item.find(':', prefixLength);
    const std::string name =
        item.substr(prefixLength, colon == std::string::npos ? std::string::npos : colon - prefixLength);
    // A slash is ambiguous while a value is awaited: after -o, the item /home/a is the value
    // unless an argument is called home/a. A hyphen has no such exception and starts a name even
    // there.
    const bool prefixedName = first == '-' || (first == '/' && (expectName || FindByString(name) != nullptr));
    // Comes before the colon test so that an awaited value containing a colon is not split.
    if (!prefixedName && !expectName) {
      pairs.back().second = item;
      expectName = true;
    } else if (prefixedName && item.size() == 1) {
      expectName = true;
    } else if (colon != std::string::npos) {
      pairs.emplace_back(name, item.substr(colon + 1));
      expectName = true;
    } else {
      pairs.emplace_back(name, std::string());
      // Leaves the pair open for the next item; if another name or the end follows, its value
      // stays empty.
      expectName = false;
    }
  }
  return pairs;
}

std::string TArguments::Check() const {
  std::string text;
  for (const TCustomArgument* argument : FArguments) text += argument->Check();
  return text;
}

std::string TArguments::ShowRequired() const {
  std::string text;
  for (const TCustomArgument* argument : FArguments)
    if (argument->GetRequiredNotFound()) text += "\n  Argument \"" + argument->GetShortcut() + "\" required";
  return text;
}

std::string TArguments::ShowUnused() const {
  std::string text;
  // Arguments that are not required are left out even when they were given and not read.
  for (const TCustomArgument* argument : FArguments)
    if (argument->GetExistsNoUsed() && !argument->GetUsed() && argument->GetRequireCheck() == rcRequired)
      text += "\n  Argument '" + argument->GetShortcut() + "' from command-line is not used in program";
  return text;
}

void TArguments::WriteUnused() const {
  if (std::string text = ShowUnused(); !text.empty()) CommonWarning(text);
}

namespace {

TTable TableWithHeader(const std::vector<std::string>& header) {
  TTable table(header.size());
  TRow& row = table.AddHeaderRow(header);
  for (std::size_t column = 0; column < header.size(); ++column)
    row[column].HorizontalAlignment = THorizontalAlignment::haCenter;
  return table;
}

}  // namespace

void TArguments::WriteToCommonOutput() const {
  if (CommonOutput == nullptr) return;
  TTable table = TableWithHeader({"Parameter", "Description", "Required"});
  table.SetCaption(FName);
  for (const TCustomArgument* argument : FArguments)
    table.AddRow({argument->GetArgumentShortcutAndSyntax(), argument->GetDescription(),
                  argument->GetRequired() + argument->GetRequireList()});
  CommonOutput->AddTable(table);
}

void TArguments::WriteValuesToCommonOutput() const {
  if (CommonOutput == nullptr) return;
  TTable table = TableWithHeader({"Parameter", "Value"});
  // Reading a text or number this way marks it used, so a later ShowUnused no longer lists it.
  // Call WriteUnused first if that report matters.
  for (TCustomArgument* argument : FArguments) table.AddRow({argument->GetShortcut(), argument->GetValueAsString()});
  CommonOutput->AddTable(table);
}

TDefaultArguments::TDefaultArguments() : FHelpArgument(std::make_unique<TSwitchArgument>()) {
  FHelpArgument->SetShortcut("h");
  FHelpArgument->SetDescription("Display this help.");
  Add(FHelpArgument.get());
}

// If applying a pair raises an exception, it leaves before this point and no help is written.
void TDefaultArguments::ParsePairs(const std::vector<TArgumentPair>& pairs) {
  TArguments::ParsePairs(pairs);
  if (CommonOutput == nullptr) return;
  if (FHelpArgument->GetExists() || (GetExistsCount() == 0 && GetRequiredArgumentCount() > 0)) WriteToCommonOutput();
}
