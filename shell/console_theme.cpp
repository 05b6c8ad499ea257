/*
 * Computes console colour attributes for a colour pair or a message level. A level first picks its
 * pair, GetColor adapts the foreground to a light default background, and ReadableColor packs the
 * result into one number. The default colour kept in the theme decides both the background of most
 * levels and whether foregrounds are changed.
 */
#include "shell/console_theme.h"

TConsoleColor ChangeColorIntensity(TConsoleColor color) noexcept {
  switch (color) {
    case ccBlack: return ccWhite;
    case ccWhite: return ccBlack;
    case ccLightGray: return ccGray;
    case ccGray: return ccLightGray;
    default: return static_cast<TConsoleColor>(color < 8 ? color + 8 : color - 8);
  }
}

// The foreground goes to the low four bits and the background to the next four: 4 on 0 gives 4,
// while 4 on 4 becomes 12 on 4, so 12 + 64 = 76.
TColorAttribute ReadableColor(TConsoleColor foreground, TConsoleColor background) noexcept {
  if (foreground == background) foreground = ChangeColorIntensity(foreground);
  return static_cast<TColorAttribute>(foreground + 16 * background);
}

// Bits above the low eight are dropped, and the pair passes through ReadableColor, so the stored
// default never has equal colours.
void TConsoleCustomTheme::SetDefaultColor(TColorAttribute attribute) noexcept {
  FDefaultColor =
      ReadableColor(static_cast<TConsoleColor>(attribute & 15), static_cast<TConsoleColor>((attribute >> 4) & 15));
}

bool TConsoleCustomTheme::IsLightColor() const noexcept {
  const TConsoleColor background = DefaultBackgroundColor();
  return background == ccLightGray || background > ccGray;
}

TColorAttribute TConsoleDarkTheme::GetColor(TConsoleColor foreground, TConsoleColor background) const {
  // The light test looks at the default background, not the one passed in. With a light default,
  // white on black first becomes black on black, and ReadableColor then turns the foreground back
  // to white.
  if (IsLightColor()) foreground = ChangeColorIntensity(foreground);
  return ReadableColor(foreground, background);
}

TColorAttribute TConsoleDarkTheme::GetColorForMessageLevel(TMessageLevel level) const {
  const TConsoleColor background = DefaultBackgroundColor();
  switch (level) {
    case TMessageLevel::mlConfirmation: return GetColor(ccLightAqua, background);
    case TMessageLevel::mlDebug: return GetColor(ccLightAqua, ccBlue);
    case TMessageLevel::mlInformation: return GetColor(ccLightBlue, background);
    case TMessageLevel::mlWarning: return GetColor(ccLightYellow, background);
    case TMessageLevel::mlError: return GetColor(ccWhite, ccRed);
    case TMessageLevel::mlFatalError: return GetColor(ccWhite, ccPurple);
    case TMessageLevel::mlNone: break;
  }
  return GetColor(DefaultForegroundColor(), background);
}

const TConsoleCustomTheme& ConsoleTheme() {
  // A function-local static is initialised once even when several threads make the first call
  // together.
  static const TConsoleDarkTheme theme(DefaultConsoleAttribute);
  return theme;
}
