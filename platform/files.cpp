/*
 * Wraps POSIX file calls and std::filesystem so that failures come back as values: an empty text,
 * false, no value or a ReadRefusal, with errno consulted where the reason matters. The home,
 * configuration and state folders build on GetEnv and end in a separator, so a file name can be
 * appended directly. ReadRegularFile runs RegularFileRefusal on the name and then repeats the kind
 * test on the open descriptor, and ReadRefusalText words the outcome. FileLock keeps its state in
 * a descriptor, which after construction is open only while the lock is held.
 */
#include "platform/files.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

namespace platform {
namespace {

std::string WithSeparator(std::string path) {
  if (path.empty() || path.back() != PathSeparator) path += PathSeparator;
  return path;
}

}  // namespace

std::string GetEnv(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  return value != nullptr ? std::string(value) : std::string();
}

std::vector<std::pair<std::string, std::string>> EnvironmentVariables() {
  std::vector<std::pair<std::string, std::string>> variables;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    std::string text(*entry);
    std::size_t equals = text.find('=');
    // The first equals sign splits the entry, so A=b=c gives A and b=c; an entry without a name
    // before the sign is left out.
    if (equals == std::string::npos || equals == 0) continue;
    variables.emplace_back(text.substr(0, equals), text.substr(equals + 1));
  }
  return variables;
}

std::string HomeFolder() {
  std::string home = GetEnv("HOME");
  if (home.empty()) {
    if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_dir != nullptr)
      home = entry->pw_dir;
  }
  if (home.empty()) home = "/tmp";
  return WithSeparator(home);
}

std::string ConfigHomeFolder() {
  std::string folder = GetEnv("XDG_CONFIG_HOME");
  // A relative value is treated as if it were unset, so the variable cannot make the result depend
  // on the current folder.
  if (folder.empty() || folder.front() != '/') return HomeFolder() + ".config/";
  return WithSeparator(folder);
}

std::string StateHomeFolder() {
  std::string folder = GetEnv("XDG_STATE_HOME");
  if (folder.empty() || folder.front() != '/') return HomeFolder() + ".local/state/";
  return WithSeparator(folder);
}

std::string ExecutablePath() {
  std::error_code error;
  auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : path.string();
}

std::string CurrentFolder() {
  std::error_code error;
  auto path = std::filesystem::current_path(error);
  return error ? std::string("/") : WithSeparator(path.string());
}

