// Console control events: SIGINT, SIGTERM and SIGHUP delivered to a handler on a thread of our own.
#pragma once
#include <functional>

namespace platform {

enum class ConsoleEvent { CtrlC, CtrlBreak, Close, Logoff, Shutdown, Unknown };

// Blocks the three signals in the calling thread (and so in every thread created later) and
// starts a thread that calls the handler for each one received. Call before creating threads.
void InstallConsoleControlHandler(std::function<void(ConsoleEvent)> handler);
// Stops that thread and restores the default signal handling.
void RemoveConsoleControlHandler();

}  // namespace platform
