/*
 * Turns the evaluation's weights into text or C++ source, parses the text back, and holds the
 * compiled-in set. ParameterTable gives the shared layout: an entry's First plus an index within
 * it is the position in a flat array of ParameterCount pairs. A weights file goes through
 * ReadEvalFile, which bounds its size, then LoadWeights, which checks it whole, and ends as an
 * immutable shared TEvalWeights.
 */
#include "search/strong/eval_params.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <iterator>
#include <vector>

#include "platform/files.h"
#include "search/strong/nnue/network.h"

namespace strong {

TEvalWeights::TEvalWeights(const TScore* weights) noexcept { std::copy(weights, weights + ParameterCount, FWeights); }

const TSharedWeights& BuiltInWeights() {
  // Built on the first call, once even if threads race for it. Later calls return the same
  // pointer, so TEvaluator::SetSource sees unchanged weights and keeps its pawn cache.
  static const TSharedWeights weights = std::make_shared<const TEvalWeights>(DefaultWeights);
  return weights;
}

namespace {

// Finds the entry whose half-open range holds the flat index: PieceValue takes 0 to 4 and
// PawnSquare starts at 5, so 7 is PawnSquare[2]. Null when the index lies outside the table.
const TParameterInfo* InfoOf(int index) noexcept {
  for (const TParameterInfo& info : ParameterTable)
    if (index >= info.First && index < info.First + info.Count) return &info;
  return nullptr;
}

bool ParseInt(std::string_view word, int& value) noexcept {
  const char* end = word.data() + word.size();
  const auto result = std::from_chars(word.data(), end, value);
  // The whole word must be used up, so "12x" fails, as do a leading '+' and a number too large for
  // int.
  return result.ec == std::errc() && result.ptr == end;
}

}  // namespace

std::string ParameterName(int index) {
  const TParameterInfo* info = InfoOf(index);
  if (info == nullptr) return "?";
  if (info->Count == 1) return info->Name;
  return std::string(info->Name) + "[" + std::to_string(index - info->First) + "]";
}

void TTrace::Clear() noexcept {
  // Tracing adds to the coefficients, so counts left from an earlier position would mix into this
  // one.
  std::fill(std::begin(Coefficient), std::end(Coefficient), 0.0f);
  Phase = 0;
  Scale = NormalScale;
  Fixed = false;
  FixedScore = 0;
}

std::string WeightsToText(const TScore* weights) {
  std::string text;
  for (const TParameterInfo& info : ParameterTable)
    for (int k = 0; k < info.Count; ++k) {
      const TScore weight = weights[info.First + k];
      // The index written is k, counted within the parameter, not the flat position; LoadWeights
      // adds First again.
      text += std::string(info.Name) + " " + std::to_string(k) + " " + std::to_string(weight.Mg) + " " +
              std::to_string(weight.Eg) + "\n";
    }
  return text;
}

bool LoadWeights(std::string_view text, TScore* weights, std::string& error) {
  std::vector<TScore> loaded(ParameterCount);
  std::vector<bool> seen(ParameterCount, false);
  int lineNumber = 0;
  while (!text.empty()) {
    // A last line without a newline gives npos, which the minimum turns into the rest of the text;
    // the next line's minimum keeps the removal within bounds.
    const std::size_t end = std::min(text.find('\n'), text.size());
    std::string_view line = text.substr(0, end);
    text.remove_prefix(std::min(end + 1, text.size()));
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Words separated by blanks; empty lines and '#' comments are passed over. A line needs four
    // words: a fifth is only counted, so that a line allocates nothing and a file of the largest
    // size is read in milliseconds.
    std::string_view words[5];
    std::size_t wordCount = 0;
    for (std::size_t start = 0; start < line.size() && wordCount < std::size(words);) {
      const std::size_t blank = line.find_first_of(" \t", start);
      const std::size_t stop = blank == std::string_view::npos ? line.size() : blank;
      // Runs of blanks give empty pieces, which are skipped, so a counted word has at least one
      // character and words[0][0] below is valid.
      if (stop > start) words[wordCount++] = line.substr(start, stop - start);
      start = stop + 1;
    }
    if (wordCount == 0 || words[0][0] == '#') continue;
    const std::string where = "line " + std::to_string(lineNumber) + ": ";
    int index = 0, mg = 0, eg = 0;
    if (wordCount != 4 || !ParseInt(words[1], index) || !ParseInt(words[2], mg) || !ParseInt(words[3], eg)) {
      error = where + "expected \"Name index middlegame endgame\"";
      return false;
    }
    const TParameterInfo* info = nullptr;
    for (const TParameterInfo& candidate : ParameterTable)
      if (words[0] == candidate.Name) info = &candidate;
    if (info == nullptr) {
      error = where + "unknown parameter " + std::string(words[0]);
      return false;
    }
    // Must come before the flat position is formed: PieceValue 5 would otherwise land on
    // PawnSquare 0.
    if (index < 0 || index >= info->Count) {
      error = where + std::string(words[0]) + " has no index " + std::to_string(index);
      return false;
    }
    constexpr int Limit = 100000;
    if (mg < -Limit || mg > Limit || eg < -Limit || eg > Limit) {
      error = where + "weights must lie within -100000 ... 100000";
      return false;
    }
    const int at = info->First + index;
    if (seen[static_cast<std::size_t>(at)]) {
      error = where + ParameterName(at) + " is given twice";
      return false;
    }
    seen[static_cast<std::size_t>(at)] = true;
    loaded[static_cast<std::size_t>(at)] = TScore(mg, eg);
  }
  // The text may list parameters in any order; the first gap in table order is the one reported.
  for (int at = 0; at < ParameterCount; ++at)
    if (!seen[static_cast<std::size_t>(at)]) {
      error = ParameterName(at) + " is missing";
      return false;
    }
  // The only write to the caller's array, reached once every line has passed and no weight is
  // missing.
  std::copy(loaded.begin(), loaded.end(), weights);
  return true;
}

bool ReadEvalFile(const std::string& file, std::string& bytes, std::string& error) {
  const platform::ReadRefusal refusal = platform::ReadRegularFile(file, MaxWeightsFileBytes, bytes);
  if (refusal == platform::ReadRefusal::None) return true;
  error = platform::ReadRefusalText(refusal, MaxWeightsFileBytes);
  return false;
}

TSharedWeights LoadWeightsFile(const std::string& file, std::string& error) {
  std::string text;
  if (!ReadEvalFile(file, text, error)) return nullptr;
  if (nnue::IsNetworkFile(text)) {
    error = "a net, not the weights' text";
    return nullptr;
  }
  std::vector<TScore> weights(ParameterCount);
  if (!LoadWeights(text, weights.data(), error)) return nullptr;
  return std::make_shared<const TEvalWeights>(weights.data());
}

std::string WeightsToSource(const TScore* weights) {
  std::string source =
      "// The strong evaluation's weights, middlegame and endgame, in thousandths of a pawn, in the order of\n"
      "// STRONG_EVAL_TERMS. Written by quorlin-tune; scripts/tune_eval.sh makes them again.\n"
      "#include \"search/strong/eval_params.h\"\n\nnamespace strong {\n\nconst TScore DefaultWeights[ParameterCount] = "
      "{\n";
  for (const TParameterInfo& info : ParameterTable) {
    source += "    // " + std::string(info.Name) + "\n   ";
    int column = 3;
    for (int k = 0; k < info.Count; ++k) {
      const TScore weight = weights[info.First + k];
      const std::string item = " {" + std::to_string(weight.Mg) + ", " + std::to_string(weight.Eg) + "},";
      // Wraps before an item that would pass column 100. Items of 10 characters, such as " {82,
      // 90},", fit nine to a line: 3 + 90 = 93, and a tenth would reach 103.
      if (column + static_cast<int>(item.size()) > 100) {
        source += "\n   ";
        column = 3;
      }
      source += item;
      column += static_cast<int>(item.size());
    }
    source += "\n";
  }
  source += "};\n\n}  // namespace strong\n";
  return source;
}

}  // namespace strong
