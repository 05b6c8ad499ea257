// A configuration file of sections and keys, kept in memory.
#pragma once
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

// TDIniFile reads its file once, when it is created; a missing or unreadable file is an empty
// file kept in memory. Reads and writes work on the memory copy; every change marks the file as
// changed, and a changed file is written back by Save, which the destructor calls as well.
//
// Layout: "[name]" opens a section; any other non-empty line inside a section is a key, its name
// the text up to the first "=" (blanks around the name are ignored) and its value the rest of the
// line. Lines before the first section and empty lines are ignored (and not written back).
// Section and key names are compared without regard to ASCII case. A UTF-8 byte-order mark at the
// start is skipped; CR LF line ends are accepted; the file is written with LF line ends.
//
// Every operation takes the object's lock, so a command on the reader thread may read it while
// the main thread owns it.
class TDIniFile {
 public:
  explicit TDIniFile(std::string fileName);
  // Saves a changed file; a failure is reported with CommonError and never leaves the destructor.
  ~TDIniFile();
  TDIniFile(const TDIniFile&) = delete;
  TDIniFile& operator=(const TDIniFile&) = delete;

  const std::string& FileName() const noexcept { return FFileName; }
  // True when the file was on disk when it was read, or has been written since.
  bool FileExists() const;
  bool Changed() const;

  bool SectionExists(const std::string& section) const;
  bool ValueExists(const std::string& section, const std::string& key) const;
  std::string ReadString(const std::string& section, const std::string& key, const std::string& defaultValue) const;
  // Numbers: "," characters are removed, then blanks around the text; the rest must be an
  // optional sign and decimal digits that fit the type, otherwise the default is returned.
  std::int64_t ReadInteger(const std::string& section, const std::string& key, std::int64_t defaultValue) const;
  std::uint64_t ReadUInt64(const std::string& section, const std::string& key, std::uint64_t defaultValue) const;
  std::vector<std::string> ReadSection(const std::string& section) const;

  // Writing a value equal to the stored one changes nothing. Line breaks in names and values
  // become blanks, so a value can never add lines of its own.
  void WriteString(const std::string& section, const std::string& key, const std::string& value);
  void WriteInteger(const std::string& section, const std::string& key, std::int64_t value);
  void WriteUInt64(const std::string& section, const std::string& key, std::uint64_t value);
  // Erasing a section or key that does not exist changes nothing.
  void EraseSection(const std::string& section);
  void DeleteKey(const std::string& section, const std::string& key);

  // Reads the file again, replacing the memory copy (changes not yet saved are dropped): for a
  // writer that must build on what other processes saved meanwhile.
  void Reload();

  // Writes the file when it was changed, creating missing folders first (through a temporary file
  // renamed over the old one, so a failed write leaves the old file whole). Returns false and
  // reports "Configuration file "<name>" could not be written." with CommonError on failure; the
  // memory copy stays changed, so a later Save tries again.
  bool Save();

 private:
  struct TKey {
    std::string Name;
    std::string Value;
  };
  struct TSection {
    std::string Name;
    std::vector<TKey> Keys;
  };

  void Load();
  std::string Text() const;
  const TSection* FindSection(const std::string& section) const;
  TSection* FindSection(const std::string& section);
  const TKey* FindKey(const std::string& section, const std::string& key) const;

  const std::string FFileName;
  mutable std::mutex FLock;
  std::vector<TSection> FSections;
  bool FChanged = false;
  bool FFileExists = false;
};

// The numeric value of a configuration text (see TDIniFile::ReadInteger); false when malformed.
bool ParseConfigurationNumber(const std::string& text, std::int64_t& value);
bool ParseConfigurationNumber(const std::string& text, std::uint64_t& value);
