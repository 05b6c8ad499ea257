// The net built into the programs (data/quorlin.nnue of the source tree, when it holds one), so
// that the engine evaluates with it without any file beside it.
#pragma once
#include <string>
#include <string_view>

#include "search/strong/nnue/network.h"

namespace strong::nnue {

// The embedded file's bytes; empty when the build holds no net.
std::string_view EmbeddedNetworkFile() noexcept;
// The embedded net, read once on the first call; nullptr when the build holds none or it is
// refused (then reason, when given, says why).
const TNetwork* DefaultNetwork(std::string* reason = nullptr);

}  // namespace strong::nnue
