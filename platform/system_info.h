// Facts about the machine and this process, from the kernel's text files and a few system calls.
//
// The file names are gathered in TSystemFiles so that tests can point them at files of their own;
// every parser takes the file's text and tolerates missing, empty or malformed input (it then
// reports nothing: an empty text or an empty optional).
#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace platform {

struct TSystemFiles {
  std::string OsRelease = "/etc/os-release";
  std::string OsReleaseFallback = "/usr/lib/os-release";
  std::string Uptime = "/proc/uptime";
  std::string CpuInfo = "/proc/cpuinfo";
  std::string Stat = "/proc/stat";
  std::string MemInfo = "/proc/meminfo";
  std::string SelfStatus = "/proc/self/status";
};

// The whole text of a small file; files under /proc report a size of 0, so it reads to the end.
// Empty optional when the file cannot be read (at most 1 MiB is read).
std::optional<std::string> ReadSmallTextFile(const std::string& path);

// The host name; empty when it cannot be told.
std::string HostName();
// The kernel's name and release ("Linux", "6.1.0-18-amd64"); empty when they cannot be told.
std::string KernelName();
std::string KernelRelease();
// Processors online, page size; 0 when the system cannot tell.
std::uint64_t OnlineProcessorCount();
std::uint64_t PageSize();
// The address-space limit of this process (RLIMIT_AS), or the user address space of a 64-bit
// process (128 TiB) when there is no limit.
std::uint64_t AddressSpaceLimit();

// A value of an os-release text ("PRETTY_NAME"), quotes and escapes removed; empty when missing.
std::string OsReleaseValue(const std::string& text, const std::string& key);
// The seconds since boot from the text of /proc/uptime.
std::optional<double> ParseUptimeSeconds(const std::string& text);
// The value of the first "key : value" line of /proc/cpuinfo, trimmed; empty when missing.
std::string CpuInfoValue(const std::string& text, const std::string& key);

// Aggregate processor times of the "cpu" line of /proc/stat, in clock ticks: idle (idle and
// I/O wait) and total (user, nice, system, idle, iowait, irq, softirq, steal).
struct TProcessorTimes {
  std::uint64_t Idle = 0;
  std::uint64_t Total = 0;
};
std::optional<TProcessorTimes> ParseProcessorTimes(const std::string& text);

// A "Key: <number> kB" line of /proc/meminfo or /proc/self/status, in bytes.
std::optional<std::uint64_t> ParseKilobyteValue(const std::string& text, const std::string& key);

}  // namespace platform
