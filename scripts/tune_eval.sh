#!/usr/bin/env bash
# Makes the strong evaluation's weights again from Quorlin's own games, start to end: builds the
# two data tools (Release), plays self-play games for the training data (quorlin-datagen), fits the
# weights (quorlin-tune) and writes them as search/strong/eval_weights.cpp, with a text copy for
# the option Eval File. Prints how long each step took.
#
#   scripts/tune_eval.sh [OPTIONS]
#     --positions N  training positions to generate (default 1000000)
#     --nodes N      nodes searched per move in the games (default 5000)
#     --seed N       seed of the games (default 1, so that the same games are played again)
#     --epochs N     gradient passes of the fit (default 1500)
#     --threads N    threads for both steps (default: every core)
#     --data DIR     where the data, the games, the logs and the text copy go
#                    (default build/tune-data; never inside the source tree's tracked files)
#     --out FILE     the source file to write (default search/strong/eval_weights.cpp)
#     --reuse        keep DIR/selfplay.txt when it exists and only fit again
#
# Environment: QUORLIN_BUILD, the build folder (default build).
# A rebuild afterwards (./build-and-run.sh) compiles the new weights in; to try them first without
# rebuilding, set the option Eval File to DIR/weights.txt.
#
# Exit codes: 0 done; 1 a step failed; 2 bad arguments.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
positions=1000000
nodes=5000
seed=1
epochs=1500
threads=$(nproc)
data=$root/build/tune-data
out=$root/search/strong/eval_weights.cpp
reuse=0
build=${QUORLIN_BUILD:-$root/build}

usage() {
  sed -n '7,16p' "${BASH_SOURCE[0]}" | sed '1s/^#   /usage: /;2,$s/^# //' >&2
  exit 2
}
while [ $# -gt 0 ]; do
  case $1 in
    --positions | --nodes | --seed | --epochs | --threads)
      [ $# -ge 2 ] && [[ $2 =~ ^[0-9]+$ ]] || usage
      declare "${1#--}=$2"
      shift 2
      ;;
    --data | --out)
      [ $# -ge 2 ] || usage
      declare "${1#--}=$2"
      shift 2
      ;;
    --reuse)
      reuse=1
      shift
      ;;
    *) usage ;;
  esac
done

clock() { date +%s; }
took() { local seconds=$(($(clock) - $1)); printf '%d:%02d:%02d' $((seconds / 3600)) $((seconds / 60 % 60)) $((seconds % 60)); }

# Step 1. The tools.
start=$(clock)
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target quorlin-datagen quorlin-tune -j"$threads" >/dev/null
echo "build: $(took "$start")"
mkdir -p "$data"

# Step 2. The games. The lines of a game are written when it ends, so an interrupted run leaves a
# file of whole lines that --reuse can fit.
start=$(clock)
if [ "$reuse" = 1 ] && [ -s "$data/selfplay.txt" ]; then
  echo "data: reusing $data/selfplay.txt ($(wc -l <"$data/selfplay.txt") positions)"
else
  "$build/tools/datagen/quorlin-datagen" --positions "$positions" --nodes "$nodes" --seed "$seed" \
    --threads "$threads" --text --out "$data/selfplay.txt" --pgn "$data/selfplay.pgn" 2> >(tee "$data/datagen.log" >&2)
  echo "data: $(wc -l <"$data/selfplay.txt") positions in $(took "$start")"
fi

# Step 3. The fit; the table goes to a temporary file first, so a failed fit leaves the source alone.
start=$(clock)
"$build/tools/tune/quorlin-tune" --epochs "$epochs" --threads "$threads" --out "$data/eval_weights.cpp" \
  --text "$data/weights.txt" "$data/selfplay.txt" | tee "$data/tune.log"
cp "$data/eval_weights.cpp" "$out"
echo "fit: $(took "$start"); wrote $out and $data/weights.txt"
