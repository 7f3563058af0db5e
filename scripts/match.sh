#!/usr/bin/env bash
# Plays whole games of the engine against another engine through the real
# xboard on a virtual display (xvfb-run), then checks them: xboard ended by
# itself with code 0 and counted every game, each game in the saved PGN has a
# result and ends the way a game may end (mate, stalemate, resignation,
# repetition, the fifty-move rule, insufficient material, xboard's long-game
# adjudication; never an illegal move, a false claim, a loss on time, a crash
# or a lost connection; a draw xboard ends as just "{Draw}" only after a
# claim of the engine's that a replay of the game bears out), the engine
# never answered "Illegal move" or an error and sent each of its moves as a
# "move" line, and no sanitizer wrote a report. The engine plays White in
# the odd games and Black in the even ones.
# Each game's moves are replayed by pgn-extract, and each engine's process
# must end with code 0 (after "quit"): one that dies is a fault when it is
# ours. An opponent's illegal move or loss on time is reported, not counted.
#
#   scripts/match.sh [-b BUILD] [-g GAMES] [-t CLOCK] [-p PEER | -s] [-o OPTIONS] [-a MOVES]
#                    [-T SECONDS] [-d DIR] [-k] [-n]
#
#   -b  the build folder holding varnoth, or the engine program (build)
#   -g  the number of games (2)
#   -t  the clock: MOVES/MINUTES ("1000/5": 1000 moves in 5 minutes) or
#       MINUTES+SECONDS ("5+2": 5 minutes and 2 seconds more per move); the
#       minutes may be M:SS, the seconds always in two digits ("40/0:30",
#       "0:05+0"), as xboard takes them
#   -p  the opponent's command line ("fairymax"; a bare name is looked up in
#       /usr/games first, then on PATH), for example "phalanx -l-"
#   -s  the engine plays itself: both in the run's folder, sharing its
#       book and logs
#   -o  more options for the engine (and for itself as the opponent), after
#       its "-ht 16" and folders; for example "-egtb 16"
#   -a  xboard adjudicates a draw after this many moves; 0: never (40)
#   -T  the limit of the whole run in seconds; then every process it started
#       is ended (by default 4 clocks and a minute per game)
#   -d  the folder for the run, made fresh when left out
#   -k  keep the folder after a passing run
#   -n  only check the options' forms (the clock, the numbers) and end:
#       soak.sh checks its own options so, by the same rules
#
# The folder holds xboard's debug file (xboard.debug, every line to and from
# the engines), its output (xboard.out, xboard.err), the games (games.pgn),
# the engine's logs and book (an existing book there is used), the exit code
# of an engine that ended with another code than 0 (died.*) and a sanitizer's
# report (san.*). It is kept after a failure. Exit codes: 0 passed, 1 a
# fault, 2 a usage error, 77 a tool is missing (with the CI variable set that
# is a fault instead).
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

build=build games=2 clock=1000/5 peer=fairymax self=0 options='' draw_moves=40 limit='' dir='' keep=0 check_only=0
while getopts "b:g:t:p:so:a:T:d:kn" opt; do
  case "$opt" in
    b) build=$OPTARG ;;
    g) games=$OPTARG ;;
    t) clock=$OPTARG ;;
    p) peer=$OPTARG ;;
    s) self=1 ;;
    o) options=$OPTARG ;;
    a) draw_moves=$OPTARG ;;
    T) limit=$OPTARG ;;
    d) dir=$OPTARG ;;
    k) keep=1 ;;
    n) check_only=1 ;;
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
  usage_error "-t needs MOVES/MINUTES or MINUTES+SECONDS, the minutes as M or M:SS with two digits of seconds (40/5, 40/0:30, 5+2, 0:05+0), not \"$clock\""
fi
[ "$clock_s" -gt 0 ] || usage_error "-t needs a clock longer than 0"
[ -n "$limit" ] || limit=$((games * (4 * clock_s + 60)))
[ "$check_only" = 0 ] || exit 0

engine=$build
[ -d "$engine" ] && engine=$engine/varnoth
[ -x "$engine" ] || usage_error "no engine program at $engine"
engine=$(cd "$(dirname "$engine")" && pwd)/$(basename "$engine")

# The tools: missing ones skip the run, unless CI is set.
[ "$self" = 1 ] && peer=$engine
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
[ -x /usr/games/pgn-extract ] || missing+=("pgn-extract (package pgn-extract)")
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
  rm -f "$dir"/games.pgn "$dir"/xboard.* "$dir"/san.* "$dir"/died.* "$dir"/replay.log "$dir"/claim.*.pgn
