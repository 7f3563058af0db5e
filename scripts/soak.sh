#!/usr/bin/env bash
# Plays many games under the real xboard, several matches at once, and fails
# on any fault of the engine: its process dying, a sanitizer report, an
# illegal move (xboard's forfeit, or a game pgn-extract cannot replay), a
# loss on time, an "Illegal move" answer to a legal move. Each match is a run
# of scripts/match.sh, which does the checking.
#
#   scripts/soak.sh [-b BUILD] [-r ROUNDS] [-g GAMES] [-t CLOCK] [-a MOVES] [-j JOBS]
#                   [-p PEERS] [-S BUILD:MOVES]... [-e TABLES] [-P PGN] [-d DIR] [-k]
#
#   -b  the build folder holding varnoth and tbgen (build)
#   -r  rounds (1); each round plays every match once
#   -g  games per match and round, the engine White and Black in turn (2)
#   -t  the clock, as for match.sh (1000/5): MOVES/MINUTES or
#       MINUTES+SECONDS, the minutes as M or M:SS with two digits of
#       seconds ("40/0:30", "0:05+0")
#   -a  xboard adjudicates a draw after this many moves; 0: never (40)
#   -j  matches played at once (the number of cores, halved)
#   -p  the opponents, separated by commas ("fairymax,phalanx -l-,sjeng,hoichess");
#       "self" is the engine against itself in one folder, sharing the book
#       and the logs, and is always played
#   -S  a sanitized build that plays too, against Fairy-Max, with the draw
#       adjudicated after MOVES moves (its search is far slower); repeatable
#   -e  the endgame tables' folder; when it holds no tables, a small set (all
#       of 3 men, KQKR, KRKR, KBNK) is made there with tbgen (DIR/tb)
#   -P  the games the first book is made of (tests/pgn/classic_games.pgn)
#   -d  the soak's folder, made fresh when left out; an existing one must
#       be empty or one an earlier soak used (it holds .soak-run), else the
#       soak is refused; kept after a failure
#   -k  keep the folder after a passing soak, with every match's run
#
# Every engine plays with the book and the tables. The book is made before
# the first round from the PGN file, stripped of comments, glyphs and
# variations by pgn-extract, and each round's games are added to it the same
# way before the next round; every match gets its own copy of it. The folder
# holds soak.log (every match's report), games.pgn (all the games) and, for
# a failed match, its run (rR-NAME/). An opponent that is not installed is
# skipped, unless the CI variable is set. A passing soak removes what it
# made (the folder too, when it made it) and nothing else. Exit codes: 0
# passed, 1 a fault, 2 a usage error (found before anything is made).
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

build=build rounds=1 games=2 clock=1000/5 draw_moves=40 jobs='' tables='' pgn=$root/tests/pgn/classic_games.pgn
peers='fairymax,phalanx -l-,sjeng,hoichess' dir='' keep=0
sanitized=()
while getopts "b:r:g:t:a:j:p:S:e:P:d:k" opt; do
  case "$opt" in
    b) build=$OPTARG ;;
    r) rounds=$OPTARG ;;
    g) games=$OPTARG ;;
    t) clock=$OPTARG ;;
    a) draw_moves=$OPTARG ;;
    j) jobs=$OPTARG ;;
    p) peers=$OPTARG ;;
    S) sanitized+=("$OPTARG") ;;
    e) tables=$OPTARG ;;
    P) pgn=$OPTARG ;;
    d) dir=$OPTARG ;;
    k) keep=1 ;;
    *) exit 2 ;;
  esac
