/*
 * Reads the file's bytes once and lets their beginning choose the parser. Each parser fills a
 * fresh object, and loaded is assigned only after that succeeds, so a refusal leaves the caller's
 * pair intact.
 */
#include "search/strong/eval_file.h"

#include <vector>

namespace strong {

bool LoadEvalFile(const std::string& file, TEvalFile& loaded, std::string& error) {
  std::string bytes;
  if (!ReadEvalFile(file, bytes, error)) return false;
  if (nnue::IsNetworkFile(bytes)) {
    auto network = std::make_shared<nnue::TNetwork>();
    if (!nnue::LoadNetwork(bytes, *network, error)) return false;
    loaded = TEvalFile{std::move(network), nullptr};
    return true;
  }
  std::vector<TScore> weights(ParameterCount);
  if (!LoadWeights(bytes, weights.data(), error)) return false;
  loaded = TEvalFile{nullptr, std::make_shared<const TEvalWeights>(weights.data())};
  return true;
}

}  // namespace strong