bool FileExists(const std::string& path) {
  struct stat info {};
  // stat follows symbolic links, so a dangling link counts as missing, while a pipe or a device
  // counts as existing.
  return !path.empty() && ::stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

bool DirectoryExists(const std::string& path) {
  struct stat info {};
  return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool ForceDirectories(const std::string& path) {
  if (path.empty()) return false;
  std::error_code error;
  std::filesystem::create_directories(path, error);
  // The outcome is judged by what is there afterwards, since create_directories also returns false
  // for a folder that already existed.
  return DirectoryExists(path);
}

std::optional<std::uint64_t> FileSize(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  return static_cast<std::uint64_t>(info.st_size);
}

std::optional<std::int64_t> FileModificationTime(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  return static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
}

ReadRefusal RegularFileRefusal(const std::string& path, std::uint64_t maxBytes) {
  // The kind and size by name: anything but a regular file is never opened (opening a pipe waits
  // for a writer, opening some devices acts on them).
  struct stat info {};
  // ENOTDIR means that a parent in the path is not a folder, so nothing can exist under the name.
  if (::stat(path.c_str(), &info) != 0)
    return errno == ENOENT || errno == ENOTDIR ? ReadRefusal::Missing : ReadRefusal::Unreadable;
  if (S_ISDIR(info.st_mode)) return ReadRefusal::Directory;
  if (!S_ISREG(info.st_mode)) return ReadRefusal::NotRegular;
  if (static_cast<std::uint64_t>(info.st_size) > maxBytes) return ReadRefusal::TooLarge;
  return ReadRefusal::None;
}

std::string ReadRefusalText(ReadRefusal refusal, std::uint64_t maxBytes) {
  switch (refusal) {
    case ReadRefusal::None: return "";
    case ReadRefusal::Missing: return "no such file";
    case ReadRefusal::Directory: return "a directory, not a file";
    case ReadRefusal::NotRegular: return "not a regular file (a pipe, a device or a socket)";
    case ReadRefusal::TooLarge:
      return "larger than " + (maxBytes >= (std::uint64_t{1} << 20) ? std::to_string(maxBytes >> 20) + " MB"
                                                                    : std::to_string(maxBytes) + " bytes");
    case ReadRefusal::Unreadable: break;
  }
  return "cannot read the file";
}

ReadRefusal ReadRegularFile(const std::string& path, std::uint64_t maxBytes, std::string& text) {
  text.clear();
  // Step 1. The kind and size by name.
  if (const ReadRefusal refusal = RegularFileRefusal(path, maxBytes); refusal != ReadRefusal::None) return refusal;
  struct stat info {};
  // Step 2. Opened without waiting and checked again, as the name may have been given to another
  // file meanwhile.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? ReadRefusal::Missing : ReadRefusal::Unreadable;
  ReadRefusal refusal = ReadRefusal::None;
  if (::fstat(fd, &info) != 0)
    refusal = ReadRefusal::Unreadable;
  else if (S_ISDIR(info.st_mode))
    refusal = ReadRefusal::Directory;
  else if (!S_ISREG(info.st_mode))
    refusal = ReadRefusal::NotRegular;
  // Step 3. The text, given up as soon as it would pass the limit (the file grew since step 1).
  char buffer[65536];
  // Reads on until read returns 0 instead of trusting st_size, which may be out of date by now and
  // is 0 for many files under /proc.
  while (refusal == ReadRefusal::None) {
    const ssize_t count = ::read(fd, buffer, sizeof buffer);
    if (count == 0) break;
    if (count < 0) {
      if (errno == EINTR) continue;
      refusal = ReadRefusal::Unreadable;
    } else if (text.size() + static_cast<std::size_t>(count) > maxBytes) {
      // Checked before appending, so text never holds more than maxBytes: with a limit of 100 and
      // 60 bytes held, a chunk of 50 is refused, while one of 40 still fits.
      refusal = ReadRefusal::TooLarge;
    } else {
      text.append(buffer, static_cast<std::size_t>(count));
    }
  }
  ::close(fd);
  if (refusal != ReadRefusal::None) text.clear();
  return refusal;
}

bool RenameFile(const std::string& from, const std::string& to) { return std::rename(from.c_str(), to.c_str()) == 0; }

// fflush must come first: it hands the stream's own buffer to the kernel, and fsync can only write
// out what the kernel has.
bool SyncFile(std::FILE* file) { return std::fflush(file) == 0 && ::fsync(::fileno(file)) == 0; }

// Splits at separators and keeps a stack of names, which ".." pops; at the root there is nothing
// to pop and it is dropped. Symbolic links are not looked up. For example, /a/./b//../c/ leaves a
// and c and gives /a/c/. A relative path comes out with a leading separator.
std::string NormalizePath(const std::string& path) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find(PathSeparator, start);
    if (end == std::string::npos) end = path.size();
    std::string part = path.substr(start, end - start);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(std::move(part));
    }
    start = end + 1;
  }
  std::string result;
  for (const auto& part : parts) result += PathSeparator + part;
  if (result.empty()) result = "/";
  if (path.size() > 1 && path.back() == PathSeparator && result.back() != PathSeparator) result += PathSeparator;
  return result;
}

FileLock::FileLock(const std::string& lockFileName, std::chrono::milliseconds wait) {
  const auto separator = lockFileName.rfind(PathSeparator);
  if (separator != std::string::npos && separator > 0) ForceDirectories(lockFileName.substr(0, separator));
  // O_CLOEXEC keeps the descriptor out of programs started by exec, where an inherited copy would
  // hold the lock on after this object is gone.
  FFd = ::open(lockFileName.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (FFd < 0) return;
  const auto deadline = std::chrono::steady_clock::now() + wait;
  std::chrono::milliseconds pause{1};
  for (;;) {
    if (::flock(FFd, LOCK_EX | LOCK_NB) == 0) return;
    const int error = errno;
    if (error == EINTR) continue;
    const auto now = std::chrono::steady_clock::now();
    // The lock is tried before the clock is looked at, so a wait of zero still makes one attempt.
    // Only EWOULDBLOCK means another holder; any other error that gets here gives up at once and
    // leaves FBusy false.
    if (error != EWOULDBLOCK || now >= deadline) {
      FBusy = error == EWOULDBLOCK;
      ::close(FFd);
      FFd = -1;
      return;
    }
    // Another holder: ask again after a pause, the last one cut to the deadline.
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(pause, deadline - now));
    pause = std::min(pause * 2, std::chrono::milliseconds{50});
  }
}

FileLock::~FileLock() {
  // Closing the last descriptor of the open file releases the lock.
  if (FFd >= 0) ::close(FFd);
}

}  // namespace platform
