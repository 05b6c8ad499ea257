// The option --weights FILE of the data tools (quorlin-datagen, quorlin-tune): the evaluation's
// weights of the file, read as the engine's option Eval File reads them, or the built-in ones
// without the option. A file that cannot be used raises EBadInput with the reason.
#pragma once
#include <string>

#include "search/strong/eval_params.h"
#include "tools/command_line.h"

namespace tools {

inline strong::TSharedWeights WeightsOption(const TCommandLine& line) {
  if (!line.Has("--weights")) return strong::BuiltInWeights();
  std::string error;
  strong::TSharedWeights weights = strong::LoadWeightsFile(line.Text("--weights"), error);
  if (weights == nullptr) throw EBadInput("cannot use the weights of '" + line.Text("--weights") + "': " + error);
  return weights;
}

}  // namespace tools
