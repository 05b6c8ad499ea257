#!/usr/bin/env bash
# Measures the search's node rate side by side with Fairy-Max's on the same positions and prints
# both rates and their ratio (ours divided by Fairy-Max's).
#
# usage: scripts/search_vs_fairymax.sh [BUILD_DIR] [SECONDS] [SEARCH]
#   BUILD_DIR  build tree holding tools/bench/quorlin-bench (default: build)
#   SECONDS    Fairy-Max's thinking time per position (default 10)
#   SEARCH     classic (default) or strong: which of Quorlin's searches is measured
#   FAIRYMAX   the Fairy-Max binary (default: fairymax on PATH, else /usr/games/fairymax)
#   REPEAT     runs per program and position, alternating; the fastest run counts (default 1)
#
# Quorlin searches each position to a fixed depth (quorlin-bench reports nodes and seconds);
# Fairy-Max thinks for a fixed time and its thinking output gives nodes and centiseconds for the
# last finished iteration. Both are timed by themselves, so start-up costs do not count.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build}
seconds=${2:-10}
search=${3:-classic}
bench=$build/tools/bench/quorlin-bench
fairymax=${FAIRYMAX:-$(command -v fairymax || echo /usr/games/fairymax)}
repeat=${REPEAT:-1}

[[ $search == classic || $search == strong ]] || { echo "SEARCH must be classic or strong, not '$search'" >&2; exit 2; }
[[ -x $bench ]] || { echo "missing $bench: build with cmake first" >&2; exit 1; }
[[ -x $fairymax ]] || { echo "missing Fairy-Max ($fairymax): apt-get install -y fairymax" >&2; exit 1; }

# name; FEN; our depth (classic); our depth (strong): a few seconds each
positions=(
  "start;rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1;6;14"
  "italian;r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4;5;13"
  "qgd;r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N2N2/PP2BPPP/R1BQ1RK1 w - - 0 8;5;13"
)

# Prints "nodes seconds" of our fixed-depth search.
quorlin_run() {
  local fen=$1 depth=$2 file out
  file=$(mktemp)
  echo "$fen" >"$file"
  out=$("$bench" --search "$search" --depth "$depth" "$file")
  rm -f "$file"
  awk '/^ *1 /{for (i = 1; i <= NF; i++) { if ($i == "nodes") n = $(i + 1); if ($i == "time") t = $(i + 1) } } END { print n, t }' <<<"$out"
}

# Prints "nodes seconds" of Fairy-Max's last finished iteration within the time.
fairymax_run() {
  local fen=$1 out
  out=$( (printf 'xboard\nprotover 2\nnew\nforce\nsetboard %s\npost\nst %s\nsd 40\ngo\n' "$fen" "$seconds"
          sleep $((seconds + 3)); printf 'quit\n') | "$fairymax")
  awk '/^ *[0-9]+ +-?[0-9]+ +[0-9]+ +[0-9]+ /{ n = $4; t = $3 } END { print n, t / 100 }' <<<"$out"
}

rate() { awk -v n="$1" -v t="$2" 'BEGIN { printf "%.0f", (t > 0 ? n / t : 0) }'; }

printf '%-8s %14s %14s %7s\n' position "quorlin/s ($search)" fairymax/s ratio
for entry in "${positions[@]}"; do
  IFS=';' read -r name fen depth strong_depth <<<"$entry"
  [[ $search == strong ]] && depth=$strong_depth
  best_q=0 best_f=0
  for ((k = 0; k < repeat; k++)); do
    read -r n t < <(quorlin_run "$fen" "$depth")
    r=$(rate "$n" "$t"); ((r > best_q)) && best_q=$r
    read -r n t < <(fairymax_run "$fen")
    r=$(rate "$n" "$t"); ((r > best_f)) && best_f=$r
  done
  printf '%-8s %14s %14s %7s\n' "$name" "$best_q" "$best_f" "$(awk -v a="$best_q" -v b="$best_f" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')"
done
