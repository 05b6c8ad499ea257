/*
 * Checks the name=value lines that SystemInfoResponse builds, first on the running machine by
 * their shape, then on texts written into a test folder, where exact values can be demanded. In
 * the folder tests one TSystemFiles of paths goes to TCPU, TSystemMemory and the response, and
 * Lines() splits the answer so that a line is addressed by its index. The same cpu object has to
 * serve successive samples, since usage is a difference between two readings of the Stat text. A
 * text must therefore be rewritten before the next response or Update() call.
 */
#include "shell/system_info.h"

#include <gtest/gtest.h>

// GCC 12 reports a false -Wmaybe-uninitialized inside <regex> when built with sanitizers.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <regex>
#pragma GCC diagnostic pop

#include "tests/shell/test_folder.h"

namespace {

// getline drops the line feed and adds no empty line for text that ends in one, so a trailing line
// feed can't be seen in the result; the first test checks for it on the raw response instead.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

// System files of a test, all in its folder (missing until written).
platform::TSystemFiles TestFiles(const TTestFolder& folder) {
  platform::TSystemFiles files;
  files.OsRelease = folder.File("os-release");
  files.OsReleaseFallback = folder.File("os-release-fallback");
  files.Uptime = folder.File("uptime");
  files.CpuInfo = folder.File("cpuinfo");
  files.Stat = folder.File("stat");
  files.MemInfo = folder.File("meminfo");
  files.SelfStatus = folder.File("status");
  return files;
}

}  // namespace

TEST(SystemInfo, LinesOfThisMachineInOrder) {
  // The index in this table is the position of the line in the response. The folder tests use the
  // same positions as plain numbers, such as 5 for the usage, so a new or moved line changes them
  // as well.
  const std::vector<std::pair<const char*, const char*>> expected = {
      {"Computer Name", ".+"},
      {"OS Id", ".+"},
      {"OS Uptime", "([0-9,]+ (year|week|day)s?, )*[0-9]+:[0-5][0-9]:[0-5][0-9]\\.[0-9]{3}"},
      {"CPU Id", ".+"},
      {"CPU Threads", "[1-9][0-9,]*"},
      {"CPU Usage", "[0-9]{1,3}\\.[0-9]{2}%"},
      {"CPU Frequency", "[0-9,]+ Hz"},
      {"Event Timer Frequency", "1000000000 Hz"},
      {"Physical Memory Used", "[0-9.,]+ ([KMGTPE]iB|bytes?)"},
      {"Physical Memory Free", "[0-9.,]+ ([KMGTPE]iB|bytes?)"},
      {"Physical Memory Total", "[0-9.,]+ [KMGTPE]iB"},
      {"Commit Charge Used", "[0-9.,]+ ([KMGTPE]iB|bytes?)"},
      {"Commit Charge Free", "[0-9.,]+ ([KMGTPE]iB|bytes?)"},
      {"Commit Charge Total", "[0-9.,]+ [KMGTPE]iB"},
  };
  // Twice: the second answer measures the frequency and usage against the first.
  for (int round = 0; round < 2; ++round) {
    const std::string response = SystemInfoResponse();
    EXPECT_NE(response.back(), '\n');
    const auto lines = Lines(response);
    // Ends the test on a wrong count, because the loop below uses one index for both lists.
    ASSERT_EQ(lines.size(), expected.size()) << response;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      // regex_match has to cover the whole line, so extra text before the name or after the value
      // fails too.
      const std::string pattern = std::string(expected[i].first) + "=" + expected[i].second;
      EXPECT_TRUE(std::regex_match(lines[i], std::regex(pattern))) << lines[i];
    }
  }
  EXPECT_TRUE(CPU().Figures().Initialized);
  EXPECT_GT(SystemMemory().Status().Physical.Maximum, 0u);
  EXPECT_GT(SystemMemory().Status().ProcessMemory, 0u);
}

