/*
 * Keeps a configuration file in memory as an ordered list of sections with their keys, and writes
 * it back only after a change. Load parses the text into FSections, the read and write methods
 * work on that list, and Text turns it back into file form for Save. FChanged links the two
 * halves: writes and deletions set it, a successful Save or a Reload clears it. The public
 * operations take FLock, which is not recursive, so the private helpers rely on the caller for it.
 */
#include "shell/ini_file.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <utility>

#include "platform/files.h"
#include "shell/output_info.h"
#include "support/file_statistics.h"

namespace {

bool SameName(const std::string& left, const std::string& right) {
  // The form with both end iterators also compares lengths, so a name never equals its own prefix.
  return std::equal(left.begin(), left.end(), right.begin(), right.end(), [](char a, char b) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return lower(a) == lower(b);
  });
}

std::string Trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  // For two blanks, "ab" and one blank, first is 2 and the last position is 3, giving length 3 - 2
  // + 1 = 2.
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The number's text without "," and surrounding blanks, and without a leading "+".
std::string NumberText(const std::string& text) {
  std::string digits;
  for (char c : text)
    if (c != ',') digits += c;
  // Trimming comes after the commas are gone, because a comma may have hidden a blank: ", 5"
  // becomes " 5" and then "5".
  digits = Trimmed(digits);
  // from_chars does not accept a leading "+", so it is taken off here: "+1,234" ends as "1234".
  if (!digits.empty() && digits.front() == '+') digits.erase(0, 1);
  return digits;
}

template <typename TNumber>
bool ParseNumber(const std::string& text, TNumber& value) {
  const std::string digits = NumberText(text);
  if (digits.empty()) return false;
  TNumber parsed{};
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), parsed);
  // The whole text must be consumed: "12x" stops at the "x" and fails, as does a number too large
  // for the type. The caller's value is assigned only after this test, so a failure leaves it
  // untouched.
  if (error != std::errc() || end != digits.data() + digits.size()) return false;
  value = parsed;
  return true;
}

// A line break inside a name or value would split it into lines of its own when written.
std::string OneLine(std::string text) {
  // Each character is replaced singly, so a CR LF pair becomes two blanks.
  std::replace_if(
      text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
  return text;
}

// A temporary name of this save, unique also among engines of the same user saving at once.
std::string TemporaryName(const std::string& fileName) {
  std::random_device random;
  return fileName + "." + std::to_string(random()) + ".tmp";
}

}  // namespace

bool ParseConfigurationNumber(const std::string& text, std::int64_t& value) { return ParseNumber(text, value); }
bool ParseConfigurationNumber(const std::string& text, std::uint64_t& value) {
  // from_chars rejects a "-" for unsigned types, so "-5" is malformed here.
  return ParseNumber(text, value);
}

TDIniFile::TDIniFile(std::string fileName) : FFileName(std::move(fileName)) { Load(); }

TDIniFile::~TDIniFile() {
  try {
    Save();
  } catch (...) {
    // Save reports its own failures; nothing may leave a destructor.
  }
}

// Takes no lock: the constructor runs before the object can be shared, and Reload already holds
// it. Sections are appended, so FSections must be empty on entry.
void TDIniFile::Load() {
  std::ifstream stream(FFileName, std::ios::binary);
  if (!stream || !platform::FileExists(FFileName)) return;
  std::ostringstream buffer;
  buffer << stream.rdbuf();
  if (stream.bad()) return;
  std::string text = buffer.str();
  FFileExists = true;
  GlobalFileStatistics.CountRead(text.size());
  // The mark must go before parsing, or the first line would not begin with "[" and its section
  // would be missed.
  if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);

  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    // The stream is binary, so the CR of a CR LF line end is still there.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (Trimmed(line).empty()) continue;
    if (line.front() == '[') {
      std::string name = line.substr(1);
      // A missing "]" is tolerated: "[Main" opens the section Main.
      if (!name.empty() && name.back() == ']') name.pop_back();
      FSections.push_back({name, {}});
    } else if (!FSections.empty()) {
      // Only the first "=" separates: "a = b=c" gives the name "a" and the value " b=c", with its
      // leading blank kept. A line without "=" becomes a key with an empty value and is written
      // back with "=" added.
      const auto equals = line.find('=');
      if (equals == std::string::npos)
        FSections.back().Keys.push_back({Trimmed(line), {}});
      else
        FSections.back().Keys.push_back({Trimmed(line.substr(0, equals)), line.substr(equals + 1)});
    }
  }
}

void TDIniFile::Reload() {
  std::lock_guard lock(FLock);
  FSections.clear();
  FChanged = false;
  FFileExists = false;
  Load();
}

// The caller holds FLock. The blank line put between sections is skipped again by Load.
std::string TDIniFile::Text() const {
  std::string text;
  for (const auto& section : FSections) {
    if (!text.empty()) text += '\n';
    text += '[' + section.Name + "]\n";
    for (const auto& key : section.Keys) text += key.Name + '=' + key.Value + '\n';
  }
  return text;
}

bool TDIniFile::FileExists() const {
  std::lock_guard lock(FLock);
  return FFileExists;
}

bool TDIniFile::Changed() const {
  std::lock_guard lock(FLock);
  return FChanged;
}

// The caller must hold FLock, and the pointer is good only until FSections changes. The first
// match wins, so keys under a repeated header are kept and written back but not found by lookups.
const TDIniFile::TSection* TDIniFile::FindSection(const std::string& section) const {
  for (const auto& candidate : FSections)
    if (SameName(candidate.Name, section)) return &candidate;
  return nullptr;
}

