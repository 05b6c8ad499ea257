/*
 * Writes text straight to the standard descriptors, without stdio buffering, and answers questions
 * about the terminal behind them. The terminal tests are made on first use and kept, and both the
 * size query and screen clearing depend on the one for standard output. Colour sequences come from
 * a table built once for all 256 attributes.
 */
#include "platform/console.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace platform {
namespace {

void WriteAll(int fd, std::string_view text) noexcept {
  while (!text.empty()) {
    ssize_t written = ::write(fd, text.data(), text.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return;
    }
    text.remove_prefix(static_cast<std::size_t>(written));
  }
}

// Console colour order puts blue in bit 0 and red in bit 2; ANSI the other way round.
constexpr int AnsiIndex(int consoleColor) {
  // Swaps bits 0 and 2 and drops bit 3: red 4 becomes 1, blue 1 becomes 4, green 2 stays.
  return ((consoleColor & 1) << 2) | (consoleColor & 2) | ((consoleColor & 4) >> 2);
}

struct ColorTable {
  std::array<std::string, 256> sequences;
  ColorTable() {
    for (int attribute = 0; attribute < 256; ++attribute) {
      int foreground = attribute & 15;
      int background = attribute >> 4;
      // Bit 3 means bright and moves the base from 30 to 90. Attribute 0x1E has foreground 14,
      // giving 90 + 3 = 93, and background 1, giving 40 + 4 = 44.
      int fgCode = (foreground & 8 ? 90 : 30) + AnsiIndex(foreground);
      int bgCode = (background & 8 ? 100 : 40) + AnsiIndex(background);
      sequences[attribute] = "\x1b[" + std::to_string(fgCode) + ";" + std::to_string(bgCode) + "m";
    }
  }
};

}  // namespace

bool StdoutIsTerminal() noexcept {
  static const bool terminal = ::isatty(STDOUT_FILENO) == 1;
  return terminal;
}

bool StderrIsTerminal() noexcept {
  static const bool terminal = ::isatty(STDERR_FILENO) == 1;
  return terminal;
}

ConsoleSize GetConsoleSize() noexcept {
  if (!StdoutIsTerminal()) return {256, 0};
  winsize size{};
  // Some terminals report zero columns; that counts as unknown, so callers never get a width of 0.
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) return {256, 0};
  return {size.ws_col, size.ws_row};
}

std::string_view AnsiColorSequence(std::uint16_t attribute) noexcept {
  // The returned view points into this static table, so callers may keep it without copying.
  static const ColorTable table;
  return table.sequences[attribute & 0xFF];
}

void WriteStdout(std::string_view text) noexcept { WriteAll(STDOUT_FILENO, text); }
void WriteStderr(std::string_view text) noexcept { WriteAll(STDERR_FILENO, text); }

void ClearScreen() noexcept {
  if (StdoutIsTerminal()) WriteStdout("\x1b[0m\x1b[2J\x1b[3J\x1b[H");
}

}  // namespace platform
