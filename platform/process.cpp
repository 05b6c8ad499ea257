#include "platform/process.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <csignal>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "platform/files.h"


namespace platform {
namespace {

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
    if (folder.empty()) folder = ".";
    std::string candidate = folder + "/" + program;
    if (::access(candidate.c_str(), X_OK) == 0 && FileExists(candidate)) return candidate;
    start = end + 1;
  }
  return {};
}

}  // namespace

void SetCommandLine(int argc, char** argv) {
  auto& commandLine = StoredCommandLine();
  commandLine.clear();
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
  if (::pipe2(reportPipe, O_CLOEXEC) != 0) {
    error = std::strerror(errno);
    return false;
  }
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
    if (grandchild != 0) ::_exit(grandchild < 0 ? 1 : 0);
    if (!folder.empty() && ::chdir(folder.c_str()) != 0) {
      int code = errno;
      (void)!::write(reportPipe[1], &code, sizeof code);
      ::_exit(127);
    }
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
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  int code = 0;
  ssize_t got;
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
  std::string folder = fileName.substr(0, fileName.find_last_of('/') + 1);
  return SpawnDetached({opener, fileName}, folder, error);
}

bool DebuggerPresent() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("TracerPid:", 0) == 0) return std::strtol(line.c_str() + 10, nullptr, 10) != 0;
  }
  return false;
}

void RequestKeepAwake(bool) noexcept {}

}  // namespace platform
