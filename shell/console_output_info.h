// The common output of the console program: messages by level, tables and confirmations on
// the console.
#pragma once
#include <functional>
#include <string>

#include "shell/output_info.h"

// Reads one line of the user's answer; false at the end of input.
using TConsoleLineReader = std::function<bool(std::string& line)>;

// Messages go to standard output in their level's colour, errors and fatal errors to standard
// error; only debug and fatal messages carry a prefix ("Debug: ", "Fatal Error: "). The console
// shows every level: filtering by level is the log's business.
class TConsoleOutputInfo : public IOutputInfo {
 public:
  // The reader answers confirmations; by default a line of std::cin.
  explicit TConsoleOutputInfo(TConsoleLineReader reader = {});

  void AddCaption(const std::string& caption) override;
  void AddMessage(const std::string& message, TMessageLevel level) override;
  void AddTable(const TTable& table) override;
  // Asks "message [Caption1|Caption2…]" until the answer equals one allowed caption (any letter
  // case); answers mbCancel at once, without output, when standard output is redirected, and
  // mbCancel when the input ends.
  TDlgBtn Confirmation(const std::string& message, TDlgButtons buttons) override;

 private:
  TConsoleLineReader FReader;
};
