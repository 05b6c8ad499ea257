// Reads standard input line by line; another thread can interrupt a pending read.
#pragma once
#include <cstddef>
#include <string>

namespace platform {

class StdinLineReader {
 public:
  enum class Result { Line, EndOfInput, Interrupted };

  // Lines longer than this are cut; the rest of such a line is read and dropped.
  static constexpr std::size_t MaxLineLength = 1 << 20;

  // Starts with the input a restart handed on (TakeRestartInput), then reads standard input.
  StdinLineReader();
  ~StdinLineReader();
  StdinLineReader(const StdinLineReader&) = delete;
  StdinLineReader& operator=(const StdinLineReader&) = delete;

  // Blocks without using the processor until a whole line (without its line feed), the end of
  // input or an interruption. `truncated` tells that the line was longer than MaxLineLength.
  Result ReadLine(std::string& line, bool& truncated);
  // Makes the pending and every later ReadLine return Interrupted. Safe from any thread.
  void Interrupt() noexcept;
  // Input already read but not yet given out as a line: the start of the next line and what
  // follows it. Call it between reads.
  const std::string& UnreadInput() const noexcept { return FBuffer; }

 private:
  int FInputFd;
  int FWakeFd;
  std::string FBuffer;
  bool FEndOfInput = false;
};

}  // namespace platform
