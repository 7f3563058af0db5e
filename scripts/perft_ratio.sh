#!/usr/bin/env bash
# Perft speed of the engine's own ordering generators (the benchmark
# BM_perft_*: gen_legal_moves and make/unmake over the whole legal tree,
# start position depth 6 and Kiwipete depth 5) beside Stockfish's `go perft`
# on the same positions and depths (Debian package stockfish, used only as a
# stopwatch), in one run, each pinned to one core. Stockfish's time runs from
# sending "go perft" to its "Nodes searched" line, so its start-up is not
# counted. Prints both times and leaf rates and our time over Stockfish's.
#
#   scripts/perft_ratio.sh [-b BUILD] [-c CORE] [-r ROUNDS]
#
# With -r above 1 each position is timed that many times, the two programs
# alternating, and the best time of each is kept (other work on the machine
# only ever slows a run down).
set -euo pipefail
cd "$(dirname "$0")/.."

build=build
core=0
rounds=1
while getopts "b:c:r:" opt; do
  case "$opt" in
    b) build=$OPTARG ;;
    c) core=$OPTARG ;;
    r) rounds=$OPTARG ;;
    *) sed -n '2,14p' "$0" >&2; exit 2 ;;
  esac
done
bench=$(realpath "$build/varnoth_bench")
stockfish=/usr/games/stockfish
for p in "$bench" "$stockfish" taskset python3; do
  command -v "$p" >/dev/null || { echo "perft_ratio.sh: $p not found" >&2; exit 1; }
done

names=(start Kiwipete)
filters=(BM_perft_start_6 BM_perft_kiwipete_5)
commands=("position startpos"
  "position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1")
depths=(6 5)

# Seconds of one benchmark run (its own check of the node total included:
# a wrong total reports no time).
engine_seconds() {
  taskset -c "$core" "$bench" --benchmark_filter="^$1" --benchmark_format=csv 2>/dev/null |
    awk -F, '/^"?BM_perft/ && $9 != "true" { print $3 / 1000 }'
}

# Seconds from "go perft" to "Nodes searched", and the node count.
stockfish_seconds() {
  taskset -c "$core" python3 - "$stockfish" "$1" "$2" <<'EOF'
import subprocess, sys, time
sf = subprocess.Popen([sys.argv[1]], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                      text=True, bufsize=1)
sf.stdin.write('uci\nisready\n' + sys.argv[2] + '\n')
sf.stdin.flush()
while 'readyok' not in sf.stdout.readline():
    pass
t = time.perf_counter()
sf.stdin.write('go perft %s\n' % sys.argv[3])
sf.stdin.flush()
for line in sf.stdout:
    if line.startswith('Nodes searched'):
        print('%.3f %s' % (time.perf_counter() - t, line.split(':')[1].strip()))
        break
sf.stdin.write('quit\n')
sf.stdin.flush()
sf.wait()
EOF
}

printf '%-9s %5s %11s %9s %9s %9s %9s %6s\n' position depth leaves ours "ours M/s" Stockfish "SF M/s" ratio
for i in "${!names[@]}"; do
  best_e=
  best_s=
  nodes=
  for ((r = 0; r < rounds; r++)); do
    e=$(engine_seconds "${filters[$i]}")
    read -r s nodes < <(stockfish_seconds "${commands[$i]}" "${depths[$i]}")
    [ -z "$e" ] && { echo "perft_ratio.sh: the benchmark gave no time for ${names[$i]}" >&2; exit 1; }
    best_e=$(awk -v a="$e" -v b="$best_e" 'BEGIN { print (b == "" || a < b) ? a : b }')
    best_s=$(awk -v a="$s" -v b="$best_s" 'BEGIN { print (b == "" || a < b) ? a : b }')
  done
  awk -v n="${names[$i]}" -v d="${depths[$i]}" -v l="$nodes" -v e="$best_e" -v s="$best_s" \
    'BEGIN { printf "%-9s %5d %11d %8.3fs %9.1f %8.3fs %9.1f %6.2f\n", n, d, l, e, l / e / 1e6, s, l / s / 1e6, e / s }'
done
