#!/usr/bin/env bash
# Checks that every C++ source of the tree is formatted as the committed .clang-format says, so a
# changed file cannot drift. Generated sources and hand-aligned tables listed in
# .ci/format-exclude are left out. Prints the files that differ (and, with --diff, how) and exits
# with 1 when there are any; exits with 3 when clang-format is missing and cannot be installed.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
show_diff=0
[ "${1:-}" = "--diff" ] && show_diff=1

if ! command -v clang-format >/dev/null 2>&1; then
  if [ "$(id -u)" -eq 0 ]; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq clang-format </dev/null >/dev/null 2>&1 || true
  fi
  if ! command -v clang-format >/dev/null 2>&1; then
    echo "check_format.sh: clang-format is missing (Debian package clang-format)" >&2
    exit 3
  fi
fi

excluded=()
if [ -f .ci/format-exclude ]; then
  while IFS= read -r line; do
    case "$line" in '' | '#'*) continue ;; esac
    excluded+=("$line")
  done <.ci/format-exclude
fi

bad=0
while IFS= read -r file; do
  skip=0
  for pattern in "${excluded[@]}"; do
    # shellcheck disable=SC2053
    [[ "$file" == $pattern ]] && skip=1
  done
  [ "$skip" -eq 1 ] && continue
  if ! clang-format --dry-run -Werror "$file" >/dev/null 2>&1; then
    echo "not formatted: $file"
    [ "$show_diff" -eq 1 ] && diff -u "$file" <(clang-format "$file") || true
    bad=1
  fi
done < <(git ls-files '*.cpp' '*.h')

if [ "$bad" -ne 0 ]; then
  echo "check_format.sh: run clang-format -i on the files above" >&2
  exit 1
fi
echo "format: every C++ source as .clang-format says"
