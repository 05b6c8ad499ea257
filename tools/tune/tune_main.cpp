// quorlin-tune: fits the strong evaluation's weights to positions labelled with their game's result
// (tune_data.h reads them, tuner.h fits them) and writes the table as source (to replace
// search/strong/eval_weights.cpp) or as text (for the option Eval File).
//
// Steps: read and trace every position on all threads; fit K on the training positions; then
// one gradient pass after another, each printing the training error and the error of the
// held-out tenth; write the weights of the pass with the least held-out error (of the last pass
// when the input is too small to hold lines out). Ctrl+C ends the fit after the pass in progress
// and writes what it has; before the fit a signal ends the program. The files of --out and --text
// appear only once written whole (tools/output_file.h): a run that fails or is ended leaves
// whatever the names held before.
// Bad lines are reported with their file and line number and passed over; a missing file, a
// file with no usable line or a bad option ends the program with exit code 2.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/signals.h"
#include "search/strong/eval_params.h"
#include "tools/command_line.h"
#include "tools/output_file.h"
#include "tools/tune/tune_data.h"
#include "tools/tune/tuner.h"
#include "tools/weights_option.h"

namespace {

const char* const Usage =
    "usage: quorlin-tune [--epochs N] [--optimizer adam|adagrad] [--rate R] [--lambda L] [--k K]\n"
    "                    [--pull P] [--threads N] [--weights FILE] [--out FILE.cpp] [--text FILE] FILE...\n"
    "\n"
    "Fits the strong evaluation's weights to the results of the positions in the FILEs. A line is\n"
    "  FEN | result | score    (as quorlin-datagen writes it; score in centipawns, optional)\n"
    "  EPD c9 \"1-0\";\n"
    "  FEN [1.0]\n"
    "with the result for White (1.0, 0.5, 0.0 or 1-0, 1/2-1/2, 0-1).\n"
    "\n"
    "  --epochs N        gradient passes over all positions (default 500)\n"
    "  --optimizer KIND  adam (default) or adagrad\n"
    "  --rate R          step size in thousandths of a pawn (default 2 for adam, 20 for adagrad)\n"
    "  --lambda L        weight of the search score in the target, 0 ... 1 (default 0: results only)\n"
    "  --k K             the logistic curve's scale per pawn (default: fitted to the data)\n"
    "  --pull P          holds the weights near the starting ones: P times the squared distance in\n"
    "                    thousandths is added to the error (default 1e-9; 0: no pull). Weights that\n"
    "                    few positions touch stay put; the rest move as the data say\n"
    "  --threads N       threads (default: every core)\n"
    "  --weights FILE    start from the weights of FILE (default: the built-in table)\n"
    "  --out FILE.cpp    write the fitted table as source, for search/strong/eval_weights.cpp\n"
    "  --text FILE       write the fitted table as text, for the option Eval File\n";

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

int Run(int argc, char** argv) {
  // Signals: during the passes they end the fit in order; otherwise they end the program.
  std::atomic<bool> fitting{false}, stop{false};
  const tools::TSignalCleanup signals([&](platform::ConsoleEvent) {
    if (!fitting.load()) return false;
    stop.store(true);
    return true;
  });
  const tools::TCommandLine line(
      argc, argv,
      {"--epochs", "--optimizer", "--rate", "--lambda", "--k", "--pull", "--threads", "--weights", "--out", "--text"},
      {"--help"});
  if (line.Has("--help")) {
    std::fputs(Usage, stdout);
    return 0;
  }
  if (line.Arguments().empty()) throw tools::EUsage("no input file");
  const std::string optimizerName = line.Text("--optimizer", "adam");
  if (optimizerName != "adam" && optimizerName != "adagrad")
    throw tools::EUsage("--optimizer must be adam or adagrad, not '" + optimizerName + "'");
  const auto kind = optimizerName == "adam" ? tune::TOptimizer::TKind::Adam : tune::TOptimizer::TKind::AdaGrad;
  const auto epochs = static_cast<int>(line.Count("--epochs", 500, 0, 1000000));
  const double rate = line.Number("--rate", kind == tune::TOptimizer::TKind::Adam ? 2.0 : 20.0, 0.0, 100000.0);
  const double lambda = line.Number("--lambda", 0.0, 0.0, 1.0);
  const double pull = line.Number("--pull", 1e-9, 0.0, 1.0);
  const auto threads =
      static_cast<int>(line.Count("--threads", std::max(1u, std::thread::hardware_concurrency()), 1, 256));
  const strong::TSharedWeights startWeights = tools::WeightsOption(line);
  // Opened at the start, so that a long fit does not end in vain on a name that cannot be written.
  std::optional<tools::TOutputFile> source, table;
  if (line.Has("--out")) source.emplace(line.Text("--out"));
  if (line.Has("--text")) table.emplace(line.Text("--text"));

  // Step 1. The positions.
  auto start = std::chrono::steady_clock::now();
  tune::TTuneSet training, heldOut;
  tune::TLoadReport report;
  tune::LoadFiles(line.Arguments(), threads, startWeights, training, heldOut, report,
                  [](const std::string& complaint) { std::fprintf(stderr, "quorlin-tune: %s\n", complaint.c_str()); });
  std::printf(
      "%llu lines: %zu positions for training, %zu held out; passed over: %llu bad lines, %llu without a "
      "move, %llu mates, %llu known endings (%.1f s)\n",
      static_cast<unsigned long long>(report.Lines), training.Size(), heldOut.Size(),
      static_cast<unsigned long long>(report.Bad), static_cast<unsigned long long>(report.NoMove),
      static_cast<unsigned long long>(report.Mates), static_cast<unsigned long long>(report.KnownEndings),
      Seconds(start));
  std::fflush(stdout);

  // Step 2. K.
  const tune::TTuner tuner(threads, lambda);
  tune::TWeights weights = tune::ToTuneWeights(startWeights->Data());
  start = std::chrono::steady_clock::now();
  const double k = line.Has("--k") ? line.Number("--k", 1.0, 0.001, 100.0) : tuner.FitK(training, weights);
  // The held-out error, and as text ("-" when the input was too small to hold lines out).
  auto heldOutError = [&](const tune::TWeights& at) { return heldOut.Empty() ? 0.0 : tuner.Error(heldOut, at, k); };
  auto text = [&](double error) {
    char buffer[32] = "-";
    if (!heldOut.Empty()) std::snprintf(buffer, sizeof buffer, "%.6f", error);
    return std::string(buffer);
  };
  const double heldOutBefore = heldOutError(weights);
  std::printf("K %.4f per pawn%s; error %.6f, held-out %s\n", k, line.Has("--k") ? " (given)" : " (fitted)",
              tuner.Error(training, weights, k), text(heldOutBefore).c_str());
  std::fflush(stdout);

  // Step 3. The passes, until the count is done or Ctrl+C. The weights of the pass with the least
  // held-out error are kept: past it the fit learns the training games' results by heart.
  fitting.store(true);
  tune::TOptimizer optimizer(kind, rate, weights.size());
  std::vector<double> gradient;
  const tune::TWeights anchor = weights;
  tune::TWeights best = weights;
  double heldOutAfter = heldOutBefore, least = heldOutBefore;
  int bestPass = 0;
  const auto fitStart = std::chrono::steady_clock::now();
  int passes = 0;
  for (; passes < epochs && !stop.load(); ++passes) {
    start = std::chrono::steady_clock::now();
    const double error = tuner.Gradient(training, weights, k, gradient);
    if (pull > 0) tune::AddPull(weights, anchor, pull, gradient);
    optimizer.Step(weights, gradient);
    heldOutAfter = heldOutError(weights);
    if (heldOut.Empty() || heldOutAfter < least) {
      least = heldOutAfter;
      bestPass = passes + 1;
      best = weights;
    }
    std::printf("pass %d: error %.6f, held-out %s (%.2f s)\n", passes + 1, error, text(heldOutAfter).c_str(),
                Seconds(start));
    std::fflush(stdout);
  }
  fitting.store(false);
  std::printf("%d passes in %.1f s; held-out error %s before, %s after", passes, Seconds(fitStart),
              text(heldOutBefore).c_str(), text(heldOutAfter).c_str());
  if (!heldOut.Empty()) std::printf("; least %s at pass %d, whose weights are written", text(least).c_str(), bestPass);
  std::printf("\n");

  // Step 4. The table.
  std::vector<strong::TScore> fitted(strong::ParameterCount);
  tune::FromTuneWeights(best, fitted.data());
  if (source) source->Write(strong::WeightsToSource(fitted.data()));
  if (table) table->Write(strong::WeightsToText(fitted.data()));
  const tools::TSignalHold hold;
  if (source) source->Commit();
  if (table) table->Commit();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return tools::RunTool("quorlin-tune", Usage, [&] { return Run(argc, argv); });
}
