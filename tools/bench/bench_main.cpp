// quorlin-bench: searches the benchmark positions (engine/search_bench.h), or the FEN lines of a
// file, with the classic or the strong searcher to a fixed depth and prints, per position, the
// depth reached, the score, the best move, the nodes and the time, then the node total and the
// rate. The node total is the search's signature (with one thread): it changes only when the
// search's behaviour changes. With more threads (strong only) the time to depth and the rate are
// what to read. Bad usage and bad input end with a message on standard error and exit code 2.
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "engine/search_bench.h"
#include "platform/files.h"
#include "search/strong/eval_file.h"
#include "tools/command_line.h"

namespace {

const char* const Usage =
    "usage: quorlin-bench [--search classic|strong] [--depth N] [--threads N] [--eval net|terms]\n"
    "                     [--eval-file FILE] [FILE]\n"
    "\n"
    "Searches thirty fixed positions, or the FEN lines of FILE (empty lines and lines starting with\n"
    "# are passed over), to a fixed depth and prints the nodes of each and their total, the\n"
    "search's signature.\n"
    "\n"
    "  --search KIND  classic (default) or strong\n"
    "  --depth N      the depth, 1 to 99 (default 4 for the classic search, 10 for the strong one)\n"
    "  --threads N    search threads of the strong search, 1 to 256 (default 1; with more the node\n"
    "                 counts vary from run to run)\n"
    "  --eval KIND    the strong search evaluates with its net or with the tuned terms (default: as\n"
    "                 the engine does, with the net when the build holds one)\n"
    "  --eval-file F  ... with the net or the weights of F instead of the built-in ones (as the\n"
    "                 option Eval File reads it); the signature is that of the built-in ones only\n";

// A positions file of this size holds a million positions.
constexpr std::uint64_t MaxPositionsFileBytes = std::uint64_t{64} << 20;

// The positions of the file; a name that is no regular file (a directory, a pipe) and a file
// without a position are refused, never benchmarked as nothing.
std::vector<std::string> ReadPositions(const std::string& file) {
  std::string text;
  if (const platform::ReadRefusal refusal = platform::ReadRegularFile(file, MaxPositionsFileBytes, text);
      refusal != platform::ReadRefusal::None)
    throw tools::EBadInput("cannot read '" + file + "': " + platform::ReadRefusalText(refusal, MaxPositionsFileBytes));
  std::istringstream input(text);
  std::vector<std::string> positions;
  for (std::string line; std::getline(input, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find_first_not_of(" \t") == std::string::npos || line[0] == '#') continue;
    positions.push_back(line);
  }
  if (positions.empty()) throw tools::EBadInput("no position in '" + file + "'");
  return positions;
}

// The means of --eval and --eval-file.
strong::TEvalSource EvalOption(const tools::TCommandLine& line) {
  const std::string kind = line.Text("--eval", "net");
  if (kind != "net" && kind != "terms") throw tools::EUsage("--eval must be net or terms, not '" + kind + "'");
  strong::TEvalFile file;
  if (std::string error; line.Has("--eval-file") && !strong::LoadEvalFile(line.Text("--eval-file"), file, error))
    throw tools::EBadInput("cannot use '" + line.Text("--eval-file") + "': " + error);
  strong::TEvalSource eval(file.Weights != nullptr ? file.Weights : strong::BuiltInWeights());
  if (kind == "net") eval.Network = file.Network != nullptr ? file.Network : strong::BuiltInNetwork();
  return eval;
}

int Run(int argc, char** argv) {
  const tools::TCommandLine line(argc, argv, {"--search", "--depth", "--threads", "--eval", "--eval-file"}, {"--help"});
  if (line.Has("--help")) {
    std::fputs(Usage, stdout);
    return 0;
  }
  const std::string search = line.Text("--search", "classic");
  if (search != "classic" && search != "strong")
    throw tools::EUsage("--search must be classic or strong, not '" + search + "'");
  const bool strong = search == "strong";
  const auto depth = static_cast<int>(line.Count("--depth", strong ? StrongBenchDepth : ClassicBenchDepth, 1, 99));
  const auto threads = static_cast<int>(line.Count("--threads", 1, 1, 256));
  if (threads > 1 && !strong) throw tools::EUsage("--threads is for the strong search");
  if ((line.Has("--eval") || line.Has("--eval-file")) && !strong)
    throw tools::EUsage("--eval and --eval-file are for the strong search");
  const strong::TEvalSource eval = EvalOption(line);
  if (line.Arguments().size() > 1) throw tools::EUsage("unexpected argument '" + line.Arguments()[1] + "'");
  const std::vector<std::string> positions =
      line.Arguments().empty() ? BenchPositions() : ReadPositions(line.Arguments()[0]);

  TBenchTotal total;
  try {
    total = RunBench(
        positions, depth, strong, threads,
        [](std::size_t number, const TSearchRigResult& result) {
          std::printf("%s\n", BenchLine(number, result).c_str());
          return true;
        },
        &eval);
  } catch (const std::runtime_error& error) {
    throw tools::EBadInput(error.what());
  }
  std::printf("\nTotal nodes: %llu\n", static_cast<unsigned long long>(total.Nodes));
  std::printf("Time: %.3f s\n", total.Seconds);
  std::printf("Nodes per second: %.0f\n", total.Seconds > 0 ? static_cast<double>(total.Nodes) / total.Seconds : 0.0);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return tools::RunTool("quorlin-bench", Usage, [&] { return Run(argc, argv); });
}
