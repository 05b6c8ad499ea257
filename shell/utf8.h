// UTF-8 helpers for text whose width is counted in code points (console columns, table cells)
// and for text from outside that may not be valid UTF-8.
//
// An invalid byte (a stray continuation byte, a truncated or overlong sequence, a surrogate or a
// value above U+10FFFF) counts as one code point and is replaced by U+FFFD wherever text is
// decoded, so no later step can cut a sequence in half or pass broken bytes on.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace utf8 {

constexpr std::string_view ReplacementCharacter = "\xEF\xBF\xBD";  // U+FFFD

// Decodes the code point at `position` and advances past it; an invalid byte yields U+FFFD and
// advances by one byte. `position` must be below text.size().
char32_t Next(std::string_view text, std::size_t& position) noexcept;
// Appends the UTF-8 form of a code point.
void Append(std::string& text, char32_t codePoint);

// Number of code points (each invalid byte counts as one).
std::size_t Length(std::string_view text) noexcept;
// The text with every invalid byte replaced by U+FFFD.
std::string Sanitize(std::string_view text);
// The first `count` code points of the sanitised text.
std::string Left(std::string_view text, std::size_t count);

}  // namespace utf8
