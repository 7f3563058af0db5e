#!/usr/bin/env bash
# Plays whole games of the engine against another engine through the real
# xboard on a virtual display (xvfb-run), then checks them: xboard ended by
# itself with code 0 and counted every game, each game in the saved PGN has a
# result and ends the way a game may end (mate, stalemate, resignation,
# repetition, the fifty-move rule, insufficient material, xboard's long-game
# adjudication; never an illegal move, a false claim, a loss on time, a crash
# or a lost connection; a draw claimed in an engine's own words only when a
# replay of the game bears it out), the engine
# never answered "Illegal move" or an error and sent each of its moves as a
# "move" line, and no sanitizer wrote a report. The engine plays White in
# the odd games and Black in the even ones.
# Each game's moves are replayed by pgn-extract, and each engine's process
# must end with code 0 (after "quit"): one that dies is a fault when it is
# ours. An opponent's illegal move, loss on time or false draw claim is
# reported, not counted. When xboard cannot start an engine, the run ends at
# once with xboard's line and the engine's last words and exit code.
#
#   scripts/match.sh [-b BUILD] [-g GAMES] [-t CLOCK] [-p PEER | -s] [-o OPTIONS] [-a MOVES]
#                    [-x OPTIONS] [-T SECONDS] [-d DIR] [-k] [-n]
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
#   -x  more options for xboard, after the runner's own (words split at
#       blanks); for example "-ruleMoves 0"
#   -T  the limit of the whole run in seconds; then every process it started
#       is ended (by default 4 clocks and a minute per game)
#   -d  the folder for the run, made fresh when left out; an existing one
#       must be empty, hold only a book (idx, dat) or be one an earlier run
#       used (it holds .match-run), else the run is refused
#   -k  keep the run's files after a passing run
#   -n  only check the options' forms (the clock, the numbers) and end:
#       soak.sh checks its own options so, by the same rules
#
# The folder holds xboard's debug file (xboard.debug, every line to and from
# the engines), its output (xboard.out, xboard.err), the games (games.pgn),
# the engine's logs and book (an existing book there is used), the exit code
# of an engine that ended with another code than 0 (died.*) and a sanitizer's
# report (san.*). It is kept after a failure. A passing run removes what it
# made (the folder too, when it made it) and nothing else: a book or the
# files of an earlier run that were there stay. Exit codes: 0 passed, 1 a
# fault, 2 a usage error (found before anything is made), 77 a tool is
# missing (with the CI variable set that is a fault instead).
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

build=build games=2 clock=1000/5 peer=fairymax self=0 options='' draw_moves=40 limit='' dir='' keep=0 check_only=0
xboard_options=''
while getopts "b:g:t:p:so:a:x:T:d:kn" opt; do
  case "$opt" in
    b) build=$OPTARG ;;
    g) games=$OPTARG ;;
    t) clock=$OPTARG ;;
    p) peer=$OPTARG ;;
    s) self=1 ;;
    o) options=$OPTARG ;;
    a) draw_moves=$OPTARG ;;
    x) xboard_options=$OPTARG ;;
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

