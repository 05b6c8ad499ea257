// Test helpers: a fresh temporary folder removed afterwards, and an output that records messages.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "shell/output_info.h"

class TTestFolder {
 public:
  TTestFolder() {
    // This is null while no test runs, so a folder can be created only inside a test, not as a
    // global object.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    FPath = std::filesystem::temp_directory_path() / ("quorlin-" + std::string(info->test_suite_name()) + "-" +
                                                      info->name() + "-" + std::to_string(std::random_device{}()));
    // Clears what an earlier run may have left should the random number repeat.
    std::filesystem::remove_all(FPath);
    std::filesystem::create_directories(FPath);
  }
  ~TTestFolder() {
    std::error_code error;
    // The overload with an error code does not throw on a file system error, which in a destructor
    // would end the program.
    std::filesystem::remove_all(FPath, error);
  }
  std::string File(const std::string& relative) const { return (FPath / relative).string(); }

 private:
  std::filesystem::path FPath;
};

// A file that cannot be opened gives an empty string, the same as an empty file.
inline std::string ReadWholeFile(const std::string& name) {
  std::ifstream stream(name, std::ios::binary);
  std::ostringstream text;
  text << stream.rdbuf();
  return text.str();
}

// Replaces existing content. The temporary stream closes at the end of its statement, so the text
// can be read on return.
inline void WriteWholeFile(const std::string& name, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(name).parent_path());
  std::ofstream(name, std::ios::binary) << text;
}

// Records every message while it is the common output.
class TRecordingOutput : public IOutputInfo {
 public:
  // Nested recorders must end in reverse order, since each puts back the output it found.
  TRecordingOutput() : FPrevious(CommonOutput) { CommonOutput = this; }
  ~TRecordingOutput() override { CommonOutput = FPrevious; }
  void AddCaption(const std::string&) override {}
  void AddMessage(const std::string& message, TMessageLevel level) override { Messages.emplace_back(level, message); }
  void AddTable(const TTable&) override {}
  // Questions are answered with Cancel and not recorded.
  TDlgBtn Confirmation(const std::string&, TDlgButtons) override { return TDlgBtn::mbCancel; }

  std::vector<std::pair<TMessageLevel, std::string>> Messages;

 private:
  IOutputInfo* FPrevious;
};
