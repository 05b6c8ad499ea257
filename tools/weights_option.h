// The option --weights FILE of the data tools: read as the engine's option Eval File reads its
// file. quorlin-tune fits weights and takes the weights' text only (WeightsOption, the built-in
// weights without the option); quorlin-datagen plays with a net too (EvalOption: a net file plays
// with that net beside the built-in weights; without the option the built-in weights play). A file
// that cannot be used raises EBadInput with the reason.
#pragma once
#include <string>

#include "search/strong/eval_file.h"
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

inline strong::TEvalSource EvalOption(const TCommandLine& line) {
  if (!line.Has("--weights")) return strong::TEvalSource(strong::BuiltInWeights());
  std::string error;
  strong::TEvalFile loaded;
  if (!strong::LoadEvalFile(line.Text("--weights"), loaded, error))
    throw EBadInput("cannot use the weights of '" + line.Text("--weights") + "': " + error);
  if (loaded.Network != nullptr) return strong::TEvalSource(strong::BuiltInWeights(), loaded.Network);
  return strong::TEvalSource(loaded.Weights);
}

}  // namespace tools