# The clock as xboard's options, and its length in seconds: the time before
# the first move (xboard calls a flag that starts at 0) and, for an
# increment, a hundred moves' worth of it.
if [[ "$clock" =~ ^([1-9][0-9]*)/([0-9]+)(:([0-5][0-9]))?$ ]]; then
  clock_opts=(-mps "${BASH_REMATCH[1]}" -tc "${clock#*/}")
  first_s=$((BASH_REMATCH[2] * 60 + 10#${BASH_REMATCH[4]:-0}))
  clock_s=$first_s
elif [[ "$clock" =~ ^([0-9]+)(:([0-5][0-9]))?\+([0-9]+)$ ]]; then
  clock_opts=(-tc "${clock%+*}" -inc "${BASH_REMATCH[4]}")
  first_s=$((BASH_REMATCH[1] * 60 + 10#${BASH_REMATCH[3]:-0}))
  clock_s=$((first_s + 100 * BASH_REMATCH[4]))
else
  usage_error "-t needs MOVES/MINUTES or MINUTES+SECONDS, the minutes as M or M:SS with two digits of seconds (40/5, 40/0:30, 5+2, 0:05+0), not \"$clock\""
fi
[ "$first_s" -gt 0 ] || usage_error "-t needs time on the clock before the first move, not \"$clock\""
[ -n "$limit" ] || limit=$((games * (4 * clock_s + 60)))
[ "$check_only" = 0 ] || exit 0

# shellcheck source=run_folder.sh
. "$root/scripts/run_folder.sh"

engine=$build
[ -d "$engine" ] && engine=$engine/varnoth
[ -x "$engine" ] && [ -f "$engine" ] || usage_error "no engine program at $engine"
engine=$(cd "$(dirname "$engine")" && pwd)/$(basename "$engine")
unsplittable "$engine" && usage_error "the engine's path must not hold blanks or quotes: $engine"

# The run's folder, checked before anything is made (a book in it is used).
check_run_folder "$dir" .match-run '^(idx|dat)$'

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
read -r -a xboard_words <<<"$xboard_options"

make_run_folder varnoth-match
[ "$earlier_run" = 0 ] ||
  rm -f "$D"/games.pgn "$D"/xboard.* "$D"/san.* "$D"/died.* "$D"/running.* "$D"/replay.log "$D"/claim.*.pgn
note_run_folder

# Each engine runs under a small wrapper that notes an exit code other than
# 0 in D/died.ROLE.PID: xboard without its window does not notice an engine
# that died, and lets its clock run out instead. D/running.ROLE.PID stands
# while the engine runs: an engine may still be ending, and writing its last
# logs, after xboard has ended, and the folder is removed only after that.
cat >"$D/run-engine" <<'WRAPPER'
#!/bin/sh
# run-engine ROLE FOLDER COMMAND...
# xboard signals the process it started, this one: SIGINT to an engine that
# ponders, SIGTERM after "quit", and SIGKILL when it gives up on an engine
# (one it could not start, or one that does not end). A child of its own
# runs the engine and notes how it ended, and outlives all three; the
# handler, unlike an ignored signal, is not passed on to the engine.
trap : INT TERM HUP
if [ "$1" != --note ]; then
  "$0" --note "$@"
  exit "$?"
fi
role=$2 folder=$3
shift 3
: >"$folder/running.$role.$$"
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
# engines) when the limit is reached, or at once when xboard says it could
# not start an engine: nothing can be played then. xvfb-run makes its
# folder in TMPDIR, and leaves it there when it is ended: here it is the
# run's folder, for the engines too. Its sounds are off: the system's
# settings have it start "aplay" through a shell on every move, a process
# forked on the cores the engines play on (and, without aplay, a line in
# xboard.err each time).
start_failed='^xboard: Failed to start (first|second) chess program'
end_when_no_start() {
  local pid=''
  trap 'exit 0' TERM
  while :; do
    [ -n "$pid" ] || pid=$(cat "$D/xboard.pid" 2>/dev/null)
    if [ -n "$pid" ] && grep -qE "$start_failed" "$D/xboard.err" 2>/dev/null; then
      kill -TERM "$pid" 2>/dev/null
      return
    fi
    sleep 0.2
  done
}
end_when_no_start &
watcher=$!
start=$(date +%s)
# (Ended so, timeout dies of the signal it passed on; the braces keep the
# shell's report of that off the terminal.)
{ (
  echo "$BASHPID" >"$D/xboard.pid"
  exec env TMPDIR="$D" timeout -k 10 "$limit" xvfb-run -a /usr/games/xboard \
    -fcp "$engine_cmd" -fd "$D" \
    -scp "$peer_cmd" -sd "$D" \
    -mg "$games" "${clock_opts[@]}" -autoCallFlag true -testClaims true -adjudicateDrawMoves "$draw_moves" \
    -sgf "$D/games.pgn" -xexit -noGUI -saveSettingsOnExit false -settingsFile "$D/xboardrc" \
    -soundProgram '' -soundMove '' -matchPause 1000 -debug -nameOfDebugFile "$D/xboard.debug" \
    ${xboard_words[@]+"${xboard_words[@]}"} </dev/null >"$D/xboard.out" 2>"$D/xboard.err"
); } 2>/dev/null
code=$?
kill "$watcher" 2>/dev/null
wait "$watcher" 2>/dev/null
seconds=$(($(date +%s) - start))

# The engines' exit codes, and their last log lines, come once they have
# ended. A wrapper that is gone while its mark stands was killed (xboard
# kills an engine that does not end after "quit", or that it could not
# start), and with it went the note of how the engine ended.
running_wrappers() {
  local f
  for f in $(compgen -G "$D/running.*"); do kill -0 "${f##*.}" 2>/dev/null && echo "$f"; done
}
for _ in $(seq 1 200); do
  [ -n "$(running_wrappers)" ] || break
  sleep 0.1
done

faults=()
notes=()
running=$(running_wrappers)
for f in $(compgen -G "$D/running.*"); do
  if [[ $'\n'"$running"$'\n' == *$'\n'"$f"$'\n'* ]]; then
    what="process $(basename "$f") had not ended 20 s after xboard"
  else
    what="process $(basename "$f") was killed before it could note how it ended"
  fi
  if [ "$self" = 1 ] || [[ "$f" == */running.first.* ]]; then
    faults+=("the engine's $what")
  else
    notes+=("the opponent's $what")
  fi
done
# The last three lines an engine (first or second) sent that hold more than
# blanks, each in quotes: why it ended, when it says.
last_words() {
  sed -nE "s/^[0-9]+ *<$1 *: (.*[^[:space:]].*)$/\1/p" "$D/xboard.debug" 2>/dev/null | tr -d '\r' |
    tail -n 3 | sed 's/.*/"&"/' | paste -sd ' ' -
}

# The notes and faults, and what becomes of the folder.
finish() {
  for note in ${notes[@]+"${notes[@]}"}; do echo "match: note: $note"; done
  if [ ${#faults[@]} -gt 0 ]; then
    for f in "${faults[@]}"; do echo "match: FAULT: $f"; done
    echo "match: FAILED; the run is kept in $D"
    exit 1
  fi
  if [ "$keep" = 1 ]; then
    echo "match: passed; the run is kept in $D"
  else
    remove_what_was_made
    echo "match: passed"
  fi
  exit 0
}

# An engine xboard could not start: why, in xboard's words and the
# engine's own (its last lines, and how its process ended); nothing was
# played, so the games are not looked at.
no_start=$(grep -m 1 -E "$start_failed" "$D/xboard.err" 2>/dev/null)
if [ -n "$no_start" ]; then
  role=$(sed -E 's/^xboard: Failed to start ([a-z]+) .*/\1/' <<<"$no_start")
  whose="the opponent"
  { [ "$role" = first ] || [ "$self" = 1 ]; } && whose="the engine"
  faults+=("xboard could not start $whose ($role) and ended after $seconds s: \"$no_start\"")
  words=$(last_words "$role")
  ended="its process ended with code 0"
  compgen -G "$D/running.$role.*" >/dev/null && ended="its process was killed before it could note how it ended"
  [[ "$running" == *"/running.$role."* ]] && ended="its process had not ended"
  for f in $(compgen -G "$D/died.$role.*"); do ended="its process ended with code $(cut -d ' ' -f 1 "$f")"; done
  faults+=("$whose's last words: ${words:-none}; $ended")
  [ "$code" -ne 124 ] && [ "$code" -ne 137 ] || faults+=("xboard did not end within $limit s: ended")
  echo "match: no game played in $seconds s (engine $engine, opponent ${peer_words[*]}, clock $clock)"
  finish
fi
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
  /^[0-9]+ *<(first|second) *: *$/ { next }
  /^[0-9]+ *<(first|second) *: / { said = $0; sub(/^[0-9]+ *</, "", said); sub(/ *: /, "\037", said); next }
  /^[0-9]+ *>first *: result [^ ]+ [{].*[}]$/ {
    sub(/^[0-9]+ *>first *: result /, "")
    result = $0; sub(/ .*/, "", result)
    ending = substr($0, length(result) + 3, length($0) - length(result) - 3)
    if (result != "*" || ending != "xboard exit") print result "\037" ending "\037" (said == "" ? "-\037-" : said)
    said = ""
  }' "$D/xboard.debug" 2>/dev/null)
# xboard's own endings of a finished game: its mates, resignations and
# adjudications, and the draws it claims for an engine that offers one.
allowed='^((White|Black) mates|(White|Black) resigns|Xboard adjudication: (Checkmate|Stalemate|repetition( draw)?|50-move rule|Insufficient mating material|long game)|XBoard adjudication: repetition draw|Draw claim: (3-fold repetition|50-move rule|insufficient mating material))$'
# xboard's texts for the faults, taken from real runs: a flag fallen (it also
# ends the game of an engine that died), writing to an engine that died, a
# move it refuses, and an engine answering a legal move with "Illegal move".
on_time='^(White|Black) wins on time$'
lost='^Error writing to (first|second) chess program$'
forfeit='^Xboard: Forfeit due to invalid move: '
false_claim='^False illegal-move claim$'
false_draw='^False draw claim'

# Any other draw is an engine's claim, in its own words: "1/2-1/2 {3 fold
# repetition}" (Sjeng), "1/2-1/2 {50 move rule}" (HoiChess), "Drawn game"
# (Phalanx). xboard 4.9.1 reads no "result" line: it takes any line that
# holds "Draw" for a claim and ends the game as just "{Draw}", as the 1.47
# release's "result 1/2-1/2 {Draw by repetition}" ends. xboard tests claims
# (-testClaims), but its test is not the last word: a replay of the game by
# pgn-extract (scripts/draw_rules.sh) must bear the draw out. The claim is
# the last line an engine sent before the ending. An opponent's claim stands
# on any rule the final position allows; the engine's own must name the
# rule that holds, as its claims always name one. The game is found by its
# Round tag, its number in the match, as a game ended before its first move
# is missing from games.pgn. Sets why (the claim, its rules) and whose.
draw_holds() {  # game number, the claimer's role, its line
  local n=$1 who=$2 line=$3 rule='' game=$D/claim.$1.pgn rules
  whose="the opponent's"
  { [ "$who" = first ] || [ "$self" = 1 ]; } && whose="the engine's"
  if [ "$who" = - ]; then
    why="a draw with no claim of either engine's"
    return 1
  fi
  if [ "$whose" = "the engine's" ]; then
    case "$line" in
      *1/2-1/2*[Rr]epetition*) rule=repetition ;;
      *1/2-1/2*50*|*1/2-1/2*[Ff]ifty*) rule=fifty ;;
      *1/2-1/2*[Ss]talemate*) rule=stalemate ;;
      *1/2-1/2*[Ii]nsufficient*) rule=insufficient ;;
      *)
        why="a draw with no claim of the engine's that names a rule (the last line before it, from $who: \"$line\")"
        return 1
        ;;
    esac
  fi
  awk -v want="[Round \"$n\"]" '/^\[Event / { if (hit) printf "%s", game; game = ""; hit = 0 }
    { game = game $0 "\n"; sub(/\r$/, ""); if ($0 == want) hit = 1 }
    END { if (hit) printf "%s", game }' "$D/games.pgn" >"$game" 2>/dev/null
  if [ ! -s "$game" ]; then
    why="a draw claim with no game to replay (\"$line\" from $who; no Round $n in games.pgn)"
    return 1
  fi
  rules=$("$root/scripts/draw_rules.sh" "$game" 2>/dev/null) ||
    { why="a draw claim whose game pgn-extract cannot replay (\"$line\" from $who)"; return 1; }
  rules=${rules//$'\n'/ }
  if [ -n "$rules" ] && { [ -z "$rule" ] || [[ " $rules " == *" $rule "* ]]; }; then
    why="\"$line\" ($who): ${rules// /, }"
    return 0
  fi
  why="a draw claim the replay does not bear out (\"$line\" from $who; the final position allows ${rules:-no draw}${rule:+, not $rule})"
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
  if [ "$result" = 1/2-1/2 ]; then
    if draw_holds "$n" "$who" "$said"; then
      echo "match: game $n: the replay bears out the claim $why"
    elif [ "$whose" = "the opponent's" ]; then
      notes+=("game $n: $why {$ending}, by the opponent, not counted")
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
  role=${f#"$D/died."}
  words=$(last_words "${role%%.*}")
  what="$(basename "$f"): ended with code $(cat "$f"); its last words: ${words:-none}"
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
finish
