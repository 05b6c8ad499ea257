/*
 * Samples memory and processor figures from system text files and counters, and formats them as
 * "name=value" lines. Each Update reads its sources and stores the result under a mutex, while
 * Status and Figures hand out copies, so a reader gets figures of one update. Processor frequency
 * and usage are differences between two updates, so they depend on when Update was last called.
 * The response functions update first, then format from the copies.
 */
#include "shell/system_info.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "platform/clock.h"
#include "shell/statistics.h"
#include "support/byte_size.h"
#include "support/format.h"
#include "support/main_timer.h"

namespace {

// A file that cannot be read counts as empty text, so callers fall back to their defaults instead
// of handling an error.
std::string FileText(const std::string& path) { return platform::ReadSmallTextFile(path).value_or(std::string()); }

std::uint64_t Clamped(std::uint64_t value, std::uint64_t maximum) { return std::min(value, maximum); }

// "12.34" for 0.1234.
std::string Percent(double ratio) {
  // Working in whole hundredths of a percent keeps the leading zero of the fraction: 0.0005 gives
  // 5, shown as "0.05", and 1 gives "100.00".
  const auto hundredths = static_cast<std::uint64_t>(std::llround(std::clamp(ratio, 0.0, 1.0) * 10000));
  const std::uint64_t fraction = hundredths % 100;
  return std::to_string(hundredths / 100) + "." + static_cast<char>('0' + fraction / 10) +
         static_cast<char>('0' + fraction % 10);
}

// Lines of "name=value" joined by line feeds, no line feed after the last.
class TResponse {
 public:
  void Add(const char* name, const std::string& value) {
    if (!FText.empty()) FText += '\n';
    FText += name;
    FText += '=';
    FText += value;
  }
  std::string Text() const { return FText; }

 private:
  std::string FText;
};

}  // namespace

// The files are read and the figures computed before the lock is taken, so Status waits only for
// the final assignment.
void TSystemMemory::Update() {
  const std::string memInfo = FileText(FFiles.MemInfo);
  const std::string status = FileText(FFiles.SelfStatus);
  auto value = [](const std::string& text, const char* key) {
    return platform::ParseKilobyteValue(text, key).value_or(0);
  };
  TRatioValue physical;
  physical.Maximum = value(memInfo, "MemTotal");
  // Kernels before 3.14 have no MemAvailable: free memory plus the caches is the nearest estimate.
  const auto reported = platform::ParseKilobyteValue(memInfo, "MemAvailable");
  const std::uint64_t available =
      reported ? *reported : value(memInfo, "MemFree") + value(memInfo, "Buffers") + value(memInfo, "Cached");
  // Clamping keeps the unsigned subtraction from wrapping when more memory is reported available
  // than installed, for instance when MemTotal is missing and counts as 0.
  physical.Used = physical.Maximum - Clamped(available, physical.Maximum);
  TRatioValue commit;
  commit.Maximum = value(memInfo, "CommitLimit");
  commit.Used = value(memInfo, "Committed_AS");
  TRatioValue pageFile;
  // With a commit limit of 24 GB over 16 GB of physical memory the maximum is 8 GB; with 13 GB
  // committed and 10 GB in use, 3 GB count as used. Both differences stop at 0.
  pageFile.Maximum = commit.Maximum > physical.Maximum ? commit.Maximum - physical.Maximum : 0;
  pageFile.Used = Clamped(commit.Used > physical.Used ? commit.Used - physical.Used : 0, pageFile.Maximum);
  const TRatioValue virtualMemory{value(status, "VmSize"), platform::AddressSpaceLimit()};

  std::lock_guard lock(FLock);
  // The order must match the members of TMemoryStatus, as the values are assigned by position.
  FStatus = {virtualMemory, physical, pageFile, commit, value(status, "VmData")};
}

TMemoryStatus TSystemMemory::Status() const {
  std::lock_guard lock(FLock);
  return FStatus;
}

