// quorlin-datagen: training data for the strong evaluation from games of the engine against
// itself (see self_play.h for how a game is played, ended and which positions are kept, and
// record_file.h for the two forms of the output).
//
// Each thread plays whole games, one after another, with a search of its own; the writer
// (game_writer.h) puts them out in the order of their rounds, each game's positions at once. So
// whatever stops the run (--positions reached, Ctrl+C or SIGTERM, the reader of the pipe gone)
// leaves only whole records or lines of finished games behind: the games in progress are dropped,
// the threads end, and the program exits with code 0. Signals are taken by a thread of their own
// (platform/signals.h); a write to a closed pipe fails with EPIPE instead of killing the program.
//
// Game n of a run is played with the seed derived from --seed and n, and the games are written in
// the order of n, so a run with the same seed and options writes the same output on any number of
// threads. --append adds a run with a new seed to an existing file, so a long run can be stopped
// and resumed; the recipe of a file is its options and the seeds of its runs with the totals the
// file held after each.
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
#include <vector>

#include "platform/console.h"
#include "platform/signals.h"
#include "search/strong/quick_search.h"
#include "tools/command_line.h"
#include "tools/datagen/game_writer.h"
#include "tools/datagen/openings.h"
#include "tools/datagen/record_file.h"
#include "tools/datagen/self_play.h"
#include "tools/weights_option.h"

