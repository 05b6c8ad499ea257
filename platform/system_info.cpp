/*
 * Gathers facts about the machine from system calls and from text the caller has read. The parsers
 * open no file: each takes a whole text, walks its lines through ForEachLine and stops at the
 * first line that matches, even if its value then proves unusable. They share no state, so the
 * functions can be called in any order.
 */
#include "platform/system_info.h"

#include <sys/resource.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <charconv>
#include <climits>
#include <fstream>
#include <sstream>

namespace platform {
namespace {

std::string Trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  // For blank text substr would get npos as its start and throw.
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// Calls visit(line) for each line until it returns true.
template <typename TVisit>
void ForEachLine(const std::string& text, TVisit visit) {
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line))
    if (visit(line)) return;
}

// Reads leading digits only: "12kB" gives 12, while an empty text, a sign or an overflow gives
// nothing. A caller that needs digits alone must check that itself.
std::optional<std::uint64_t> ParseUnsigned(const std::string& text) {
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end == text.data()) return std::nullopt;
  return value;
}

}  // namespace

std::optional<std::string> ReadSmallTextFile(const std::string& path) {
  constexpr std::size_t limit = 1 << 20;
  std::ifstream stream(path, std::ios::binary);
  if (!stream) return std::nullopt;
  std::string text;
  char buffer[4096];
  while (text.size() < limit && stream.read(buffer, sizeof buffer), stream.gcount() > 0)
    text.append(buffer, static_cast<std::size_t>(stream.gcount()));
  // Reaching the end sets only the eof and fail bits; bad means a real read error, and the partial
  // text is then dropped.
  if (stream.bad()) return std::nullopt;
  return text;
}

std::string HostName() {
  // Zero-filled and one byte longer than the size passed, so the name stays terminated even if the
  // call cuts it without a terminator.
  char name[HOST_NAME_MAX + 1] = {};
  if (::gethostname(name, sizeof name - 1) != 0) return {};
  return name;
}

std::string KernelName() {
  utsname names{};
  return ::uname(&names) == 0 ? std::string(names.sysname) : std::string();
}

std::string KernelRelease() {
  utsname names{};
  return ::uname(&names) == 0 ? std::string(names.release) : std::string();
}

std::uint64_t OnlineProcessorCount() {
  // sysconf returns -1 on failure, which must not turn into a huge unsigned number.
  const long count = ::sysconf(_SC_NPROCESSORS_ONLN);
  return count > 0 ? static_cast<std::uint64_t>(count) : 0;
}

std::uint64_t PageSize() {
  const long size = ::sysconf(_SC_PAGESIZE);
  return size > 0 ? static_cast<std::uint64_t>(size) : 0;
}

std::uint64_t AddressSpaceLimit() {
  rlimit limit{};
  // A failed query is treated like a missing limit.
  if (::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
    return static_cast<std::uint64_t>(limit.rlim_cur);
  return std::uint64_t{1} << 47;
}

std::string OsReleaseValue(const std::string& text, const std::string& key) {
  std::string result;
  ForEachLine(text, [&](const std::string& line) {
    const auto equals = line.find('=');
    // The whole key must match, so NAME does not find PRETTY_NAME. Only the first equals sign
    // splits the line; later ones belong to the value.
    if (equals == std::string::npos || Trimmed(line.substr(0, equals)) != key) return false;
    const std::string raw = Trimmed(line.substr(equals + 1));
    // Shell-style value: quotes are dropped, a backslash takes the next character literally.
    for (std::size_t i = 0; i < raw.size(); ++i) {
      if (raw[i] == '"' || raw[i] == '\'') continue;
      // The raw value "A \"B\"" becomes A "B": the outer quotes are skipped, the escaped ones
      // kept. A backslash at the very end stands for itself.
      if (raw[i] == '\\' && i + 1 < raw.size()) ++i;
      result += raw[i];
    }
    return true;
  });
  return result;
}

std::optional<double> ParseUptimeSeconds(const std::string& text) {
  // Only the first field counts: "350.25 1200.10" gives 350.25. Without a space find returns npos
  // and the whole text is taken.
  const std::string first = Trimmed(text).substr(0, Trimmed(text).find(' '));
  if (first.empty()) return std::nullopt;
  double seconds = 0;
  const auto [end, error] = std::from_chars(first.data(), first.data() + first.size(), seconds);
  // The number must fill the field, so "12.5s" is refused. The negated comparison also rejects
  // NaN, and the upper bound infinity, both of which from_chars accepts.
  if (error != std::errc() || end != first.data() + first.size() || !(seconds >= 0) || seconds > 1e15)
    return std::nullopt;
  return seconds;
}

std::string CpuInfoValue(const std::string& text, const std::string& key) {
  std::string result;
  ForEachLine(text, [&](const std::string& line) {
    // Splitting at the first colon keeps later colons in the value; trimming removes the tabs that
    // pad the key.
    const auto colon = line.find(':');
    if (colon == std::string::npos || Trimmed(line.substr(0, colon)) != key) return false;
    result = Trimmed(line.substr(colon + 1));
    return true;
  });
  return result;
}

std::optional<TProcessorTimes> ParseProcessorTimes(const std::string& text) {
  std::optional<TProcessorTimes> result;
  ForEachLine(text, [&](const std::string& line) {
    // The space after "cpu" tells the aggregate line from "cpu0" and the other per-processor
    // lines.
    if (line.rfind("cpu ", 0) != 0) return false;
    std::istringstream fields(line.substr(4));
    std::string field;
    std::uint64_t values[8] = {};
    int count = 0;
    // Stops after steal: the guest columns that follow are already counted in user and nice, and
    // adding them would count that time twice.
    while (count < 8 && fields >> field) {
      const auto value = ParseUnsigned(field);
      if (!value) return true;
      values[count++] = *value;
    }
    // user nice system idle are always there; iowait and later columns came with newer kernels.
    if (count < 4) return true;
    TProcessorTimes times;
    // For "cpu 10 0 5 80 5" Idle is 80 + 5 = 85 and Total is 100. A missing iowait column stays 0.
    times.Idle = values[3] + values[4];
    for (int i = 0; i < count; ++i) times.Total += values[i];
    result = times;
    return true;
  });
  return result;
}

std::optional<std::uint64_t> ParseKilobyteValue(const std::string& text, const std::string& key) {
  std::optional<std::uint64_t> result;
  ForEachLine(text, [&](const std::string& line) {
    const auto colon = line.find(':');
    if (colon == std::string::npos || line.compare(0, colon, key) != 0) return false;
    std::istringstream fields(line.substr(colon + 1));
    std::string number, unit;
    fields >> number >> unit;
    const auto value = ParseUnsigned(number);
    // ParseUnsigned would accept "12x", hence the digit check. The bound keeps the multiplication
    // by 1024 from overflowing.
    if (value && number.find_first_not_of("0123456789") == std::string::npos && *value <= UINT64_MAX / 1024) {
      // "16 kB" gives 16384 and a bare "16" gives 16; with another unit the result stays empty.
      if (unit == "kB")
        result = *value * 1024;
      else if (unit.empty())
        result = *value;
    }
    return true;
  });
  return result;
}

}  // namespace platform
