#!/usr/bin/env bash
# Makes the strong engine's net again from Quorlin's own games, start to end, and prints how long
# each step took:
#   1. build: the tools and the engine (Release);
#   2. data: self-play games as training records (quorlin-datagen), or a snapshot of the whole
#      records of a data file that may still be growing (--data);
#   3. training: quorlin-train shuffles the positions (in memory, or chunk by chunk beyond its
#      --memory), holds the last 2 % out, trains, keeps the epoch with the least held-out loss and
#      writes it quantised (int16 feature layer, the scales in the file's header);
#   4. quantisation: what the integer net lost against the float one, and the integer evaluation
#      of a few positions;
#   5. bench: the strong search's node total and rate with the new net, and with the tuned terms;
#   6. match: the engine built with the new net against the build's own engine (the net it holds
#      now), under XBoard with paired openings (scripts/selfplay.sh).
#
#   scripts/train_net.sh [OPTIONS]
#     --out DIR            where the data, the net, the logs, the engine and the match go
#                          (default build/net-data; never inside the source tree's tracked files)
#     --data FILE          train on a snapshot of FILE's whole records instead of playing games
#     --records N          with --data: the snapshot holds FILE's first N records (default: all)
#     --positions N        positions to play (default 20000000); DIR/data.bin is added to up to N,
#                          so a run that stopped goes on (with a seed of its own for the new games)
#     --nodes N            nodes searched per move in the games (default: quorlin-datagen's)
#     --seed N             seed of the games and of the training (default 1)
#     --weights FILE       the games are played with the net or the weights of FILE (a net for a
#                          second generation); default: the built-in weights
#     --hidden N           neurons per perspective (default 128)
#     --epochs N           training passes (default 30; the rate drops at 60 % of them)
#     --result-weight W    the game result's share of the target (default 0.25)
#     --threads N          threads for the data and the training (default: every core)
#     --games N            games of the match, even (default 200; 0: no match)
#     --tc TIMECONTROL     the match's clock as scripts/match_xboard.sh takes it (default 0:10+0)
#     --jobs N             matches at once (default 4)
#
# Environment: QUORLIN_BUILD, the build folder (default build). To make the new net the default,
# copy DIR/quorlin.nnue to data/quorlin.nnue and build again: the build embeds it.
#
# Exit codes: 0 done; 1 a step failed; 2 bad arguments.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=$root/build/net-data
data=""
positions=20000000
nodes=""
seed=1
weights=""
hidden=128
records=""
epochs=30
result_weight=0.25
threads=$(nproc)
games=200
tc=0:10+0
jobs=4
build=${QUORLIN_BUILD:-$root/build}

usage() {
  sed -n '16,37p' "${BASH_SOURCE[0]}" | sed '1s/^#   /usage: /;2,$s/^# \{0,1\}//' >&2
  exit 2
}
while [ $# -gt 0 ]; do
  case $1 in
    --positions | --records | --nodes | --seed | --hidden | --epochs | --threads | --games | --jobs)
      [ $# -ge 2 ] && [[ $2 =~ ^[0-9]+$ ]] || usage
      name=${1#--}
      declare "${name//-/_}=$2"
      shift 2
      ;;
    --result-weight)
      [ $# -ge 2 ] && [[ $2 =~ ^[0-9]*\.?[0-9]+$ ]] || usage
      result_weight=$2
      shift 2
      ;;
    --out | --data | --weights | --tc)
      [ $# -ge 2 ] || usage
      declare "${1#--}=$2"
      shift 2
      ;;
    *) usage ;;
  esac
done
[ -z "$data" ] || [ -f "$data" ] || { echo "No data file $data" >&2; exit 2; }
[ $((games % 2)) -eq 0 ] || { echo "--games must be even" >&2; exit 2; }
mkdir -p "$out"
out=$(realpath "$out")

clock() { date +%s; }
took() { local seconds=$(($(clock) - $1)); printf '%d:%02d:%02d' $((seconds / 3600)) $((seconds / 60 % 60)) $((seconds % 60)); }
records() { echo $(($(stat -c %s "$1") / 32)); }

# Step 1. The tools and the engine.
start=$(clock)
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target quorlin quorlin-datagen quorlin-train quorlin-bench -j"$threads" >/dev/null
echo "build: $(took "$start")"

# Step 2. The data: whole 32-byte records only, so that a file being written is cut at a record.
start=$(clock)
if [ -n "$data" ]; then
  count=$(records "$data")
  if [ -n "$records" ]; then
    [ "$records" -le "$count" ] || { echo "$data holds $count records, not $records" >&2; exit 1; }
    count=$records
  fi
  head -c $((count * 32)) "$data" >"$out/data.bin"
  echo "data: a snapshot of $count positions of $data ($(took "$start"))"
else
  held=0
  [ -f "$out/data.bin" ] && held=$(records "$out/data.bin")
  if [ "$held" -lt "$positions" ]; then
    append=()
    [ "$held" -gt 0 ] && append=(--append)
    "$build/tools/datagen/quorlin-datagen" --positions "$positions" --seed $((seed + held)) --threads "$threads" \
      ${nodes:+--nodes "$nodes"} ${weights:+--weights "$weights"} "${append[@]}" --out "$out/data.bin" \
      2> >(tee -a "$out/datagen.log" >&2)
  fi
  echo "data: $(records "$out/data.bin") positions in $out/data.bin ($(took "$start"))"
fi

# Step 3. Shuffle and training.
start=$(clock)
"$build/tools/train/quorlin-train" --hidden "$hidden" --epochs "$epochs" --result-weight "$result_weight" \
  --seed "$seed" --threads "$threads" --out "$out/quorlin.nnue" "$out/data.bin" | tee "$out/train.log"
echo "training: $(took "$start")"

# Step 4. Quantisation: the trainer wrote the net of its best epoch in integers and measured it
# against the float net; here the integer evaluations of a few positions (centipawns, the side to
# move's view) as the engine must give them.
start=$(clock)
grep -E '^the integer net' "$out/train.log" || true
for fen in "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1" \
  "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N2N2/PP2BPPP/R1BQ1RK1 w - - 0 8" \
  "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1" "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1"; do
  echo "  $fen: $("$build/tools/train/quorlin-train" --net "$out/quorlin.nnue" --eval "$fen")"
done
echo "quantisation: $(took "$start")"

# Step 5. The bench, with the new net and with the tuned terms.
start=$(clock)
bench=$build/tools/bench/quorlin-bench
echo "  net:   $("$bench" --search strong --eval-file "$out/quorlin.nnue" | grep -E 'Total|per second' | paste -sd ' ')"
echo "  terms: $("$bench" --search strong --eval terms | grep -E 'Total|per second' | paste -sd ' ')"
echo "bench: $(took "$start")"

# Step 6. The match: an engine of its own with the new net built in, against the build's.
if [ "$games" -gt 0 ]; then
  start=$(clock)
  cmake -S "$root" -B "$out/engine" -DCMAKE_BUILD_TYPE=Release -DQUORLIN_TESTS=OFF \
    -DQUORLIN_NET="$out/quorlin.nnue" >/dev/null
  cmake --build "$out/engine" --target quorlin -j"$threads" >/dev/null
  rm -rf "$out/match"
  "$root/scripts/selfplay.sh" "$out/engine/quorlin" "$build/quorlin" "$games" "$tc" "$jobs" "$out/match" || true
  echo "match: $(took "$start")"
fi
