#!/usr/bin/env bash
# A match of Quorlin, as a UCI engine behind polyglot, against Fairy-Max under XBoard, run
# headless. The games go to a PGN file that is then judged: the script fails on any illegal move,
# false claim, time forfeit, disconnect or crash, and on a game that did not finish.
#
#   scripts/match_uci_xboard.sh [GAMES] [TIME] [INCREMENT]
#     GAMES      number of games, colours alternating (default 2)
#     TIME       XBoard time control, minutes[:seconds] (default 0:10)
#     INCREMENT  seconds added after each move (default 0.1)
#
# Environment:
#   QUORLIN          the program (default: the first of build-test/, build/ and build-uci/quorlin)
#   MATCH_DIR        where the PGN, XBoard's debug file and the engines' homes go (default: a new
#                    folder under /tmp, kept)
#   QUORLIN_OPTIONS  engine options as XBoard passes them, "Name=value,Name=value" (default: none,
#                    the engine's own defaults)
#
# Exit codes: 0 the match was clean; 1 a game broke one of the rules above; 2 bad arguments or no
# program; 3 XBoard, Xvfb, polyglot or Fairy-Max is missing and cannot be installed here.
set -uo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
games=${1:-2}
time_control=${2:-0:10}
increment=${3:-0.1}
export PATH="$PATH:/usr/games"

if ! [[ $games =~ ^[1-9][0-9]*$ && $time_control =~ ^[0-9]+(:[0-9]+)?$ && $increment =~ ^[0-9]+(\.[0-9]+)?$ ]]; then
  echo "usage: $0 [GAMES] [TIME minutes[:seconds]] [INCREMENT seconds]" >&2
  exit 2
fi

quorlin=${QUORLIN:-}
if [[ -z $quorlin ]]; then
  for candidate in "$root/build-test/quorlin" "$root/build/quorlin" "$root/build-uci/quorlin"; do
    [[ -x $candidate ]] && quorlin=$candidate && break
  done
fi
if [[ -z $quorlin || ! -x $quorlin ]]; then
  echo "match: no Quorlin program found (build it, or set QUORLIN)" >&2
  exit 2
fi
quorlin=$(cd "$(dirname "$quorlin")" && pwd)/$(basename "$quorlin")

# The tools, installed from Debian's packages when they are missing and we may.
missing=()
for tool in xboard:xboard xvfb-run:xvfb polyglot:polyglot fairymax:fairymax; do
  command -v "${tool%%:*}" >/dev/null 2>&1 || missing+=("${tool#*:}")
done
if ((${#missing[@]} > 0)); then
  if [[ $(id -u) != 0 ]] || ! command -v apt-get >/dev/null 2>&1; then
    echo "match: CANNOT RUN: missing ${missing[*]}, and installing needs root and apt-get" >&2
    exit 3
  fi
  echo "match: installing ${missing[*]}"
  if ! { DEBIAN_FRONTEND=noninteractive apt-get update -qq &&
         DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null; }; then
    echo "match: CANNOT RUN: installing ${missing[*]} failed" >&2
    exit 3
  fi
fi

work=${MATCH_DIR:-$(mktemp -d /tmp/quorlin-match-XXXXXX)}
mkdir -p "$work/quorlin" "$work/fairymax" "$work/home"
pgn=$work/games.pgn
rm -f "$pgn"

# Enough time for every game to run out both clocks, and then some.
base_seconds=$(awk -v tc="$time_control" 'BEGIN { n = split(tc, p, ":"); print (n == 2 ? p[1] * 60 + p[2] : p[1] * 60) }')
limit=$(awk -v g="$games" -v b="$base_seconds" -v i="$increment" 'BEGIN { printf "%d", g * (2 * b + 300 * i + 20) + 60 }')

echo "match: $games games at $time_control + $increment s, Quorlin ($quorlin) against Fairy-Max; files in $work"
xboard_args=(-noGUI -xexit -matchGames "$games" -timeControl "$time_control" -timeIncrement "$increment"
  -xponder -autoCallFlag true -testClaims true
  -fcp "$quorlin" -fd "$work/quorlin" -fUCI -fn Quorlin
  -scp fairymax -sd "$work/fairymax" -sn Fairy-Max
  -saveGameFile "$pgn" -debugMode true -nameOfDebugFile "$work/xboard.debug")
[[ -n ${QUORLIN_OPTIONS:-} ]] && xboard_args+=(-firstOptions "$QUORLIN_OPTIONS")
HOME=$work/home timeout "$limit" xvfb-run -a xboard "${xboard_args[@]}" >"$work/xboard.out" 2>&1
status=$?

# Judge the games.
problems=()
((status == 124)) && problems+=("the match did not end within $limit s")
((status != 0 && status != 124)) && problems+=("xboard ended with status $status")
[[ -s $pgn ]] || problems+=("no games were saved")
summary=$(awk '
  /^\[White "/   { white = $0; sub(/^\[White "/, "", white); sub(/"\]$/, "", white) }
  /^\[Result "/  { result = $0; sub(/^\[Result "/, "", result); sub(/"\]$/, "", result); games++
                   if (result == "1/2-1/2") draws++
                   else if (result == "*") open++
                   else if ((result == "1-0") == (white == "Quorlin")) wins++
                   else losses++ }
  END { printf "%d %d %d %d %d\n", games, wins, draws, losses, open }' "$pgn" 2>/dev/null)
read -r played wins draws losses unfinished <<<"${summary:-0 0 0 0 0}"
((played != games)) && problems+=("$played of $games games were saved")
((unfinished > 0)) && problems+=("$unfinished games did not finish")
# XBoard writes the reason of every result into its comment.
bad=$(grep -n -i -E '\{[^}]*(forfeit|on time|illegal|false|disconnect|crash|terminat|abort|stall|exit)[^}]*\}' "$pgn" 2>/dev/null)
[[ -n $bad ]] && problems+=("games ended by a rule breach: $bad")

echo "match: Quorlin +$wins =$draws -$losses (score $(awk -v w="$wins" -v d="$draws" 'BEGIN { print w + d / 2 }') of $played)"
echo "match: results and reasons:"
grep -o -E '\{[^}]*\} (1-0|0-1|1/2-1/2|\*)$' "$pgn" 2>/dev/null | sort | uniq -c | sed 's/^/  /'
if ((${#problems[@]} > 0)); then
  printf 'match: FAILED: %s\n' "${problems[@]}" >&2
  exit 1
fi
echo "match: clean"
