#include "tools/output_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>
#include <set>
#include <stdexcept>
#include <system_error>

#include "platform/files.h"
#include "tools/command_line.h"

namespace tools {
namespace {

namespace fs = std::filesystem;

// The temporaries of the outputs not committed yet. The guard is held while one is made, renamed
// or removed, by a TSignalHold, and by the signal cleanup from the moment it starts: so the
// cleanup sees every temporary that exists, and none that has already become its target.
struct TPending {
  std::recursive_mutex guard;
  std::set<std::string> temporaries;
};

TPending& Pending() {
  // Never destroyed: the signal thread may still look at it while the program exits.
  static TPending* const pending = new TPending;
  return *pending;
}

// Why the target may not be replaced; empty when it is missing or a regular file.
std::string Refusal(const std::string& target) {
  std::error_code error;
  const fs::file_status status = fs::symlink_status(target, error);
  switch (status.type()) {
    case fs::file_type::not_found:
    case fs::file_type::regular: return {};
    case fs::file_type::symlink: {
      const fs::path destination = fs::read_symlink(target, error);
      return "it is a symbolic link" + (error ? std::string() : " (to '" + destination.string() + "')") +
             ", not a regular file";
    }
    case fs::file_type::directory: return "it is a folder, not a regular file";
    case fs::file_type::fifo: return "it is a named pipe, not a regular file";
    case fs::file_type::block:
    case fs::file_type::character: return "it is a device, not a regular file";
    case fs::file_type::socket: return "it is a socket, not a regular file";
    case fs::file_type::none: return error.message();
    default: return "it is not a regular file";
  }
}

// Six letters or digits, different for every output of every run.
std::string Suffix() {
  static constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  static std::mt19937 random(std::random_device{}());
  std::string suffix;
  for (int k = 0; k < 6; ++k) suffix += Letters[random() % (sizeof Letters - 1)];
  return suffix;
}

}  // namespace

TOutputFile::TOutputFile(std::string target) : FTarget(std::move(target)) {
  if (const std::string refusal = Refusal(FTarget); !refusal.empty()) Fail(refusal);
  const fs::path path(FTarget);
  if (!path.has_filename()) Fail("no file name");
  // Room for the suffix within the longest name a folder takes (255 bytes).
  const std::string name = path.filename().string().substr(0, 200);
  TPending& pending = Pending();
  for (int attempt = 1;; ++attempt) {
    const std::string temporary = (path.parent_path() / (name + "." + Suffix() + ".part")).string();
    std::lock_guard lock(pending.guard);
    // Known before it exists, so that a signal cannot come between; "x": made new, never an
    // existing file opened.
    pending.temporaries.insert(temporary);
    FFile = std::fopen(temporary.c_str(), "wbx");
    if (FFile != nullptr) {
      FTemporary = temporary;
      break;
    }
    const int reason = errno;
    pending.temporaries.erase(temporary);
    if (reason != EEXIST || attempt == 100) Fail(std::strerror(reason));
  }
  // A file replaced keeps its permissions.
  std::error_code error;
  const fs::file_status status = fs::status(FTarget, error);
  if (!error && fs::is_regular_file(status)) fs::permissions(FTemporary, status.permissions(), error);
}

TOutputFile::~TOutputFile() {
  if (FFile != nullptr) std::fclose(FFile);
  if (FCommitted || FTemporary.empty()) return;
  TPending& pending = Pending();
  std::lock_guard lock(pending.guard);
  std::remove(FTemporary.c_str());
  pending.temporaries.erase(FTemporary);
}

void TOutputFile::Write(std::string_view bytes) {
  if (FFile == nullptr) throw std::logic_error("'" + FTarget + "' is already committed");
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), FFile) != bytes.size()) Fail(std::strerror(errno));
}

void TOutputFile::Commit() {
  if (FCommitted) return;
  if (FFile == nullptr) throw std::logic_error("'" + FTarget + "' failed to commit before");
  TPending& pending = Pending();
  std::lock_guard lock(pending.guard);
  if (const std::string refusal = Refusal(FTarget); !refusal.empty()) Fail(refusal);
  const bool written = !std::ferror(FFile);
  const bool synced = written && platform::SyncFile(FFile);
  const int reason = errno;
  const bool closed = std::fclose(FFile) == 0;
  FFile = nullptr;
  if (!written) Fail("not every byte could be written");
  if (!synced || !closed) Fail(std::strerror(reason));
  if (!platform::RenameFile(FTemporary, FTarget)) Fail(std::strerror(errno));
  pending.temporaries.erase(FTemporary);
  FCommitted = true;
}

void TOutputFile::Fail(const std::string& reason) const {
  throw EBadInput("cannot write '" + FTarget + "': " + reason);
}

TSignalCleanup::TSignalCleanup(std::function<bool(platform::ConsoleEvent)> take) {
  platform::InstallConsoleControlHandler([take = std::move(take)](platform::ConsoleEvent event) {
    if (take && take(event)) return;
    // Held to the end: an output opened or committed meanwhile waits, and the program ends.
    TPending& pending = Pending();
    pending.guard.lock();
    for (const std::string& temporary : pending.temporaries) std::remove(temporary.c_str());
    platform::EndAsSignalled(event);
  });
}

TSignalCleanup::~TSignalCleanup() { platform::RemoveConsoleControlHandler(); }

TSignalHold::TSignalHold() : FLock(Pending().guard) {}

TSignalHold::~TSignalHold() = default;

}  // namespace tools