void TCPU::Update() {
  // Both counters are read side by side, before the slower file read, so that their differences
  // cover nearly the same interval.
  const std::uint64_t timeStamp = platform::TimeStampCounter();
  const std::uint64_t steadyTick = platform::PerformanceCounter();
  const auto times = platform::ParseProcessorTimes(FileText(FFiles.Stat));

  std::lock_guard lock(FLock);
  TCPUFigures& figures = FFigures;
  // The first update has no earlier sample to compare with, so it reads the lasting facts and
  // takes the nominal frequency; usage stays 0.
  if (!figures.Initialized) {
    const std::string cpuInfo = FileText(FFiles.CpuInfo);
    const std::string name = platform::CpuInfoValue(cpuInfo, "model name");
    figures.Name = name.empty() ? "?" : name;
    if (const std::uint64_t count = platform::OnlineProcessorCount(); count > 0) figures.LogicalProcessorCount = count;
    if (const std::uint64_t size = platform::PageSize(); size > 0)
      figures.PageSize = figures.AllocationGranularity = size;
    double megahertz = 0;
    const std::string nominal = platform::CpuInfoValue(cpuInfo, "cpu MHz");
    // A text that is missing or does not start with a number leaves the frequency at 0; "2400.000"
    // gives 2.4e9 hertz.
    if (std::from_chars(nominal.data(), nominal.data() + nominal.size(), megahertz).ec != std::errc()) megahertz = 0;
    figures.Frequency = std::isfinite(megahertz) && megahertz > 0 ? megahertz * 1e6 : 0;
    figures.Usage = 0;
    figures.Initialized = true;
  } else {
    const std::uint64_t nanoseconds = steadyTick - FLastSteadyTick;
    // 3,000,000 ticks in 1,000,000 ns give 3e9 hertz. Without a time stamp or elapsed time the
    // previous frequency stays.
    if (timeStamp != 0 && nanoseconds > 0)
      figures.Frequency = static_cast<double>(timeStamp - FLastTimeStamp) * 1e9 / static_cast<double>(nanoseconds);
    figures.Usage = 0;
    // Usage needs two successive readable samples and a total that has grown; otherwise it is 0.
    // If the total grew by 400 and idle by 300, usage is 0.25. An idle counter that went back
    // counts as no idle time rather than wrapping.
    if (times && FHaveProcessorTimes && times->Total > FLastTotalTime) {
      const double idle = static_cast<double>(times->Idle - std::min(times->Idle, FLastIdleTime));
      const double total = static_cast<double>(times->Total - FLastTotalTime);
      figures.Usage = std::clamp(1.0 - idle / total, 0.0, 1.0);
    }
  }
  // Stored on the first update too, since the next one measures from here. After a failed read of
  // the processor times the flag is false, so the next update reports usage 0 as well.
  FLastTimeStamp = timeStamp;
  FLastSteadyTick = steadyTick;
  FHaveProcessorTimes = times.has_value();
  if (times) {
    FLastIdleTime = times->Idle;
    FLastTotalTime = times->Total;
  }
}

TCPUFigures TCPU::Figures() const {
  std::lock_guard lock(FLock);
  return FFigures;
}

TSystemMemory& SystemMemory() {
  static TSystemMemory memory;
  // The static initializer runs Update exactly once, even when several threads call first; later
  // calls return the figures as last updated.
  static const bool updated = (memory.Update(), true);
  (void)updated;
  return memory;
}

// Nothing is updated here: until the first TCPU::Update the figures are the defaults of
// TCPUFigures.
TCPU& CPU() {
  static TCPU cpu;
  return cpu;
}

std::string OperatingSystemId(const platform::TSystemFiles& files) {
  std::string osRelease = FileText(files.OsRelease);
  // The fallback is also used when the first file exists but is empty.
  if (osRelease.empty()) osRelease = FileText(files.OsReleaseFallback);
  std::string name = platform::OsReleaseValue(osRelease, "PRETTY_NAME");
  if (name.empty()) name = platform::OsReleaseValue(osRelease, "NAME");
  if (name.empty()) name = platform::KernelName();
  const std::string release = platform::KernelRelease();
  // The separating space is added only when there is a name; a release alone stands by itself.
  if (!release.empty()) name += name.empty() ? release : " " + release;
  return name.empty() ? "?" : name;
}

