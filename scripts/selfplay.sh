#!/usr/bin/env bash
# Self-play of two Quorlin builds under the real XBoard, the way a change to the strong search is
# judged: paired openings (each position of the file played twice, the colours swapped), the strong
# search on both sides (which switches Random Play off), no book, several matches at once.
#
#   scripts/selfplay.sh NEW OLD GAMES TIMECONTROL [JOBS] [OUTPUT_FOLDER]
#
#   NEW, OLD      the two programs (NEW is "Quorlin" in the games, OLD the "Opponent")
#   GAMES         games in all, an even number; they are shared among the JOBS matches
#   TIMECONTROL   as scripts/match_xboard.sh takes it (0:10+0.1 is not possible there: use 0:10+0,
#                 or 40/1, or st=1)
#   JOBS          matches at once (default 4); each plays its own slice of the openings
#
# $OPENINGS names the file of FEN lines (default data/match_openings.fen); $NEW_OPTIONS and
# $OLD_OPTIONS are added to each side's options ("Eval File=...,Hash=32"). The folders of the
# matches and a summary go to OUTPUT_FOLDER (default a new folder under /tmp). The summary gives
# NEW's wins, draws and losses, its score, the Elo difference with its 95 % interval, and every game
# that broke a rule. Exit codes as match_xboard.sh: 0 clean, 1 a rule broken or games missing,
# 2 wrong arguments, 3 the match cannot run here.
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

usage() {
  sed -n '2,/^set /p' "$0" | sed '$d' | sed 's/^# \{0,1\}//' >&2
  exit 2
}
[ $# -ge 4 ] && [ $# -le 6 ] || usage
new=$1
old=$2
games=$3
timecontrol=$4
jobs=${5:-4}
output=${6:-$(mktemp -d /tmp/quorlin-selfplay-XXXXXX)}
openings=${OPENINGS:-$root/data/match_openings.fen}
[[ "$games" =~ ^[1-9][0-9]*$ ]] && [ $((games % 2)) -eq 0 ] || { echo "GAMES must be an even number" >&2; exit 2; }
[[ "$jobs" =~ ^[1-9][0-9]*$ ]] || { echo "JOBS must be a positive number" >&2; exit 2; }
[ -x "$new" ] && [ -x "$old" ] || { echo "NEW and OLD must be programs" >&2; exit 2; }
[ -f "$openings" ] || { echo "No openings file at $openings" >&2; exit 2; }
new=$(realpath "$new")
old=$(realpath "$old")
mkdir -p "$output"

# Each match gets an even share of the games and the openings that follow the last match's.
per_job=$(((games / jobs) / 2 * 2))
[ "$per_job" -ge 2 ] || { echo "Too few games for $jobs matches" >&2; exit 2; }
positions=$(grep -c . "$openings")
needed=$((per_job / 2 * jobs))
[ "$positions" -ge "$needed" ] || echo "Note: $positions openings for $needed pairs; the matches repeat some" >&2
options="Search=Strong,Own Book=false"
pids=()
for ((job = 0; job < jobs; ++job)); do
  folder=$output/match$job
  mkdir -p "$folder"
  # The slice of openings, wrapping around the file when it runs out.
  awk -v first=$((job * per_job / 2)) -v count=$((per_job / 2)) -v total="$positions" \
    'NF { line[n++] = $0 } END { for (k = 0; k < count; ++k) print line[(first + k) % total] }' \
    "$openings" >"$folder/openings.fen"
  QUORLIN=$new OPPONENT_QUORLIN=$old OPENINGS=$folder/openings.fen \
    QUORLIN_OPTIONS="$options${NEW_OPTIONS:+,$NEW_OPTIONS}" OPPONENT_OPTIONS="$options${OLD_OPTIONS:+,$OLD_OPTIONS}" \
    bash "$root/scripts/match_xboard.sh" quorlin "$per_job" "$timecontrol" "$folder/run" >"$folder/log.txt" 2>&1 &
  pids+=($!)
done
status=0
for pid in "${pids[@]}"; do
  wait "$pid"
  code=$?
  [ "$code" -gt "$status" ] && status=$code
done

# The sum of the matches, from their summaries ("...: W wins, D draws, L losses (N of G games)").
cat "$output"/match*/run/summary.txt 2>/dev/null | awk -v new="$new" -v old="$old" -v tc="$timecontrol" '
  function eloOf(score) {
    if (score <= 0) return "-inf"
    if (score >= 1) return "+inf"
    return sprintf("%+.1f", -400 * log(1 / score - 1) / log(10))
  }
  / wins, .* draws, .* losses / {
    for (k = 1; k <= NF; ++k) {
      if ($(k + 1) ~ /^wins/) w += $k
      if ($(k + 1) ~ /^draws/) d += $k
      if ($(k + 1) ~ /^losses/) l += $k
    }
  }
  /^Game [0-9]/ { breaches = breaches "\n  " $0 }
  END {
    n = w + d + l
    printf "%s vs %s at %s: +%d =%d -%d (%d games)\n", new, old, tc, w, d, l, n
    if (n == 0) exit
    s = (w + d / 2) / n
    variance = (w * (1 - s) ^ 2 + d * (0.5 - s) ^ 2 + l * s ^ 2) / n
    margin = 1.96 * sqrt(variance / n)
    printf "Score %.1f of %d (%.1f %%), Elo %s, 95 %% interval [%s, %s]\n", w + d / 2, n, 100 * s, eloOf(s),
      eloOf(s - margin), eloOf(s + margin)
    if (breaches != "") print "Rules broken:" breaches
  }' | tee "$output/summary.txt"
exit "$status"
