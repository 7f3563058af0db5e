#!/usr/bin/env bash
# Plays whole games of the engine against another engine through the real
# xboard on a virtual display (xvfb-run), then checks them: xboard ended by
# itself with code 0 and counted every game, each game in the saved PGN has a
# result and ends the way a game may end (mate, stalemate, resignation,
# repetition, the fifty-move rule, insufficient material, xboard's long-game
# adjudication; never an illegal move, a false claim, a loss on time, a crash
# or a lost connection), the engine never answered "Illegal move" or an
# error and sent each of its moves as a "move" line, and no sanitizer wrote a
# report. The engine plays White in the odd games and Black in the even ones.
#
#   scripts/match.sh [-b BUILD] [-g GAMES] [-t CLOCK] [-p PEER] [-a MOVES] [-T SECONDS] [-d DIR] [-k]
#
#   -b  the build folder holding varnoth, or the engine program (build)
#   -g  the number of games (2)
#   -t  the clock: MOVES/MINUTES ("1000/5": 1000 moves in 5 minutes, the
#       minutes may be M:SS) or MINUTES+SECONDS (an increment per move)
#   -p  the opponent's command line ("fairymax"; a bare name is looked up in
#       /usr/games first, then on PATH), for example "phalanx -l-"
#   -a  xboard adjudicates a draw after this many moves; 0: never (40)
#   -T  the limit of the whole run in seconds; then every process it started
#       is ended (by default 4 clocks and a minute per game)
#   -d  the folder for the run, made fresh when left out
#   -k  keep the folder after a passing run
#
# The folder holds xboard's debug file (xboard.debug, every line to and from
# the engines), its output (xboard.out, xboard.err), the games (games.pgn),
# the engine's logs and book, and a sanitizer's report (san.*). It is kept
# after a failure. Exit codes: 0 passed, 1 a fault, 2 a usage error, 77 a
# tool is missing (with the CI variable set that is a fault instead).
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

build=build games=2 clock=1000/5 peer=fairymax draw_moves=40 limit='' dir='' keep=0
while getopts "b:g:t:p:a:T:d:k" opt; do
  case "$opt" in
    b) build=$OPTARG ;;
    g) games=$OPTARG ;;
    t) clock=$OPTARG ;;
    p) peer=$OPTARG ;;
    a) draw_moves=$OPTARG ;;
    T) limit=$OPTARG ;;
    d) dir=$OPTARG ;;
    k) keep=1 ;;
    *) exit 2 ;;
  esac
done
usage_error() {
  echo "match: $*" >&2
  exit 2
}
[[ "$games" =~ ^[1-9][0-9]*$ ]] || usage_error "-g needs a number of games"
[[ "$draw_moves" =~ ^[0-9]+$ ]] || usage_error "-a needs a number of moves"
[ -z "$limit" ] || [[ "$limit" =~ ^[1-9][0-9]*$ ]] || usage_error "-T needs a number of seconds"

