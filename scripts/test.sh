#!/usr/bin/env bash
# Builds the engine and runs the whole test suite twice: once in the optimised
# build, once under AddressSanitizer and UndefinedBehaviorSanitizer.
# Warnings fail the build.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 2)

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DVARNOTH_WERROR=ON
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DVARNOTH_WERROR=ON -DVARNOTH_SANITIZE=ON -DVARNOTH_BENCH=OFF
cmake --build build-asan -j "$jobs"
ctest --test-dir build-asan --output-on-failure -j "$jobs"
