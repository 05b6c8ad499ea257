/*
 * Starts other programs, replaces the running one, and keeps the state that belongs to the process
 * as a whole. A restart passes unread input through an anonymous file whose descriptor number
 * travels in an environment variable; the new process reads it in InitializeProcess, and
 * TakeRestartInput gives it out once. InitializeProcess therefore has to run before anything takes
 * that input. Starting a detached program uses a double fork and a pipe that carries the error
 * number back.
 */
#include "platform/process.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string_view>
#include <utility>

#include "platform/files.h"
#include "platform/signals.h"

namespace platform {
namespace {

// A static inside a function is made on first use, so the order in which source files initialise
// their globals does not matter.
std::vector<std::string>& StoredCommandLine() {
  static std::vector<std::string> commandLine;
  return commandLine;
}

// Looks a program up on PATH, as the shell would, without running a shell.
std::string FindOnPath(const std::string& program) {
  if (program.find('/') != std::string::npos) return ::access(program.c_str(), X_OK) == 0 ? program : std::string();
  std::string path = GetEnv("PATH");
  if (path.empty()) path = "/usr/local/bin:/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find(':', start);
    if (end == std::string::npos) end = path.size();
    std::string folder = path.substr(start, end - start);
    // An empty entry in PATH stands for the current folder.
    if (folder.empty()) folder = ".";
    std::string candidate = folder + "/" + program;
    // access also grants X_OK for folders that may be searched, so FileExists is needed to pass
    // over a folder of that name.
    if (::access(candidate.c_str(), X_OK) == 0 && FileExists(candidate)) return candidate;
    start = end + 1;
  }
  return {};
}

constexpr const char* RestartInputVariable = "QUORLIN_RESTART_INPUT";
constexpr const char* RestartInputName = "quorlin-restart-input";

std::string& RestartInput() {
  static std::string input;
  return input;
}

// Reads the anonymous file a restart handed on, when the variable names one of ours: the check
// of its name keeps a stray value from making us read some other descriptor.
std::string ReadHandedOnInput() {
  const char* value = std::getenv(RestartInputVariable);
  if (value == nullptr) return {};
  char* end = nullptr;
  const long fd = std::strtol(value, &end, 10);
  ::unsetenv(RestartInputVariable);
  // Refuses a value without digits, one with trailing text such as "12x", and the standard
  // streams, which must not be closed below.
  if (end == value || *end != '\0' || fd <= STDERR_FILENO || fd > 1'000'000) return {};
  char target[256] = {};
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t length = ::readlink(link.c_str(), target, sizeof target - 1);
  // The link reads like "/memfd:quorlin-restart-input (deleted)", hence a search inside it.
  // readlink adds no terminator, so the length bounds the text.
  if (length <= 0 ||
      std::string_view(target, static_cast<std::size_t>(length)).find(RestartInputName) == std::string_view::npos)
    return {};
  std::string input;
  char chunk[65536];
  // The file offset survives exec and stands at the end after the writing; without going back, the
  // first read would find nothing.
  if (::lseek(static_cast<int>(fd), 0, SEEK_SET) == 0) {
    for (;;) {
      const ssize_t got = ::read(static_cast<int>(fd), chunk, sizeof chunk);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      input.append(chunk, static_cast<std::size_t>(got));
    }
  }
  ::close(static_cast<int>(fd));
  return input;
}

bool WriteAllTo(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t written = ::write(fd, text.data() + done, text.size() - done);
    if (written < 0 && errno == EINTR) continue;
    // A write of zero bytes also counts as failure, so the loop can not spin without progress.
    if (written <= 0) return false;
    done += static_cast<std::size_t>(written);
  }
  return true;
}

// Marks every descriptor above the standard three close-on-exec, except `keep`.
void CloseOnExecAbove2(int keep) {
  // Descriptors are only marked, not closed, so they all still work here if the exec fails.
  const unsigned first = STDERR_FILENO + 1;
  if (keep < 0) {
    if (::close_range(first, ~0U, CLOSE_RANGE_CLOEXEC) == 0) return;
  } else {
    const auto kept = static_cast<unsigned>(keep);
    // Marks the ranges on both sides of the kept one: for 7, that is 3 to 6 and 8 upward. For 3
    // the lower range would be empty, which the call rejects, so it is left out.
    bool done = (kept == first || ::close_range(first, kept - 1, CLOSE_RANGE_CLOEXEC) == 0) &&
                ::close_range(kept + 1, ~0U, CLOSE_RANGE_CLOEXEC) == 0;
    if (done) return;
  }
  // A kernel without close_range: walk the open descriptors.
  DIR* folder = ::opendir("/proc/self/fd");
  if (folder == nullptr) return;
  const int own = ::dirfd(folder);
  while (const dirent* entry = ::readdir(folder)) {
    // The entries "." and ".." turn into 0 and fall out with the standard streams.
    const int fd = std::atoi(entry->d_name);
    if (fd > STDERR_FILENO && fd != keep && fd != own) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  ::closedir(folder);
}

}  // namespace

void InitializeProcess() {
  BlockConsoleSignals();
  // Going upward matters, because open hands out the lowest free number. Left closed, a standard
  // number would go to the next file opened, and ordinary output would end up in that file.
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    // The lowest free descriptor is the closed one.
    const int opened = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (opened >= 0 && opened != fd) ::close(opened);
  }
  // StdinLineReader takes this text in its constructor, so one built earlier would miss it.
  RestartInput() = ReadHandedOnInput();
}

