// quorlin-datagen: training data for the strong evaluation from games of the engine against
// itself (see self_play.h for how a game is played, ended and which positions are kept).
//
// Each thread plays whole games, one after another, with a search of its own. A game's lines wait
// in its thread until the game has a result; then all of them are written at once under one lock
// and flushed. So whatever stops the run (--positions reached, Ctrl+C or SIGTERM, the reader of
// the pipe gone) leaves only whole lines of finished games behind: the games in progress are
// dropped, the threads end, and the program exits with code 0. Signals are taken by a thread of
// their own (platform/signals.h); a write to a closed pipe fails with EPIPE instead of killing the
// program.
//
// Game n of a run is played with the seed derived from --seed and n, so a run with the same
// options plays the same games (with several threads their order in the output may differ).
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <exception>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include "platform/console.h"
#include "platform/signals.h"
#include "search/strong/quick_search.h"
#include "tools/command_line.h"
#include "tools/datagen/self_play.h"
#include "tools/weights_option.h"

namespace {

const char* const Usage =
    "usage: quorlin-datagen [--positions N] [--threads N] [--nodes N] [--random-plies N] [--seed N]\n"
    "                       [--out FILE] [--pgn FILE] [--weights FILE] [--hash MB]\n"
    "\n"
    "Plays the strong engine against itself and writes one line per kept position:\n"
    "  FEN | result | score\n"
    "FEN with its clocks; result 1.0, 0.5 or 0.0: the game's outcome for White; score: the search's\n"
    "score in centipawns from White's view. Kept are positions not in check whose best move is no\n"
    "capture or promotion and whose score is no mate.\n"
    "\n"
    "  --positions N     stop after N lines (default: run until stopped)\n"
    "  --threads N       games played at once, one per thread (default: every core)\n"
    "  --nodes N         nodes searched per move (default 5000)\n"
    "  --random-plies N  random legal plies that open each game (default 8)\n"
    "  --seed N          the run's seed (default: a new one, shown at the start)\n"
    "  --out FILE        the lines go to FILE (default: standard output)\n"
    "  --pgn FILE        the games also go to FILE as PGN\n"
    "  --weights FILE    play with the evaluation weights of FILE (as the option Eval File reads)\n"
    "  --hash MB         each thread's transposition table (default 16)\n"
    "\n"
    "A progress line goes to standard error. Ctrl+C stops the run; every line written is whole.\n";

std::uint64_t Mix(std::uint64_t value) noexcept {
  value += 0x9E3779B97F4A7C15ull;
  value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9ull;
  value = (value ^ (value >> 27)) * 0x94D049BB133111EBull;
  return value ^ (value >> 31);
}

// Where the finished games go: the position lines (cut at the limit) and the PGN, written whole
// under one lock. A failed write stops the run: a closed pipe quietly, anything else with an error.
class TGameWriter {
 public:
  TGameWriter(std::FILE* lines, std::FILE* pgn, std::uint64_t limit) : FLines(lines), FPgn(pgn), FLimit(limit) {}

  // False when the run must end: the limit reached or the output gone.
  bool Write(const datagen::TSelfPlayGame& game, std::uint64_t round) {
    std::lock_guard lock(FLock);
    if (Finished()) return false;
    const std::string text = datagen::PositionLines(game, static_cast<std::size_t>(FLimit - FPositions));
    if (!Put(FLines, text, "the positions")) return false;
    if (FPgn != nullptr && !Put(FPgn, datagen::GameToPgn(game, round), "the games")) return false;
    FPositions += std::min<std::uint64_t>(game.Positions.size(), FLimit - FPositions);
    ++FGames;
    return !Finished();
  }
  std::uint64_t Games() const {
    std::lock_guard lock(FLock);
    return FGames;
  }
  std::uint64_t Positions() const {
    std::lock_guard lock(FLock);
    return FPositions;
  }
  // Empty unless a write failed for another reason than a closed pipe.
  std::string Error() const {
    std::lock_guard lock(FLock);
    return FError;
  }

 private:
  bool Finished() const noexcept { return FPositions >= FLimit || FClosed || !FError.empty(); }
  bool Put(std::FILE* file, const std::string& text, const char* what) {
    if (std::fwrite(text.data(), 1, text.size(), file) == text.size() && std::fflush(file) == 0) return true;
    if (errno == EPIPE)
      FClosed = true;
    else
      FError = std::string("cannot write ") + what + ": " + std::strerror(errno);
    return false;
  }

