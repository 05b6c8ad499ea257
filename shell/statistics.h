// Run statistics kept across runs in the configuration files.
#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>

#include "support/file_statistics.h"

class TDIniFile;

struct TRunStatistics {
  std::uint64_t Count = 0;
  std::uint64_t TotalElapsedTimeInMs = 0;
};

// The stored counters.
struct TSection {
  TRunStatistics RunStatistics;
  TFileStatistics FileStatistics;
};

// TApplicationStatistics counts the program's runs, their total run time and the file counters.
//
// Creation loads the section "Statistics" from the main and then the local configuration file
// (each when given, that is when the object exists, whether or not its file is on disk yet) and
// adds the stored numbers up; the process's file counters then continue from the stored totals.
// Destruction saves, under a lock between processes (a ".lock" file beside the local file): both
// files are read again, this run's share (one run, its run time, the file counts since loading)
// is added to what they hold now, the six counters and "Version" go to the local file, the
// section is erased from the main file, and both files are written at once. Several instances
// of the program saving at the same time therefore each add their run. Statistics written by
// older runs into the main file move to the local file on the first run that has both.
// The lock is waited for at most a given time (DefaultLockWait): an instance that hangs or was
// stopped while it held the lock must not hang every later program's end. When another holder
// keeps it that long, this run's share is not added, the files are left as they are, and the log
// says so with a warning. A file is written whole through a temporary file renamed over it
// (TDIniFile::Save), so it is never lost or cut short.
//
// The configuration files must outlive this object; they are written when they are released.
class TApplicationStatistics {
 public:
  static constexpr const char* SectionName = "Statistics";

  static constexpr std::chrono::milliseconds DefaultLockWait{2000};

  TApplicationStatistics(TDIniFile* mainFile, TDIniFile* localFile, std::string productVersion,
                         std::chrono::milliseconds lockWait = DefaultLockWait);
  ~TApplicationStatistics();
  TApplicationStatistics(const TApplicationStatistics&) = delete;
  TApplicationStatistics& operator=(const TApplicationStatistics&) = delete;

  const TSection& Section() const noexcept { return FSection; }
  bool RunFirstTime() const noexcept { return FRunFirstTime; }
  std::uint64_t StartTime() const noexcept { return FStartTime; }
  // Main-timer ticks since creation (also kept as the last elapsed time).
  std::uint64_t GetElapsedTime();
  std::uint64_t ElapsedTime() const noexcept { return FElapsedTime.load(std::memory_order_relaxed); }
  // Main-timer ticks of all earlier runs.
  std::uint64_t TotalElapsedTime() const noexcept { return FTotalElapsedTime; }

 private:
  // The counters stored in the two files, added up.
  TSection Stored() const;
  void Save();

  TDIniFile* const FMainFile;
  TDIniFile* const FLocalFile;
  const std::string FProductVersion;
  const std::chrono::milliseconds FLockWait;
  TSection FSection;
  bool FRunFirstTime = true;
  std::uint64_t FStartTime = 0;
  std::atomic<std::uint64_t> FElapsedTime{0};
  std::uint64_t FTotalElapsedTime = 0;
  std::uint64_t FEarlierRunsInMs = 0;
  TSection FStoredAtLoad;
};