done
usage_error() {
  echo "soak: $*" >&2
  exit 2
}
# Every usage error is found before anything is made.
[[ "$rounds" =~ ^[1-9][0-9]*$ ]] || usage_error "-r needs a number of rounds"
[[ "$games" =~ ^[1-9][0-9]*$ ]] || usage_error "-g needs a number of games"
# The clock and the draw move by match.sh's own rules, which every match
# applies: a form it refuses would fail each match only after the tables
# and the book are made.
why=$("$root/scripts/match.sh" -n -t "$clock" -a "$draw_moves" 2>&1) || usage_error "${why#match: }"
[ -n "$jobs" ] || jobs=$((($(nproc 2>/dev/null || echo 2) + 1) / 2))
[[ "$jobs" =~ ^[1-9][0-9]*$ ]] || usage_error "-j needs a number of matches"
# shellcheck source=run_folder.sh
. "$root/scripts/run_folder.sh"
# An engine program as every match takes it: a path xboard does not split.
engine_in() {  # BUILD; sets program
  local folder
  folder=$(cd "$1" 2>/dev/null && pwd) || usage_error "no build folder $1"
  program=$folder/varnoth
  [ -x "$program" ] && [ -f "$program" ] || usage_error "no engine program at $program"
  ! unsplittable "$program" || usage_error "the engine's path must not hold blanks or quotes: $program"
}
engine_in "$build"
engine=$program
build=$(dirname "$engine")
[ -f "$pgn" ] || usage_error "no PGN file $pgn"

# The matches of a round: NAME, the engine program, the opponent's command
# (or "self"), the draw adjudication move.
names=() programs=() opponents=() draws=() skipped=()
IFS=, read -r -a peer_list <<<"$peers"
for peer in "${peer_list[@]}" self; do
  [ -n "$peer" ] || continue
  if [ "$peer" != self ]; then
    prog=${peer%% *}
    if [ ! -x "/usr/games/$prog" ] && ! command -v "$prog" >/dev/null 2>&1; then
      if [ -n "${CI:-}" ]; then
        echo "soak: FAULT: the opponent $prog is not installed (CI is set)"
        exit 1
      fi
      skipped+=("$prog")
      continue
    fi
  fi
  [ "$peer" = self ] && [ "$(printf '%s\n' "${names[@]}" | grep -c -x self)" -gt 0 ] && continue
  names+=("${peer%% *}") programs+=("$engine") opponents+=("$peer") draws+=("$draw_moves")
