/*
 * Checks the parsers of Linux system texts against fixed strings, then queries the running
 * machine. The parsers take their text as an argument, so malformed input can be tried without a
 * matching host; the last test needs a real Linux with /proc and uses bounds where a value differs
 * between machines. The string lookups answer a missing key with an empty string, while the
 * numeric parsers return an empty optional, which keeps a real zero apart from a failure.
 */
#include "platform/system_info.h"

#include <gtest/gtest.h>

#include <optional>

using namespace platform;

TEST(PlatformSystemInfo, OsReleaseAndCpuInfoValues) {
  const std::string osRelease =
      "NAME=\"Debian GNU/Linux\"\nPRETTY_NAME='Debian GNU/Linux 12 (bookworm)'\nID=debian\n"
      "VARIANT=\"A \\\"quoted\\\" one\"\n";
  EXPECT_EQ(OsReleaseValue(osRelease, "PRETTY_NAME"), "Debian GNU/Linux 12 (bookworm)");
  EXPECT_EQ(OsReleaseValue(osRelease, "ID"), "debian");
  EXPECT_EQ(OsReleaseValue(osRelease, "VARIANT"), "A \"quoted\" one");
  EXPECT_EQ(OsReleaseValue(osRelease, "NAME_MISSING"), "");
  EXPECT_EQ(OsReleaseValue("garbage without equals", "NAME"), "");

  const std::string cpuInfo = "processor\t: 0\nmodel name\t: First CPU  \ncpu MHz\t\t: 3000.000\nmodel name : Second\n";
  // The first of two matching lines wins and its trailing spaces are trimmed. A key must match in
  // full, so "model" does not find "model name".
  EXPECT_EQ(CpuInfoValue(cpuInfo, "model name"), "First CPU");
  EXPECT_EQ(CpuInfoValue(cpuInfo, "cpu MHz"), "3000.000");
  EXPECT_EQ(CpuInfoValue(cpuInfo, "model"), "");
  EXPECT_EQ(CpuInfoValue("", "model name"), "");
}

TEST(PlatformSystemInfo, UptimeTexts) {
  const std::pair<const char*, std::optional<double>> cases[] = {
      {"12345.67 54321.00\n", 12345.67}, {"0.00 0.00", 0.0},     {"", std::nullopt},      {"\n", std::nullopt},
      {"abc 1.0", std::nullopt},         {"-5 1", std::nullopt}, {"12x 1", std::nullopt}, {"nan 1", std::nullopt}};
  for (const auto& [text, seconds] : cases) EXPECT_EQ(ParseUptimeSeconds(text), seconds) << text;
}

TEST(PlatformSystemInfo, ProcessorTimesTexts) {
  const auto times = ParseProcessorTimes("cpu  10 20 30 400 50 6 7 8 9 10\ncpu0 1 1 1 1\nintr 5\n");
  ASSERT_TRUE(times.has_value());
  // Idle is the fourth column plus the fifth, 400 + 50. Total sums the first eight: 10 + 20 + 30 +
  // 400 + 50 + 6 + 7 + 8 = 531.
  EXPECT_EQ(times->Idle, 450u);
  EXPECT_EQ(times->Total, 531u);  // guest columns are already part of user and nice
  const auto oldKernel = ParseProcessorTimes("cpu 1 2 3 4\n");
  ASSERT_TRUE(oldKernel.has_value());
  EXPECT_EQ(oldKernel->Idle, 4u);
  EXPECT_EQ(oldKernel->Total, 10u);
  for (const char* text : {"", "cpu0 1 2 3 4\n", "cpu 1 2 3\n", "cpu a b c d\n", "cpu 1 2 -3 4\n"})
    EXPECT_FALSE(ParseProcessorTimes(text).has_value()) << text;
}

TEST(PlatformSystemInfo, KilobyteValues) {
  const std::string text =
      "MemTotal:       16384 kB\nMemTotalish: 1 kB\nThreads:\t5\nBad: 12x kB\nHuge: 99999999999999999999 kB\n";
  // A kB value comes back in bytes, while a number without a unit, like Threads, is returned
  // unscaled.
  EXPECT_EQ(ParseKilobyteValue(text, "MemTotal"), 16384u * 1024);
  EXPECT_EQ(ParseKilobyteValue(text, "Threads"), 5u);
  EXPECT_EQ(ParseKilobyteValue(text, "Bad"), std::nullopt);
  // Twenty nines do not fit in 64 bits, so the parser must refuse them rather than wrap.
  EXPECT_EQ(ParseKilobyteValue(text, "Huge"), std::nullopt);
  EXPECT_EQ(ParseKilobyteValue(text, "Missing"), std::nullopt);
}

TEST(PlatformSystemInfo, LiveFacts) {
  EXPECT_FALSE(HostName().empty());
  EXPECT_EQ(KernelName(), "Linux");
  EXPECT_FALSE(KernelRelease().empty());
  EXPECT_GE(OnlineProcessorCount(), 1u);
  EXPECT_EQ(PageSize() % 4096, 0u);
  EXPECT_GT(AddressSpaceLimit(), 0u);
  const auto status = ReadSmallTextFile("/proc/self/status");
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(ParseKilobyteValue(*status, "VmData").has_value());
  EXPECT_FALSE(ReadSmallTextFile("/nonexistent/quorlin").has_value());
}
