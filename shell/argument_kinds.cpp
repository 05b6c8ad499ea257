/*
 * Turns argument text into typed values: switches, strings, paths, integers and caption indexes.
 * Each parser here checks or resolves its text and hands the result to a SetValue, and the
 * SetValue methods here call Changed only when the stored value really differs. Numbers, switches
 * and indexes are swapped atomically, while strings and caption lists are guarded by FGuard.
 * Relative paths, "~" and %NAME% are resolved against one snapshot of folder, home and
 * environment, so a later change of directory doesn't alter their meaning.
 */
#include "shell/argument_kinds.h"

#include <charconv>

#include "platform/files.h"
#include "support/exceptions.h"
#include "support/format.h"

namespace {

// A decimal integer with an optional sign; blanks and tabs around it are allowed.
bool TryParseInt64(const std::string& text, std::int64_t& value) {
  std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return false;
  // One past the last kept character: for " 42 " first is 1 and last is 3.
  std::size_t last = text.find_last_not_of(" \t") + 1;
  const char* begin = text.data() + first;
  const char* end = text.data() + last;
  if (*begin == '+') {
    ++begin;
    // from_chars accepts a minus sign itself, so without this test "+-5" would be read as -5.
    if (begin == end || *begin == '-') return false;
  }
  auto [stop, error] = std::from_chars(begin, end, value);
  // Requiring stop at the end rejects "12x"; a number too large for 64 bits fails through error.
  return error == std::errc() && stop == end;
}

}  // namespace

// --- switch ---

void TSwitchArgument::SetValue(bool value) {
  // The exchange compares and stores in one step, so when two threads set the same new value only
  // one calls Changed.
  if (FValue.exchange(value, std::memory_order_acq_rel) != value) Changed();
}

// Empty text means true, so a switch given without a value is turned on. Unknown text throws and
// leaves the value as it was.
void TSwitchArgument::SetValueFromString(const std::string& AValue) {
  if (SameTextAscii(AValue, "false") || AValue == "0") {
    SetValue(false);
  } else if (AValue.empty() || SameTextAscii(AValue, "true") || AValue == "1") {
    SetValue(true);
  } else {
    throw EParseError("Argument '" + GetShortcut() + "' is switch, ", {"{no value}", "false", "true", "0", "1"},
                      AValue);
  }
}

// --- text ---

bool TStringArgument::IsDefault() const {
  std::lock_guard lock(FGuard);
  return FValue == FDefaultValue;
}

std::string TStringArgument::GetValue() {
  MarkUsed();
  std::lock_guard lock(FGuard);
  return FValue;
}

void TStringArgument::SetValue(const std::string& value) {
  {
    // The inner block releases FGuard before Changed runs, so code reached from there can call
    // GetValue without meeting a lock this thread still holds.
    std::lock_guard lock(FGuard);
    if (FValue == value) return;
    FValue = value;
  }
  Changed();
}

std::string TStringArgument::GetDefaultValue() const {
  std::lock_guard lock(FGuard);
  return FDefaultValue;
}

// Leaves the current value alone and doesn't call Changed, though the answer of IsDefault may
// differ afterwards.
void TStringArgument::SetDefaultValue(const std::string& value) {
  std::lock_guard lock(FGuard);
  FDefaultValue = value;
}

// --- full paths ---

TPathBase TPathBase::Current() {
  return TPathBase{platform::CurrentFolder(), platform::HomeFolder(), platform::EnvironmentVariables()};
}

// Captured during static initialisation, before main can change folder or environment.
const TPathBase& StartPathBase() {
  // A local static is built on the first call, so an initialiser in another source file can use it
  // in any order.
  static const TPathBase base = TPathBase::Current();
  return base;
}

namespace {
// Exists only to force that first call during start-up; otherwise the snapshot would wait for the
// first path to be parsed.
[[maybe_unused]] const TPathBase& CapturedAtStart = StartPathBase();
}  // namespace

// Replaces %NAME% in one pass; inserted values are not scanned again. With A unknown and B set to
// "x", "%A%B%" first yields "%A" and resumes at the second mark, which now opens "%B%", giving
// "%Ax".
std::string ExpandEnvironmentNames(const std::string& text, const TPathBase& base) {
  std::string result;
  std::size_t position = 0;
  while (position < text.size()) {
    std::size_t open = text.find('%', position);
    std::size_t close = open == std::string::npos ? std::string::npos : text.find('%', open + 1);
    // No complete pair is left; the rest is copied unchanged after the loop.
    if (close == std::string::npos) break;
    result.append(text, position, open - position);
    std::string name = text.substr(open + 1, close - open - 1);
    const std::string* value = nullptr;
    if (!name.empty()) {
      for (const auto& variable : base.Environment)
        if (SameTextAscii(variable.first, name)) {
          value = &variable.second;
          break;
        }
    }
    if (value != nullptr) {
      result += *value;
      position = close + 1;
    } else {
      // Keep the unknown name; its closing mark may open the next one.
      result.append(text, open, close - open);
      // close lies beyond position, so the loop still advances.
      position = close;
    }
  }
  if (position < text.size()) result.append(text, position, std::string::npos);
  return result;
}

