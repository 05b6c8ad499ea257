#!/usr/bin/env bash
# Builds Quorlin (Release, with tests and benchmarks) and runs every test but the slow ones.
QUORLIN_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$QUORLIN_ROOT/scripts/common.sh"
quorlin_install_packages
quorlin_build build-test -DCMAKE_BUILD_TYPE=Release -DQUORLIN_TESTS=ON -DQUORLIN_BENCH=ON
ctest --test-dir "$QUORLIN_ROOT/build-test" -j"$(nproc)" --output-on-failure -LE slow </dev/null
