#!/usr/bin/env bash
# Checks both searches' signatures: runs quorlin-bench of the build folder BUILD (default
# build-test) for the classic and the strong search and compares each node total with the newest
# commit message that quotes them in the fixed form
#     Bench: classic 16923435 strong 2106141
# (a line of its own). A commit that changes a search's behaviour on purpose quotes the new totals
# that way; any other difference fails the check (exit 1).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-build-test}
case "$build" in /*) ;; *) build=$root/$build ;; esac
bench=$build/tools/bench/quorlin-bench
if [ ! -x "$bench" ]; then
  echo "check_bench.sh: no $bench (build first)" >&2
  exit 2
fi

pattern='^Bench: classic [0-9]+ strong [0-9]+$'
quoted=$(git -C "$root" log -E --grep="$pattern" -1 --format=%B | grep -E "$pattern" | tail -1 || true)
if [ -z "$quoted" ]; then
  echo "check_bench.sh: no commit quotes the signatures as 'Bench: classic N strong M'" >&2
  exit 1
fi
read -r _ _ want_classic _ want_strong <<<"$quoted"

total() { "$bench" --search "$1" | sed -n 's/^Total nodes: \([0-9]*\)$/\1/p'; }
classic=$(total classic)
strong=$(total strong)
echo "Bench: classic $classic strong $strong (quoted: classic $want_classic strong $want_strong)"
if [ "$classic" != "$want_classic" ] || [ "$strong" != "$want_strong" ]; then
  echo "check_bench.sh: a signature differs from the one the newest commit quotes" >&2
  exit 1
fi
