// Console control events: SIGINT, SIGQUIT (the terminal's Ctrl+\\, Linux's Ctrl+Break), SIGTERM and
// SIGHUP delivered to a handler on a thread of our own.
#pragma once
#include <functional>

namespace platform {

enum class ConsoleEvent { CtrlC, CtrlBreak, Close, Logoff, Shutdown, Unknown };

// Blocks the four signals in the calling thread, and so in every thread created later: one that
// arrives before the handler exists stays pending instead of killing the process, and the
// handler receives it once installed. The entry calls it first of all; SIGPIPE is ignored too,
// so an interface that closes its end of a pipe makes writes fail rather than end the program.
void BlockConsoleSignals();
// Blocks the signals (as above) and starts a thread that calls the handler for each one
// received, those pending from before included. Call before creating threads.
void InstallConsoleControlHandler(std::function<void(ConsoleEvent)> handler);
// Stops that thread. The signals stay blocked: one that arrives during the rest of the
// shut-down neither kills the process nor changes its exit code, and after a restart it is
// still pending for the new run of the program.
void RemoveConsoleControlHandler();
// Ends the process as the event's signal ends a program that does not handle it (for a shell,
// exit status 128 + the signal's number), from any thread, the handler's included. A tool that
// cleans up after itself on a signal ends this way, so that whoever started it (a script's loop
// on Ctrl+C) sees it interrupted, not finished.
[[noreturn]] void EndAsSignalled(ConsoleEvent event);

}  // namespace platform