namespace {

const char* const Usage =
    "usage: quorlin-datagen [--positions N] [--threads N] [--nodes N] [--random-plies N] [--seed N]\n"
    "                       [--out FILE [--append]] [--text] [--pgn FILE] [--weights FILE] [--hash MB]\n"
    "                       [--openings FILE]\n"
    "       quorlin-datagen --convert [--text] IN OUT\n"
    "\n"
    "Plays the strong engine against itself and writes the positions it keeps: those not in check\n"
    "whose best move is no capture or promotion and whose score is no mate, each with the game's\n"
    "result and the search's score. They are written as 32-byte records (the layout is in\n"
    "tools/datagen/training_record.h), or with --text as lines\n"
    "  FEN | result | score\n"
    "FEN with its clocks; result 1.0, 0.5 or 0.0: the game's outcome for White; score: the search's\n"
    "score in centipawns from White's view.\n"
    "\n"
    "  --positions N     stop after N positions; with --append, once the file holds N\n"
    "                    (default: run until stopped)\n"
    "  --threads N       games played at once, one per thread (default: every core)\n"
    "  --nodes N         nodes searched per move (default 5000)\n"
    "  --random-plies N  random legal plies that open each game (default 8)\n"
    "  --openings FILE   games start from the positions of FILE (FEN or EPD lines), game n from\n"
    "                    line n, round and round, then play their random plies; with\n"
    "                    --random-plies 0 each position is played once and the run ends\n"
    "  --seed N          the run's seed (default: a new one, shown at the start)\n"
    "  --out FILE        the positions go to FILE (default: standard output)\n"
    "  --append          add to FILE (checked whole first) instead of replacing it; give a new seed\n"
    "  --text            text lines instead of records\n"
    "  --pgn FILE        the games also go to FILE as PGN (appended to with --append)\n"
    "  --weights FILE    play with the evaluation of FILE, a net or the weights' text, as the option\n"
    "                    Eval File reads it (default: the built-in weights)\n"
    "  --hash MB         each thread's transposition table (default 16)\n"
    "  --convert IN OUT  write the lines of IN as records to OUT, or with --text the records of IN\n"
    "                    as lines; damaged input is refused with its line or record number\n"
    "\n"
    "The same seed and options write the same positions on any number of threads. A progress line\n"
    "goes to standard error. Ctrl+C stops the run; every position written is whole.\n";

std::uint64_t Mix(std::uint64_t value) noexcept {
  value += 0x9E3779B97F4A7C15ull;
  value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9ull;
  value = (value ^ (value >> 27)) * 0x94D049BB133111EBull;
  return value ^ (value >> 31);
}

std::string Duration(double seconds) {
  const auto total = static_cast<long long>(seconds);
  char text[32];
  std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", total / 3600, total / 60 % 60, total % 60);
  return text;
}

// --convert IN OUT: the lines of IN as records, or with --text the records of IN as lines.
int Convert(const tools::TCommandLine& line) {
  if (line.Arguments().size() != 2) throw tools::EUsage("--convert needs an input and an output file");
  const datagen::TDataFormat to = line.Has("--text") ? datagen::TDataFormat::Text : datagen::TDataFormat::Records;
  const std::uint64_t count = datagen::ConvertDataFile(line.Arguments()[0], line.Arguments()[1], to);
  std::printf("%llu positions written to %s as %s\n", static_cast<unsigned long long>(count),
              line.Arguments()[1].c_str(), to == datagen::TDataFormat::Text ? "lines" : "records");
  return 0;
}

// Opens an output for writing, or for adding to.
std::FILE* OpenOutput(const std::string& file, bool append) {
  std::FILE* opened = std::fopen(file.c_str(), append ? "ab" : "wb");
  if (opened == nullptr) throw tools::EBadInput("cannot write '" + file + "': " + std::strerror(errno));
  return opened;
}

int Run(int argc, char** argv) {
  const tools::TCommandLine line(argc, argv,
                                 {"--positions", "--threads", "--nodes", "--random-plies", "--seed", "--out", "--pgn",
                                  "--weights", "--hash", "--openings"},
                                 {"--help", "--text", "--append", "--convert"});
  if (line.Has("--help")) {
    std::fputs(Usage, stdout);
    return 0;
  }
  if (line.Has("--convert")) return Convert(line);
  if (!line.Arguments().empty()) throw tools::EUsage("unexpected argument '" + line.Arguments().front() + "'");
  const std::uint64_t cores = std::max(1u, std::thread::hardware_concurrency());
  const std::uint64_t target = line.Count("--positions", UINT64_MAX, 1, UINT64_MAX);
  const auto threads = static_cast<int>(line.Count("--threads", cores, 1, 256));
  datagen::TSelfPlaySettings settings;
  settings.Nodes = line.Count("--nodes", settings.Nodes, 1, 100000000);
  settings.RandomPlies =
      static_cast<int>(line.Count("--random-plies", static_cast<std::uint64_t>(settings.RandomPlies), 0, 40));
  const std::uint64_t seed = line.Has("--seed") ? line.Count("--seed", 0, 0, UINT64_MAX) : std::random_device{}();
  const auto hash = static_cast<std::size_t>(line.Count("--hash", 16, 1, 4096));
  const datagen::TDataFormat format = line.Has("--text") ? datagen::TDataFormat::Text : datagen::TDataFormat::Records;
  const bool append = line.Has("--append");
  if (append && !line.Has("--out")) throw tools::EUsage("--append needs --out");
  if (!line.Has("--out") && format == datagen::TDataFormat::Records && platform::StdoutIsTerminal())
    throw tools::EUsage("records are not written to a terminal; give --out FILE or --text");
  const strong::TEvalSource eval = tools::EvalOption(line);
  std::vector<datagen::TStartPosition> openings(1);
  if (line.Has("--openings")) openings = datagen::ReadOpenings(line.Text("--openings"));
  // Without random plies a start position gives one game only: one pass over the file.
  const std::uint64_t rounds = line.Has("--openings") && settings.RandomPlies == 0 ? openings.size() : UINT64_MAX;
  // An output added to must be whole: records, or lines up to the last line feed.
  std::uint64_t held = 0;
  if (append) {
    try {
      held = datagen::CheckDataFile(line.Text("--out"), format);
    } catch (const tools::EBadInput& error) {
      throw tools::EBadInput("cannot append to '" + line.Text("--out") + "': " + error.what());
    }
    if (held >= target) {
      std::fprintf(stderr, "quorlin-datagen: '%s' holds %llu positions already\n", line.Text("--out").c_str(),
                   static_cast<unsigned long long>(held));
      return 0;
    }
  }
  const std::uint64_t limit = target == UINT64_MAX ? UINT64_MAX : target - held;
  std::FILE* positions = line.Has("--out") ? OpenOutput(line.Text("--out"), append) : stdout;
  std::FILE* pgn = line.Has("--pgn") ? OpenOutput(line.Text("--pgn"), append) : nullptr;
  std::fprintf(stderr, "quorlin-datagen: seed %llu, %d threads, %llu nodes per move",
               static_cast<unsigned long long>(seed), threads, static_cast<unsigned long long>(settings.Nodes));
  if (append) std::fprintf(stderr, ", adding to %llu positions", static_cast<unsigned long long>(held));
  std::fputc('\n', stderr);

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
  datagen::TGameWriter writer(positions, format, pgn, limit, settings.RandomPlies > 0 || line.Has("--openings"));
  std::atomic<std::uint64_t> nextRound{1};
  std::vector<std::thread> players;
  std::string failure;
  // A player that finds the start positions played ends alone; any other end ends the run.
  for (int k = 0; k < threads; ++k)
    players.emplace_back([&] {
      bool played = false;
      try {
        strong::TQuickSearch search(hash, eval);
        while (!stop.load()) {
          const std::uint64_t round = nextRound.fetch_add(1);
          if ((played = round > rounds)) break;
          const datagen::TStartPosition& from = openings[(round - 1) % openings.size()];
          datagen::TSelfPlayGame game = datagen::PlayGame(search, settings, Mix(seed ^ Mix(round)), stop, from);
          if (game.End == datagen::TGameEnd::Stopped || !writer.Write(std::move(game), round)) break;
        }
      } catch (const std::exception& error) {
        std::lock_guard lock(waitLock);
        failure = error.what();
      }
      std::lock_guard lock(waitLock);
      if (!played) stop.store(true);
      --running;
      wake.notify_all();
    });

  // Step 3. Progress until every player has ended: each second on a terminal, else every ten.
  const auto start = std::chrono::steady_clock::now();
  const bool terminal = platform::StderrIsTerminal();
  auto progress = [&](bool last) {
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const std::uint64_t written = writer.Positions(), games = writer.Games(), played = games + writer.Repeated();
    const double rate = seconds > 0 ? static_cast<double>(written) / seconds : 0.0;
    // The time left: until the positions asked for, or until the last start position is played,
    // whichever comes first, at the rate so far.
    double left = -1;
    if (limit != UINT64_MAX && written > 0) left = static_cast<double>(limit - written) / rate;
    if (rounds != UINT64_MAX && played > 0) {
      const double byGames =
          static_cast<double>(rounds - std::min(rounds, played)) * seconds / static_cast<double>(played);
      left = left < 0 ? byGames : std::min(left, byGames);
    }
    std::fprintf(stderr, "%sgames %llu, positions %llu", terminal ? "\r\x1b[K" : "",
                 static_cast<unsigned long long>(games), static_cast<unsigned long long>(written));
    if (append) std::fprintf(stderr, " (file %llu)", static_cast<unsigned long long>(held + written));
    const std::string remaining = last ? Duration(seconds) : left < 0 ? "-" : Duration(left);
    std::fprintf(stderr, ", %.0f positions/s, %s %s", rate, last ? "time" : "time left", remaining.c_str());
    if (last && played > games)
      std::fprintf(stderr, ", games passed over for a repeated opening: %llu",
                   static_cast<unsigned long long>(played - games));
    std::fputs(terminal && !last ? "" : "\n", stderr);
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
  if (positions != stdout) std::fclose(positions);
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
