// Folders, paths and file facts.
#pragma once
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

char constexpr PathSeparator = '/';

// Environment value, empty when unset.
std::string GetEnv(const std::string& name);
// Every environment variable as a name/value pair, in the environment's order.
std::vector<std::pair<std::string, std::string>> EnvironmentVariables();
// The user's home folder ($HOME, else the password database), with a trailing separator.
std::string HomeFolder();
// XDG_CONFIG_HOME (else ~/.config) and XDG_STATE_HOME (else ~/.local/state), with a trailing separator.
std::string ConfigHomeFolder();
std::string StateHomeFolder();
// Absolute name of the running program (/proc/self/exe).
std::string ExecutablePath();
// Current working folder with a trailing separator.
std::string CurrentFolder();

bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);
// Creates the folder and every missing parent; true when it exists afterwards.
bool ForceDirectories(const std::string& path);
std::optional<std::uint64_t> FileSize(const std::string& path);
// Modification time in nanoseconds since the Unix epoch.
std::optional<std::int64_t> FileModificationTime(const std::string& path);
bool RenameFile(const std::string& from, const std::string& to);
// Why ReadRegularFile gave no text.
enum class ReadRefusal { None, Missing, Directory, NotRegular, TooLarge, Unreadable };
// The whole content of a regular file of at most maxBytes bytes, for input files that a user
// names. Anything else is refused before a byte is read: a name that names nothing, a directory, a
// pipe, a device or a socket (which could block the reader or never end), a file larger than the
// limit (also one that grows past it while it is read), and a file that cannot be opened or read.
// Returns None with the text, or the refusal (text empty).
ReadRefusal ReadRegularFile(const std::string& path, std::uint64_t maxBytes, std::string& text);
// ReadRegularFile's first look at the name, for an input that is read piece by piece: what it
// names (None for a regular file of at most maxBytes), without opening it.
ReadRefusal RegularFileRefusal(const std::string& path, std::uint64_t maxBytes);
// The reason of a refusal as its user reads it ("a directory, not a file"); maxBytes is the limit
// a file too large passed. Empty for None.
std::string ReadRefusalText(ReadRefusal refusal, std::uint64_t maxBytes);

// Flushes the stream and waits until the system holds its bytes on the disk (fsync), so that a
// file renamed into place afterwards cannot come out empty after a crash; false when either fails.
bool SyncFile(std::FILE* file);
// Lexical normalisation of an absolute path: "." and ".." resolved, duplicate separators folded.
std::string NormalizePath(const std::string& path);

// An exclusive lock between processes on a lock file of its own (created, with its folders, when
// missing, and left in place), released by the destructor. It is a file apart from the data it
// guards, because data files are replaced by renaming and a lock on the old file would guard
// nothing. The constructor waits at most `wait` for other holders: a holder that hangs or was
// stopped keeps the lock for ever, and whoever waits for it must still be able to end. The lock
// is asked for again at growing intervals (1 ms, doubling up to 50 ms), since the system offers
// no waiting lock with a time limit. Afterwards Locked() tells that the lock is held; Busy(), that
// another holder kept it for the whole wait; when the lock file cannot be opened, both are false
// and nothing is excluded.
class FileLock {
 public:
  FileLock(const std::string& lockFileName, std::chrono::milliseconds wait);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  bool Locked() const noexcept { return FFd >= 0; }
  bool Busy() const noexcept { return FBusy; }

 private:
  int FFd = -1;
  bool FBusy = false;
};

}  // namespace platform
