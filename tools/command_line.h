// The command line of the data tools (quorlin-datagen, quorlin-tune): options "--name value" or
// "--name=value", switches "--name", and plain arguments, each number checked against its range.
// Every mistake raises EUsage with a message that names the option; the tools answer it with the
// message, their usage and exit code 2. Bad input files raise EBadInput: the message and exit
// code 2.
#pragma once
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

struct EUsage : std::runtime_error {
  using std::runtime_error::runtime_error;
};
struct EBadInput : std::runtime_error {
  using std::runtime_error::runtime_error;
};

constexpr int UsageError = 2;

// Runs a tool's main part and turns its exceptions into a message on standard error and the exit
// code: 2 for bad usage (with the usage text) and bad input, 1 for anything else.
template <typename TRun>
int RunTool(const char* name, const char* usage, TRun run) {
  try {
    return run();
  } catch (const EUsage& error) {
    std::fprintf(stderr, "%s: %s\n%s", name, error.what(), usage);
    return UsageError;
  } catch (const EBadInput& error) {
    std::fprintf(stderr, "%s: %s\n", name, error.what());
    return UsageError;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s: %s\n", name, error.what());
    return 1;
  }
}

// A whole file as text; EBadInput when it cannot be read.
inline std::string ReadTextFile(const std::string& file) {
  std::ifstream input(file, std::ios::binary);
  std::ostringstream text;
  text << input.rdbuf();
  if (!input) throw EBadInput("cannot read '" + file + "'");
  return text.str();
}

class TCommandLine {
 public:
  // valued: the options that take a value; switches: those that do not (names with "--").
  TCommandLine(int argc, char** argv, const std::set<std::string>& valued, const std::set<std::string>& switches) {
    for (int k = 1; k < argc; ++k) {
      std::string word = argv[k];
      if (word.size() < 2 || word.compare(0, 2, "--") != 0) {
        FArguments.push_back(word);
        continue;
      }
      std::string value;
      const std::size_t equals = word.find('=');
      const bool inlineValue = equals != std::string::npos;
      if (inlineValue) {
        value = word.substr(equals + 1);
        word.resize(equals);
      }
      if (switches.count(word) != 0 && !inlineValue) {
        FOptions[word] = "";
      } else if (valued.count(word) != 0) {
        if (!inlineValue) {
          if (k + 1 >= argc) throw EUsage(word + " needs a value");
          value = argv[++k];
        }
        FOptions[word] = value;
      } else {
        throw EUsage("unknown option " + word);
      }
    }
  }

  bool Has(const std::string& name) const { return FOptions.count(name) != 0; }
  std::string Text(const std::string& name, const std::string& fallback = {}) const {
    const auto found = FOptions.find(name);
    return found == FOptions.end() ? fallback : found->second;
  }
  // A whole number within minimum ... maximum.
  std::uint64_t Count(const std::string& name, std::uint64_t fallback, std::uint64_t minimum,
                      std::uint64_t maximum) const {
    if (!Has(name)) return fallback;
    const std::string text = Text(name);
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty() || value < minimum || value > maximum)
      throw EUsage(name + " must be a whole number from " + std::to_string(minimum) + " to " + std::to_string(maximum) +
                   ", not '" + text + "'");
    return value;
  }
  // A number within minimum ... maximum.
  double Number(const std::string& name, double fallback, double minimum, double maximum) const {
    if (!Has(name)) return fallback;
    const std::string text = Text(name);
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty() || !(value >= minimum) ||
        !(value <= maximum))
      throw EUsage(name + " must be a number from " + Short(minimum) + " to " + Short(maximum) + ", not '" + text +
                   "'");
    return value;
  }
  const std::vector<std::string>& Arguments() const noexcept { return FArguments; }

 private:
  static std::string Short(double value) {
    std::string text = std::to_string(value);
    text.erase(text.find_last_not_of('0') + 1);
    if (!text.empty() && text.back() == '.') text.pop_back();
    return text;
  }

  std::map<std::string, std::string> FOptions;
  std::vector<std::string> FArguments;
};

}  // namespace tools
