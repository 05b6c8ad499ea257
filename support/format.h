// Number formatting with the program's fixed locale: "," groups thousands, "." separates decimals.
#pragma once
#include <cstdint>
#include <string>

std::string FormatThousands(std::int64_t value);
std::string FormatThousands(std::uint64_t value);
inline std::string FormatThousands(int value) { return FormatThousands(static_cast<std::int64_t>(value)); }
inline std::string FormatThousands(unsigned value) { return FormatThousands(static_cast<std::uint64_t>(value)); }
