/*
 * Writes text to the current device, either straight through or by way of one shared buffer. The
 * public writes add colour and line ends and then meet in Emit, which decides under the lock
 * between terminal and buffer. SendBuffered empties the buffer and expects its caller to hold that
 * lock. Error lines skip Emit but take the same lock and send the waiting output first. The state
 * is created on first use, which also registers the final flush at exit.
 */
#include "shell/console.h"

#include <cstdlib>
#include <mutex>

#include "shell/utf8.h"

namespace {

// Redirected output is sent once this much is waiting (whole lines only).
constexpr std::size_t RedirectedBufferLimit = 64 * 1024;

// The writer's shared state. It is never destroyed, so a thread that still writes while the
// program exits finds it intact; the exit handler sends what is left.
struct TConsoleState {
  TConsoleDevice standardDevice;
  // Atomic because Device reads the pointer without taking the lock.
  std::atomic<TConsoleDevice*> device{&standardDevice};
  std::mutex lock;
  std::string buffer;  // redirected standard output waiting for a flush
};

void FlushAtExit();

TConsoleState& State() {
  // The static initialiser runs once even when several threads arrive together, so the exit
  // handler is registered a single time.
  static TConsoleState* const state = [] {
    auto* created = new TConsoleState;
    std::atexit(FlushAtExit);
    return created;
  }();
  return *state;
}

// The pointer is read without the lock and is not owned, so an installed device must outlive its
// use here, including the flush at program exit.
TConsoleDevice& Device() { return *State().device.load(std::memory_order_acquire); }

// Sends `length` bytes of the buffer; the caller holds the lock.
void SendBuffered(TConsoleState& state, std::size_t length) {
  if (length == 0) return;
  // The device gets a view into the buffer itself, so the bytes may be erased only after the write
  // has returned.
  state.device.load(std::memory_order_acquire)->WriteStdout(std::string_view(state.buffer).substr(0, length));
  state.buffer.erase(0, length);
}

void FlushAtExit() {
  TConsoleState& state = State();
  std::lock_guard guard(state.lock);
  SendBuffered(state, state.buffer.size());
}

// Appends one piece of standard output as a whole: at once on a terminal, into the buffer
// otherwise.
void Emit(std::string_view piece, bool lineEnd) {
  TConsoleState& state = State();
  std::lock_guard guard(state.lock);
  TConsoleDevice& device = *state.device.load(std::memory_order_acquire);
  if (device.StdoutIsTerminal()) {
    device.WriteStdout(piece);
    return;
  }
  state.buffer.append(piece);
  // This sends the whole buffer, including earlier pieces that were written without a line end.
  if (lineEnd && AutoFlushRedirectedOutput.load(std::memory_order_relaxed)) {
    SendBuffered(state, state.buffer.size());
  } else if (state.buffer.size() >= RedirectedBufferLimit) {
    // The unfinished last line stays behind: with 70000 bytes waiting and the last line end at
    // index 69989, 69990 bytes go out and 10 remain. Without a line end nothing is sent and the
    // buffer keeps growing.
    const std::size_t lastLineEnd = state.buffer.rfind('\n');
    if (lastLineEnd != std::string::npos) SendBuffered(state, lastLineEnd + 1);
  }
}

// The text framed by the colour sequence and the reset, when colour applies.
std::string Colored(std::string_view text, TColorAttribute attribute, bool terminal) {
  std::string piece(text);
  if (terminal && attribute != ConsoleTheme().DefaultColor()) {
    piece.insert(0, platform::AnsiColorSequence(attribute));
    piece.append(platform::AnsiResetSequence);
  }
  return piece;
}

}  // namespace

TConsoleDevice* TConsole::SetDevice(TConsoleDevice* device) {
  TConsoleState& state = State();
  std::lock_guard guard(state.lock);
  SendBuffered(state, state.buffer.size());
  // The result is never null. The first call returns the built-in standard device, which can be
  // passed back later to restore it.
  return state.device.exchange(device != nullptr ? device : &state.standardDevice, std::memory_order_acq_rel);
}