  mutable std::mutex FLock;
  std::FILE* FLines;
  std::FILE* FPgn;
  std::uint64_t FLimit;
  std::uint64_t FPositions = 0;
  std::uint64_t FGames = 0;
  bool FClosed = false;
  std::string FError;
};

std::string Duration(double seconds) {
  const auto total = static_cast<long long>(seconds);
  char text[32];
  std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", total / 3600, total / 60 % 60, total % 60);
  return text;
}

int Run(int argc, char** argv) {
  const tools::TCommandLine line(
      argc, argv,
      {"--positions", "--threads", "--nodes", "--random-plies", "--seed", "--out", "--pgn", "--weights", "--hash"},
      {"--help"});
  if (line.Has("--help")) {
    std::fputs(Usage, stdout);
    return 0;
  }
  if (!line.Arguments().empty()) throw tools::EUsage("unexpected argument '" + line.Arguments().front() + "'");
  const std::uint64_t cores = std::max(1u, std::thread::hardware_concurrency());
  const std::uint64_t limit = line.Count("--positions", UINT64_MAX, 1, UINT64_MAX);
  const auto threads = static_cast<int>(line.Count("--threads", cores, 1, 256));
  datagen::TSelfPlaySettings settings;
  settings.Nodes = line.Count("--nodes", settings.Nodes, 1, 100000000);
  settings.RandomPlies =
      static_cast<int>(line.Count("--random-plies", static_cast<std::uint64_t>(settings.RandomPlies), 0, 40));
  const std::uint64_t seed = line.Has("--seed") ? line.Count("--seed", 0, 0, UINT64_MAX) : std::random_device{}();
  const auto hash = static_cast<std::size_t>(line.Count("--hash", 16, 1, 4096));
  const strong::TSharedWeights weights = tools::WeightsOption(line);
  std::FILE* lines = stdout;
  if (line.Has("--out") && (lines = std::fopen(line.Text("--out").c_str(), "wb")) == nullptr)
    throw tools::EBadInput("cannot write '" + line.Text("--out") + "': " + std::strerror(errno));
  std::FILE* pgn = nullptr;
  if (line.Has("--pgn") && (pgn = std::fopen(line.Text("--pgn").c_str(), "wb")) == nullptr)
    throw tools::EBadInput("cannot write '" + line.Text("--pgn") + "': " + std::strerror(errno));
  std::fprintf(stderr, "quorlin-datagen: seed %llu, %d threads, %llu nodes per move\n",
               static_cast<unsigned long long>(seed), threads, static_cast<unsigned long long>(settings.Nodes));

  // Step 1. Signals stop the run; the handler's thread only raises the flag.
  std::atomic<bool> stop{false};
  std::mutex waitLock;
  std::condition_variable wake;
  int running = threads;
  platform::InstallConsoleControlHandler([&](platform::ConsoleEvent) {
    std::lock_guard lock(waitLock);
    stop.store(true);
    wake.notify_all();
  });

  // Step 2. The players: each takes the next game number until the run ends.
  TGameWriter writer(lines, pgn, limit);
  std::atomic<std::uint64_t> nextRound{1};
  std::mutex openingsLock;
  std::unordered_set<std::uint64_t> openings;
  const datagen::TOpeningFilter newOpening = [&](std::uint64_t key) {
    std::lock_guard lock(openingsLock);
    return openings.insert(key).second;
  };
  std::vector<std::thread> players;
  std::string failure;
  for (int k = 0; k < threads; ++k)
    players.emplace_back([&] {
      try {
        strong::TQuickSearch search(hash, weights);
        while (!stop.load()) {
          const std::uint64_t round = nextRound.fetch_add(1);
          const datagen::TSelfPlayGame game =
              datagen::PlayGame(search, settings, Mix(seed ^ Mix(round)), stop, newOpening);
          if (game.End == datagen::TGameEnd::Stopped || !writer.Write(game, round)) break;
        }
      } catch (const std::exception& error) {
        std::lock_guard lock(waitLock);
        failure = error.what();
      }
      std::lock_guard lock(waitLock);
      stop.store(true);
      --running;
      wake.notify_all();
    });

  // Step 3. Progress until every player has ended: each second on a terminal, else every ten.
  const auto start = std::chrono::steady_clock::now();
  const bool terminal = platform::StderrIsTerminal();
  auto progress = [&](bool last) {
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const std::uint64_t positions = writer.Positions();
    const double rate = seconds > 0 ? static_cast<double>(positions) / seconds : 0.0;
    std::string left = "-";
    if (limit != UINT64_MAX && rate > 0) left = Duration(static_cast<double>(limit - positions) / rate);
    std::fprintf(stderr, "%sgames %llu, positions %llu, %.0f positions/s, %s %s%s", terminal ? "\r\x1b[K" : "",
                 static_cast<unsigned long long>(writer.Games()), static_cast<unsigned long long>(positions), rate,
                 last ? "time" : "time left", last ? Duration(seconds).c_str() : left.c_str(),
                 terminal && !last ? "" : "\n");
  };
  {
    std::unique_lock lock(waitLock);
    while (running > 0) {
      if (wake.wait_for(lock, std::chrono::seconds(terminal ? 1 : 10), [&] { return running == 0; })) break;
      lock.unlock();
      progress(false);
      lock.lock();
    }
  }
  for (std::thread& player : players) player.join();
  platform::RemoveConsoleControlHandler();
  progress(true);
  if (pgn != nullptr) std::fclose(pgn);
  if (lines != stdout) std::fclose(lines);
  if (!failure.empty()) {
    std::fprintf(stderr, "quorlin-datagen: %s\n", failure.c_str());
    return 1;
  }
  if (!writer.Error().empty()) {
    std::fprintf(stderr, "quorlin-datagen: %s\n", writer.Error().c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return tools::RunTool("quorlin-datagen", Usage, [&] { return Run(argc, argv); });
}
