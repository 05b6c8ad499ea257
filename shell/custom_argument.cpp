/*
 * Builds the help text of a setting, tests its dependencies and compares names without ASCII
 * letter case. Preview joins the pieces the smaller text methods return, and the derived kind
 * supplies the syntax through GetValueSyntax. Check follows the FRequires pointers and reads only
 * whether each argument was given.
 */
#include "shell/custom_argument.h"

namespace {
// Bytes outside A-Z, such as those of UTF-8 letters, pass unchanged whatever the locale.
char LowerAscii(char c) noexcept { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

bool SameTextAscii(const std::string& a, const std::string& b) noexcept {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  return true;
}

std::string TCustomArgument::Preview() const {
  if (FRequireCheck == rcDisabled) return {};
  std::string text = GetArgumentShortcutAndSyntax() + " " + FDescription;
  if (std::string required = GetRequiredOrOptional(); !required.empty()) text += " (" + required + ")";
  text += "\n";
  if (!FRequires.empty()) text += "  Requires: " + QuotedRequires() + "\r\n";
  return text;
}

namespace {
// The text for rcRequired, rcOptional, or none for rcDisabled.
std::string RequireCheckText(TRequireCheck check, const char* required, const char* optional) {
  return check == rcRequired ? required : check == rcOptional ? optional : "";
}
}  // namespace

std::string TCustomArgument::GetRequired() const { return RequireCheckText(FRequireCheck, "yes", "no"); }

std::string TCustomArgument::GetRequiredOrOptional() const {
  return RequireCheckText(FRequireCheck, "required", "optional");
}

bool TCustomArgument::GetExists() {
  // Asking counts as use even when the answer is false; code that must leave FUsed alone calls
  // GetExistsNoUsed.
  MarkUsed();
  return GetExistsNoUsed();
}

// A dependency only matters when this argument itself was given: an argument that is absent
// cannot miss its companions.
std::string TCustomArgument::Check() const {
  std::string text;
  if (!GetExistsNoUsed()) return text;
  for (const TCustomArgument* other : FRequires) {
    // Tested without marking, so this check does not make an argument look as if the program had
    // read it.
    if (!other->GetExistsNoUsed())
      text += "Argument \"" + FShortcut + "\" requires argument \"" + other->FShortcut + "\"\n";
  }
  return text;
}

std::string TCustomArgument::GetArgumentShortcutAndSyntax() const {
  std::string text = "-" + FShortcut;
  if (std::string syntax = GetValueSyntax(); !syntax.empty()) text += " " + syntax;
  return text;
}

std::string TCustomArgument::GetRequireList() const {
  if (FRequires.empty()) return {};
  return "\n  requires: " + QuotedRequires();
}

void TCustomArgument::Changed() {
  if (FOnChange) FOnChange(*this);
}

std::string TCustomArgument::QuotedRequires() const {
  std::string text;
  // The ";" follows the last entry too: shortcuts a and b give "a";"b"; in quotation marks.
  for (const TCustomArgument* other : FRequires) text += "\"" + other->FShortcut + "\";";
  return text;
}
