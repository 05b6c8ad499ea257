#include "support/exceptions.h"

#include <gtest/gtest.h>

using namespace std::string_literals;

// Messages that quote input show all of it: control bytes of a parse token escaped, and a NUL
// anywhere in a message no longer ends the text that what() gives.
TEST(Exceptions, MessagesCarryTheWholeInput) {
  EXPECT_EQ(EParseError({"on", "off"}, "x\0y\tz\r\n\x1b\x01\x7f"s).what(),
            "Parse: 'on' or 'off' expected but token 'x\\x00y\\tz\\r\\n\\e\\x01\\x7F' found."s);
  EXPECT_EQ(EConvertError("Option 'a\0b' not found."s).what(), "Option 'a\\x00b' not found."s);
  // Line feeds of a message's own stay: reports of several lines are built that way.
  EXPECT_EQ(EArgumentException("\n  Argument \"x\" required").what(), "\n  Argument \"x\" required"s);
  EXPECT_EQ(EParseError({"a"}, "caf\xC3\xA9").what(), "Parse: 'a' expected but token 'caf\xC3\xA9' found."s);
}
