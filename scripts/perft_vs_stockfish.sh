#!/usr/bin/env bash
# Runs the perft benchmark side by side with Stockfish's "go perft" on the same positions and
# prints both leaf rates and their ratio.
#
# usage: scripts/perft_vs_stockfish.sh [BUILD_DIR] [POSITIONS_FILE]
#   BUILD_DIR       build tree holding tools/perft/quorlin-perft (default: build)
#   POSITIONS_FILE  lines "name; FEN; depth" (default: scripts/perft_positions.txt)
#   STOCKFISH       the Stockfish binary (default: stockfish on PATH, else /usr/games/stockfish)
#   REPEAT          runs per program and position, alternating; the fastest runs count (default 1)
#
# Stockfish reports no time for perft, so its run is timed from outside; the start-up time of
# the process (measured with "go perft 1" on the same position) is subtracted.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build}
positions=${2:-$here/perft_positions.txt}
perft=$build/tools/perft/quorlin-perft
stockfish=${STOCKFISH:-$(command -v stockfish || echo /usr/games/stockfish)}

[[ -x $perft ]] || { echo "missing $perft: build with cmake first" >&2; exit 1; }
[[ -x $stockfish ]] || { echo "missing Stockfish ($stockfish): apt-get install -y stockfish" >&2; exit 1; }

now() { date +%s%N; }

# Prints "nodes nanoseconds" of one Stockfish perft run.
stockfish_perft() {
  local fen=$1 depth=$2 start end out
  start=$(now)
  out=$(printf 'position fen %s\ngo perft %s\nquit\n' "$fen" "$depth" | "$stockfish")
  end=$(now)
  echo "$(grep -m1 'Nodes searched' <<<"$out" | awk '{print $3}') $((end - start))"
}

printf '%-10s %5s %12s %16s %16s %7s\n' position depth leaves quorlin/s stockfish/s ratio
while IFS=';' read -r name fen depth; do
  [[ -z $name || $name == \#* ]] && continue
  fen=$(echo "$fen" | xargs)
  depth=$(echo "$depth" | xargs)

  our_rate=0 startup_best=0 sf_best=0
  for ((run = 0; run < ${REPEAT:-1}; ++run)); do
    ours=$("$perft" "$depth" "$fen")
    our_leaves=$(awk '/^Leaves:/ {print $2}' <<<"$ours")
    rate=$(awk '/^Leaves per second:/ {print $4}' <<<"$ours")
    ((rate > our_rate)) && our_rate=$rate

    # The fastest start-up and the fastest whole run, each taken on its own.
    read -r _ startup_ns < <(stockfish_perft "$fen" 1)
    read -r sf_leaves sf_ns < <(stockfish_perft "$fen" "$depth")
    ((startup_best == 0 || startup_ns < startup_best)) && startup_best=$startup_ns
    ((sf_best == 0 || sf_ns < sf_best)) && sf_best=$sf_ns
  done
  sf_rate=$(awk -v n="$sf_leaves" -v t="$((sf_best - startup_best))" 'BEGIN {printf "%.0f", n / (t / 1e9)}')

  [[ $our_leaves == "$sf_leaves" ]] || echo "warning: leaf counts differ on $name: $our_leaves vs $sf_leaves" >&2
  ratio=$(awk -v a="$our_rate" -v b="$sf_rate" 'BEGIN {printf "%.2f", a / b}')
  printf '%-10s %5s %12s %16s %16s %7s\n' "$(echo "$name" | xargs)" "$depth" "$our_leaves" "$our_rate" "$sf_rate" "$ratio"
done <"$positions"
