// The argument "bench", as engine-testing frameworks (OpenBench) run the engine: the strong
// search's benchmark, whose last line "N nodes M nps" carries the strong signature, exit code 0,
// and standard input never read.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "engine/search_bench.h"
#include "platform/child_process.h"
#include "tests/e2e/e2e_support.h"

namespace {

// The digits of the text, or "" when it holds anything else (or nothing).
std::string Digits(const std::string& text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos ? text : "";
}

// The strong signature as quorlin-bench counts it.
std::string StrongSignature() {
  platform::ChildProcess tool({std::string(QUORLIN_BINARY_DIR) + "/tools/bench/quorlin-bench", "--search", "strong"});
  const std::string report = tool.ReadAllOutput(300s);
  EXPECT_EQ(tool.Wait(10s), 0);
  const std::size_t at = report.find("\nTotal nodes: ");
  if (at == std::string::npos) return "";
  return Digits(report.substr(at + 14, report.find('\n', at + 1) - at - 14));
}

TEST(BenchE2E, EndsWithTheStrongSignature) {
  TempHome home;
  const std::string signature = StrongSignature();
  // Standard input stays open: a program that read it would wait for ever.
  platform::ChildProcess program({ProgramPath(), "bench"}, home.Environment(), home.Path());
  const std::string output = program.ReadAllOutput(300s);
  EXPECT_EQ(program.Wait(10s), 0);
  EXPECT_EQ(program.ReadAllErrors(1s), "");
  const std::vector<std::string> lines = Lines(output);
  ASSERT_FALSE(lines.empty());
  // "N nodes M nps", both numbers whole.
  const std::string& last = lines.back();
  const std::size_t nodes = last.find(" nodes "), nps = last.rfind(" nps");
  ASSERT_TRUE(nodes != std::string::npos && nps != std::string::npos && nps + 4 == last.size()) << output;
  EXPECT_NE(signature, "");
  EXPECT_EQ(Digits(last.substr(0, nodes)), signature) << last;
  const std::string rate = Digits(last.substr(nodes + 7, nps - nodes - 7));
  EXPECT_TRUE(!rate.empty() && rate != "0") << last;
  // One line for each position before it.
  EXPECT_EQ(Count(output, "  depth "), static_cast<int>(BenchPositions().size())) << output;
}

// Ctrl+C: the benchmark stops after the position in progress, without the line of the total, and
// the exit code says it did not finish.
TEST(BenchE2E, ASignalStopsItWithoutATotal) {
  TempHome home;
  platform::ChildProcess program({ProgramPath(), "bench"}, home.Environment(), home.Path());
  // Once the program writes, signals are its own to handle.
  ASSERT_TRUE(program.ReadLine(60s));
  program.Kill(SIGINT);
  const std::string output = program.ReadAllOutput(300s);
  EXPECT_EQ(program.Wait(10s), 1);
  EXPECT_EQ(output.find(" nps"), std::string::npos) << output;
  EXPECT_EQ(program.ReadAllErrors(1s), "Fatal Error: The benchmark was stopped before its end.\n");
}

}  // namespace
