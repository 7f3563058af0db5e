#!/usr/bin/env bash
# Builds the engine (optimised, in build-run/) and starts it in run/, its
# working folder: its logs land there, and so will the book files by
# default; git ignores both folders. Arguments go to the engine, with
# "-ht 64" in front unless they give an -ht of their own. Relative paths
# given to -a, -fi, -fd and -fe are taken from the folder the command was
# started in. The build reports on standard error, so that standard output
# carries nothing but the engine's own lines.
set -euo pipefail
here=$PWD
cd "$(dirname "$0")/.."
root=$PWD

args=()
has_ht=0
path_next=0
for a in "$@"; do
  if [ "$path_next" = 1 ]; then
    path_next=0
    case "$a" in /* | '') ;; *) a="$here/$a" ;; esac
  else
    case "$a" in
      -a | -fi | -fd | -fe) path_next=1 ;;
      -ht) has_ht=1 ;;
    esac
  fi
  args+=("$a")
done
if [ "$has_ht" = 0 ]; then args=(-ht 64 "${args[@]}"); fi

if [ ! -f build-run/CMakeCache.txt ]; then
  echo "run.sh: first run: configuring build-run/ (tests and benchmarks are scripts/test.sh's)" >&2
fi
cmake -S . -B build-run -DCMAKE_BUILD_TYPE=Release -DVARNOTH_TESTS=OFF -DVARNOTH_BENCH=OFF >/dev/null
echo "run.sh: building varnoth" >&2
cmake --build build-run -j "$(nproc 2>/dev/null || echo 2)" --target varnoth >&2

mkdir -p run
cd run
# The engine itself prints nothing until it is spoken to.
echo 'run.sh: varnoth is ready for commands: type "st 5" (seconds a move), "new", then a move such as "e2e4" or "go"; "quit" ends it' >&2
exec "$root/build-run/varnoth" "${args[@]}"
