/*
 * Checks how console colours are combined and adapted to the background. An attribute holds the
 * background in its high four bits and the text colour in its low four, so 0x1F is white on blue.
 * A theme takes the console's default attribute and derives the colours of the message levels from
 * it.
 */
#include "shell/console_theme.h"

#include <gtest/gtest.h>

TEST(ConsoleTheme, ChangeColorIntensitySwapsHalvesAndTheGrays) {
  const struct {
    TConsoleColor color, expected;
  } cases[] = {{ccBlack, ccWhite},    {ccWhite, ccBlack},        {ccLightGray, ccGray}, {ccGray, ccLightGray},
               {ccBlue, ccLightBlue}, {ccYellow, ccLightYellow}, {ccLightRed, ccRed},   {ccLightAqua, ccAqua}};
  for (const auto& c : cases) EXPECT_EQ(ChangeColorIntensity(c.color), c.expected) << int(c.color);
}

TEST(ConsoleTheme, ReadableColorNeverReturnsEqualHalves) {
  EXPECT_EQ(ReadableColor(ccWhite, ccBlue), 0x1F);
  // Equal halves would hide the text, so its intensity changes: blue on blue, 0x11, becomes 0x19.
  EXPECT_EQ(ReadableColor(ccBlue, ccBlue), 0x19);
  EXPECT_EQ(ReadableColor(ccBlack, ccBlack), 0x0F);
  EXPECT_EQ(ReadableColor(ccGray, ccGray), 0x87);

  TConsoleDarkTheme theme(0x77);  // light gray on light gray is made readable
  EXPECT_EQ(theme.DefaultColor(), 0x78);
  EXPECT_EQ(theme.DefaultForegroundColor(), ccGray);
  EXPECT_EQ(theme.DefaultBackgroundColor(), ccLightGray);
}

TEST(ConsoleTheme, LightBackgrounds) {
  const struct {
    TColorAttribute defaultColor;
    // Only the background decides: 0x1F has white text but is not light.
    bool light;
  } cases[] = {{0x07, false}, {0x80, false}, {0x70, true}, {0x90, true}, {0xF0, true}, {0x1F, false}};
  for (const auto& c : cases) EXPECT_EQ(TConsoleDarkTheme(c.defaultColor).IsLightColor(), c.light) << c.defaultColor;
}

TEST(ConsoleTheme, MessageLevelColoursOnDarkAndLightConsoles) {
  const struct {
    TMessageLevel level;
    TColorAttribute onBlack;  // default light gray on black
    // Levels on the default background follow it, as 0x0E becomes 0xF6; errors keep their own, as
    // 0x4F becomes 0x40.
    TColorAttribute onWhite;  // default black on white: every foreground changes intensity
  } cases[] = {
      {TMessageLevel::mlConfirmation, 0x0B, 0xF3}, {TMessageLevel::mlDebug, 0x1B, 0x13},
      {TMessageLevel::mlInformation, 0x09, 0xF1},  {TMessageLevel::mlWarning, 0x0E, 0xF6},
      {TMessageLevel::mlError, 0x4F, 0x40},        {TMessageLevel::mlFatalError, 0x5F, 0x50},
      {TMessageLevel::mlNone, 0x07, 0xF0},
  };
  const TConsoleDarkTheme dark(0x07);
  const TConsoleDarkTheme light(0xF0);
  for (const auto& c : cases) {
    EXPECT_EQ(dark.GetColorForMessageLevel(c.level), c.onBlack) << MessageLevelName(c.level);
    EXPECT_EQ(light.GetColorForMessageLevel(c.level), c.onWhite) << MessageLevelName(c.level);
  }
  EXPECT_EQ(ConsoleTheme().DefaultColor(), DefaultConsoleAttribute);
}
