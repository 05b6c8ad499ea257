#!/usr/bin/env bash
# Installs the build into a temporary root (DESTDIR, prefix /usr, as the Debian package does) and
# checks the installed tree the way a user meets it.
#
#   installed_tree_test.sh CMAKE BUILD_FOLDER MODE
#     files   exactly the files of the install layout, and XBoard entries that start an installed
#             program under their names, with options the program has
#     book    the installed quorlin, started from an unrelated folder, answers UCI with a move from
#             the installed book
#     manual  the installed manual page renders without a warning (skipped, exit 77, without groff)
#     package the Debian package made from the build holds the same files, its programs hardened and
#             stripped, and lintian has nothing to say of it (skipped, exit 77, without lintian or
#             dpkg-dev)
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
# The installed programs run in a clean environment, but a sanitizer build keeps its settings.
environment=(HOME="$root/home" XDG_CONFIG_HOME="$root/home/config" XDG_STATE_HOME="$root/home/state" LANG=C
  PATH=/usr/bin:/bin)
for name in ASAN_OPTIONS UBSAN_OPTIONS TSAN_OPTIONS; do
  if [ -n "${!name:-}" ]; then environment+=("$name=${!name}"); fi
done

case $mode in
files)
  expected="usr/games/quorlin
usr/games/quorlin-bench
usr/games/quorlin-book
usr/games/quorlin-datagen
usr/games/quorlin-perft
usr/games/quorlin-tune
usr/share/doc/quorlin/README
usr/share/doc/quorlin/changelog.gz
usr/share/doc/quorlin/copyright
usr/share/games/plugins/xboard/quorlin-strong.eng
usr/share/games/plugins/xboard/quorlin.eng
usr/share/games/quorlin/Book.dat
usr/share/man/man6/quorlin-bench.6.gz
usr/share/man/man6/quorlin-book.6.gz
usr/share/man/man6/quorlin-datagen.6.gz
usr/share/man/man6/quorlin-perft.6.gz
usr/share/man/man6/quorlin-tune.6.gz
usr/share/man/man6/quorlin.6.gz"
  installed=$(cd "$root/dest" && find . ! -type d | sed 's|^\./||' | LC_ALL=C sort)
  [ "$installed" = "$expected" ] || fail "installed files differ from the layout:
