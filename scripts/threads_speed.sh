#!/usr/bin/env bash
# Measures what a second search thread gives the strong search: the time to reach a depth on the
# ordinary positions of quorlin-bench (openings and middlegames), and the node rate, with one
# thread and with N, run alternately so that a passing load hits both alike. Prints each run and
# the ratios (N threads against one) of the best runs. Meaningful only on an otherwise idle
# machine with at least N cores.
#
# usage: scripts/threads_speed.sh [BUILD_DIR] [DEPTH] [THREADS] [REPEAT]   (build-test 14 2 3)
set -euo pipefail
build=${1:-build-test}
depth=${2:-14}
threads=${3:-2}
repeat=${4:-3}
bench=$build/tools/bench/quorlin-bench
[ -x "$bench" ] || { echo "missing $bench: build first" >&2; exit 2; }
positions=$(mktemp)
trap 'rm -f "$positions"' EXIT
cat >"$positions" <<'FENS'
rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1
r1bqkbnr/pppp1ppp/2n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 3 3
r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4
rnbqkb1r/pp2pppp/3p1n2/8/3NP3/8/PPP2PPP/RNBQKB1R w KQkq - 1 5
rnbqkb1r/ppp1pppp/5n2/3p4/2PP4/8/PP2PPPP/RNBQKBNR w KQkq - 1 3
r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1
r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N2N2/PP2BPPP/R1BQ1RK1 w - - 0 8
2rq1rk1/pp1bppbp/2np1np1/8/3NP3/1BN1BP2/PPPQ2PP/2KR3R b - - 0 11
r1bqr1k1/ppp2pbp/2np1np1/4p3/2P5/2NP1NP1/PP2PPBP/R1BQ1RK1 w - - 0 9
3r1rk1/pp3ppp/2n1b3/q1pp4/8/P1Q1PN2/1P1NBPPP/R3K2R w KQ - 0 14
r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10
FENS
declare -a time1 timeN rate1 rateN
for ((k = 1; k <= repeat; k++)); do
  for t in 1 "$threads"; do
    out=$("$bench" --search strong --depth "$depth" --threads "$t" "$positions")
    seconds=$(awk '/^Time:/ { print $2 }' <<<"$out")
    rate=$(awk '/^Nodes per second:/ { print $4 }' <<<"$out")
    printf 'run %d, %3d thread(s): time to depth %2d %8.3f s, %10s nodes/s\n' "$k" "$t" "$depth" "$seconds" "$rate"
    if [ "$t" = 1 ]; then time1+=("$seconds"); rate1+=("$rate"); else timeN+=("$seconds"); rateN+=("$rate"); fi
  done
done
t1=$(printf '%s\n' "${time1[@]}" | sort -n | head -1)
tN=$(printf '%s\n' "${timeN[@]}" | sort -n | head -1)
r1=$(printf '%s\n' "${rate1[@]}" | sort -n | tail -1)
rN=$(printf '%s\n' "${rateN[@]}" | sort -n | tail -1)
awk -v t1="$t1" -v tN="$tN" -v r1="$r1" -v rN="$rN" -v n="$threads" 'BEGIN {
  printf "time to depth, %d threads / 1: %.2f\nnodes per second, %d threads / 1: %.2f\n", n, tN / t1, n, rN / r1 }'
