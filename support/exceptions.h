// The program's exception family.
//
// Every error carries an English message (the chess core's own messages may be Czech) and may
// wrap an inner exception; CommonException reports the whole chain. EAbort is the silent kind
// used for control flow and is never shown.
#pragma once
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// A piece of input as an error text shows it: every control byte (below 0x20, and DEL) written as
// an escape (\t, \n, \r, \e or \xHH), so the text stays on one line and is shown whole.
inline std::string EscapeControlBytes(std::string_view text) {
  static constexpr char Digits[] = "0123456789ABCDEF";
  std::string escaped;
  escaped.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte != 0x7F) {
      escaped += c;
      continue;
    }
    switch (byte) {
      case '\t': escaped += "\\t"; break;
      case '\n': escaped += "\\n"; break;
      case '\r': escaped += "\\r"; break;
      case 0x1B: escaped += "\\e"; break;
      default: escaped += {'\\', 'x', Digits[byte >> 4], Digits[byte & 15]};
    }
  }
  return escaped;
}

class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& message) : std::runtime_error(WithoutNul(message)) {}
  Exception(const std::string& message, const Exception& inner)
      : std::runtime_error(WithoutNul(message)), FInner(std::make_shared<Exception>(inner)) {}
  const std::string Message() const { return what(); }
  const Exception* InnerException() const noexcept { return FInner.get(); }
  // Name of the class, as the log writes it after a logged exception.
  virtual const char* ClassName() const noexcept { return "Exception"; }

 private:
  // what() ends at the first NUL, so a NUL a message took over from input is shown escaped.
  static std::string WithoutNul(const std::string& message) {
    if (message.find('\0') == std::string::npos) return message;
    std::string text;
    for (const char c : message) text += c == '\0' ? std::string("\\x00") : std::string(1, c);
    return text;
  }

  std::shared_ptr<Exception> FInner;
};

#define QUORLIN_EXCEPTION(Name, Base)                                 \
  class Name : public Base {                                          \
   public:                                                            \
    using Base::Base;                                                 \
    const char* ClassName() const noexcept override { return #Name; } \
  }

QUORLIN_EXCEPTION(EAbort, Exception);
QUORLIN_EXCEPTION(EArgumentException, Exception);
QUORLIN_EXCEPTION(EArgumentOutOfRangeException, EArgumentException);
QUORLIN_EXCEPTION(ENotSupportedException, Exception);
QUORLIN_EXCEPTION(ENotImplemented, Exception);
QUORLIN_EXCEPTION(EConvertError, Exception);
QUORLIN_EXCEPTION(EInvalidOperation, Exception);
QUORLIN_EXCEPTION(EFileNotFoundException, Exception);
QUORLIN_EXCEPTION(EDirectoryNotFoundException, Exception);
QUORLIN_EXCEPTION(EInOutError, Exception);

// The parse error: "Parse: 'a', 'b' or 'c' expected but token 'x' found."
class EParseError : public Exception {
 public:
  EParseError(const std::vector<std::string>& expected, const std::string& actual)
      : Exception(FormatMessage("Parse:", expected, actual)) {}
  // With a different lead text, as the argument checks use it ("Argument 'x' is switch, ").
  EParseError(const std::string& lead, const std::vector<std::string>& expected, const std::string& actual)
      : Exception(FormatMessage(lead, expected, actual)) {}
  const char* ClassName() const noexcept override { return "EParseError"; }

  // Quoted tokens joined by ", " with " or " before the last; "nothing" for none.
  static std::string JoinExpected(const std::vector<std::string>& expected);
  static std::string FormatMessage(const std::string& lead, const std::vector<std::string>& expected,
                                   const std::string& actual) {
    return lead + " " + JoinExpected(expected) + " expected but token '" + EscapeControlBytes(actual) + "' found.";
  }
};

inline std::string EParseError::JoinExpected(const std::vector<std::string>& expected) {
  if (expected.empty()) return "nothing";
  std::string text;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    if (i > 0) text += i + 1 == expected.size() ? " or " : ", ";
    text += "'" + expected[i] + "'";
  }
  return text;
}
