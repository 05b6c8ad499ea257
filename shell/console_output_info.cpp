/*
 * Shows messages, tables and questions on the console through TConsole, with colours from
 * ConsoleTheme. Confirmation turns the set of buttons into a list of allowed answers and a caption
 * text, prints the question once, then takes lines from FReader until one matches or the input
 * ends.
 */
#include "shell/console_output_info.h"

#include <cctype>
#include <iostream>
#include <vector>

#include "shell/console.h"
#include "shell/console_table.h"

namespace {

bool ReadStandardInputLine(std::string& line) { return static_cast<bool>(std::getline(std::cin, line)); }

// Compares byte by byte. The casts matter because std::tolower is undefined for negative values,
// which a plain char may hold for non-ASCII bytes.
bool EqualIgnoringCase(const std::string& left, const std::string& right) {
  if (left.size() != right.size()) return false;
  for (std::size_t i = 0; i < left.size(); ++i) {
    const auto a = static_cast<unsigned char>(left[i]);
    const auto b = static_cast<unsigned char>(right[i]);
    if (std::tolower(a) != std::tolower(b)) return false;
  }
  return true;
}

}  // namespace

// An empty std::function counts as false, so the default argument selects std::cin; calling an
// empty one would throw.
TConsoleOutputInfo::TConsoleOutputInfo(TConsoleLineReader reader)
    : FReader(reader ? std::move(reader) : TConsoleLineReader(ReadStandardInputLine)) {}

void TConsoleOutputInfo::AddCaption(const std::string& caption) { TConsole::WriteLine(caption); }

void TConsoleOutputInfo::AddMessage(const std::string& message, TMessageLevel level) {
  std::string text;
  if (level == TMessageLevel::mlDebug || level == TMessageLevel::mlFatalError)
    text = std::string(MessageLevelName(level)) + ": ";
  text += message;
  if (level == TMessageLevel::mlError || level == TMessageLevel::mlFatalError)
    TConsole::WriteErrorLine(text);
  else
    TConsole::WriteLine(text, ConsoleTheme().GetColorForMessageLevel(level));
}

void TConsoleOutputInfo::AddTable(const TTable& table) { TConsoleTable(table).WriteToConsole(); }

TDlgBtn TConsoleOutputInfo::Confirmation(const std::string& message, TDlgButtons buttons) {
  if (TConsole::IsRedirected()) return TDlgBtn::mbCancel;
  std::vector<TDlgBtn> allowed;
  std::string captions;
  // Walks the buttons in enumerator order, so a set of Yes and No gives "Yes|No" however the
  // caller combined the bits. The loop ends at mbClose, so a button added after it would not be
  // offered.
  for (unsigned value = 0; value <= static_cast<unsigned>(TDlgBtn::mbClose); ++value) {
    const auto button = static_cast<TDlgBtn>(value);
    if ((buttons & ButtonBit(button)) == 0) continue;
    if (!allowed.empty()) captions += '|';
    captions += ButtonCaption(button);
    allowed.push_back(button);
  }
  if (allowed.empty()) return TDlgBtn::mbCancel;  // nothing could be answered
  TConsole::WriteLine(message + " [" + captions + "]",
                      ConsoleTheme().GetColorForMessageLevel(TMessageLevel::mlConfirmation));
  std::string answer;
  while (FReader(answer)) {
    // std::getline removes only the line feed; with CR LF input "Yes\r" would otherwise match no
    // caption.
    if (!answer.empty() && answer.back() == '\r') answer.pop_back();
    for (TDlgBtn button : allowed)
      if (EqualIgnoringCase(answer, ButtonCaption(button))) return button;
    // The exception is built only for its text and is not thrown; the loop then reads the next
    // line without printing the question again.
    AddError(EParseError({captions}, answer).what());
  }
  return TDlgBtn::mbCancel;
}
