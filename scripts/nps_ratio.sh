#!/usr/bin/env bash
# The engine's nodes per second beside Toga II's (Debian package toga2,
# used only as a stopwatch) on the four positions of the speed work: each
# engine thinks SECONDS on each position in turn, pinned to one core, hash
# 32 MB, no opening book (the engine starts in an empty folder, so its book
# is new and empty; Toga's own book is switched off). The engine's rate is
# its own over the iterations it finished (all-nps in stdout.1), Toga's the
# last one it prints. Prints a table and the geometric mean of the ratios.
#
#   scripts/nps_ratio.sh [-b BUILD_OR_PROGRAM] [-c CORE] [-t SECONDS] [-r ROUNDS]
#
# With -r above 1 each position is measured that many times, the two
# engines alternating, and the best rate of each is kept (other work on the
# machine only ever slows a run down).
set -euo pipefail
cd "$(dirname "$0")/.."

build=build
core=0
seconds=5
rounds=1
while getopts "b:c:t:r:" opt; do
  case "$opt" in
    b) build=$OPTARG ;;
    c) core=$OPTARG ;;
    t) seconds=$OPTARG ;;
    r) rounds=$OPTARG ;;
    *) sed -n '2,15p' "$0" >&2; exit 2 ;;
  esac
done
engine=$build
if [ -d "$engine" ]; then engine=$engine/varnoth; fi
engine=$(realpath "$engine")
toga=/usr/games/toga2
for p in "$engine" "$toga" taskset; do
  command -v "$p" >/dev/null || { echo "nps_ratio.sh: $p not found" >&2; exit 1; }
done

names=(start "quiet middlegame" Kiwipete "rook ending")
fens=(
  "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"
  "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10"
  "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"
  "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1"
)

work=$(mktemp -d /tmp/nps-ratio-XXXXXX)
trap 'rm -rf "$work"' EXIT

engine_nps() {
  rm -rf "$work/e" && mkdir "$work/e"
  (
    cd "$work/e"
    { printf 'st %s\nforce\nload "FEN:%s"\ngo\n' "$seconds" "$1"; sleep $((seconds + 2)); printf 'quit\n'; } |
      taskset -c "$core" "$engine" -ht 32 >/dev/null 2>&1
  )
  grep -o 'all-nps=[0-9]*' "$work/e/stdout.1" | tail -1 | cut -d= -f2
}

toga_nps() {
  { printf 'uci\nsetoption name Hash value 32\nsetoption name OwnBook value false\nisready\n'
    printf 'position fen %s\ngo movetime %s\n' "$1" "$((seconds * 1000))"
    sleep $((seconds + 2)); printf 'quit\n'; } |
    taskset -c "$core" "$toga" 2>/dev/null | grep -o ' nps [0-9]*' | tail -1 | awk '{print $2}'
}

echo "engine $engine, core $core, ${seconds} s per position, best of $rounds"
printf '%-18s %12s %12s %8s\n' position engine toga2 ratio
log_sum=0
for i in "${!fens[@]}"; do
  best_e=0 best_t=0
  for ((r = 0; r < rounds; ++r)); do
    e=$(engine_nps "${fens[$i]}")
    t=$(toga_nps "${fens[$i]}")
    if [ "${e:-0}" -gt "$best_e" ]; then best_e=$e; fi
    if [ "${t:-0}" -gt "$best_t" ]; then best_t=$t; fi
  done
  ratio=$(awk -v e="$best_e" -v t="$best_t" 'BEGIN { printf "%.3f", (t > 0 ? e / t : 0) }')
  log_sum=$(awk -v s="$log_sum" -v x="$ratio" 'BEGIN { printf "%.9f", s + (x > 0 ? log(x) : -1e9) }')
  printf '%-18s %12s %12s %8s\n' "${names[$i]}" "$best_e" "$best_t" "$ratio"
done
awk -v s="$log_sum" -v n="${#fens[@]}" 'BEGIN { printf "geometric mean of the ratios: %.3f\n", exp(s / n) }'