TDIniFile::TSection* TDIniFile::FindSection(const std::string& section) {
  // as_const selects the const overload; without it this method would call itself endlessly.
  // Casting the const away is valid because this object is not const here.
  return const_cast<TSection*>(std::as_const(*this).FindSection(section));
}

const TDIniFile::TKey* TDIniFile::FindKey(const std::string& section, const std::string& key) const {
  const TSection* found = FindSection(section);
  if (found == nullptr) return nullptr;
  for (const auto& candidate : found->Keys)
    if (SameName(candidate.Name, key)) return &candidate;
  return nullptr;
}

bool TDIniFile::SectionExists(const std::string& section) const {
  std::lock_guard lock(FLock);
  return FindSection(section) != nullptr;
}

bool TDIniFile::ValueExists(const std::string& section, const std::string& key) const {
  std::lock_guard lock(FLock);
  return FindKey(section, key) != nullptr;
}

std::string TDIniFile::ReadString(const std::string& section, const std::string& key,
                                  const std::string& defaultValue) const {
  std::lock_guard lock(FLock);
  const TKey* found = FindKey(section, key);
  return found != nullptr ? found->Value : defaultValue;
}

std::int64_t TDIniFile::ReadInteger(const std::string& section, const std::string& key,
                                    std::int64_t defaultValue) const {
  std::int64_t value = defaultValue;
  // ReadString takes the lock, so it must not be held here. A missing key yields an empty text,
  // which does not parse, and so leads to the default.
  return ParseConfigurationNumber(ReadString(section, key, {}), value) ? value : defaultValue;
}

std::uint64_t TDIniFile::ReadUInt64(const std::string& section, const std::string& key,
                                    std::uint64_t defaultValue) const {
  std::uint64_t value = defaultValue;
  return ParseConfigurationNumber(ReadString(section, key, {}), value) ? value : defaultValue;
}

std::vector<std::string> TDIniFile::ReadSection(const std::string& section) const {
  std::lock_guard lock(FLock);
  std::vector<std::string> names;
  if (const TSection* found = FindSection(section))
    for (const auto& key : found->Keys) names.push_back(key.Name);
  return names;
}

void TDIniFile::WriteString(const std::string& sectionName, const std::string& keyName, const std::string& valueText) {
  // Cleaned before the search, so that a name with a line break finds the entry stored under its
  // cleaned form.
  const std::string section = OneLine(sectionName), key = OneLine(keyName), value = OneLine(valueText);
  std::lock_guard lock(FLock);
  TSection* found = FindSection(section);
  if (found == nullptr) {
    FSections.push_back({section, {}});
    // Fetched after push_back, which may move the sections in memory.
    found = &FSections.back();
  }
  for (auto& candidate : found->Keys) {
    if (!SameName(candidate.Name, key)) continue;
    // An equal value leaves FChanged alone and so causes no file write. An existing key keeps its
    // stored spelling.
    if (candidate.Value != value) {
      candidate.Value = value;
      FChanged = true;
    }
    return;
  }
  found->Keys.push_back({key, value});
  FChanged = true;
}

void TDIniFile::WriteInteger(const std::string& section, const std::string& key, std::int64_t value) {
  WriteString(section, key, std::to_string(value));
}

void TDIniFile::WriteUInt64(const std::string& section, const std::string& key, std::uint64_t value) {
  WriteString(section, key, std::to_string(value));
}

void TDIniFile::EraseSection(const std::string& section) {
  std::lock_guard lock(FLock);
  const auto before = FSections.size();
  // Removes every section of that name, repeated ones included.
  std::erase_if(FSections, [&](const TSection& candidate) { return SameName(candidate.Name, section); });
  if (FSections.size() != before) FChanged = true;
}

void TDIniFile::DeleteKey(const std::string& section, const std::string& key) {
  std::lock_guard lock(FLock);
  TSection* found = FindSection(section);
  if (found == nullptr) return;
  if (std::erase_if(found->Keys, [&](const TKey& candidate) { return SameName(candidate.Name, key); }) != 0)
    FChanged = true;
}

bool TDIniFile::Save() {
  // Held through the rename, so no change can slip in between taking the text and clearing
  // FChanged.
  std::unique_lock lock(FLock);
  if (!FChanged) return true;
  const std::string text = Text();
  const auto separator = FFileName.rfind(platform::PathSeparator);
  if (separator != std::string::npos && separator > 0) platform::ForceDirectories(FFileName.substr(0, separator));
  // The name only extends FFileName, so the temporary file lies in the same folder and the rename
  // stays within it.
  const std::string temporaryName = TemporaryName(FFileName);
  bool written = false;
  {
    std::ofstream stream(temporaryName, std::ios::binary | std::ios::trunc);
    if (stream) {
      stream.write(text.data(), static_cast<std::streamsize>(text.size()));
      // Closing flushes the buffer, so a late error such as a full disk shows in fail() before the
      // old file is replaced.
      stream.close();
      written = !stream.fail();
    }
  }
  if (written) written = platform::RenameFile(temporaryName, FFileName);
  if (!written) {
    std::remove(temporaryName.c_str());
    // Released before reporting, so that output code reading this object during the report does
    // not block on the lock.
    lock.unlock();
    CommonError("Configuration file \"" + FFileName + "\" could not be written.");
    return false;
  }
  GlobalFileStatistics.CountWrite(text.size());
  FChanged = false;
  FFileExists = true;
  return true;
}
