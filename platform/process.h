// Process-level services: command line, restart, opening files, debugger test, keep-awake.
#pragma once
#include <string>
#include <vector>

namespace platform {

// The program's command line as given to main; set once by the entry.
void SetCommandLine(int argc, char** argv);
const std::vector<std::string>& CommandLine();

// Starts a detached process (argv array, no shell) in the given folder; it outlives this one.
// Returns false with a reason when the program could not be started.
bool SpawnDetached(const std::vector<std::string>& argv, const std::string& folder, std::string& error);

// Opens a file with the desktop's associated application (xdg-open, argv array, detached).
// Returns false with a reason when no opener exists or it could not be started.
bool OpenWithAssociatedApplication(const std::string& fileName, std::string& error);

// True when a tracer (debugger) is attached (TracerPid in /proc/self/status).
bool DebuggerPresent();

// Keep-awake request while the engine works; this platform has no such request, so it does nothing.
void RequestKeepAwake(bool active) noexcept;

}  // namespace platform
