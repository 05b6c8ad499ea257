#!/usr/bin/env bash
# Plays a match under the real XBoard (headless, in a virtual X server) between Quorlin, speaking
# the WinBoard protocol directly, and a peer engine from Debian (or a second Quorlin).
#
#   scripts/match_xboard.sh OPPONENT GAMES TIMECONTROL [OUTPUT_FOLDER]
#
#   OPPONENT      fairymax, hoichess, phalanx, sjeng (WinBoard protocol); glaurung, toga2,
#                 ethereal-chess, stockfish, gnuchess (UCI engines, which XBoard drives through
#                 polyglot); or quorlin (a second Quorlin, $OPPONENT_QUORLIN or the same program,
#                 with $OPPONENT_OPTIONS)
#   GAMES         number of games; the colours alternate
#   TIMECONTROL   MOVES/BASE   a conventional clock: MOVES moves in BASE (minutes or m:ss),
#                              for example 40/1 ("level 40 1 0")
#                 BASE+INC     an incremental clock: BASE plus INC seconds per move, for example
#                              2+1 ("level 0 2 1") or 0:20+0
#                 st=SECONDS   a fixed time per move, for example st=1 ("st 1")
#
# The engine is $QUORLIN when set, else build-test/quorlin of this tree; $QUORLIN_OPTIONS sets its
# options as XBoard passes them ("Search=Strong,Hash=64"). XBoard sends "cores 1" to both engines
# before every game, which sets Quorlin's Threads; $QUORLIN_INIT and $OPPONENT_INIT are commands
# sent to one engine after that, at the start of every game ("option Threads=2"). OPENINGS=FILE plays the
# games from the FEN lines of FILE instead of the engines' books, each position twice in a row with
# the colours swapped (paired openings: data/match_openings.fen is a file of balanced ones, made by
# scripts/make_openings.py); add "Own Book=false" to $QUORLIN_OPTIONS so that Quorlin's book stays
# out of them too. Both engines think on the same clock,
# on one core each, with pondering off; PONDER=1 lets both ponder (XBoard's -ponder: it sends
# "hard" to each engine, which then thinks on its opponent's time). VARIANT=fischerandom plays
# Chess960 (XBoard's -variant), with OPENINGS=data/chess960_starts.fen for its start positions (the
# 960 of them, shuffled once; POSITIONS=FILE is another name for OPENINGS). The games, XBoard's debug log
# (every line exchanged) and a summary go to OUTPUT_FOLDER (default: a new folder under /tmp). The
# summary reads
# "Quorlin vs OPPONENT at TIMECONTROL: W wins, D draws, L losses (N of G games)" and then Quorlin's
# score with the Elo difference it implies and that difference's 95 % interval.
#
# Exit codes: 0 the match went by the rules; 1 a game ended by an illegal move, a false claim, a
# time forfeit, a disconnect or a crash, or games are missing; 2 wrong arguments; 3 XBoard, Xvfb or
# the peer is missing and cannot be installed here (not root, or no package source).
set -uo pipefail
export PATH="$PATH:/usr/games"

usage() {
  sed -n '2,/^set /p' "$0" | sed '$d' | sed 's/^# \{0,1\}//' >&2
  exit 2
}

[ $# -ge 3 ] && [ $# -le 4 ] || usage
opponent=$1
games=$2
timecontrol=$3
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
quorlin=${QUORLIN:-$root/build-test/quorlin}
output=${4:-$(mktemp -d /tmp/quorlin-match-XXXXXX)}

# The peer's command line as XBoard runs it, its Debian package and its name in the games.
peer_name=$opponent
case "$opponent" in
  fairymax) peer=/usr/games/fairymax; peer_package=fairymax ;;
  hoichess) peer=/usr/games/hoichess; peer_package=hoichess ;;
  phalanx) peer=/usr/games/phalanx; peer_package=phalanx ;;
  sjeng) peer=/usr/games/sjeng; peer_package=sjeng ;;
  gnuchess) peer=/usr/games/gnuchess; peer_package=gnuchess ;;
  glaurung) peer=/usr/games/glaurung; peer_package=glaurung ;;
  toga2) peer=/usr/games/toga2; peer_package=toga2 ;;
  ethereal-chess) peer=/usr/games/ethereal-chess; peer_package=ethereal-chess ;;
  stockfish) peer=/usr/games/stockfish; peer_package=stockfish ;;
  quorlin) peer=${OPPONENT_QUORLIN:-}; peer_package=""; peer_name=Opponent ;;
  *) echo "Unknown opponent '$opponent': fairymax, hoichess, phalanx, sjeng, gnuchess, glaurung, toga2," \
       "ethereal-chess, stockfish or quorlin" >&2; exit 2 ;;
esac
# A UCI peer is started by XBoard through its adapter, polyglot (-sUCI).
peer_uci=()
case "$opponent" in
  glaurung | toga2 | ethereal-chess | stockfish | gnuchess) peer_uci=(-sUCI) ;;
esac
[[ "$games" =~ ^[1-9][0-9]*$ ]] || { echo "GAMES must be a positive number, not '$games'" >&2; exit 2; }