std::string StateResponse(TApplicationStatistics& statistics) { return StateResponse(statistics, SystemMemory()); }

std::string StateResponse(TApplicationStatistics& statistics, TSystemMemory& memory) {
  memory.Update();
  const TMainTimer& timer = MainTimer();
  // One copy serves all four file lines. These counts include earlier runs, because
  // TApplicationStatistics starts the global counters from the stored totals.
  const TFileStatistics files = GlobalFileStatistics.Get();
  TResponse response;
  response.Add("Run Count", FormatThousands(statistics.Section().RunStatistics.Count));
  response.Add("Now Run Time", FormatDuration(timer.TicksToMilliseconds(statistics.GetElapsedTime())));
  // This is the time of earlier runs only, whereas the run count above already includes the
  // current run.
  response.Add("Total Run Time", FormatDuration(timer.TicksToMilliseconds(statistics.TotalElapsedTime())));
  response.Add("I/O Read Count", FormatThousands(files.ReadCount));
  response.Add("I/O Read Bytes", FormatByteSize(files.ReadBytes));
  response.Add("I/O Write Count", FormatThousands(files.WriteCount));
  response.Add("I/O Write Bytes", FormatByteSize(files.WriteBytes));
  response.Add("Process memory", FormatByteSize(memory.Status().ProcessMemory));
  return response.Text();
}

std::string SystemInfoResponse() { return SystemInfoResponse({}, CPU(), SystemMemory()); }

// The files given here serve only the uptime and the system name; cpu and memory read the paths
// they were constructed with.
std::string SystemInfoResponse(const platform::TSystemFiles& files, TCPU& cpu, TSystemMemory& memory) {
  cpu.Update();
  memory.Update();
  const std::string hostName = platform::HostName();
  const auto uptime = platform::ParseUptimeSeconds(FileText(files.Uptime));
  // Used, free and total are taken from one copy, so they fit together even if another thread
  // updates meanwhile.
  const TMemoryStatus status = memory.Status();
  const TRatioValue& physical = status.Physical;
  const TRatioValue& commit = status.CommitCharge;
  const TCPUFigures processor = cpu.Figures();
  TResponse response;
  response.Add("Computer Name", hostName.empty() ? "?" : hostName);
  response.Add("OS Id", OperatingSystemId(files));
  // Seconds are rounded to milliseconds: 12.34 gives 12340. An unknown uptime shows "?" rather
  // than a zero duration.
  response.Add("OS Uptime",
               uptime ? FormatDuration(static_cast<std::uint64_t>(std::llround(*uptime * 1000))) : std::string("?"));
  response.Add("CPU Id", processor.Name);
  response.Add("CPU Threads", FormatThousands(processor.LogicalProcessorCount));
  // This covers the time since the previous update of cpu, whoever made it, and is "0.00%" on the
  // first.
  response.Add("CPU Usage", Percent(processor.Usage) + "%");
  response.Add("CPU Frequency", FormatThousands(static_cast<std::uint64_t>(std::llround(processor.Frequency))) + " Hz");
  response.Add("Event Timer Frequency", std::to_string(MainTimer().Frequency()) + " Hz");
  response.Add("Physical Memory Used", FormatByteSize(physical.Used));
  response.Add("Physical Memory Free", FormatByteSize(physical.Free()));
  response.Add("Physical Memory Total", FormatByteSize(physical.Maximum));
  response.Add("Commit Charge Used", FormatByteSize(commit.Used));
  response.Add("Commit Charge Free", FormatByteSize(commit.Free()));
  response.Add("Commit Charge Total", FormatByteSize(commit.Maximum));
  return response.Text();
}
