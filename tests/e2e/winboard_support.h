// Helpers for talking the WinBoard protocol (CECP) to the built program as an interface does: a
// session that has been told "xboard", whose replies are read with deadlines, and the kinds of
// lines the engine writes.
//
// "ping N" marks the end of a command's reply: the engine executes the lines in order, so every
// line a command writes comes before "pong N".
#pragma once
#include <algorithm>
#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "uci_support.h"

using TLines = std::vector<std::string>;

inline bool IsThinkingLine(const std::string& line) {
  return !line.empty() && std::isdigit(static_cast<unsigned char>(line[0]));
}
inline bool IsMoveLine(const std::string& line) { return line.rfind("move ", 0) == 0; }
inline bool IsInfoLine(const std::string& line) { return line.rfind("# ", 0) == 0; }

// The first move of a thinking line's variation.
inline std::string FirstMoveOf(const std::string& line) {
  std::size_t at = 0;
  for (int field = 0; field < 4 && at != std::string::npos; ++field) at = line.find(' ', at + 1);
  if (at == std::string::npos) return {};
  return line.substr(at + 1, line.find(' ', at + 1) - at - 1);
}

// The depth of a thinking line.
inline int DepthOf(const std::string& line) { return std::stoi(line.substr(0, line.find(' '))); }

// One engine process that has been told "xboard". Book moves come at once, without a search, and
// most tests want searches: the book is switched off unless the session replays an interface.
class TWinBoardSession {
 public:
  static constexpr bool KeepTheBook = true;
  explicit TWinBoardSession(bool keepTheBook = false) : FProcess({ProgramPath()}, FHome.Environment(), FHome.Path()) {
    std::optional<std::string> line;
    while ((line = FProcess.ReadLine(10s)) && line->find("Initialization sequence done") == std::string::npos) {
    }
    EXPECT_TRUE(line.has_value()) << "no start-up";
    Send("xboard");
    if (!keepTheBook) Send("option Own Book=0");
  }
  ~TWinBoardSession() {
    Send("quit");
    FProcess.CloseInput();
    EXPECT_EQ(FProcess.Wait(10s), 0);
  }

  void Send(const std::string& line) { FProcess.Write(line + "\n"); }

  // Every line up to and including the first that satisfies the test; the test fails when none
  // comes within the time.
  TLines ReadUntil(const std::function<bool(const std::string&)>& test, std::chrono::milliseconds timeout = 10s) {
    TLines lines;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      std::optional<std::string> line = left.count() > 0 ? FProcess.ReadLine(left) : std::nullopt;
      if (!line) {
        ADD_FAILURE() << "timed out; read so far:\n" << Joined(lines);
        return lines;
      }
      lines.push_back(*line);
      if (test(*line)) return lines;
    }
  }

  // The lines written before the engine answers a ping sent now.
  TLines Sync(std::chrono::milliseconds timeout = 10s) {
    const std::string pong = "pong " + std::to_string(++FPing);
    Send("ping " + std::to_string(FPing));
    TLines lines = ReadUntil([&](const std::string& line) { return line == pong; }, timeout);
    if (!lines.empty() && lines.back() == pong) lines.pop_back();
    return lines;
  }

  // What one command answers.
  TLines Reply(const std::string& command) {
    Send(command);
    return Sync();
  }

  // Sends the command and reads up to the engine's move; returns the move.
  std::string MoveAfter(const std::string& command, std::chrono::milliseconds timeout = 20s) {
    Send(command);
    TLines lines = ReadUntil(IsMoveLine, timeout);
    return lines.empty() || !IsMoveLine(lines.back()) ? std::string() : lines.back().substr(5);
  }

  static std::string Joined(const TLines& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
  }

 private:
  TempHome FHome;
  platform::ChildProcess FProcess;
  int FPing = 0;
};

inline TLines Without(TLines lines, const std::function<bool(const std::string&)>& unwanted) {
  lines.erase(std::remove_if(lines.begin(), lines.end(), unwanted), lines.end());
  return lines;
}