fi
D=$dir
case "$D" in
  *[[:space:]\"\'\\]*) usage_error "the run's folder must not hold blanks or quotes: $D" ;;
esac

# Each engine runs under a small wrapper that notes an exit code other than
# 0 in D/died.ROLE.PID: xboard without its window does not notice an engine
# that died, and lets its clock run out instead. D/running.ROLE.PID stands
# while the engine runs: an engine may still be ending, and writing its last
# logs, after xboard has ended, and the folder is removed only after that.
cat >"$D/run-engine" <<'WRAPPER'
#!/bin/sh
role=$1 folder=$2
shift 2
: >"$folder/running.$role.$$"
# xboard signals the process it started, this one: SIGINT to an engine that
# ponders, SIGTERM after "quit". The wrapper must outlive the engine to note
# how it ended (a handler, unlike an ignored signal, is not passed on).
trap : INT TERM HUP
"$@"
code=$?
[ "$code" -eq 0 ] || echo "$code $*" >"$folder/died.$role.$$"
rm -f "$folder/running.$role.$$"
exit "$code"
WRAPPER
chmod +x "$D/run-engine"
engine_cmd="$D/run-engine first $D $engine -ht 16 -fi $D -fd $D -fe $D${options:+ $options}"
if [ "$self" = 1 ]; then
  peer_cmd="$D/run-engine second $D $engine -ht 16 -fi $D -fd $D -fe $D${options:+ $options}"
else
  peer_cmd="$D/run-engine second $D ${peer_words[*]}"
fi

# A sanitizer's report ends the engine and leaves D/san.<pid>.
for var in ASAN_OPTIONS UBSAN_OPTIONS TSAN_OPTIONS; do
  export "$var=${!var:+${!var}:}halt_on_error=1:log_path=$D/san"
done

# xboard opens a dialog on any error and then never ends under Xvfb; timeout
# ends the whole process group it runs in (xvfb-run, Xvfb, xboard and the
# engines) when the limit is reached. Its sounds are off: the system's
# settings have it start "aplay" through a shell on every move, a process
# forked on the cores the engines play on (and, without aplay, a line in
# xboard.err each time).
start=$(date +%s)
timeout -k 10 "$limit" xvfb-run -a /usr/games/xboard \
  -fcp "$engine_cmd" -fd "$D" \
  -scp "$peer_cmd" -sd "$D" \
  -mg "$games" "${clock_opts[@]}" -autoCallFlag true -testClaims true -adjudicateDrawMoves "$draw_moves" \
  -sgf "$D/games.pgn" -xexit -noGUI -saveSettingsOnExit false -settingsFile "$D/xboardrc" \
  -soundProgram '' -soundMove '' -matchPause 1000 -debug -nameOfDebugFile "$D/xboard.debug" \
  </dev/null >"$D/xboard.out" 2>"$D/xboard.err"
code=$?
seconds=$(($(date +%s) - start))

# The engines' exit codes, and their last log lines, come once they have ended.
for _ in $(seq 1 200); do
  compgen -G "$D/running.*" >/dev/null || break
  sleep 0.1
done

faults=()
notes=()
for f in $(compgen -G "$D/running.*"); do
  if [ "$self" = 1 ] || [[ "$f" == */running.first.* ]]; then
    faults+=("the engine's process $(basename "$f") had not ended 20 s after xboard")
  else
    notes+=("the opponent's process $(basename "$f") had not ended 20 s after xboard")
  fi
done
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

# A command xboard ran through the shell that failed; its sounds did so on
# every move ("sh: 1: aplay: not found") until they were turned off.
shell_errors=$(grep -c '^sh: ' "$D/xboard.err" 2>/dev/null)
[ "${shell_errors:-0}" -eq 0 ] ||
  notes+=("xboard.err holds $shell_errors failed commands of xboard's, as \"$(grep -m 1 '^sh: ' "$D/xboard.err")\"")

# How each game ended, as xboard told the first engine ("result 0-1 {Black
# mates}"), in the order played, with the last line an engine sent before it
# (its role and text, or "-"): xboard ends a game on an engine's claim before
# it reads another line, so a claim is that line. The fields are split by
# \037, which no field holds and which, unlike a tab, read does not merge. A
# game ended before its first move never reaches games.pgn, and a run ended
# by the limit sends "result * {xboard exit}".
results=$(awk '
  { sub(/\r$/, "") }
  /^[0-9]+ *<(first|second) *: / { said = $0; sub(/^[0-9]+ *</, "", said); sub(/ *: /, "\037", said); next }
  /^[0-9]+ *>first *: result [^ ]+ [{].*[}]$/ {
    sub(/^[0-9]+ *>first *: result /, "")
    result = $0; sub(/ .*/, "", result)
    ending = substr($0, length(result) + 3, length($0) - length(result) - 3)
    if (result != "*" || ending != "xboard exit") print result "\037" ending "\037" (said == "" ? "-\037-" : said)
    said = ""
  }' "$D/xboard.debug" 2>/dev/null)
# The endings xboard and the engines write for a finished game; xboard checks
# every claim of an engine (-testClaims), so a claim it lets stand is true
# ("3 repetitions" from HoiChess, "Drawn game" from Phalanx).
allowed='^((White|Black) mates|3 repetitions|Drawn game|Xboard adjudication: Checkmate|(Xboard adjudication: )?Stalemate|(White|Black) resigns|Draw by repetition|Draw claim: 3-fold repetition|Xboard adjudication: repetition( draw)?|XBoard adjudication: repetition draw|Draw 50 move rule|Draw by fifty move rule|Draw claim: 50-move rule|Xboard adjudication: 50-move rule|Draw claim: insufficient mating material|Xboard adjudication: Insufficient mating material|Xboard adjudication: long game)$'
# xboard's texts for the faults, taken from real runs: a flag fallen (it also
# ends the game of an engine that died), writing to an engine that died, a
# move it refuses, and an engine answering a legal move with "Illegal move".
on_time='^(White|Black) wins on time$'
lost='^Error writing to (first|second) chess program$'
forfeit='^Xboard: Forfeit due to invalid move: '
false_claim='^False illegal-move claim$'
false_draw='^False draw claim'

# xboard 4.9.1 reads no "result" line of an engine: it takes any line that
# holds "Draw" for a draw claim, checks that the position allows one
# (-testClaims; "False draw claim: 'Draw'" when not) and ends the game as
# just "{Draw}". The 1.47 release's "result 1/2-1/2 {Draw by repetition}"
# and "result 1/2-1/2 {Draw 50 move rule}" end so. Such an ending stands when
# the claim was ours and a replay of the game bears out the rule it names:
# its final position's third occurrence (the same side to move, castling
# and en-passant rights), or a fifty-move count of 100 half-moves. The game
# is found by its Round tag, its number in the match, as a game ended
# before its first move is missing from games.pgn. Sets why when it fails.
draw_claim_holds() {  # game number, the claimer's role, its line
  local n=$1 who=$2 line=$3 rule='' game=$D/claim.$1.pgn times count
  if [ "$who" = first ] || [ "$self" = 1 ]; then
    case "$line" in
      "result 1/2-1/2 {"*[Rr]epetition*"}") rule=repetition ;;
      "result 1/2-1/2 {"*50*"}" | "result 1/2-1/2 {"*[Ff]ifty*"}") rule=fifty ;;
    esac
  fi
  if [ -z "$rule" ]; then
    why="a draw with no repetition or fifty-move claim of the engine's"
    [ "$who" = - ] || why+=" (the last line before it, from $who: \"$line\")"
    return 1
  fi
  awk -v want="[Round \"$n\"]" '/^\[Event / { if (hit) printf "%s", game; game = ""; hit = 0 }
    { game = game $0 "\n"; sub(/\r$/, ""); if ($0 == want) hit = 1 }
    END { if (hit) printf "%s", game }' "$D/games.pgn" >"$game" 2>/dev/null
  if [ ! -s "$game" ]; then
    why="a draw claim with no game to replay (\"$line\" from $who; no Round $n in games.pgn)"
    return 1
  fi
  if [ "$rule" = repetition ]; then
    times=$(/usr/games/pgn-extract -s -Wepd --nofauxep "$game" 2>/dev/null |
      awk 'NF { key = $1 " " $2 " " $3 " " $4; seen[key]++ } END { print seen[key] + 0 }')
    [ "$times" -ge 3 ] && return 0
    why="a draw claim the replay does not bear out (\"$line\" from $who; the final position occurs $times time(s))"
  else
    # -F ends the game with a comment of its final position's FEN.
    count=$(/usr/games/pgn-extract -s -F "$game" 2>/dev/null | tr '\n' ' ' |
      grep -oE '[{] "[^"]*" [}]' | tail -n 1 | awk '{ print $6 }')
    [[ "$count" =~ ^[0-9]+$ ]] && [ "$count" -ge 100 ] && return 0
    why="a draw claim the replay does not bear out (\"$line\" from $who; a fifty-move count of ${count:-?} half-moves)"
  fi
  return 1
}

