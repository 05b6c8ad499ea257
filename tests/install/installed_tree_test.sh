#!/usr/bin/env bash
# Installs the build into a temporary root (DESTDIR, prefix /usr, as the Debian package does) and
# checks the installed tree the way a user meets it.
#
#   installed_tree_test.sh CMAKE BUILD_FOLDER MODE
#     files   exactly the files of the install layout, and an XBoard entry naming an installed program
#     book    the installed quorlin, started from an unrelated folder, answers UCI with a move from
#             the installed book
#     manual  the installed manual page renders without a warning (skipped, exit 77, without groff)
set -euo pipefail
cmake=$1 build=$2 mode=$3

root=$(mktemp -d "${TMPDIR:-/tmp}/quorlin-installed-XXXXXX")
engine_pid=
# A failed check leaves the engine running: it ends (SIGTERM ends it in order) before its files go.
cleanup() {
  if [ -n "$engine_pid" ]; then
    kill "$engine_pid" 2>/dev/null || true
    wait "$engine_pid" 2>/dev/null || true
  fi
  rm -rf "$root"
}
trap cleanup EXIT
transcript=$root/transcript
fail() {
  echo "FAIL: $*" >&2
  if [ -s "$transcript" ]; then echo "--- transcript" >&2; cat "$transcript" >&2; fi
  if [ -s "$root/errors" ]; then echo "--- standard error" >&2; cat "$root/errors" >&2; fi
  exit 1
}

DESTDIR=$root/dest "$cmake" --install "$build" --prefix /usr >"$transcript" || fail "cmake --install failed"
: >"$transcript"
prefix=$root/dest/usr

case $mode in
files)
  expected="usr/bin/quorlin
usr/bin/quorlin-bench
usr/bin/quorlin-book
usr/bin/quorlin-datagen
usr/bin/quorlin-perft
usr/bin/quorlin-tune
usr/games/quorlin
usr/share/doc/quorlin/README
usr/share/doc/quorlin/changelog.gz
usr/share/doc/quorlin/copyright
usr/share/games/plugins/xboard/quorlin.eng
usr/share/man/man6/quorlin-bench.6.gz
usr/share/man/man6/quorlin-book.6.gz
usr/share/man/man6/quorlin-datagen.6.gz
usr/share/man/man6/quorlin-perft.6.gz
usr/share/man/man6/quorlin-tune.6.gz
usr/share/man/man6/quorlin.6.gz
usr/share/quorlin/Book.dat"
  installed=$(cd "$root/dest" && find . ! -type d | sed 's|^\./||' | LC_ALL=C sort)
  [ "$installed" = "$expected" ] || fail "installed files differ from the layout:
$(diff <(echo "$expected") <(echo "$installed") || true)"
  [ "$(readlink -f "$prefix/games/quorlin")" = "$(readlink -f "$prefix/bin/quorlin")" ] ||
    fail "games/quorlin does not lead to bin/quorlin"
  # XBoard reads three lines: its plugin header (the literal text its engine-installation
  # feature checks), the command that starts the engine, the variants it plays.
  xboard_plugin_header="plugin spec 0.0"
  mapfile -t entry <"$prefix/share/games/plugins/xboard/quorlin.eng"
  [ "${entry[0]}" = "$xboard_plugin_header" ] || fail "quorlin.eng starts with '${entry[0]}'"
  [ -x "$prefix/bin/${entry[1]}" ] || fail "quorlin.eng names '${entry[1]}', which is not an installed program"
  [[ ,${entry[2]}, == *,chess,* ]] || fail "quorlin.eng does not offer chess: '${entry[2]}'"
  ;;

book)
  # No Book.dat in the current folder nor beside the program: only the installed data folder has it.
  elsewhere=$root/elsewhere
  mkdir -p "$elsewhere"
  cd "$elsewhere"
  # A clean environment, but a sanitizer build keeps its settings.
  environment=(HOME="$root/home" XDG_CONFIG_HOME="$root/home/config" XDG_STATE_HOME="$root/home/state" LANG=C
    PATH=/usr/bin:/bin)
  for name in ASAN_OPTIONS UBSAN_OPTIONS TSAN_OPTIONS; do
    if [ -n "${!name:-}" ]; then environment+=("$name=${!name}"); fi
  done
  coproc ENGINE { exec env -i "${environment[@]}" "$prefix/bin/quorlin" 2>"$root/errors"; }
  # shellcheck disable=SC2153  # ENGINE_PID is set by coproc
  engine_pid=$ENGINE_PID
  exec {from_engine}<&"${ENGINE[0]}" {to_engine}>&"${ENGINE[1]}"
  trap '' PIPE
  send() {
    { printf '%s\n' "$1" >&"$to_engine"; } 2>/dev/null || fail "quorlin stopped reading at '$1'"
    printf '> %s\n' "$1" >>"$transcript"
  }
  # Reads the engine's lines until one matches the pattern (its groups in BASH_REMATCH).
  expect() {
    local line
    while IFS= read -r -t 10 line <&"$from_engine"; do
      printf '%s\n' "$line" >>"$transcript"
      [[ $line =~ $1 ]] && return 0
    done
    fail "no line matching '$1' within 10 s"
  }
  send uci
  expect '^uciok$'
  send "debug on"
  send "position startpos"
  send "go movetime 500"
  # Debug mode reports the size of the book when it is loaded: 0 nodes means no book was found.
  expect 'Book nodes: ([0-9]+)'
  [ "${BASH_REMATCH[1]}" -gt 0 ] || fail "the installed quorlin found no book"
  expect '^bestmove ([a-h][1-8][a-h][1-8][qrbn]?)'
  move=${BASH_REMATCH[1]}
  book_moves=$("$prefix/bin/quorlin-book" probe "$prefix/share/quorlin/Book.dat" | sed -n 's/^Moves: //p')
  [[ " $book_moves " == *" $move "* ]] || fail "bestmove $move is not a book move ($book_moves)"
  send quit
  exec {to_engine}>&-
  status=0
  wait "$engine_pid" || status=$?
  engine_pid=
  [ "$status" -eq 0 ] || fail "quit ended quorlin with exit status $status"
  ;;

manual)
  page=$prefix/share/man/man6/quorlin.6.gz
  for tool in quorlin-perft quorlin-bench quorlin-book quorlin-datagen quorlin-tune; do
    [ "$(readlink -f "$prefix/share/man/man6/$tool.6.gz")" = "$(readlink -f "$page")" ] ||
      fail "$tool.6.gz does not lead to quorlin.6.gz"
  done
  if ! command -v groff >/dev/null; then
    echo "SKIP: groff is not installed (Debian package groff-base)"
    exit 77
  fi
  warnings=$(gzip -dc "$page" | groff -ww -man -Tutf8 -z 2>&1) || fail "groff failed: $warnings"
  [ -z "$warnings" ] || fail "groff warns about the manual page:
$warnings"
  if command -v man >/dev/null; then
    rendered=$(MANWIDTH=80 man --warnings -l "$page" 2>"$root/errors") || fail "man -l failed"
    [ ! -s "$root/errors" ] || fail "man -l warns about the manual page"
    if ! grep -q '^NAME' <<<"$rendered" || ! grep -q 'quorlin-book' <<<"$rendered"; then
      fail "man -l does not show the page's NAME section"
    fi
  fi
  ;;

*)
  fail "unknown mode '$mode'"
  ;;
esac
echo "OK: installed tree, $mode"