TEST(SystemInfo, FiguresFromSystemTexts) {
  TTestFolder folder;
  const platform::TSystemFiles files = TestFiles(folder);
  WriteWholeFile(files.OsRelease, "NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n");
  // 90061.5 seconds are one day (86400) and 3661.5 seconds, which gives the 1:01:01.500 expected
  // below.
  WriteWholeFile(files.Uptime, "90061.50 1000.00\n");
  // The two processors have different names to show that the first one is reported.
  WriteWholeFile(files.CpuInfo,
                 "processor\t: 0\nmodel name\t: Test CPU @ 2.40GHz\ncpu MHz\t\t: 2400.5\n\n"
                 "processor\t: 1\nmodel name\t: Other\n");
  // The total line adds up to 1000 ticks, 800 of them idle or I/O wait; the second sample is
  // measured against it.
  WriteWholeFile(files.Stat, "cpu  100 0 100 700 100 0 0 0 0 0\ncpu0 1 2 3 4\n");
  // In kB, 8388608 is 8 GiB and 2097152 is 2 GiB, so 6 GiB count as used. MemFree is only 10 kB so
  // that a result taken from it instead of MemAvailable would stand out.
  WriteWholeFile(files.MemInfo,
                 "MemTotal:        8388608 kB\nMemFree:     10 kB\nMemAvailable:    2097152 kB\n"
                 "CommitLimit:     12582912 kB\nCommitted_AS:    3145728 kB\n");
  WriteWholeFile(files.SelfStatus, "Name:\tquorlin\nVmSize:\t  204800 kB\nVmData:\t   10240 kB\n");

  TCPU cpu(files);
  TSystemMemory memory(files);
  auto lines = Lines(SystemInfoResponse(files, cpu, memory));
  ASSERT_EQ(lines.size(), 14u);
  // rfind with start 0 tests for a prefix only; the rest of the line is left open.
  EXPECT_EQ(lines[1].rfind("OS Id=Debian GNU/Linux 12 (bookworm) ", 0), 0u) << lines[1];
  EXPECT_EQ(lines[2], "OS Uptime=1 day, 1:01:01.500");
  EXPECT_EQ(lines[3], "CPU Id=Test CPU @ 2.40GHz");
  EXPECT_EQ(lines[5], "CPU Usage=0.00%");
  EXPECT_EQ(lines[6], "CPU Frequency=2,400,500,000 Hz");
  EXPECT_EQ(lines[8], "Physical Memory Used=6.00 GiB");
  EXPECT_EQ(lines[9], "Physical Memory Free=2.00 GiB");
  EXPECT_EQ(lines[10], "Physical Memory Total=8.00 GiB");
  EXPECT_EQ(lines[11], "Commit Charge Used=3.00 GiB");
  EXPECT_EQ(lines[12], "Commit Charge Free=9.00 GiB");
  EXPECT_EQ(lines[13], "Commit Charge Total=12.0 GiB");
  EXPECT_EQ(memory.Status().ProcessMemory, 10240u * 1024);
  EXPECT_EQ(memory.Status().Virtual.Used, 204800u * 1024);
  // The part of the commit charge beyond physical memory: limit 12 - 8 GiB, used 3 - 6 GiB (none).
  EXPECT_EQ(memory.Status().PageFile.Maximum, 4ull << 30);
  EXPECT_EQ(memory.Status().PageFile.Used, 0u);

  // Second sample: 200 more ticks, 50 of them idle (40 idle + 10 I/O wait).
  WriteWholeFile(files.Stat, "cpu  200 0 150 740 110 0 0 0 0 0\n");
  // A new TCPU here would have no earlier sample to compare with and would answer 0.00% again.
  lines = Lines(SystemInfoResponse(files, cpu, memory));
  // User time grew by 100 and system time by 50, so 150 of 200 ticks were busy.
  EXPECT_EQ(lines[5], "CPU Usage=75.00%");
  EXPECT_DOUBLE_EQ(cpu.Figures().Usage, 0.75);
  // A kernel without MemAvailable: free memory and caches count as available.
  WriteWholeFile(files.MemInfo, "MemTotal: 4194304 kB\nMemFree: 1048576 kB\nBuffers: 524288 kB\nCached: 524288 kB\n");
  memory.Update();
  // 1 GiB free, 0.5 GiB buffers and 0.5 GiB cached make 2 GiB available out of 4 GiB.
  EXPECT_EQ(memory.Status().Physical.Used, 2ull << 30);
  // The new text has no CommitLimit, and the 12 GiB of the earlier reading must not linger.
  EXPECT_EQ(memory.Status().CommitCharge.Maximum, 0u);

  // A counter that went backwards gives no usage rather than a wrong one.
  WriteWholeFile(files.Stat, "cpu  1 0 1 1 1 0 0 0 0 0\n");
  // The total falls from 1200 ticks to 4, a difference that would wrap to a huge number in
  // unsigned arithmetic.
  cpu.Update();
  EXPECT_EQ(cpu.Figures().Usage, 0.0);
}

TEST(SystemInfo, MissingOrMalformedTextsGiveUnknownOrZero) {
  TTestFolder folder;
  const platform::TSystemFiles files = TestFiles(folder);
  // The first pass runs with no files at all, the second with files whose values can't be read: no
  // colon, letters for digits, a negative size, a number beyond 64 bits. Both must give the same
  // answers.
  for (bool written : {false, true}) {
    if (written) {
      WriteWholeFile(files.Uptime, "up for a while\n");
      WriteWholeFile(files.CpuInfo, "model name\ncpu MHz : fast\n");
      WriteWholeFile(files.Stat, "cpu  a b c d\n");
      WriteWholeFile(files.MemInfo, "MemTotal: lots kB\nMemAvailable: -5 kB\nCommitLimit: 99999999999999999999 kB\n");
      WriteWholeFile(files.SelfStatus, "VmData:\n");
    }
    TCPU cpu(files);
    TSystemMemory memory(files);
    for (int round = 0; round < 2; ++round) {
      const auto lines = Lines(SystemInfoResponse(files, cpu, memory));
      ASSERT_EQ(lines.size(), 14u);
      EXPECT_EQ(lines[2], "OS Uptime=?");
      EXPECT_EQ(lines[3], "CPU Id=?");
      EXPECT_EQ(lines[5], "CPU Usage=0.00%");
      // Without a nominal speed the first answer knows no frequency; later ones measure it.
      if (round == 0) {
        EXPECT_EQ(lines[6], "CPU Frequency=0 Hz");
      }
      for (std::size_t i = 8; i < 14; ++i) EXPECT_EQ(lines[i].substr(lines[i].find('=')), "=0 bytes") << lines[i];
    }
    EXPECT_EQ(memory.Status().ProcessMemory, 0u);
    // These two must stay usable without any readable text.
    EXPECT_GE(cpu.Figures().LogicalProcessorCount, 1u);
    EXPECT_GE(cpu.Figures().PageSize, 4096u);
  }
}
