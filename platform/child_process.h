// A child process with pipes on its standard streams, as a GUI drives an engine.
#pragma once
#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class ChildProcess {
 public:
  // Starts argv[0] with the arguments; `environment` entries "NAME=value" are added to ours.
  ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& environment = {},
               const std::string& folder = {});
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool Started() const noexcept { return FPid > 0; }
  void Write(const std::string& text);
  void CloseInput();
  // The next line of standard output (without its line feed), or nothing at the deadline or at
  // the end of output.
  std::optional<std::string> ReadLine(std::chrono::milliseconds timeout);
  // Everything on standard output / error until both are closed or the deadline passes.
  std::string ReadAllOutput(std::chrono::milliseconds timeout);
  std::string ReadAllErrors(std::chrono::milliseconds timeout);
  // The exit code, or nothing when the process has not ended by the deadline.
  std::optional<int> Wait(std::chrono::milliseconds timeout);
  // Processor time (user + system) the process has used so far, in clock ticks of /proc.
  std::optional<long> CpuTicks() const;
  int Pid() const noexcept { return FPid; }
  void Kill(int signalNumber);

 private:
  bool Fill(int fd, std::string& buffer, std::chrono::steady_clock::time_point deadline);

  int FPid = -1;
  int FInput = -1;
  int FOutput = -1;
  int FErrors = -1;
  std::string FOutputBuffer;
  std::string FErrorBuffer;
  std::optional<int> FExitCode;
};

}  // namespace platform
