#!/usr/bin/env bash
# Builds a book from a database of made-up games and reports what the build cost: wall time, CPU
# time and peak memory (from /usr/bin/time -v), and the size of what was read and written.
#
#   scripts/book_from_games.sh [GAMES] [BUILD OPTIONS...]
#     GAMES          number of games (default 100000), written by quorlin-sample-games
#     BUILD OPTIONS  passed to quorlin-book build (for instance --min-games 1)
#
# Environment:
#   QUORLIN_BUILD  the build folder (default build-test)
#   BOOK_DIR       where the PGN and the book go (default: a new folder under /tmp, removed at the
#                  end)
#
# Exit codes: 0 built; 1 the build failed; 2 bad arguments or no tools; 3 /usr/bin/time is missing.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
games=${1:-100000}
shift || true
build=${QUORLIN_BUILD:-$root/build-test}
book=$build/tools/book/quorlin-book
sample=$build/tools/book/quorlin-sample-games

if ! [[ $games =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: $0 [GAMES] [BUILD OPTIONS...]" >&2
  exit 2
fi
for tool in "$book" "$sample"; do
  [ -x "$tool" ] || { echo "no $tool: build the targets quorlin-book and quorlin-sample-games" >&2; exit 2; }
done
[ -x /usr/bin/time ] || { echo "/usr/bin/time is missing (Debian package time)" >&2; exit 3; }

if [ -n "${BOOK_DIR:-}" ]; then
  dir=$BOOK_DIR
  mkdir -p "$dir"
else
  dir=$(mktemp -d /tmp/quorlin-book-games.XXXXXX)
  trap 'rm -rf "$dir"' EXIT
fi

"$sample" "$games" >"$dir/games.pgn"
echo "games.pgn: $games games, $(du -h "$dir/games.pgn" | cut -f1)"
if ! /usr/bin/time -v -o "$dir/time.txt" "$book" build "$@" "$dir/games.pgn" "$dir/Book.dat"; then
  exit 1
fi
sed -n -e 's/^\tElapsed (wall clock) time (h:mm:ss or m:ss): /wall time: /p' \
  -e 's/^\tUser time (seconds): /user time (s): /p' \
  -e 's/^\tMaximum resident set size (kbytes): /peak memory (KiB): /p' "$dir/time.txt"
echo "Book.dat: $(du -h "$dir/Book.dat" | cut -f1)"
