#include "shell/statistics.h"

#include <utility>

#include "platform/files.h"
#include "shell/ini_file.h"
#include "shell/log.h"
#include "support/main_timer.h"

namespace {

// The six stored counters with their keys.
template <typename TSectionRef, typename TVisit>
void ForEachCounter(TSectionRef& section, TVisit visit) {
  visit("RunCount", section.RunStatistics.Count);
  visit("RunTime", section.RunStatistics.TotalElapsedTimeInMs);
  visit("ReadCount", section.FileStatistics.ReadCount);
  visit("ReadBytes", section.FileStatistics.ReadBytes);
  visit("WriteCount", section.FileStatistics.WriteCount);
  visit("WriteBytes", section.FileStatistics.WriteBytes);
}

TFileStatistics Sum(const TFileStatistics& left, const TFileStatistics& right) {
  return {left.ReadCount + right.ReadCount, left.WriteCount + right.WriteCount, left.ReadBytes + right.ReadBytes,
          left.WriteBytes + right.WriteBytes};
}

}  // namespace

TApplicationStatistics::TApplicationStatistics(TDIniFile* mainFile, TDIniFile* localFile, std::string productVersion,
                                               std::chrono::milliseconds lockWait)
    : FMainFile(mainFile), FLocalFile(localFile), FProductVersion(std::move(productVersion)), FLockWait(lockWait) {
  FStartTime = MainTimer().GetValue();
  const TFileStatistics ownFiles = GlobalFileStatistics.Get();
  FStoredAtLoad = Stored();
  FSection = FStoredAtLoad;
  FSection.FileStatistics = Sum(FSection.FileStatistics, ownFiles);
  FEarlierRunsInMs = FSection.RunStatistics.TotalElapsedTimeInMs;
  FTotalElapsedTime = MainTimer().MillisecondsToTicks(FEarlierRunsInMs);
  GlobalFileStatistics.Set(FSection.FileStatistics);
  FSection.RunStatistics.Count += 1;
  FRunFirstTime = FSection.RunStatistics.Count < 2;
}

TApplicationStatistics::~TApplicationStatistics() {
  try {
    Save();
  } catch (...) {
    // Only an out-of-memory failure can reach here; the statistics of this run are then lost.
  }
}

// A missing or malformed key adds nothing, so counters of this process are never counted twice.
TSection TApplicationStatistics::Stored() const {
  TSection stored;
  for (const TDIniFile* file : {FMainFile, FLocalFile}) {
    if (file == nullptr) continue;
    ForEachCounter(stored,
                   [&](const char* key, std::uint64_t& counter) { counter += file->ReadUInt64(SectionName, key, 0); });
  }
  return stored;
}

// Other instances of the program may have saved since this one loaded, so the counters are not
// simply written back: under a lock between processes, the files are read again and this run's
// share (one run, its time, its file counts) is added to what they hold now.
void TApplicationStatistics::Save() {
  TDIniFile* const lockedFile = FLocalFile != nullptr ? FLocalFile : FMainFile;
  if (lockedFile == nullptr) return;
  const std::string lockName = lockedFile->FileName() + ".lock";
  const platform::FileLock lock(lockName, FLockWait);
  if (lock.Busy()) {
    GlobalLog("Run statistics not saved: another instance of the program held \"" + lockName + "\" for " +
                  std::to_string(FLockWait.count()) + " ms (a stopped or hung process?); this run is not counted.",
              TMessageLevel::mlWarning);
    return;
  }
  for (TDIniFile* file : {FMainFile, FLocalFile})
    if (file != nullptr) file->Reload();
  const TFileStatistics files = GlobalFileStatistics.Get();
  TSection section = Stored();
  section.RunStatistics.Count += 1;
  section.FileStatistics.ReadCount += files.ReadCount - FStoredAtLoad.FileStatistics.ReadCount;
  section.FileStatistics.WriteCount += files.WriteCount - FStoredAtLoad.FileStatistics.WriteCount;
  section.FileStatistics.ReadBytes += files.ReadBytes - FStoredAtLoad.FileStatistics.ReadBytes;
  section.FileStatistics.WriteBytes += files.WriteBytes - FStoredAtLoad.FileStatistics.WriteBytes;
  if (FLocalFile != nullptr) {
    section.RunStatistics.TotalElapsedTimeInMs += MainTimer().TicksToMilliseconds(GetElapsedTime());
    FLocalFile->WriteString(SectionName, "Version", FProductVersion);
    ForEachCounter(std::as_const(section),
                   [&](const char* key, std::uint64_t counter) { FLocalFile->WriteUInt64(SectionName, key, counter); });
    FLocalFile->Save();
  }
  if (FMainFile != nullptr && FMainFile->SectionExists(SectionName)) {
    FMainFile->EraseSection(SectionName);
    FMainFile->Save();
  }
  FSection = section;
}

std::uint64_t TApplicationStatistics::GetElapsedTime() {
  const std::uint64_t elapsed = MainTimer().IntervalFrom(FStartTime);
  FElapsedTime.store(elapsed, std::memory_order_relaxed);
  return elapsed;
}
