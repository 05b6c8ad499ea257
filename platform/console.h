// Terminal access: standard streams, ANSI colours, size and screen clearing.
#pragma once
#include <cstdint>
#include <string_view>

namespace platform {

// Decided once per process and remembered.
bool StdoutIsTerminal() noexcept;
bool StderrIsTerminal() noexcept;

struct ConsoleSize {
  int width;
  int height;
};
// The terminal's size; width 256 and height 0 when standard output is not a terminal.
ConsoleSize GetConsoleSize() noexcept;

// Escape sequence that selects a console colour attribute (foreground in bits 0-3,
// background in bits 4-7, console colour order: black, blue, green, aqua, red, purple,
// yellow, light gray, then the eight bright ones).
std::string_view AnsiColorSequence(std::uint16_t attribute) noexcept;
constexpr std::string_view AnsiResetSequence = "\x1b[0m";

// Whole writes to the standard streams, retried on partial writes; errors are ignored.
void WriteStdout(std::string_view text) noexcept;
void WriteStderr(std::string_view text) noexcept;
void ClearScreen() noexcept;

}  // namespace platform
