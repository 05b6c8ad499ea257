// Memory and processor figures of the machine and the texts of the State and SystemInfo commands.
#pragma once
#include <cstdint>
#include <mutex>
#include <string>
#include <utility>

#include "platform/system_info.h"

class TApplicationStatistics;

// A used/maximum pair of byte counts.
struct TRatioValue {
  std::uint64_t Used = 0;
  std::uint64_t Maximum = 0;
  std::uint64_t Free() const noexcept { return Maximum > Used ? Maximum - Used : 0; }
};

// TSystemMemory holds the memory status of the machine and of this process as of the last Update.
//
// Physical: installed memory (MemTotal) and memory in use (MemTotal − MemAvailable).
// Commit charge: the commit limit (CommitLimit) and the committed memory (Committed_AS).
// Page file: the part of the commit charge beyond physical memory (limit and use minus the
// physical figures, not below 0). Virtual: this process's address space (VmSize) against its limit.
// Process memory: the process's private data (VmData: heap, writable private mappings), the
// counterpart of the committed private bytes the commit charge accounts for; the resident set
// (VmRSS) would rather be the working set.
// A figure the system does not report is 0.
struct TMemoryStatus {
  TRatioValue Virtual;
  TRatioValue Physical;
  TRatioValue PageFile;
  TRatioValue CommitCharge;
  std::uint64_t ProcessMemory = 0;
};

class TSystemMemory {
 public:
  explicit TSystemMemory(platform::TSystemFiles files = {}) : FFiles(std::move(files)) {}
  void Update();
  // The figures of the last update.
  TMemoryStatus Status() const;

 private:
  const platform::TSystemFiles FFiles;
  mutable std::mutex FLock;
  TMemoryStatus FStatus;
};

// TCPU measures the processor: its name, logical processor count, page size and allocation
// granularity (read on the first update), and its frequency and usage (measured on each update).
//
// Frequency: on the first update the nominal "cpu MHz" of /proc/cpuinfo times one million; on
// later ones the time-stamp counter ticks since the previous update divided by the seconds of
// the steady clock since then. Usage: 1 − idle time / total time of all processors since the
// previous update (from /proc/stat), clamped to 0..1; 0 without a previous sample.
// Defaults when the system cannot tell: name "?", 1 processor, page size 4096, allocation
// granularity 65536 (on Linux the granularity of a mapping is the page size, used when known).
struct TCPUFigures {
  bool Initialized = false;
  std::string Name = "?";
  std::uint64_t LogicalProcessorCount = 1;
  std::uint64_t PageSize = 4096;
  std::uint64_t AllocationGranularity = 65536;
  double Frequency = 0;  // hertz
  double Usage = 0;      // 0 to 1
};

class TCPU {
 public:
  explicit TCPU(platform::TSystemFiles files = {}) : FFiles(std::move(files)) {}
  void Update();
  // The figures of the last update.
  TCPUFigures Figures() const;

 private:
  const platform::TSystemFiles FFiles;
  mutable std::mutex FLock;
  std::uint64_t FLastTimeStamp = 0;
  std::uint64_t FLastSteadyTick = 0;
  std::uint64_t FLastIdleTime = 0;
  std::uint64_t FLastTotalTime = 0;
  bool FHaveProcessorTimes = false;
  TCPUFigures FFigures;
};

// The process-wide instances, made (and first updated) on first use.
TSystemMemory& SystemMemory();
TCPU& CPU();

// "<name> <release>" from os-release and the kernel ("Debian GNU/Linux 12 (bookworm) 6.1.0-18-amd64"),
// "?" when nothing is known.
std::string OperatingSystemId(const platform::TSystemFiles& files = {});

// The eight lines of the State command: run count, this run's and the earlier runs' time, the
// file counters and the process memory (updated first), joined by line feeds.
std::string StateResponse(TApplicationStatistics& statistics);
std::string StateResponse(TApplicationStatistics& statistics, TSystemMemory& memory);

// The fourteen lines of the SystemInfo command, after updating the processor and memory figures.
std::string SystemInfoResponse();
std::string SystemInfoResponse(const platform::TSystemFiles& files, TCPU& cpu, TSystemMemory& memory);
