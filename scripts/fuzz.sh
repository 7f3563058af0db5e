#!/usr/bin/env bash
# Runs a libFuzzer target for a number of seconds:
#
#     scripts/fuzz.sh TARGET SECONDS [libFuzzer options...]
#
# TARGET is fen, protocol, pgn or book, or "all" for each (SECONDS each,
# FUZZ_JOBS of them at once). The targets are built in their own clang tree, build-fuzz (the
# core instrumented with -fsanitize=fuzzer-no-link,address,undefined). Each
# runs on a working corpus in build-fuzz/corpus/TARGET, seeded from the
# committed tests/fuzz/corpus/TARGET, which it never writes.
#
# A crash, a hang (an input running longer than 10 s), a leak or a
# sanitizer report ends the run with a non-zero code and leaves the input
# in build-fuzz/artifacts/; once the fault is mended, copy that input into
# tests/fuzz/corpus/TARGET so that every later run replays it.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ $# -lt 2 ]; then
  echo "usage: scripts/fuzz.sh fen|protocol|pgn|book|all SECONDS [libFuzzer options...]" >&2
  exit 2
fi
target=$1
seconds=$2
shift 2
case $target in
  all) targets=(fen protocol pgn book) ;;
  fen|protocol|pgn|book) targets=("$target") ;;
  *) echo "unknown fuzz target: $target" >&2; exit 2 ;;
esac

jobs=${FUZZ_BUILD_JOBS:-$(nproc 2>/dev/null || echo 2)}
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS=-O1 \
  -DVARNOTH_FUZZ=ON -DVARNOTH_WERROR=ON -DVARNOTH_BENCH=OFF >/dev/null
cmake --build build-fuzz -j "$jobs" --target "${targets[@]/#/fuzz_}"

# The longest input worth reading, by target.
declare -A max_len=([fen]=256 [protocol]=4096 [pgn]=16384 [book]=16384)

fuzz_jobs=${FUZZ_JOBS:-$jobs}
[ "$fuzz_jobs" -ge 1 ] 2>/dev/null || fuzz_jobs=1

# One target's run, in the foreground or into build-fuzz/fuzz_TARGET.log.
run_target() {
  local t=$1
  shift
  mkdir -p "build-fuzz/corpus/$t" build-fuzz/artifacts
  local options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len="${max_len[$t]}"
                 -close_fd_mask=1 -print_final_stats=1 -artifact_prefix="build-fuzz/artifacts/$t-")
  [ -f "tests/fuzz/$t.dict" ] && options+=(-dict="tests/fuzz/$t.dict")
  "build-fuzz/tests/fuzz/fuzz_$t" "${options[@]}" "$@" "build-fuzz/corpus/$t" "tests/fuzz/corpus/$t"
}

if [ ${#targets[@]} -eq 1 ] || [ "$fuzz_jobs" -eq 1 ]; then
  for t in "${targets[@]}"; do
    echo "== fuzz_$t for ${seconds}s"
    run_target "$t" "$@"
  done
  exit 0
fi

# Each libFuzzer run keeps one core busy: FUZZ_JOBS of them run at once
# (the build's jobs by default), each into its log, shown when it ends.
failed=()
for ((i = 0; i < ${#targets[@]}; i += fuzz_jobs)); do
  batch=("${targets[@]:i:fuzz_jobs}")
  pids=()
  for t in "${batch[@]}"; do
    run_target "$t" "$@" >"build-fuzz/fuzz_$t.log" 2>&1 &
    pids+=($!)
  done
  for k in "${!batch[@]}"; do
    t=${batch[$k]}
    status=passed
    wait "${pids[$k]}" || { status=FAILED; failed+=("$t"); }
    echo "== fuzz_$t for ${seconds}s: $status"
    cat "build-fuzz/fuzz_$t.log"
  done
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: failed: ${failed[*]} (the inputs are in build-fuzz/artifacts/)" >&2
  exit 1
fi
