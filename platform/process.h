// Process-level services: command line, restart, opening files, debugger test, keep-awake.
#pragma once
#include <string>
#include <vector>

namespace platform {

// The entry's first call, before anything opens a file or starts a thread: blocks the console
// signals (see BlockConsoleSignals), gives each of the standard descriptors 0 to 2 that is closed
// /dev/null (so that the first file the program opens cannot take its place; a closed standard
// input then reads as the end of input) and takes over the input a restart handed on.
void InitializeProcess();

// Input that the run before a restart had read from standard input but not yet executed; it comes
// before anything read from standard input now. Empty when the program was not restarted. The
// first call takes it; later calls give an empty text.
std::string TakeRestartInput();

// The program's command line as given to main; set once by the entry.
void SetCommandLine(int argc, char** argv);

// Replaces the program image by a new run of `program` with `argv`, in place: the same process
// (whoever started it keeps waiting for it), standard streams, terminal, folder and environment.
// `unreadInput` reaches the new run through an inherited anonymous file (memfd) whose descriptor
// the environment variable QUORLIN_RESTART_INPUT names; TakeRestartInput gives it back there.
// Every other descriptor above the standard three is closed by the exec. The console signals
// stay blocked, so one that arrives meanwhile waits for the new run. Returns only on failure,
// false with a reason.
bool ExecProgram(const std::string& program, const std::vector<std::string>& argv, const std::string& unreadInput,
                 std::string& error);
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
