/*
 * Text passes through two layers, each with its own FText: the base layer collects the block for
 * the debug log, the derived one writes to the console or joins pieces into whole lines for a
 * pipe. StartWrite takes the lock and StopWrite logs, flushes and releases it, so the two must be
 * paired. The colour choice and the UCI score text are helpers that use neither buffer.
 */
#include "protocols/protocol_engine_output.h"

#include "shell/console.h"
#include "shell/log.h"

void TLoggedEngineOutput::StopWrite() {
  // A block that wrote nothing (an outer block whose inner ones were logged already, or a tick
  // with nothing to say) leaves no entry.
  if (FText.empty() || !GlobalLogs(TMessageLevel::mlDebug)) return;
  // An inner block logs what the outer one has collected so far too; clearing keeps the outer
  // StopWrite from logging it again.
  LogOutputBlock(FText);
  FText.clear();
}

void TLoggedEngineOutput::Write(const std::string& text, TTextType) {
  if (GlobalLogs(TMessageLevel::mlDebug)) FText += text;
}

void TLoggedEngineOutput::WriteLine(const std::string& text, TTextType) {
  if (!GlobalLogs(TMessageLevel::mlDebug)) return;
  FText += text;
  FText += '\n';
}

void TProtocolEngineOutput::StartWrite() {
  TLoggedEngineOutput::StartWrite();
  FCriticalSection.lock();
}

void TProtocolEngineOutput::StopWrite() {
  // The lock must be released even when logging or flushing throws; otherwise other threads would
  // wait for it forever.
  try {
    TLoggedEngineOutput::StopWrite();
    if (TConsole::IsRedirected()) TConsole::Flush();
  } catch (...) {
    FCriticalSection.unlock();
    throw;
  }
  FCriticalSection.unlock();
}

void TProtocolEngineOutput::Write(const std::string& text, TTextType textType) {
  TLoggedEngineOutput::Write(text, textType);
  if (text.empty()) return;
  if (TConsole::IsRedirected()) {
    // Held back until WriteLine completes the line; StopWrite flushes the console but does not
    // send this buffer.
    FText += text;
  } else {
    TConsole::Write(text, ColorOf(textType));
  }
}

void TProtocolEngineOutput::WriteLine(const std::string& text, TTextType textType) {
  TLoggedEngineOutput::WriteLine(text, textType);
  if (TConsole::IsRedirected()) {
    std::string line = std::move(FText);
    // A moved-from string has an unspecified value, so it is emptied explicitly before the next
    // line begins.
    FText.clear();
    line += text;
    TConsole::WriteLine(line);
  } else {
    TConsole::WriteLine(text, ColorOf(textType));
  }
}

// Debug, error and info text take the theme's message level colours; the other listed types have a
// fixed foreground on the theme's default background.
TColorAttribute TProtocolEngineOutput::ColorOf(TTextType textType) {
  const TConsoleCustomTheme& theme = ConsoleTheme();
  auto fixed = [&](TConsoleColor foreground) { return theme.GetColor(foreground, theme.DefaultBackgroundColor()); };
  switch (textType) {
    case TTextType::ccDebug: return theme.GetColorForMessageLevel(TMessageLevel::mlDebug);
    case TTextType::ccError: return theme.GetColorForMessageLevel(TMessageLevel::mlError);
    case TTextType::ccInfo: return theme.GetColorForMessageLevel(TMessageLevel::mlInformation);
    case TTextType::ccKeyword: return fixed(static_cast<TConsoleColor>(3));
    case TTextType::ccValue: return fixed(static_cast<TConsoleColor>(6));
    case TTextType::ccFalseValue: return fixed(static_cast<TConsoleColor>(12));
    case TTextType::ccTrueValue: return fixed(static_cast<TConsoleColor>(10));
  }
  return theme.DefaultColor();
}

void TProtocolEngineOutput::WriteBlockLine(const std::string& text, TTextType textType) {
  WriteBlock(*this, [&] { WriteLine(text, textType); });
}

std::string UciScoreToStr(std::int16_t score, TScoreBound bound) {
  // Widened to int because the negation of -32768 does not fit in 16 bits.
  const int s = score;
  const int a = s < 0 ? -s : s;
  std::string text;
  if (a <= 32000) {
    text = "cp " + std::to_string(s);
  } else if (s == -32768) {
    // The three special values are tested before the mate formulas, which would turn 32767 into
    // "mate 1".
    text = "none";
  } else if (s == -32767) {
    text = "\xE2\x80\x93inf";
  } else if (s == 32767) {
    text = "+inf";
  } else if (s < 0) {
    text = "mate -" + std::to_string((s + 32766) / 2 + 1);
  } else {
    // 32766 and 32765 give "mate 1", 32764 gives (2 / 2) + 1 = "mate 2". The negative branch
    // mirrors this: -32764 gives "mate -2".
    text = "mate " + std::to_string((32766 - s) / 2 + 1);
  }
  if (bound == TScoreBound::sbLower) text += " lowerbound";
  if (bound == TScoreBound::sbUpper) text += " upperbound";
  return text;
}
