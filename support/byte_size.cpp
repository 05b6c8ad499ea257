/*
 * Turns byte counts and milliseconds into text using integers alone, so no floating-point error
 * can reach the last digit. FormatByteSize picks a binary unit, then the number of decimals from
 * the size of the whole part, and moves up a unit if rounding demands it. FormatDuration splits
 * off the largest unit first and hands the remainder down.
 */
#include "support/byte_size.h"

#include "support/format.h"

namespace {

// The number with its unit word, plural for every number except one.
std::string Counted(std::uint64_t count, const char* unit) {
  std::string text = FormatThousands(count) + " " + unit;
  if (count != 1) text += 's';
  return text;
}

// The value must be below 100, or the first character is no longer a digit.
std::string TwoDigits(std::uint64_t value) {
  return std::string(1, static_cast<char>('0' + value / 10)) + static_cast<char>('0' + value % 10);
}

}  // namespace

std::string FormatByteSize(std::uint64_t bytes) {
  if (bytes < 1024) return Counted(bytes, "byte");
  static const char unitLetters[] = "KMGTPE";
  // Exact integer arithmetic: the value in the chosen unit times 10^decimals, rounded half up.
  int unit = 0;
  // 128 bits because bytes * 100 * 2 below can exceed 64 bits.
  unsigned __int128 divisor = 1024;
  while (unit < 5 && bytes / divisor >= 1024) {
    ++unit;
    divisor *= 1024;
  }
  for (;;) {
    const unsigned __int128 whole = bytes / divisor;
    const int decimals = whole < 10 ? 2 : whole < 100 ? 1 : 0;
    unsigned __int128 scale = decimals == 2 ? 100 : decimals == 1 ? 10 : 1;
    // Adding half a divisor before dividing rounds half up; both sides are doubled to keep that
    // half whole. For 1,536 bytes: (1536 * 200 + 1024) / 2048 = 150, shown as 1.50.
    unsigned __int128 scaled = (static_cast<unsigned __int128>(bytes) * scale * 2 + divisor) / (divisor * 2);
    // Rounding may carry into a fourth digit (9.995 -> 10.0, 99.95 -> 100) or the next unit
    // (1023.7 -> 1.00 of the next one).
    if (decimals > 0 && scaled >= 1000) {
      scale /= 10;
      // Computed again from bytes, since shortening the already rounded figure would round twice.
      scaled = (static_cast<unsigned __int128>(bytes) * scale * 2 + divisor) / (divisor * 2);
    }
    // 1,048,575 bytes round to 1024 KiB and come here; the next pass finds whole = 0, so two
    // decimals, and scaled = 100 gives 1.00 MiB.
    if (scale == 1 && scaled >= 1024 && unit < 5) {
      ++unit;
      divisor *= 1024;
      continue;
    }
    const auto integral = static_cast<std::uint64_t>(scaled / scale);
    std::string text = FormatThousands(integral);
    if (scale > 1) {
      const auto fraction = static_cast<std::uint64_t>(scaled % scale);
      text += '.';
      text += scale == 100 ? TwoDigits(fraction) : std::string(1, static_cast<char>('0' + fraction));
    }
    return text + " " + unitLetters[unit] + "iB";
  }
}

std::string FormatDuration(std::uint64_t milliseconds) {
  constexpr std::uint64_t msPerDay = 86'400'000;
  std::uint64_t days = milliseconds / msPerDay;
  std::uint64_t rest = milliseconds % msPerDay;
  const std::uint64_t years = days / 365;
  days %= 365;
  const std::uint64_t weeks = days / 7;
  days %= 7;
  std::string text;
  if (years != 0) text += Counted(years, "year") + ", ";
  if (weeks != 0) text += Counted(weeks, "week") + ", ";
  if (days != 0) text += Counted(days, "day") + ", ";
  const std::uint64_t hours = rest / 3'600'000;
  rest %= 3'600'000;
  const std::uint64_t minutes = rest / 60'000;
  rest %= 60'000;
  const std::uint64_t seconds = rest / 1000;
  const std::uint64_t millis = rest % 1000;
  // Hours stay below 24 and are not padded. Milliseconds are always three digits: 7 becomes '0'
  // followed by "07".
  text += std::to_string(hours) + ":" + TwoDigits(minutes) + ":" + TwoDigits(seconds) + "." +
          static_cast<char>('0' + millis / 100) + TwoDigits(millis % 100);
  return text;
}
