#!/usr/bin/env bash
# Measures the strong search's node rate side by side with UCI engines from Debian on the same
# ordinary positions (openings, middlegames, an endgame; no artificial ones): each engine searches
# each position for the same time with one thread and 16 MB of table, and its last report of
# nodes and time gives its rate. The engines take turns position by position, so a load that
# comes and goes on a shared machine hits them alike; the ratios are what to read.
#
# usage: scripts/speed_vs_peers.sh [QUORLIN] [SECONDS] [PEER...]
#   QUORLIN  the program (default: build-test/quorlin)
#   SECONDS  thinking time per position (default 2)
#   PEER     glaurung, toga2, ethereal-chess, stockfish (default: the first three); also
#            quorlin-terms (QUORLIN evaluating with the tuned terms instead of its net) and
#            quorlin@PROGRAM (another Quorlin build, such as a portable one)
# Missing peers are installed when we are root (apt-get), else left out with a message.
set -uo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
quorlin=${1:-$here/build-test/quorlin}
seconds=${2:-2}
shift $(($# > 2 ? 2 : $#))
peers=("$@")
[ ${#peers[@]} -eq 0 ] && peers=(glaurung toga2 ethereal-chess)
[ -x "$quorlin" ] || { echo "missing $quorlin: build first" >&2; exit 2; }

positions=(
  "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"
  "r1bqkbnr/pppp1ppp/2n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 3 3"
  "rnbqkb1r/pp2pppp/3p1n2/8/3NP3/8/PPP2PPP/RNBQKB1R w KQkq - 1 5"
  "rnbqkb1r/ppp1pppp/5n2/3p4/2PP4/8/PP2PPPP/RNBQKBNR w KQkq - 1 3"
  "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N2N2/PP2BPPP/R1BQ1RK1 w - - 0 8"
  "2rq1rk1/pp1bppbp/2np1np1/8/3NP3/1BN1BP2/PPPQ2PP/2KR3R b - - 0 11"
  "r1bqr1k1/ppp2pbp/2np1np1/4p3/2P5/2NP1NP1/PP2PPBP/R1BQ1RK1 w - - 0 9"
  "3r1rk1/pp3ppp/2n1b3/q1pp4/8/P1Q1PN2/1P1NBPPP/R3K2R w KQ - 0 14"
  "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10"
  "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"
  "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1"
)

available=()
for peer in "${peers[@]}"; do
  case $peer in
    quorlin-terms) available+=("$peer"); continue ;;
    quorlin@*)
      if [ -x "${peer#quorlin@}" ]; then available+=("$peer"); else echo "left out: $peer (no program)" >&2; fi
      continue
      ;;
  esac
  if [ ! -x "/usr/games/$peer" ]; then
    if [ "$(id -u)" -eq 0 ]; then
      DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$peer" </dev/null >/dev/null 2>&1
    fi
  fi
  if [ -x "/usr/games/$peer" ]; then available+=("$peer"); else echo "left out: $peer (not installed)" >&2; fi
done

# Prints "nodes milliseconds" of the engine's last report in a search of the position.
measure() {
  local command=$1 setup=$2 fen=$3 out
  out=$( (printf 'uci\n%ssetoption name Hash value 16\nucinewgame\nisready\nposition fen %s\ngo movetime %d\n' \
            "$setup" "$fen" $((seconds * 1000))
          sleep $((seconds + 1)); printf 'quit\n') | $command 2>/dev/null)
  awk '/^info .*nodes/ { for (i = 1; i < NF; i++) { if ($i == "nodes") n = $(i + 1); if ($i == "time") t = $(i + 1) } }
       END { print n + 0, t + 0 }' <<<"$out"
}

declare -A nodes time
names=(quorlin "${available[@]}")
for fen in "${positions[@]}"; do
  for name in "${names[@]}"; do
    strong=$'setoption name Search value Strong\nsetoption name Own Book value false\n'
    if [ "$name" = quorlin ]; then
      read -r n t < <(measure "$quorlin" "$strong" "$fen")
    elif [ "$name" = quorlin-terms ]; then
      read -r n t < <(measure "$quorlin" "$strong"$'setoption name Use NNUE value false\n' "$fen")
    elif [[ $name == quorlin@* ]]; then
      read -r n t < <(measure "${name#quorlin@}" "$strong" "$fen")
    else
      read -r n t < <(measure "/usr/games/$name" $'setoption name Threads value 1\n' "$fen")
    fi
    nodes[$name]=$(( ${nodes[$name]:-0} + n ))
    time[$name]=$(( ${time[$name]:-0} + t ))
  done
done

rate() { awk -v n="${nodes[$1]}" -v t="${time[$1]}" 'BEGIN { printf "%.0f", (t > 0 ? n * 1000 / t : 0) }'; }
ours=$(rate quorlin)
printf '%-16s %12s %10s\n' engine nodes/s "quorlin/it"
for name in "${names[@]}"; do
  theirs=$(rate "$name")
  printf '%-16s %12s %10s\n' "$name" "$theirs" "$(awk -v a="$ours" -v b="$theirs" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')"
done