$(diff <(echo "$expected") <(echo "$installed") || true)"
  # XBoard reads three lines: its plugin header (the literal text its engine-installation
  # feature checks), "cd FOLDER;COMMAND", the variants. It lists the engine as
  # COMMAND (quoted) -fd FOLDER, so COMMAND is the name shown and FOLDER carries the real
  # command after -fcp and its options after -firstOptions.
  xboard_plugin_header="plugin spec 0.0"
  # The installed engine, spoken to as XBoard does: its answer to "protover 2" and to the options.
  ask_engine() {
    env -i "${environment[@]}" "$prefix/games/quorlin" 2>&1 <<<"$(printf 'xboard\nprotover 2\n'; printf '%s\n' "$@"; echo quit)"
  }
  announced=$(ask_engine | sed -nE 's/^feature option="(.*) -(check|spin|combo|button|save|reset|file|path|string|slider)( .*)?"$/\1/p')
  [ -n "$announced" ] || fail "the installed quorlin announced no option to XBoard"
  check_entry() {
    local file=$1 name=$2 command options option answer
    local -a settings=()
    mapfile -t entry <"$prefix/share/games/plugins/xboard/$file"
    [ "${entry[0]}" = "$xboard_plugin_header" ] || fail "$file starts with '${entry[0]}'"
    [[ ${entry[1]} =~ ^cd\ \.\ -fcp\ ([^ ]+)(\ -firstOptions\ \"([^\"]*)\")?\;(.*)$ ]] ||
      fail "$file: '${entry[1]}' is not 'cd . -fcp PROGRAM [-firstOptions \"...\"];NAME'"
    command=${BASH_REMATCH[1]} options=${BASH_REMATCH[3]}
    [ "${BASH_REMATCH[4]}" = "$name" ] || fail "$file names the engine '${BASH_REMATCH[4]}', not '$name'"
    [ -x "$prefix/games/$command" ] || fail "$file starts '$command', which is not an installed program"
    [[ ,${entry[2]}, == *,chess,* ]] || fail "$file does not offer chess: '${entry[2]}'"
    [ -n "$options" ] && IFS=, read -ra settings <<<"$options"
    for option in "${settings[@]}"; do
      grep -qxF "${option%%=*}" <<<"$announced" || fail "$file sets '${option%%=*}', which quorlin does not have"
    done
    if [ ${#settings[@]} -gt 0 ]; then
      answer=$(ask_engine "${settings[@]/#/option }")
      ! grep -q "Error" <<<"$answer" || fail "$file: quorlin refuses its options: $(grep Error <<<"$answer")"
    fi
    ENTRY_OPTIONS=$options
  }
  check_entry quorlin.eng Quorlin
  [ -z "$ENTRY_OPTIONS" ] || fail "quorlin.eng sets options: $ENTRY_OPTIONS"
  check_entry quorlin-strong.eng "Quorlin Strong"
  [[ ,$ENTRY_OPTIONS, == *,Search=Strong,* ]] || fail "quorlin-strong.eng does not choose the strong search"
  ;;

book)
  # No Book.dat in the current folder nor beside the program: only the installed data folder has it.
  elsewhere=$root/elsewhere
  mkdir -p "$elsewhere"
  cd "$elsewhere"
  coproc ENGINE { exec env -i "${environment[@]}" "$prefix/games/quorlin" 2>"$root/errors"; }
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
  book_moves=$("$prefix/games/quorlin-book" probe "$prefix/share/games/quorlin/Book.dat" | sed -n 's/^Moves: //p')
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

package)
  for tool in dpkg-deb dpkg-shlibdeps lintian readelf; do
    if ! command -v "$tool" >/dev/null; then
      echo "SKIP: $tool is not installed (Debian packages dpkg-dev, lintian, binutils)"
      exit 77
    fi
  done
  # As the README makes it (cpack -G DEB in the build folder), into a folder of the test's own.
  "$(dirname "$cmake")/cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$root/package" >"$transcript" 2>&1 ||
    fail "cpack failed"
  debs=("$root"/package/quorlin_*.deb)
  [ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no single quorlin_*.deb"
  deb=${debs[0]}
  # The package holds what the installation holds, and lintian's overrides.
  packaged=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./||' | LC_ALL=C sort)
  installed=$( (cd "$root/dest" && find . ! -type d | sed 's|^\./||'; echo usr/share/lintian/overrides/quorlin) |
    LC_ALL=C sort)
  [ "$packaged" = "$installed" ] || fail "the package's files differ from the installation's:
$(diff <(echo "$installed") <(echo "$packaged") || true)"
  # Its programs: position-independent, full RELRO with immediate binding, the stack protector
  # and fortified calls, no symbols and no .comment or .note section.
  mkdir -p "$root/unpacked"
  dpkg-deb -x "$deb" "$root/unpacked"
  for program in "$root"/unpacked/usr/games/*; do
    name=${program##*/}
    # Whole outputs first: grep -q may stop reading early, and pipefail would take that for a failure.
    header=$(readelf -W -h -l -d "$program") symbols=$(readelf -W --dyn-syms "$program")
    grep -Eq 'Type:[[:space:]]*DYN' <<<"$header" || fail "$name is not position-independent"
    grep -q GNU_RELRO <<<"$header" || fail "$name has no RELRO segment"
    grep -Eq 'FLAGS.*BIND_NOW|FLAGS_1.*NOW' <<<"$header" || fail "$name binds lazily"
    grep -q __stack_chk_fail <<<"$symbols" || fail "$name has no stack protector"
    grep -q '__[a-z_]*_chk@' <<<"$symbols" || fail "$name calls no fortified function"
    sections=$(readelf -S -W "$program")
    for section in .symtab .comment .note; do
      ! grep -q " ${section//./\.} " <<<"$sections" || fail "$name keeps its $section section"
    done
  done
  # lintian, root or not, with its notes ("info" tags, the hardening ones among them) too.
  lintian --allow-root --display-info "$deb" >"$root/lintian" 2>&1 || true
  [ ! -s "$root/lintian" ] || fail "lintian has something to say of the package:
$(cat "$root/lintian")"
  ;;

*)
  fail "unknown mode '$mode'"
  ;;
esac
echo "OK: installed tree, $mode"
