#!/usr/bin/env bash
# The Makefile at the root as engine-testing frameworks (OpenBench) use it: `make EXE=name` builds
# the engine with CMake (Release, without tests) and copies it to the name, and `name bench` ends
# with the line "N nodes M nps", N being the strong signature of this build's quorlin-bench.
#
#   root_makefile_test.sh CMAKE SOURCE_FOLDER BUILD_FOLDER
#
# The build goes to a temporary folder (BUILD=...), four jobs at a time.
set -euo pipefail
cmake=$1 source=$2 build=$3

root=$(mktemp -d "${TMPDIR:-/tmp}/quorlin-makefile-XXXXXX")
trap 'rm -rf "$root"' EXIT
fail() {
  echo "FAIL: $*" >&2
  if [ -s "$root/transcript" ]; then echo "--- transcript" >&2; tail -n 40 "$root/transcript" >&2; fi
  exit 1
}

make -C "$source" -j4 EXE="$root/engine" BUILD="$root/build" CMAKE="$cmake" CXX=g++ >"$root/transcript" 2>&1 ||
  fail "make EXE=... failed"
[ -x "$root/engine" ] || fail "make did not leave the engine at EXE"
cache=$root/build/CMakeCache.txt
grep -qx 'CMAKE_BUILD_TYPE:STRING=Release' "$cache" || fail "the build is not a Release build"
grep -qx 'QUORLIN_TESTS:BOOL=OFF' "$cache" || fail "the build has the tests"
grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*g++$' "$cache" || fail "the build does not use the compiler of CXX"
[ ! -e "$root/build/tests" ] || fail "the build made the tests"

# That bench leaves standard input unread is the end-to-end test's (BenchE2E); here it is empty.
"$root/engine" bench </dev/null >"$root/bench" 2>"$root/errors" || fail "bench ended with exit status $?"
[ ! -s "$root/errors" ] || fail "bench wrote to standard error: $(cat "$root/errors")"
last=$(tail -n 1 "$root/bench")
[[ $last =~ ^([0-9]+)\ nodes\ ([0-9]+)\ nps$ ]] || fail "the last line of bench is '$last'"
nodes=${BASH_REMATCH[1]}
signature=$("$build/tools/bench/quorlin-bench" --search strong | sed -n 's/^Total nodes: \([0-9]*\)$/\1/p')
[ "$nodes" = "$signature" ] || fail "bench counts $nodes nodes, the strong signature is $signature"
echo "make EXE=name: bench $nodes nodes, the strong signature"