// Empties the store while returning it, so a second call gets nothing and no input is handled
// twice.
std::string TakeRestartInput() { return std::exchange(RestartInput(), std::string()); }

// A successful execv does not return, so coming back from this function means failure, with the
// reason in `error`.
bool ExecProgram(const std::string& program, const std::vector<std::string>& argv, const std::string& unreadInput,
                 std::string& error) {
  int inputFd = -1;
  if (!unreadInput.empty()) {
    // Flags of 0 leave close-on-exec off: this descriptor has to stay open in the new program.
    inputFd = ::memfd_create(RestartInputName, 0);
    if (inputFd < 0 || !WriteAllTo(inputFd, unreadInput)) {
      error = "Can not hand the unread input on: " + std::string(std::strerror(errno));
      if (inputFd >= 0) ::close(inputFd);
      return false;
    }
    ::setenv(RestartInputVariable, std::to_string(inputFd).c_str(), 1);
  }
  CloseOnExecAbove2(inputFd);
  std::vector<char*> args;
  // The pointers refer to the strings in argv, which must stay unchanged until execv. It takes
  // char* for historical reasons and does not write to them.
  for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  ::execv(program.c_str(), args.data());
  // The text is made before the cleanup, since unsetenv and close may change errno.
  error = "Can not restart \"" + program + "\": " + std::strerror(errno);
  // Takes the handover back, so that the variable does not name a closed descriptor for a later
  // attempt or a child.
  if (inputFd >= 0) {
    ::unsetenv(RestartInputVariable);
    ::close(inputFd);
  }
  return false;
}

void SetCommandLine(int argc, char** argv) {
  auto& commandLine = StoredCommandLine();
  commandLine.clear();
  // A null entry becomes an empty string, which keeps the positions of the others.
  for (int i = 0; i < argc; ++i) commandLine.emplace_back(argv[i] != nullptr ? argv[i] : "");
}

const std::vector<std::string>& CommandLine() { return StoredCommandLine(); }

bool SpawnDetached(const std::vector<std::string>& argv, const std::string& folder, std::string& error) {
  if (argv.empty() || argv.front().empty()) {
    error = "No program to start.";
    return false;
  }
  // A double fork: the grandchild runs the program in its own session and is adopted by init,
  // so it keeps running after we end and leaves no zombie behind.
  int reportPipe[2];
  // The pipe tells how the start went. A successful execv closes the write end through
  // close-on-exec and the parent reads end of file; a failed chdir or execv sends its errno.
  if (::pipe2(reportPipe, O_CLOEXEC) != 0) {
    error = std::strerror(errno);
    return false;
  }
  // Built before the fork: in a process with several threads the child may not allocate, as
  // another thread could have held the allocator's lock at that moment.
  std::vector<char*> args;
  for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);

  pid_t child = ::fork();
  if (child < 0) {
    error = std::strerror(errno);
    ::close(reportPipe[0]);
    ::close(reportPipe[1]);
    return false;
  }
  if (child == 0) {
    ::close(reportPipe[0]);
    ::setsid();
    pid_t grandchild = ::fork();
    // _exit skips exit handlers and stdio flushing, which would otherwise write output buffered by
    // the parent a second time.
    if (grandchild != 0) ::_exit(grandchild < 0 ? 1 : 0);
    if (!folder.empty() && ::chdir(folder.c_str()) != 0) {
      int code = errno;
      (void)!::write(reportPipe[1], &code, sizeof code);
      ::_exit(127);
    }
    // The signal mask passes through fork and exec, so what is blocked here would stay blocked in
    // the started program.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    // The program ignores SIGPIPE; what it starts gets the usual behaviour back.
    ::signal(SIGPIPE, SIG_DFL);
    ::execv(args[0], args.data());
    int code = errno;
    (void)!::write(reportPipe[1], &code, sizeof code);
    ::_exit(127);
  }
  ::close(reportPipe[1]);
  int status = 0;
  // Collects the intermediate child, which ends right after its own fork, so this wait is short.
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  int code = 0;
  ssize_t got;
  // The read can end only because the parent has closed its own write end; the grandchild's closes
  // on exec or exit.
  do {
    got = ::read(reportPipe[0], &code, sizeof code);
  } while (got < 0 && errno == EINTR);
  ::close(reportPipe[0]);
  if (got == static_cast<ssize_t>(sizeof code)) {
    error = "Can not start \"" + argv.front() + "\": " + std::strerror(code);
    return false;
  }
  return true;
}

bool OpenWithAssociatedApplication(const std::string& fileName, std::string& error) {
  std::string opener = FindOnPath("xdg-open");
  if (opener.empty()) {
    error = "Can not open \"" + fileName + "\": no application to open files with (xdg-open not found).";
    return false;
  }
  // "/a/b.txt" gives "/a/". Without a slash, npos + 1 wraps to 0 and the folder is empty, which
  // SpawnDetached takes as no change of folder.
  std::string folder = fileName.substr(0, fileName.find_last_of('/') + 1);
  return SpawnDetached({opener, fileName}, folder, error);
}

bool DebuggerPresent() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    // The number starts after the ten characters of the label, and strtol skips the tab. It is 0
    // when no process traces this one.
    if (line.rfind("TracerPid:", 0) == 0) return std::strtol(line.c_str() + 10, nullptr, 10) != 0;
  }
  return false;
}

void RequestKeepAwake(bool) noexcept {}

}  // namespace platform