n=0
while IFS=$'\037' read -r result ending who said; do
  [ -n "$result" ] || continue
  n=$((n + 1))
  if [ "$self" = 1 ]; then ours=both; elif [ $((n % 2)) = 1 ]; then ours=White; else ours=Black; fi
  echo "match: game $n (the engine ${ours/both/both sides}): $result {$ending}"
  case "$result" in
    1-0) loser=Black ;;
    0-1) loser=White ;;
    1/2-1/2) loser='' ;;
    *) faults+=("game $n has the result \"$result\""); continue ;;
  esac
  [[ "$ending" =~ $allowed ]] && continue
  if [ "$result" = 1/2-1/2 ] && [ "$ending" = Draw ]; then
    if draw_claim_holds "$n" "$who" "$said"; then
      echo "match: game $n: the replay bears out the claim \"$said\" ($who)"
    else
      faults+=("game $n: $why {$ending}")
    fi
    continue
  fi
  if [[ "$ending" =~ $on_time ]]; then kind="a loss on time"
  elif [[ "$ending" =~ $lost ]]; then kind="a lost connection"
  elif [[ "$ending" =~ $forfeit ]]; then kind="an illegal move"
  elif [[ "$ending" =~ $false_claim ]]; then kind="a false illegal-move claim"
  elif [[ "$ending" =~ $false_draw ]]; then kind="a false draw claim"
  else kind="an unexpected ending"
  fi
  if [ -n "$loser" ] && [ "$ours" != both ] && [ "$loser" != "$ours" ]; then
    notes+=("game $n: $kind by the opponent ($loser) {$ending}, not counted")
  else
    faults+=("game $n: $kind${loser:+ by $loser} {$ending}")
  fi