std::string FullPathName(const std::string& text, const TPathBase& base) {
  if (text.empty()) return base.Folder;
  // Expansion comes first, so a variable may itself supply "~/" or an absolute path.
  std::string path = ExpandEnvironmentNames(text, base);
  // The cap at the path's size matters for a bare "~", where substr(2) would throw. Home must end
  // with a separator, as "~/a" becomes Home followed by "a".
  if (path == "~" || path.rfind("~/", 0) == 0) path = base.Home + path.substr(std::min<std::size_t>(path.size(), 2));
  // A variable with an empty value can leave nothing here, and front() needs at least one
  // character.
  if (path.empty()) return base.Folder;
  if (path.front() == platform::PathSeparator) return platform::NormalizePath(path);
  return platform::NormalizePath(base.Folder + path);
}

// --- file name and directory ---

void TFileNameArgument::SetValueFromString(const std::string& AValue) {
  std::string fullPath = FullPathName(AValue, StartPathBase());
  SetValue(fullPath);
  if (FMustExists && !platform::FileExists(fullPath))
    throw EFileNotFoundException("File \"" + AValue + "\" not found.");
}

void TDirectoryArgument::SetValueFromString(const std::string& AValue) {
  std::string fullPath = FullPathName(AValue, StartPathBase());
  // Added before storing, so "/a" and "/a/" give the same value and switching between them is no
  // change.
  if (fullPath.back() != platform::PathSeparator) fullPath += platform::PathSeparator;
  SetValue(fullPath);
  if (FMustExists && !platform::DirectoryExists(fullPath))
    throw EDirectoryNotFoundException("Directory " + fullPath + " not found.");
}

// --- numbers ---

std::string TNumericalInterval::Description() const {
  return "Interval [" + FormatThousands(GetMinimalValue()) + ".." + FormatThousands(GetMaximalValue()) + "]";
}

std::string TNumericArgument::GetValueSyntax() const {
  return FNumericalSet ? "<" + FNumericalSet->Description() + ">" : "<integer>";
}

// Doesn't consult the numerical set; only SetValueFromString checks the range.
void TNumericArgument::SetValue(std::int64_t value) {
  if (FValue.exchange(value, std::memory_order_acq_rel) != value) Changed();
}

void TNumericArgument::SetValueFromString(const std::string& AValue) {
  std::int64_t number = 0;
  if (!TryParseInt64(AValue, number)) throw EConvertError("'" + AValue + "' is not a valid integer value");
  // Checked before storing, so a rejected number keeps the old value. Without a set, the whole
  // 64-bit range is accepted.
  if (FNumericalSet && !FNumericalSet->Contains(number))
    throw EArgumentOutOfRangeException("Invalid argument '" + GetShortcut() + "' value '" + std::to_string(number) +
                                       "'. " + FNumericalSet->Description() + " expected.");
  SetValue(number);
}

TNumericalIntervalArgument::TNumericalIntervalArgument() {
  auto interval = std::make_unique<TNumericalInterval>();
  // Taken before the move empties the unique_ptr. The base owns the interval, so FInterval is
  // valid only while that set stays installed.
  FInterval = interval.get();
  TNumericArgument::SetNumericalSet(std::move(interval));
}

// --- combo ---

std::string TComboArgument::GetValueSyntax() const {
  std::string syntax = "[";
  for (const std::string& caption : GetCaptions()) syntax += caption + "|";
  return syntax + "]";
}

std::string TComboArgument::GetCaption(std::ptrdiff_t index) const {
  std::lock_guard lock(FGuard);
  if (index < 0 || static_cast<std::size_t>(index) >= FCaptions.size()) return "N/A";
  return FCaptions[static_cast<std::size_t>(index)];
}

void TComboArgument::SetValue(std::ptrdiff_t value) {
  if (FValue.exchange(value, std::memory_order_acq_rel) != value) Changed();
}

void TComboArgument::SetValueFromString(const std::string& AValue) {
  // Working on a copy means FGuard isn't held when SetValue calls Changed, and the error lists
  // exactly the captions that were compared. With duplicate captions the first index wins.
  std::vector<std::string> captions = GetCaptions();
  for (std::size_t i = 0; i < captions.size(); ++i) {
    if (SameTextAscii(captions[i], AValue)) {
      SetValue(static_cast<std::ptrdiff_t>(i));
      return;
    }
  }
  throw EParseError("Invalid argument '" + GetShortcut() + "' value, ", captions, AValue);
}

void TComboArgument::AddCaption(const std::string& text) {
  std::lock_guard lock(FGuard);
  FCaptions.push_back(text);
}

// The selected index is kept: with value 1, replacing {"a","b"} by {"x","y"} selects "y".
void TComboArgument::SetCaptions(const std::vector<std::string>& captions) {
  std::lock_guard lock(FGuard);
  FCaptions = captions;
}

std::vector<std::string> TComboArgument::GetCaptions() const {
  std::lock_guard lock(FGuard);
  return FCaptions;
}
