/*
 * Cuts standard input into lines while staying open to interruption from another thread. Each call
 * first looks for a line feed in the buffer, and only when there is none waits in poll on two
 * descriptors: the input and an eventfd that Interrupt() writes to. What a read brings beyond the
 * current line stays in the buffer for the next call. The object owns the eventfd but not standard
 * input.
 */
#include "platform/line_reader.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "platform/process.h"

namespace platform {

StdinLineReader::StdinLineReader()
    : FInputFd(STDIN_FILENO), FWakeFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)), FBuffer(TakeRestartInput()) {}

StdinLineReader::~StdinLineReader() {
  if (FWakeFd >= 0) ::close(FWakeFd);
}

void StdinLineReader::Interrupt() noexcept {
  std::uint64_t one = 1;
  // ReadLine does not read this count back, so the descriptor stays readable and later waits end
  // at once too.
  if (FWakeFd >= 0) (void)!::write(FWakeFd, &one, sizeof one);
}

StdinLineReader::Result StdinLineReader::ReadLine(std::string& line, bool& truncated) {
  line.clear();
  truncated = false;
  char chunk[65536];
  for (;;) {
    // Serve what is buffered first.
    std::size_t end = FBuffer.find('\n');
    if (end != std::string::npos) {
      std::size_t keep = end < MaxLineLength ? end : MaxLineLength;
      // When truncated is already set, the line holds the kept first part and this is only the
      // tail, which is dropped.
      if (!truncated) line.assign(FBuffer, 0, keep);
      truncated = truncated || end > MaxLineLength;
      FBuffer.erase(0, end + 1);
      return Result::Line;
    }
    if (FBuffer.size() > MaxLineLength) {
      // Keep the first part of an overlong line and drop the rest until its line feed.
      if (!truncated) line.assign(FBuffer, 0, MaxLineLength);
      truncated = true;
      FBuffer.clear();
    }
    if (FEndOfInput) {
      // A last line without a line feed is still given out; the call after it finds the buffer
      // empty and reports the end.
      if (FBuffer.empty() && !truncated) return Result::EndOfInput;
      if (!truncated) line.swap(FBuffer);
      FBuffer.clear();
      return Result::Line;
    }
    pollfd fds[2] = {{FInputFd, POLLIN, 0}, {FWakeFd, POLLIN, 0}};
    int ready = ::poll(fds, FWakeFd >= 0 ? 2 : 1, -1);
    if (ready < 0) {
      if (errno == EINTR) continue;
      FEndOfInput = true;
      continue;
    }
    // Tested before the input, so an interruption wins when both are ready, and the unread input
    // stays in the pipe.
    if (FWakeFd >= 0 && fds[1].revents != 0) return Result::Interrupted;
    if (fds[0].revents == 0) continue;
    ssize_t got = ::read(FInputFd, chunk, sizeof chunk);
    if (got < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      FEndOfInput = true;
    } else if (got == 0) {
      FEndOfInput = true;
    } else {
      FBuffer.append(chunk, static_cast<std::size_t>(got));
    }
  }
}

}  // namespace platform
