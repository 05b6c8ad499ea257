// Runs the built program as a GUI would: pipes on its standard streams, fresh data folders.
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/child_process.h"

using namespace std::chrono_literals;

// A test first makes a TempHome, whose environment points the program's configuration, state and
// home at one new folder. RunProgram runs the program there to its end and returns what it
// gathered as a RunResult, whose texts Lines and Count take apart for the checks. TempHome must
// outlive the run, as its destructor removes the folder.
inline std::string ProgramPath() { return std::string(QUORLIN_BINARY_DIR) + "/quorlin"; }

// A temporary folder that holds the program's configuration and state folders for one test.
class TempHome {
 public:
  TempHome() {
    // An array, not a pointer to a literal: mkdtemp writes the chosen name over the six X's in
    // place.
    char pattern[] = "/tmp/quorlin-e2e-XXXXXX";
    FPath = mkdtemp(pattern);
  }
  ~TempHome() {
    std::error_code error;
    // The overload with an error code reports a failed removal there instead of throwing, which in
    // a destructor would end the test program.
    std::filesystem::remove_all(FPath, error);
  }
  const std::string& Path() const { return FPath; }
  std::vector<std::string> Environment() const {
    return {"XDG_CONFIG_HOME=" + FPath + "/config", "XDG_STATE_HOME=" + FPath + "/state", "HOME=" + FPath, "LANG=C",
            "LC_ALL=C"};
  }
  std::string WriteFile(const std::string& name, const std::string& content) const {
    std::string fileName = FPath + "/" + name;
    // The unnamed stream closes at the end of this statement, so the content is written before the
    // name is returned.
    std::ofstream(fileName, std::ios::binary) << content;
    return fileName;
  }

 private:
  std::string FPath;
};

struct RunResult {
  std::string Output;
  std::string Errors;
  // Empty when the program had not ended within the timeout.
  std::optional<int> ExitCode;
};

// Starts the program with the arguments, writes the input, closes it and collects everything.
inline RunResult RunProgram(const TempHome& home, const std::vector<std::string>& arguments, const std::string& input,
                            std::chrono::milliseconds timeout = 10s) {
  std::vector<std::string> argv{ProgramPath()};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  platform::ChildProcess process(argv, home.Environment(), home.Path());
  process.Write(input);
  // The end of input also ends a run whose input has no "quit".
  process.CloseInput();
  RunResult result;
  result.Output = process.ReadAllOutput(timeout);
  result.Errors = process.ReadAllErrors(1s);
  result.ExitCode = process.Wait(timeout);
  return result;
}

inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // A final newline adds no empty line: "a\nb" and "a\nb\n" both give two, while "a\n\nb" gives
  // three and an empty text none.
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

inline int Count(const std::string& text, const std::string& part) {
  int count = 0;
  // Going on one character after each match counts overlapping ones too: "aa" is found twice in
  // "aaa".
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}