# The clock as xboard's options, and its length in seconds.
if [[ "$clock" =~ ^([1-9][0-9]*)/([0-9]+)(:([0-5][0-9]))?$ ]]; then
  clock_opts=(-mps "${BASH_REMATCH[1]}" -tc "${clock#*/}")
  clock_s=$((BASH_REMATCH[2] * 60 + 10#${BASH_REMATCH[4]:-0}))
elif [[ "$clock" =~ ^([0-9]+)(:([0-5][0-9]))?\+([0-9]+)$ ]]; then
  clock_opts=(-tc "${clock%+*}" -inc "${BASH_REMATCH[4]}")
  clock_s=$((BASH_REMATCH[1] * 60 + 10#${BASH_REMATCH[3]:-0} + 100 * BASH_REMATCH[4]))
else
  usage_error "-t needs MOVES/MINUTES or MINUTES+SECONDS"
fi
[ "$clock_s" -gt 0 ] || usage_error "-t needs a clock longer than 0"
[ -n "$limit" ] || limit=$((games * (4 * clock_s + 60)))

engine=$build
[ -d "$engine" ] && engine=$engine/varnoth
[ -x "$engine" ] || usage_error "no engine program at $engine"
engine=$(cd "$(dirname "$engine")" && pwd)/$(basename "$engine")

# The tools: missing ones skip the run, unless CI is set.
read -r -a peer_words <<<"$peer"
[ ${#peer_words[@]} -gt 0 ] || usage_error "-p needs the opponent's command"
peer_prog=${peer_words[0]}
if [[ "$peer_prog" != */* ]]; then
  if [ -x "/usr/games/$peer_prog" ]; then
    peer_prog=/usr/games/$peer_prog
  else
    peer_prog=$(command -v "$peer_prog" || echo "$peer_prog")
  fi
fi
missing=()
[ -x /usr/games/xboard ] || missing+=("xboard (package xboard)")
command -v xvfb-run >/dev/null 2>&1 || missing+=("xvfb-run (package xvfb)")
command -v xauth >/dev/null 2>&1 || missing+=("xauth (package xauth)")
[ -x "$peer_prog" ] || missing+=("the opponent $peer_prog")
command -v timeout >/dev/null 2>&1 || missing+=("timeout (package coreutils)")
if [ ${#missing[@]} -gt 0 ]; then
  if [ -n "${CI:-}" ]; then
    echo "match: FAILED: missing ${missing[*]} (CI is set)"
    exit 1
  fi
  echo "match: skipped: missing ${missing[*]}"
  exit 77
fi
peer_words[0]=$peer_prog

if [ -z "$dir" ]; then
  dir=$(mktemp -d "${TMPDIR:-/tmp}/varnoth-match.XXXXXX") || exit 1
else
  mkdir -p "$dir" || exit 1
  dir=$(cd "$dir" && pwd)
  rm -f "$dir"/games.pgn "$dir"/xboard.* "$dir"/san.*
fi
D=$dir

# A sanitizer's report ends the engine and leaves D/san.<pid>.
for var in ASAN_OPTIONS UBSAN_OPTIONS TSAN_OPTIONS; do
  export "$var=${!var:+${!var}:}halt_on_error=1:log_path=$D/san"
done

# xboard opens a dialog on any error and then never ends under Xvfb; timeout
# ends the whole process group it runs in (xvfb-run, Xvfb, xboard and the
# engines) when the limit is reached.
start=$(date +%s)
timeout -k 10 "$limit" xvfb-run -a /usr/games/xboard \
  -fcp "$engine -ht 16 -fi $D -fd $D -fe $D" -fd "$D" \
  -scp "${peer_words[*]}" -sd "$D" \
  -mg "$games" "${clock_opts[@]}" -adjudicateDrawMoves "$draw_moves" \
  -sgf "$D/games.pgn" -xexit -noGUI -saveSettingsOnExit false -settingsFile "$D/xboardrc" \
  -matchPause 1000 -debug -nameOfDebugFile "$D/xboard.debug" \
  </dev/null >"$D/xboard.out" 2>"$D/xboard.err"
code=$?
seconds=$(($(date +%s) - start))

faults=()
if [ "$code" -eq 124 ] || [ "$code" -eq 137 ]; then
  faults+=("xboard did not end within $limit s (a dialog, a hung engine?): ended")
elif [ "$code" -ne 0 ]; then
  faults+=("xboard ended with code $code")
fi

# "Match varnoth vs. fairymax: final score 1-0-1" (wins, losses, draws of the first).
score=$(grep -o 'final score [0-9]*-[0-9]*-[0-9]*' "$D/xboard.err" | tail -n 1)
if [ -z "$score" ]; then
  faults+=("xboard reported no final score")
else
  IFS=- read -r won lost drawn <<<"${score#final score }"
  [ $((won + lost + drawn)) -eq "$games" ] || faults+=("xboard reports $score, not $games games")
fi

# Each game of the PGN file: its result tag and the closing comment before
# the result that ends its moves, one line per game.
endings=$(awk '
  function finish() {
    if (!seen) return
    text = moves
    gsub(/[ \t\r]+$/, "", text)
    ending = "(none)"; last = "(none)"
    if (match(text, /[^ ]+$/)) last = substr(text, RSTART)
    if (match(text, /\{[^{}]*\}[ ]*[^ ]+$/)) {
      ending = substr(text, RSTART + 1)
      sub(/\}[ ]*[^ ]+$/, "", ending)
    }
    printf "%s\t%s\t%s\t%s\t%s\n", white, black, result, last, ending
    seen = 0; moves = ""
  }
  /^\[Event / { finish(); seen = 1 }
  /^\[White / { white = $0; sub(/^\[White "/, "", white); sub(/"\]\r?$/, "", white) }
  /^\[Black / { black = $0; sub(/^\[Black "/, "", black); sub(/"\]\r?$/, "", black) }
  /^\[Result / { result = $0; sub(/^\[Result "/, "", result); sub(/"\]\r?$/, "", result) }
  /^[^[]/ { moves = moves " " $0 }
  END { finish() }' "$D/games.pgn" 2>/dev/null)
played=0
[ -n "$endings" ] && played=$(printf '%s\n' "$endings" | wc -l)
[ "$played" -eq "$games" ] || faults+=("games.pgn holds $played games, not $games")
# The endings xboard and the engines write for a finished game.
allowed='^((White|Black) mates|Xboard adjudication: Checkmate|(Xboard adjudication: )?Stalemate|(White|Black) resigns|Draw by repetition|Draw claim: 3-fold repetition|Xboard adjudication: repetition( draw)?|XBoard adjudication: repetition draw|Draw 50 move rule|Draw by fifty move rule|Draw claim: 50-move rule|Xboard adjudication: 50-move rule|Draw claim: insufficient mating material|Xboard adjudication: Insufficient mating material|Xboard adjudication: long game)$'
n=0
while IFS=$'\t' read -r white black result last ending; do
  [ -n "$white$black$result" ] || continue
  n=$((n + 1))
  echo "match: game $n: $white - $black: $result {$ending}"
  case "$result" in
    1-0 | 0-1 | 1/2-1/2) ;;
    *) faults+=("game $n has the result \"$result\"") ;;
  esac
  [ "$last" = "$result" ] || faults+=("game $n: its moves end in \"$last\", its result tag is \"$result\"")
  [[ "$ending" =~ $allowed ]] || faults+=("game $n ended with {$ending}")
done <<<"$endings"

# The engine's lines in xboard's debug file.
first=$(grep -E '^[0-9]* *<first *: ' "$D/xboard.debug" 2>/dev/null | sed -E 's/^[0-9]* *<first *: //')
if [ -z "$first" ]; then
  faults+=("xboard.debug holds no line of the engine")
else
  bad=$(printf '%s\n' "$first" | grep -E '^Illegal move|Error' | head -n 5)
  [ -z "$bad" ] || faults+=("the engine sent: $bad")
  bare=$(printf '%s\n' "$first" | grep -E '^([0-9]+\. *(\.\.\. *)?)?[a-h][1-8][a-h][1-8][qrbn]?$' | head -n 5)
  [ -z "$bare" ] || faults+=("the engine sent moves without \"move\": $bare")
  moves=$(printf '%s\n' "$first" | grep -c '^move ')
  [ "$moves" -gt 0 ] || faults+=("the engine sent no \"move\" line")
fi

reports=$(compgen -G "$D/san*")
[ -z "$reports" ] || faults+=("sanitizer reports: $reports")

echo "match: $games games in $seconds s ($score; engine $engine, opponent ${peer_words[*]}, clock $clock)"
if [ ${#faults[@]} -gt 0 ]; then
  for f in "${faults[@]}"; do echo "match: FAULT: $f"; done
  echo "match: FAILED; the run is kept in $D"
  exit 1
fi
if [ "$keep" = 1 ]; then
  echo "match: passed; the run is kept in $D"
else
  rm -rf "$D"
  echo "match: passed"
fi
