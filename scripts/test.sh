#!/usr/bin/env bash
# Builds the engine and runs the whole test suite twice: once in the optimised
# build (then its sessions again on one core, and a short soak of whole
# games against other engines), once under
# AddressSanitizer and UndefinedBehaviorSanitizer; then the
# tests that run the engine's threads once more under ThreadSanitizer. Between
# them the whole tree is built once with clang, added to a small outside
# project, whose program then counts legal moves through the core library.
# Last, each fuzz target runs for a short time (FUZZ_SECONDS, 30 by default).
# Warnings fail the build.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${VARNOTH_JOBS:-$(nproc 2>/dev/null || echo 2)}
# The sanitized builds keep their assertions and debug information, and the
# engine in them is optimised a little: unoptimised, it makes the suite too
# slow for a two-core machine. (The tests' own code is not optimised there:
# tests/CMakeLists.txt.)
# GCC warns of maybe-uninitialized values inside the standard library at -O1
# under the sanitizers (false positives in std::regex and std::function).
sanitized_flags="-DCMAKE_CXX_FLAGS_DEBUG=-g -O1 -Wno-maybe-uninitialized"

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DVARNOTH_WERROR=ON
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure --no-tests=error -j "$jobs"
# The cores this run may use, one a line ("0-2,5" gives 0, 1, 2, 5).
allowed_cores() {
  local list part
  list=$(taskset -pc $$ | sed 's/.*: *//')
  for part in ${list//,/ }; do
    if [[ "$part" == *-* ]]; then seq "${part%-*}" "${part#*-}"; else echo "$part"; fi
  done
}
mapfile -t cores < <(allowed_cores)
one_core=${cores[0]}
other_cores=$(IFS=,; echo "${cores[*]:1}")

# The sessions once more with the whole run on one core, two at a time: the
# engine's two threads, the test and the other session take turns there, as
# on a one-core or busy machine, where a race between threads shows. (The
# runner's own cases run no engine of ours.) The other cores meanwhile
# play the soak and build the clang tree.
one_core_sessions() {
  taskset -c "$one_core" ctest --test-dir build --output-on-failure --no-tests=error -j 2 -L '^sessions$' \
    -E 'MatchFaults|MatchDraws|DrawRules|RunnerUsage'
}
# A short soak: one game against each engine of the distribution and against
# itself, with the book and the endgame tables (the sanitized builds play
# their games in their own suites). Then clang's warnings on the engine (the
# tests are held to g++'s above), and the tree used from outside through
# add_subdirectory.
soak_and_clang() {
  local build_jobs=$1
  scripts/soak.sh -b build -g 1 -a 20 -j "$jobs"
  cmake -S tests/embed -B build-clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Release -DVARNOTH_WERROR=ON \
    -DVARNOTH_TESTS=OFF -DVARNOTH_BENCH=OFF
  cmake --build build-clang -j "$build_jobs"
  build-clang/legal_move_counts
}
if [ -z "$other_cores" ]; then
  one_core_sessions
  soak_and_clang "$jobs"
else
  one_core_log=build/one-core-sessions.log
  one_core_sessions >"$one_core_log" 2>&1 &
  one_core_pid=$!
  trap 'kill "$one_core_pid" 2>/dev/null || true' EXIT
  (
    taskset -pc "$other_cores" "$BASHPID" >/dev/null
    soak_and_clang $((jobs > 1 ? jobs - 1 : 1))
  )
  one_core_status=0
  wait "$one_core_pid" || one_core_status=$?
  trap - EXIT
  echo "== the sessions on core $one_core"
  cat "$one_core_log"
  [ "$one_core_status" -eq 0 ] || exit "$one_core_status"
fi
# With tests and benchmarks off, configuring needs neither GoogleTest nor Google Benchmark.
cmake -S tests/embed -B build-bare --no-warn-unused-cli -DVARNOTH_TESTS=OFF -DVARNOTH_BENCH=OFF \
  -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON >/dev/null

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DVARNOTH_WERROR=ON -DVARNOTH_SANITIZE=ON -DVARNOTH_BENCH=OFF "$sanitized_flags"
cmake --build build-asan -j "$jobs"
ctest --test-dir build-asan --output-on-failure --no-tests=error -j "$jobs"

# The engine's threads (input thread and mailbox, scripts, logs, output
# lines, commands read inside a quiescence search, whole games under
# xboard) under ThreadSanitizer.
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Debug -DVARNOTH_WERROR=ON -DVARNOTH_TSAN=ON -DVARNOTH_BENCH=OFF "$sanitized_flags"
# Only the programs whose tests run here: the engine's own and the test
# programs of the game, the platform and the sessions.
cmake --build build-tsan -j "$jobs" --target varnoth_game_tests varnoth_platform_tests varnoth_sessions_tests
ctest --test-dir build-tsan --output-on-failure --no-tests=error -j "$jobs" -R '^(Program|Session|LookAtTheInput|DriverSession|PackedBoardSession|CommandSession|Match|Driver|Pondering|Mailbox|Scripts|Logs|LogStamp|OutputLines|Platform|CommandLine|Usage|HashTables)\.'

# The fuzz targets in their clang tree, each from its seeds for a short run.
FUZZ_BUILD_JOBS="$jobs" scripts/fuzz.sh all "${FUZZ_SECONDS:-30}"
