// The operating system's version text, as the log and the system information show it.
#pragma once
#include <string>

namespace platform {

// Kernel name, release, version and machine (uname), e.g. "Linux 6.1.0-18-amd64 #1 SMP … x86_64";
// "Unknown" when the system does not say.
std::string OperatingSystemVersion();

}  // namespace platform
