/*
 * Decodes and encodes UTF-8 one code point at a time. Next is the one decoder: Length and Left
 * walk a text with it until the position reaches the end, and Sanitize is Left with a limit that
 * no text can exceed. Counting and cutting therefore agree on what one code point is. Next moves
 * forward by at least one byte on each path, which is what ends those loops.
 */
#include "shell/utf8.h"

namespace utf8 {

char32_t Next(std::string_view text, std::size_t& position) noexcept {
  const auto lead = static_cast<unsigned char>(text[position]);
  if (lead < 0x80) {
    ++position;
    return lead;
  }
  std::size_t length;
  char32_t codePoint;
  char32_t minimum;
  // 0xC0 and 0xC1 are left out because they could only start overlong forms of ASCII; leads above
  // 0xF4 would exceed U+10FFFF.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, codePoint = lead & 0x1F, minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, codePoint = lead & 0x0F, minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, codePoint = lead & 0x07, minimum = 0x10000;
  } else {
    ++position;
    return 0xFFFD;
  }
  // Must come before the loop, which reads up to length - 1 bytes past the lead.
  if (position + length > text.size()) {
    ++position;
    return 0xFFFD;
  }
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[position + i]);
    if ((next & 0xC0) != 0x80) {
      ++position;
      return 0xFFFD;
    }
    codePoint = (codePoint << 6) | (next & 0x3F);
  }
  // E0 80 80 decodes to 0, below the minimum 0x800, so it is overlong; ED A0 80 decodes to 0xD800,
  // a surrogate.
  if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
    ++position;
    return 0xFFFD;
  }
  position += length;
  return codePoint;
}

// Does not validate: the caller passes a code point up to U+10FFFF. U+20AC takes the three-byte
// branch and gives E2 82 AC.
void Append(std::string& text, char32_t codePoint) {
  if (codePoint < 0x80) {
    text += static_cast<char>(codePoint);
  } else if (codePoint < 0x800) {
    text += static_cast<char>(0xC0 | (codePoint >> 6));
    text += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else if (codePoint < 0x10000) {
    text += static_cast<char>(0xE0 | (codePoint >> 12));
    text += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else {
    text += static_cast<char>(0xF0 | (codePoint >> 18));
    text += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
    text += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (codePoint & 0x3F));
  }
}

std::size_t Length(std::string_view text) noexcept {
  std::size_t count = 0;
  for (std::size_t position = 0; position < text.size(); ++count) Next(text, position);
  return count;
}

// A code point takes at least one byte, so the byte count is a sufficient limit.
std::string Sanitize(std::string_view text) { return Left(text, text.size()); }

std::string Left(std::string_view text, std::size_t count) {
  std::string result;
  result.reserve(text.size() < count ? text.size() : count);
  std::size_t position = 0;
  for (std::size_t taken = 0; taken < count && position < text.size(); ++taken) {
    const std::size_t start = position;
    const char32_t codePoint = Next(text, position);
    // An invalid byte is the only one-byte step that decodes to U+FFFD.
    if (codePoint == 0xFFFD && position - start == 1)
      result += ReplacementCharacter;
    else
      result.append(text.substr(start, position - start));
  }
  return result;
}

}  // namespace utf8
