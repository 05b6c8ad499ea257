// The scanning rules shared by the protocol commands. A parameter text is read from a position
// that only moves forward:
//   NextWord     the characters up to the next blank (character 32), and past that blank; two
//                blanks in a row give an empty word
//   SkipBlanks   past blanks and tabs
//   ReadInteger  SkipBlanks, any run of "+" and "-" (each "-" flips the sign), then decimal
//                digits up to the first other character; no digits give 0
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

class TParameterScanner {
 public:
  explicit TParameterScanner(std::string_view text) : FText(text) {}

  std::string NextWord();
  void SkipBlanks() noexcept;
  // Saturates at the 64-bit limits instead of wrapping.
  std::int64_t ReadInteger() noexcept;
  // The text from the position to the end, unchanged.
  std::string Rest() const { return std::string(FText.substr(FPosition)); }
  // The text from the position up to the first occurrence of the word (case-sensitive) at or
  // after it, and the position past that word; without one, the rest and the end.
  std::string UpTo(std::string_view word, bool& found);
  bool AtEnd() const noexcept { return FPosition >= FText.size(); }
  std::size_t Position() const noexcept { return FPosition; }
  void SetPosition(std::size_t position) noexcept { FPosition = position < FText.size() ? position : FText.size(); }

 private:
  std::string_view FText;
  std::size_t FPosition = 0;
};

// The text without blanks at either end.
std::string TrimBlanks(std::string_view text);
