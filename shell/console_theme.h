// The colour theme: which console colour attribute a message level or a foreground/background
// pair becomes on the user's console.
#pragma once
#include <cstdint>

#include "shell/output_info.h"
#include "support/table.h"

// A console colour attribute: foreground in bits 0-3, background in bits 4-7.
using TColorAttribute = std::uint16_t;
constexpr TColorAttribute DefaultConsoleAttribute = 7;  // light gray on black

// Black and white swap, light gray and gray swap; any other colour moves to the other
// intensity half (+8 below 8, -8 from 8 up).
TConsoleColor ChangeColorIntensity(TConsoleColor color) noexcept;
// The attribute of the pair; equal colours would be invisible, so the foreground then changes
// intensity.
TColorAttribute ReadableColor(TConsoleColor foreground, TConsoleColor background) noexcept;

// Base of the themes. FDefaultColor holds the console's colours when the program started.
class TConsoleCustomTheme {
 public:
  explicit TConsoleCustomTheme(TColorAttribute defaultColor = DefaultConsoleAttribute) {
    SetDefaultColor(defaultColor);
  }
  virtual ~TConsoleCustomTheme() = default;

  virtual TColorAttribute GetColor(TConsoleColor foreground, TConsoleColor background) const = 0;
  virtual TColorAttribute GetColorForMessageLevel(TMessageLevel level) const = 0;

  TColorAttribute DefaultColor() const noexcept { return FDefaultColor; }
  void SetDefaultColor(TColorAttribute attribute) noexcept;
  TConsoleColor DefaultForegroundColor() const noexcept { return static_cast<TConsoleColor>(FDefaultColor & 15); }
  TConsoleColor DefaultBackgroundColor() const noexcept {
    return static_cast<TConsoleColor>((FDefaultColor >> 4) & 15);
  }
  // True when the default background is light gray or one of the bright colours above gray.
  bool IsLightColor() const noexcept;

 protected:
  TColorAttribute FDefaultColor = DefaultConsoleAttribute;
};

// Colours chosen for a dark console background; on a light background every foreground moves
// to the other intensity so it stays readable.
class TConsoleDarkTheme : public TConsoleCustomTheme {
 public:
  using TConsoleCustomTheme::TConsoleCustomTheme;
  TColorAttribute GetColor(TConsoleColor foreground, TConsoleColor background) const override;
  TColorAttribute GetColorForMessageLevel(TMessageLevel level) const override;
};

// The program's theme: a dark theme whose default colour is the console's attribute at start
// (a terminal does not report its colours, so light gray on black). Created on first use and
// only read afterwards.
const TConsoleCustomTheme& ConsoleTheme();
