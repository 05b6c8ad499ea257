#include "engine/strong_options.h"

#include <utility>

#include "search/strong/eval_params.h"
#include "support/exceptions.h"
#include "support/random.h"

TStrongOptions::TStrongOptions(TSilnyMyslitel& searcher, TCommonEngineOptions& common, TWhenIdle whenIdle)
    : FSearcher(searcher), FCommon(common), FWhenIdle(std::move(whenIdle)) {
  TKwRandomGenerator generator;
  FDrawnStrengthSeed = generator.RandomU8();
}

void TStrongOptions::OnSearch() {
  // The strong search plays its best move unless asked otherwise: choosing it switches random play
  // off, and a user who wants variety switches it on again afterwards.
  if (StrongChosen()) FCommon.RandomPlay().SetValue(false);
}

std::string TStrongOptions::HashRefusal(std::int64_t wanted) const {
  return "Hash: " + std::to_string(wanted) + " MB cannot be allocated; the table keeps " +
         std::to_string(FSearcher.Table().SizeMegaBytes()) + " MB.";
}

bool TStrongOptions::ApplyHash() {
  const auto wanted = static_cast<std::size_t>(Hash.GetValue());
  if (FSearcher.Table().SizeMegaBytes() != wanted) {
    if (!FSearcher.SetHashMegaBytes(wanted)) return false;
    FClearHashPending = false;
  }
  if (FClearHashPending) {
    FSearcher.ClearHash();
    FClearHashPending = false;
  }
  return true;
}

void TStrongOptions::OnHash() {
  // While a strong search runs the table is left to it; the next search takes the new size.
  std::size_t old = 0;
  bool refused = false;
  FWhenIdle([&] {
    old = FSearcher.Table().SizeMegaBytes();
    refused = !ApplyHash();
  });
  if (!refused) return;
  // Refused: the option shows the size the table kept (that change finds nothing to do).
  const std::int64_t wanted = Hash.GetValue();
  Hash.SetValue(static_cast<std::int64_t>(old != 0 ? old : TSilnyMyslitel::DefaultHashMegaBytes));
  throw EInvalidOperation(HashRefusal(wanted));
}

void TStrongOptions::OnClearHash() {
  FClearHashPending = true;
  FWhenIdle([this] { ApplyHash(); });
}

void TStrongOptions::NewGame() { OnClearHash(); }

strong::TEvalSource TStrongOptions::ChosenEval() const {
  strong::TEvalSource eval(FFileEval.Weights != nullptr ? FFileEval.Weights : strong::BuiltInWeights());
  // A limited strength evaluates with the tuned terms: its anchors (nodes and error for each Elo)
  // were measured with them, and the net plays far stronger at the same nodes.
  if (UseNnue.GetValue() && !LimitStrength.GetValue())
    eval.Network = FFileEval.Network != nullptr ? FFileEval.Network : strong::BuiltInNetwork();
  return eval;
}

std::string TStrongOptions::EvalInUse() const {
  const strong::TEvalSource& eval = FSearcher.Eval();
  if (eval.UsesNetwork())
    return eval.Network == FFileEval.Network ? "the net of '" + FEvalFileInUse + "'" : "its built-in net";
  return eval.Weights == FFileEval.Weights ? "the weights of '" + FEvalFileInUse + "'" : "its built-in weights";
}

bool TStrongOptions::ApplyEvalFile(std::string& error) {
  const std::string file = EvalFile.GetValue();
  if (file != FEvalFileInUse) {
    strong::TEvalFile loaded;
    if (std::string reason; !file.empty() && !strong::LoadEvalFile(file, loaded, reason)) {
      error = "Eval File: '" + file + "' refused: " + reason + "; the evaluation keeps " + EvalInUse() + ".";
      return false;
    }
    FFileEval = std::move(loaded);
    FEvalFileInUse = file;
  }
  // The searcher empties the table and the caches, which hold scores of the old evaluation.
  FSearcher.SetEval(ChosenEval());
  return true;
}

void TStrongOptions::OnEvalChange() {
  // As with Hash: a running strong search keeps its evaluation; the next search takes the new one.
  std::string error;
  FWhenIdle([&] { ApplyEvalFile(error); });
  if (error.empty()) return;
  // Refused: the option shows the file in use again (that change finds nothing to do).
  EvalFile.SetValue(FEvalFileInUse);
  throw EInvalidOperation(error);
}

void TStrongOptions::EvalFileRefused(const std::string& error, TSearchOutput& output) {
  EvalFile.SetValue(FEvalFileInUse);
  output.TellGUIError(error);
}

void TStrongOptions::ApplyBeforeSearch(TSearchOutput& output) {
  if (!ApplyHash()) output.TellGUIError(HashRefusal(Hash.GetValue()));
  // A limited strength searches on one thread, so that its node budget means the same everywhere
  // and a seed gives the same moves.
  const bool limited = LimitStrength.GetValue();
  FSearcher.SetThreadCount(limited ? 1 : static_cast<int>(Threads.GetValue()));
  const std::int64_t seed = StrengthSeed.GetValue();
  FSearcher.SetStrength(limited
                            ? strong::TStrengthLimit(static_cast<int>(Elo.GetValue()),
                                                     seed != 0 ? static_cast<std::uint64_t>(seed) : FDrawnStrengthSeed)
                            : strong::TStrengthLimit());
  FSearcher.SetMultiPv(static_cast<int>(MultiPv.GetValue()));
  if (std::string error; !ApplyEvalFile(error)) EvalFileRefused(error, output);
}

void TStrongOptions::ApplyEvalFileWhenIdle(TSearchOutput& output) {
  // A file set since the last search is taken now, unless a search holds the table.
  std::string error;
  FWhenIdle([&] { ApplyEvalFile(error); });
  if (!error.empty()) EvalFileRefused(error, output);
}
