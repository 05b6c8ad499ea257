/*
 * Groups decimal digits in threes; the signed overload adds a sign to the unsigned result.
 */
#include "support/format.h"

std::string FormatThousands(std::uint64_t value) {
  std::string digits = std::to_string(value);
  std::string grouped;
  grouped.reserve(digits.size() + digits.size() / 3);
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // Counts the digits still to come: 1234567 gets commas before 2 and 5.
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return grouped;
}

std::string FormatThousands(std::int64_t value) {
  if (value >= 0) return FormatThousands(static_cast<std::uint64_t>(value));
  // Negating as unsigned also works for INT64_MIN.
  return "-" + FormatThousands(static_cast<std::uint64_t>(0) - static_cast<std::uint64_t>(value));
}