bool TConsole::IsRedirected() { return !Device().StdoutIsTerminal(); }

void TConsole::Write(std::string_view text) { Emit(text, false); }

void TConsole::WriteLine(std::string_view text) { Emit(std::string(text) + "\n", true); }

void TConsole::Write(std::string_view text, TColorAttribute attribute) {
  Emit(Colored(text, attribute, !IsRedirected()), false);
}

void TConsole::WriteLine(std::string_view text, TColorAttribute attribute) {
  // The line end follows the colour reset, so a background colour does not run on into the next
  // line.
  Emit(Colored(text, attribute, !IsRedirected()) + "\n", true);
}

void TConsole::Write(std::string_view text, TConsoleColor foreground, TConsoleColor background) {
  Write(text, ConsoleTheme().GetColor(foreground, background));
}

void TConsole::WriteLine(std::string_view text, TConsoleColor foreground, TConsoleColor background) {
  WriteLine(text, ConsoleTheme().GetColor(foreground, background));
}

void TConsole::Write(std::string_view text, TConsoleColor foreground) {
  Write(text, foreground, ConsoleTheme().DefaultBackgroundColor());
}

void TConsole::WriteLine(std::string_view text, TConsoleColor foreground) {
  WriteLine(text, foreground, ConsoleTheme().DefaultBackgroundColor());
}

void TConsole::WriteErrorLine(std::string_view text) {
  TConsoleState& state = State();
  std::lock_guard guard(state.lock);
  TConsoleDevice& device = *state.device.load(std::memory_order_acquire);
  // SendBuffered is used instead of Flush, which would lock the same non-recursive mutex a second
  // time.
  SendBuffered(state, state.buffer.size());
  // Colour depends on standard error alone, so errors stay coloured on a terminal while standard
  // output goes to a file.
  const TColorAttribute attribute = ConsoleTheme().GetColorForMessageLevel(TMessageLevel::mlError);
  device.WriteStderr(Colored(text, attribute, device.StderrIsTerminal()) + "\n");
}

void TConsole::WriteAligned(std::string_view text, std::size_t width, THorizontalAlignment alignment,
                            TConsoleColor foreground, TConsoleColor background) {
  const std::size_t length = utf8::Length(text);
  // With width 5, "abcdefg" is written as "abcd" and the mark, five code points in all. Width 0
  // writes nothing, and returning early also keeps width - 1 from wrapping around.
  if (length > width) {
    if (width == 0) return;
    Write(utf8::Left(text, width - 1), foreground, background);
    Write("\xC2\xBB", ccLightYellow);  // »
    return;
  }
  // An odd blank goes to the right when centring: "abc" in width 10 has padding 7, so 3 blanks
  // come before it and 4 after.
  const std::size_t padding = width - length;
  std::size_t left = 0;
  if (alignment == THorizontalAlignment::haRight)
    left = padding;
  else if (alignment == THorizontalAlignment::haCenter)
    left = padding / 2;
  std::string field(left, ' ');
  field += utf8::Sanitize(text);
  field.append(padding - left, ' ');
  Write(field, foreground, background);
}

void TConsole::WriteAligned(std::string_view text, std::size_t width, THorizontalAlignment alignment,
                            TConsoleColor foreground) {
  WriteAligned(text, width, alignment, foreground, ConsoleTheme().DefaultBackgroundColor());
}

void TConsole::Flush() {
  TConsoleState& state = State();
  std::lock_guard guard(state.lock);
  SendBuffered(state, state.buffer.size());
}

platform::ConsoleSize TConsole::GetSize() { return Device().Size(); }

void TConsole::ClearScreen() {
  if (IsRedirected()) return;
  Flush();
  Device().ClearScreen();
}