# XBoard's clock options for the time control.
clock=()
if [[ "$timecontrol" =~ ^st=([0-9]+)$ ]]; then
  seconds=${BASH_REMATCH[1]}
  clock=(-st "$((seconds / 60)):$(printf '%02d' $((seconds % 60)))")
elif [[ "$timecontrol" =~ ^([0-9]+)/([0-9]+(:[0-9][0-9])?)$ ]]; then
  clock=(-mps "${BASH_REMATCH[1]}" -tc "${BASH_REMATCH[2]}")
elif [[ "$timecontrol" =~ ^([0-9]+(:[0-9][0-9])?)\+([0-9]+)$ ]]; then
  clock=(-tc "${BASH_REMATCH[1]}" -inc "${BASH_REMATCH[3]}")
else
  echo "Unknown time control '$timecontrol': MOVES/BASE, BASE+INC or st=SECONDS" >&2
  exit 2
fi

[ -x "$quorlin" ] || { echo "Quorlin not found at $quorlin (build it, or set QUORLIN)" >&2; exit 2; }
# XBoard starts the engine from a folder of its own: the path must not depend on ours.
quorlin=$(realpath "$quorlin")
if [ "$opponent" = quorlin ]; then
  peer=$(realpath "${peer:-$quorlin}")
  [ -x "$peer" ] || { echo "The opponent Quorlin is not found at $peer" >&2; exit 2; }
fi
# GNU Chess 6.2.7 is played as a UCI engine (--uci, through polyglot): in its WinBoard mode one
# of its threads re-buffers standard input while another waits on it, holding its lock, so it
# answers "protover 2" with three feature lines and then only one more line per command received,
# and XBoard flags it on its first move.
peer_command=$peer
[ "$opponent" = gnuchess ] && peer_command="$peer --uci"