done <<<"$results"
[ "$n" -eq "$games" ] || faults+=("xboard ended $n games, not $games")

# The saved games: each with a result that its moves end in, and moves that
# pgn-extract can replay.
tags=$(grep -E '^\[Result ' "$D/games.pgn" 2>/dev/null | sed -E 's/^\[Result "(.*)"\]\r?$/\1/')
played=0
[ -n "$tags" ] && played=$(printf '%s\n' "$tags" | wc -l)
[ "$played" -eq "$games" ] || faults+=("games.pgn holds $played games, not $games")
lasts=$(awk '/^\[Event / && seen { print last } /^\[Event / { seen = 1 }
  /^[^[]/ { for (i = 1; i <= NF; i++) if ($i != "") last = $i } END { if (seen) print last }' "$D/games.pgn" 2>/dev/null)
[ "$lasts" = "$tags" ] || faults+=("games.pgn: the moves of a game end otherwise than its result tag")
if [ "$played" -gt 0 ]; then
  /usr/games/pgn-extract -r -s -l "$D/replay.log" "$D/games.pgn" >/dev/null 2>&1
  bad=$(grep -E -m 3 'Failed to make move|No .* move possible|Illegal' "$D/replay.log")
  [ -z "$bad" ] || faults+=("pgn-extract cannot replay games.pgn: $bad")
fi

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

for f in $(compgen -G "$D/died.*"); do
  what="$(basename "$f"): ended with code $(cat "$f")"
  if [ "$self" = 1 ] || [[ "$f" == */died.first.* ]]; then
    faults+=("the engine's process $what")
  else
    notes+=("the opponent's process $what")
  fi
done

echo "match: $games games in $seconds s ($score; engine $engine, opponent ${peer_words[*]}, clock $clock)"
# The least clock xboard reported to each side ("time", in centiseconds)
# over all games: how close a fast clock came to a loss on time.
least_clock() {
  sed -nE "s/^[0-9]+ *>$1 *: time (-?[0-9]+)\r?$/\1/p" "$D/xboard.debug" 2>/dev/null | sort -n | head -n 1
}
first_least=$(least_clock first)
second_least=$(least_clock second)
echo "match: least clock reported: first ${first_least:-?} cs, second ${second_least:-?} cs"
for note in ${notes[@]+"${notes[@]}"}; do echo "match: note: $note"; done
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
