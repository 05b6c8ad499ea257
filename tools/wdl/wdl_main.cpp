// quorlin-wdl: fits the win/draw/loss model of search/win_draw_loss.h to self-play records (as
// quorlin-datagen writes them) and prints the fit: the positions read, the coefficients with and
// without the material term, the cross-entropy of each on the training and the held-out
// positions, the curve's centre and width at a few materials, and the source line of
// FittedWdlModel. A damaged file or a bad option ends it with exit code 2.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/command_line.h"
#include "tools/wdl/wdl_fit.h"

namespace {

const char* const Usage =
    "usage: quorlin-wdl [--passes N] FILE...\n"
    "\n"
    "Fits the win/draw/loss model to the positions of the FILEs (quorlin-datagen's records:\n"
    "material, score and the game's result). Every tenth block of 4096 positions is held out.\n"
    "\n"
    "  --passes N   descent passes of each step of the fit (default 1500)\n";

void PrintModel(const char* name, const TWdlModel& model, const std::vector<wdl::TCell>& training,
                const std::vector<wdl::TCell>& heldOut) {
  std::printf("%s: a = %.3f %+.3f t %+.3f t^2 %+.3f t^3, b = %.3f %+.3f t %+.3f t^2 %+.3f t^3\n", name, model.A[0],
              model.A[1], model.A[2], model.A[3], model.B[0], model.B[1], model.B[2], model.B[3]);
  std::printf("  cross-entropy: training %.5f, held out %.5f\n", wdl::CrossEntropy(model, training),
              wdl::CrossEntropy(model, heldOut));
}

int Run(int argc, char** argv) {
  const tools::TCommandLine line(argc, argv, {"--passes"}, {"--help"});
  if (line.Has("--help")) {
    std::fputs(Usage, stdout);
    return 0;
  }
  const int passes = static_cast<int>(line.Count("--passes", 1500, 1, 1000000));
  if (line.Arguments().empty()) throw tools::EUsage("no data file named");
  const wdl::TSplitData data = wdl::ReadSplit(line.Arguments());
  if (data.Training.Positions() == 0) throw tools::EBadInput("no positions in the files");
  const std::vector<wdl::TCell> training = data.Training.Cells(), heldOut = data.HeldOut.Cells();
  std::printf("positions: %llu training, %llu held out (%zu and %zu cells of material and score)\n",
              static_cast<unsigned long long>(data.Training.Positions()),
              static_cast<unsigned long long>(data.HeldOut.Positions()), training.size(), heldOut.size());
  const TWdlModel constant = wdl::Fit(training, false, passes);
  PrintModel("without material", constant, training, heldOut);
  const TWdlModel model = wdl::Fit(training, true, passes);
  PrintModel("with material", model, training, heldOut);
  std::printf("  material  centre a  width b  (centipawns)\n");
  for (const int material : {17, 24, 32, 40, 48, 58, 68, 78})
    std::printf("  %8d  %8.1f  %7.1f\n", material, model.Centre(material), model.Width(material));
  std::printf("%s\n", wdl::ModelSource(model).c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return tools::RunTool("quorlin-wdl", Usage, [&] { return Run(argc, argv); });
}