done
for s in ${sanitized[@]+"${sanitized[@]}"}; do
  sb=${s%%:*} sm=${s#*:}
  [ "$sm" != "$s" ] || sm=$draw_moves
  [[ "$sm" =~ ^[0-9]+$ ]] || usage_error "-S needs BUILD:MOVES, not \"$s\""
  engine_in "$sb"
  names+=("$(basename "$(dirname "$program")")") programs+=("$program") opponents+=(fairymax) draws+=("$sm")
done

check_run_folder "$dir" .soak-run '^$'

# The tables: the given folder, else DIR/tb; a small set is made where none
# are, which needs tbgen.
tbgen=$build/platform/tbgen/tbgen
if [ -z "$tables" ] || ! compgen -G "$tables/*.vtb" >/dev/null; then
  [ -x "$tbgen" ] || usage_error "no tables in ${tables:-DIR/tb} and no tbgen at $tbgen"
fi

pgn_extract=/usr/games/pgn-extract
if [ ! -x "$pgn_extract" ]; then
  echo "soak: missing pgn-extract (package pgn-extract)"
  [ -n "${CI:-}" ] && exit 1
  exit 77
fi

make_run_folder varnoth-soak
# An earlier soak's book, runs and games, which this one makes anew.
[ "$earlier_run" = 0 ] || rm -rf "$D/book" "$D"/r[0-9]*-* "$D/games.pgn"
note_run_folder
log=$D/soak.log
: >"$log"
say() { echo "soak: $*" | tee -a "$log"; }
for prog in ${skipped[@]+"${skipped[@]}"}; do say "skipped: the opponent $prog is not installed"; done

[ -n "$tables" ] || tables=$D/tb
mkdir -p "$tables" && tables=$(cd "$tables" && pwd)
if ! compgen -G "$tables/*.vtb" >/dev/null; then
  say "making the endgame tables in $tables"
  "$tbgen" -j "$jobs" "$tables" kqk krk kpk kbk knk kqkr krkr kbnk >"$D/tbgen.log" 2>&1 ||
    { say "FAULT: tbgen failed (see $D/tbgen.log)"; exit 1; }
fi
export EGTB4VARNOTH=$tables

# Adds a PGN file's games to the book in DIR/book, stripped first as the
# importer needs, then sorts the book's index.
add_to_book() {
  "$pgn_extract" -s -C -N -V -7 --nosetuptags -o "$D/clean.pgn" "$1" >/dev/null 2>&1 ||
    { say "FAULT: pgn-extract could not strip $1"; return 1; }
  mkdir -p "$D/book"
  (cd "$D/book" && "$engine" -ht 1 -a "$D/clean.pgn" -d 16 -fi . -fd . -fe . >import.out 2>&1 &&
    "$engine" -ht 1 -s -fi . -fd . -fe . >sort.out 2>&1) ||
    { say "FAULT: the book import or sort of $1 failed (see $D/book)"; return 1; }
}
add_to_book "$pgn" || exit 1
say "book made from $pgn: $(wc -c <"$D/book/idx") bytes of index"

failed=() total=0
run_match() {  # round, index
  local r=$1 i=$2 name=${names[$2]}
  local run=$D/r$1-$name
  rm -rf "$run" && mkdir -p "$run" && cp "$D/book/idx" "$D/book/dat" "$run/"
  local peer_args=(-p "${opponents[$i]}")
  [ "${opponents[$i]}" = self ] && peer_args=(-s)
  "$root/scripts/match.sh" -b "${programs[$i]}" -g "$games" -t "$clock" -a "${draws[$i]}" \
    "${peer_args[@]}" -o "-egtb 16" -d "$run" -k >"$run.out" 2>&1
  echo $? >"$run.code"
}

start=$(date +%s)
for ((r = 1; r <= rounds; r++)); do
  running=0
  for i in "${!names[@]}"; do
    if [ "$running" -ge "$jobs" ]; then
      wait -n
      running=$((running - 1))
    fi
    run_match "$r" "$i" &
    running=$((running + 1))
  done
  wait
  round_pgn=$D/round.pgn
  : >"$round_pgn"
  for i in "${!names[@]}"; do
    run=$D/r$r-${names[$i]}
    code=$(cat "$run.code" 2>/dev/null || echo 1)
    # Each match keeps its run for the round's games; a passing run is
    # removed below unless the soak is kept, so its report says no more.
    drop_kept=''
    [ "$code" = 0 ] && [ "$keep" = 0 ] && drop_kept='; the run is kept in .*'
    sed -e "s|^match: |soak: r$r-${names[$i]}: |" -e "s|^\(soak: [^ ]*: passed\)$drop_kept\$|\1|" \
      "$run.out" | tee -a "$log"
    [ -f "$run/games.pgn" ] && cat "$run/games.pgn" >>"$round_pgn"
    case "$code" in
      0) [ "$keep" = 1 ] && rm -f "$run.code" || rm -rf "$run" "$run.out" "$run.code" ;;
      77) rm -f "$run.code" ;;
      *) failed+=("r$r-${names[$i]}") ;;
    esac
  done
  cat "$round_pgn" >>"$D/games.pgn"
  [ "$r" -lt "$rounds" ] && [ -s "$round_pgn" ] && { add_to_book "$round_pgn" || failed+=("book after round $r"); }
done

score() { grep -c "^\[Result \"$1\"\]" "$D/games.pgn" 2>/dev/null; }
total=$(grep -c '^\[Result ' "$D/games.pgn" 2>/dev/null)
say "$total games in $(($(date +%s) - start)) s: 1-0 $(score 1-0), 0-1 $(score 0-1), 1/2-1/2 $(score '1/2-1/2')"
if [ ${#failed[@]} -gt 0 ]; then
  say "FAILED: ${failed[*]}; see $log and the runs kept in $D"
  exit 1
fi
if [ "$keep" = 1 ]; then
  say "passed; kept in $D"
else
  remove_what_was_made
  echo "soak: passed"
fi
