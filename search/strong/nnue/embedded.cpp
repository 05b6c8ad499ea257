/*
 * Parses the built-in net on the first call and hands each caller the same read-only copy, or
 * null.
 */
#include "search/strong/nnue/embedded.h"

namespace strong::nnue {

const TNetwork* DefaultNetwork(std::string* reason) {
  struct TDefault {
    TNetwork Network;
    std::string Reason;
    bool Loaded = false;
  };
  // Initialisation of a local static runs once even when threads race here, so no lock is needed.
  static const TDefault embedded = [] {
    TDefault made;
    const std::string_view bytes = EmbeddedNetworkFile();
    if (bytes.empty())
      made.Reason = "this build holds no net";
    else
      made.Loaded = LoadNetwork(bytes, made.Network, made.Reason);
    return made;
  }();
  if (reason != nullptr) *reason = embedded.Reason;
  return embedded.Loaded ? &embedded.Network : nullptr;
}

}  // namespace strong::nnue
