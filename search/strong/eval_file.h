// The files the strong evaluation reads: a net (told by its first bytes, nnue/network.h) or the
// tuned weights' text (eval_params.h). The option Eval File and the data tools' --weights read
// them here, so that every reader takes the same files and refuses the same ones with the same
// reasons.
#pragma once
#include <string>

#include "search/strong/evaluate.h"

namespace strong {

// What a file held: its net, or its weights (the other one null).
struct TEvalFile {
  TSharedNetwork Network;
  TSharedWeights Weights;
};

// Reads the file as a net when it begins as one and as weights otherwise. False, with the reason
// in error (ReadEvalFile's, LoadNetwork's or LoadWeights'), when it cannot be used; loaded is then
// left as it was.
bool LoadEvalFile(const std::string& file, TEvalFile& loaded, std::string& error);

}  // namespace strong