# What the match needs from Debian, installed when missing.
missing=()
command -v xvfb-run >/dev/null 2>&1 || missing+=(xvfb xauth)
[ -x /usr/games/xboard ] || missing+=(xboard)
[ -n "$peer_package" ] && [ ! -x "$peer" ] && missing+=("$peer_package")
[ ${#peer_uci[@]} -gt 0 ] && ! command -v polyglot >/dev/null 2>&1 && [ ! -x /usr/games/polyglot ] && missing+=(polyglot)
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "CANNOT RUN THE MATCH: missing Debian packages ${missing[*]}, and only root can install them." >&2
    exit 3
  fi
  echo "Installing ${missing[*]}"
  if ! { DEBIAN_FRONTEND=noninteractive apt-get update -qq &&
         DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null; }; then
    echo "CANNOT RUN THE MATCH: installing ${missing[*]} failed." >&2
    exit 3
  fi
fi

mkdir -p "$output/home"
pgn=$output/games.pgn
debug=$output/xboard.debug
rm -f "$pgn" "$debug"
# Pondering: off unless PONDER=1.
ponder=-xponder
pondering=""
if [ "${PONDER:-0}" = 1 ]; then
  ponder=-ponder
  pondering=", both pondering"
fi
OPENINGS=${OPENINGS:-${POSITIONS:-}}
echo "Quorlin ($quorlin${QUORLIN_OPTIONS:+, $QUORLIN_OPTIONS}) vs $opponent${OPPONENT_OPTIONS:+ ($OPPONENT_OPTIONS)}, $games games at $timecontrol$pondering${VARIANT:+, variant $VARIANT}${OPENINGS:+, paired openings of $OPENINGS}; output in $output"
options=()
[ -n "${QUORLIN_OPTIONS:-}" ] && options+=(-firstOptions "$QUORLIN_OPTIONS")
[ -n "${OPPONENT_OPTIONS:-}" ] && options+=(-secondOptions "$OPPONENT_OPTIONS")
[ -n "${VARIANT:-}" ] && options+=(-variant "$VARIANT")
[ -n "${QUORLIN_INIT:-}" ] && options+=(-firstInitString "new\nrandom\n$QUORLIN_INIT\n")
[ -n "${OPPONENT_INIT:-}" ] && options+=(-secondInitString "new\nrandom\n$OPPONENT_INIT\n")
if [ -n "${OPENINGS:-}" ]; then
  [ -f "$OPENINGS" ] || { echo "No openings file at $OPENINGS" >&2; exit 2; }
  options+=(-lpf "$(realpath "$OPENINGS")" -lpi -2)
fi

# Each game gets at most ten minutes; a match that overruns that has hung.
limit=$((games * 600 + 60))
# The engines' own files (Quorlin's log and settings) stay inside the output folder. Pondering is
# off unless asked for, so that the peer does not think on Quorlin's time on a shared machine; each
# engine gets one core and 16 MB of hash where it takes such settings. The first engine's name is fixed, so that
# the verdict can tell the two apart when both are Quorlin. No endgame tables are installed, so XBoard
# names no table path (-egtFormats ""): Debian's Ethereal, told one through polyglot, exits.
(cd "$output" && HOME="$output/home" XDG_CONFIG_HOME="$output/home/config" XDG_STATE_HOME="$output/home/state" \
  timeout "$limit" xvfb-run -a /usr/games/xboard -noGUI -xexit "$ponder" -autoCallFlag true \
  -saveSettingsOnExit false -settingsFile /dev/null -popupExitMessage false \
  -testClaims true -smpCores 1 -defaultHashSize 16 -egtFormats "" \
  -mg "$games" "${clock[@]}" -fcp "$quorlin" -fn Quorlin -scp "$peer_command" "${peer_uci[@]}" -sn "$peer_name" "${options[@]}" \
  -sgf "$pgn" -debug -nameOfDebugFile "$debug" >"$output/xboard.out" 2>&1 </dev/null)
status=$?

# The verdict from the games: Quorlin's score and every result that broke the rules.
awk -v games="$games" -v summary="Quorlin vs $opponent at $timecontrol$pondering" '
  # The Elo difference of a score, and its 95 % interval from the spread of the game results.
  function eloOf(score,   difference) {
    if (score <= 0) return "-inf"
    if (score >= 1) return "+inf"
    difference = -400 * log(1 / score - 1) / log(10)
    return difference > -0.5 && difference < 0.5 ? "0" : sprintf("%+.0f", difference)
  }
  function elo(w, d, l,   n, s, variance, margin) {
    n = w + d + l
    if (n == 0) return
    s = (w + d / 2) / n
    variance = (w * (1 - s) ^ 2 + d * (0.5 - s) ^ 2 + l * s ^ 2) / n
    margin = 1.96 * sqrt(variance / n)
    printf "Score %.1f of %d (%.1f %%), Elo %s, 95 %% interval [%s, %s]\n", w + d / 2, n, 100 * s, eloOf(s),
      eloOf(s - margin), eloOf(s + margin)
  }
  function finish() {
    if (result == "") return
    played++
    quorlinWhite = white == "Quorlin"
    if (result == "1/2-1/2") draws++
    else if ((result == "1-0") == quorlinWhite && result != "*") wins++
    else if (result != "*") losses++
    if (result == "*") { bad++; print "Game " played ": unfinished" }
    # XBoard writes a fallen flag as "White wins on time" (or "... forfeits on time").
    if (reason ~ /on time|llegal|disconnect|crash|exited|[Ff]alse .*claim|killed/) {
      bad++
      print "Game " played " (" white " - " black "): " result " {" reason "}"
    }
    result = ""; reason = ""
  }
  /^\[White "/ { finish(); white = substr($0, 9, length($0) - 10) }
  /^\[Black "/ { black = substr($0, 9, length($0) - 10) }
  /^\[Result "/ { result = substr($0, 10, length($0) - 11) }
  # The comment before the result at the end of the moves gives the reason.
  /^[^\[]/ {
    line = $0
    while (match(line, /\{[^}]*\}/)) { last = substr(line, RSTART + 1, RLENGTH - 2); line = substr(line, RSTART + RLENGTH) }
    if ($0 ~ /(1-0|0-1|1\/2-1\/2|\*) *$/) reason = last
  }
  END {
    finish()
    printf "%s: %d wins, %d draws, %d losses (%d of %d games)\n", summary, wins, draws, losses, played, games
    elo(wins, draws, losses)
    if (played < games) { print "Games missing: " games - played; bad++ }
    exit bad > 0
  }' "${pgn}" 2>/dev/null | tee "$output/summary.txt"
verdict=${PIPESTATUS[0]}
# In a variant game, how often each castling was played (the games' SAN).
if [ -n "${VARIANT:-}" ] && [ -f "$pgn" ]; then
  long=$(grep -v '^\[' "$pgn" | grep -oE 'O-O(-O)?' | grep -c 'O-O-O')
  all=$(grep -v '^\[' "$pgn" | grep -oE 'O-O(-O)?' | wc -l)
  echo "Castlings in the games: $((all - long)) O-O, $long O-O-O" | tee -a "$output/summary.txt"
fi
[ -f "$pgn" ] || { echo "No games were saved; XBoard said:" >&2; tail -20 "$output/xboard.out" >&2; exit 1; }
if [ "$status" -ne 0 ]; then
  echo "XBoard ended with status $status; its last words:" >&2
  tail -20 "$output/xboard.out" >&2
  exit 1
fi
# XBoard passes an option only when the engine announced it; one it dropped would make the match
# measure something else than asked.
check_options() {
  local side=$1 list=$2 item
  IFS=, read -ra items <<<"$list"
  for item in "${items[@]}"; do
    if ! grep -qF ">$side: option ${item%%=*}=" "$debug"; then
      echo "The ${side% } engine never received the option '$item' (not announced by it?)" >&2
      verdict=1
    fi
  done
}
[ -n "${QUORLIN_OPTIONS:-}" ] && check_options "first " "$QUORLIN_OPTIONS"
[ -n "${OPPONENT_OPTIONS:-}" ] && check_options second "$OPPONENT_OPTIONS"
exit "$verdict"
