/*
 * Runs a program as a child with its three standard streams on pipes. The constructor forks and
 * keeps the parent's pipe ends; reads go through Fill into a buffer per stream, under a deadline,
 * so what one call leaves over serves the next. Wait collects the exit code once and stores it,
 * and Kill and the destructor consult it before they signal.
 */
#include "platform/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>
#include <utility>

extern char** environ;

namespace platform {

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                           const std::string& folder) {
  int input[2], output[2], errors[2];
  // Close-on-exec keeps the original descriptors out of the new program; the dup2 copies lack the
  // flag and survive. A child holding the write end of its own input would never see it end.
  if (::pipe2(input, O_CLOEXEC) != 0) return;
  if (::pipe2(output, O_CLOEXEC) != 0) return;
  if (::pipe2(errors, O_CLOEXEC) != 0) return;
  std::vector<std::string> environmentCopy;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    std::string text(*entry);
    bool replaced = false;
    // Names are compared up to and including the equals sign, so PATH=/a replaces an inherited
    // PATH=/b but leaves PATHS=/c.
    for (const auto& extra : environment)
      if (text.substr(0, text.find('=') + 1) == extra.substr(0, extra.find('=') + 1)) replaced = true;
    if (!replaced) environmentCopy.push_back(text);
  }
  for (const auto& extra : environment) environmentCopy.push_back(extra);
  // These arrays only point into argv and environmentCopy, which must stay unchanged until execve.
  // They are built before the fork, so the child need not allocate.
  std::vector<char*> args, envs;
  for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  for (const auto& env : environmentCopy) envs.push_back(const_cast<char*>(env.c_str()));
  envs.push_back(nullptr);

  FPid = ::fork();
  if (FPid == 0) {
    ::dup2(input[0], STDIN_FILENO);
    ::dup2(output[1], STDOUT_FILENO);
    ::dup2(errors[1], STDERR_FILENO);
    // _exit skips the exit handlers and stream buffers inherited from the parent; Wait reports 126
    // for a folder that can't be entered.
    if (!folder.empty() && ::chdir(folder.c_str()) != 0) ::_exit(126);
    // A signal mask survives execve, so signals blocked in the calling thread would stay blocked
    // in the new program.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::execve(args[0], args.data(), envs.data());
    ::_exit(127);
  }
  ::close(input[0]);
  ::close(output[1]);
  ::close(errors[1]);
  FInput = input[1];
  FOutput = output[0];
  FErrors = errors[0];
  ::signal(SIGPIPE, SIG_IGN);
}

// Closing the input first lets a child that reads to its end finish by itself; the second Wait
// reaps a killed one.
ChildProcess::~ChildProcess() {
  CloseInput();
  if (FPid > 0 && !FExitCode) {
    if (!Wait(std::chrono::milliseconds(2000))) {
      ::kill(FPid, SIGKILL);
      Wait(std::chrono::milliseconds(2000));
    }
  }
  for (int fd : {FOutput, FErrors})
    if (fd >= 0) ::close(fd);
}

void ChildProcess::Write(const std::string& text) {
  std::size_t done = 0;
  while (FInput >= 0 && done < text.size()) {
    // A pipe may take only part of the text, hence the loop. With SIGPIPE ignored, a child that
    // has gone makes this fail instead of ending the process.
    ssize_t written = ::write(FInput, text.data() + done, text.size() - done);
    if (written < 0) {
      if (errno == EINTR) continue;
      return;
    }
    done += static_cast<std::size_t>(written);
  }
}

void ChildProcess::CloseInput() {
  if (FInput >= 0) ::close(FInput);
  FInput = -1;
}

// Makes one poll and at most one read; false covers timeout, end of stream and error alike.
bool ChildProcess::Fill(int fd, std::string& buffer, std::chrono::steady_clock::time_point deadline) {
  if (fd < 0) return false;
  auto remaining = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  // The cast truncates toward zero, so a deadline passed by under a millisecond still gets a poll
  // without waiting.
  if (remaining.count() < 0) return false;
  pollfd descriptor{fd, POLLIN, 0};
  int ready = ::poll(&descriptor, 1, static_cast<int>(remaining.count()));
  if (ready <= 0) return false;
  char chunk[65536];
  ssize_t got = ::read(fd, chunk, sizeof chunk);
  if (got <= 0) return false;
  buffer.append(chunk, static_cast<std::size_t>(got));
  return true;
}

// An unfinished line stays in the buffer on failure: after "a\nb" the first call returns "a", and
// "b" waits for its line end or for ReadAllOutput.
std::optional<std::string> ChildProcess::ReadLine(std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    std::size_t end = FOutputBuffer.find('\n');
    if (end != std::string::npos) {
      std::string line = FOutputBuffer.substr(0, end);
      FOutputBuffer.erase(0, end + 1);
      return line;
    }
    if (!Fill(FOutput, FOutputBuffer, deadline)) return std::nullopt;
  }
}

// The deadline covers the whole call, not each read; what has arrived by then is returned.
std::string ChildProcess::ReadAllOutput(std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (Fill(FOutput, FOutputBuffer, deadline)) {
  }
  return std::exchange(FOutputBuffer, std::string());
}

std::string ChildProcess::ReadAllErrors(std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (Fill(FErrors, FErrorBuffer, deadline)) {
  }
  return std::exchange(FErrorBuffer, std::string());
}

std::optional<int> ChildProcess::Wait(std::chrono::milliseconds timeout) {
  if (FExitCode || FPid <= 0) return FExitCode;
  auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    int status = 0;
    pid_t done = ::waitpid(FPid, &status, WNOHANG);
    if (done == FPid) {
      // Death by a signal is reported as 128 plus its number, so SIGKILL (9) gives 137.
      FExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      return FExitCode;
    }
    if (done < 0 && errno != EINTR) return std::nullopt;
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    // Bounded poll for the child's end.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

std::optional<long> ChildProcess::CpuTicks() const {
  std::ifstream stat("/proc/" + std::to_string(FPid) + "/stat");
  std::string content;
  if (!std::getline(stat, content)) return std::nullopt;
  // The name in parentheses may itself contain blanks or a closing parenthesis, so the fields are
  // counted from the last one.
  std::size_t close = content.rfind(')');
  if (close == std::string::npos) return std::nullopt;
  std::istringstream fields(content.substr(close + 2));
  std::string field;
  long user = 0, system = 0;
  // Fields after the name: state is 3rd overall; utime and stime are 14th and 15th.
  for (int index = 3; index <= 15 && fields >> field; ++index) {
    if (index == 14) user = std::stol(field);
    if (index == 15) system = std::stol(field);
  }
  return user + system;
}

// Once the child is reaped its process number may be reused, so nothing is sent after an exit code
// is stored.
void ChildProcess::Kill(int signalNumber) {
  if (FPid > 0 && !FExitCode) ::kill(FPid, signalNumber);
}

}  // namespace platform
