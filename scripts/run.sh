#!/usr/bin/env bash
# Builds the engine (optimised) and starts it; arguments go to the engine,
# 64 MB of hash by default.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$(nproc 2>/dev/null || echo 2)" --target varnoth >/dev/null
if [ $# -eq 0 ]; then set -- -ht 64; fi
exec ./build/varnoth "$@"
