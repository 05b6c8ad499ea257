#include "shell/statistics.h"

#include <utility>

#include "shell/ini_file.h"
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

}  // namespace

TApplicationStatistics::TApplicationStatistics(TDIniFile* mainFile, TDIniFile* localFile, std::string productVersion)
    : FMainFile(mainFile), FLocalFile(localFile), FProductVersion(std::move(productVersion)) {
  FStartTime = MainTimer().GetValue();
  FSection.RunStatistics.TotalElapsedTimeInMs = 0;
  FSection.FileStatistics = GlobalFileStatistics.Get();
  if (FMainFile != nullptr) Load(*FMainFile);
  if (FLocalFile != nullptr) Load(*FLocalFile);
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
void TApplicationStatistics::Load(const TDIniFile& file) {
  ForEachCounter(FSection,
                 [&](const char* key, std::uint64_t& counter) { counter += file.ReadUInt64(SectionName, key, 0); });
}

void TApplicationStatistics::Save() {
  FSection.FileStatistics = GlobalFileStatistics.Get();
  FSection.RunStatistics.TotalElapsedTimeInMs = FEarlierRunsInMs;
  if (FLocalFile != nullptr) {
    FSection.RunStatistics.TotalElapsedTimeInMs += MainTimer().TicksToMilliseconds(GetElapsedTime());
    FLocalFile->WriteString(SectionName, "Version", FProductVersion);
    ForEachCounter(std::as_const(FSection),
                   [&](const char* key, std::uint64_t counter) { FLocalFile->WriteUInt64(SectionName, key, counter); });
  }
  if (FMainFile != nullptr) FMainFile->EraseSection(SectionName);
}

std::uint64_t TApplicationStatistics::GetElapsedTime() {
  const std::uint64_t elapsed = MainTimer().IntervalFrom(FStartTime);
  FElapsedTime.store(elapsed, std::memory_order_relaxed);
  return elapsed;
}
