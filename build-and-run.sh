#!/usr/bin/env bash
# Builds Quorlin (Release) and starts it; arguments go to the program.
QUORLIN_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$QUORLIN_ROOT/scripts/common.sh"
quorlin_install_packages
quorlin_build build -DCMAKE_BUILD_TYPE=Release -DQUORLIN_TESTS=OFF
exec "$QUORLIN_ROOT/build/quorlin" "$@"
