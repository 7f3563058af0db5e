#!/usr/bin/env bash
# Fails when a folder of the engine includes a header of a folder above it.
# The floors, lowest first: platform, board, movegen, eval, search and book
# (side by side, neither including the other), game, diag. board/position.h alone may include the per-ply
# record types the position record holds, wherever they are kept.
set -uo pipefail
cd "${1:-$(dirname "$0")/..}" || exit 2
declare -A floor=([platform]=0 [board]=1 [movegen]=2 [eval]=3 [search]=4 [book]=4 [game]=5 [diag]=6)
allowed_in_position_h='eval/eval_scratch.h movegen/attack_record.h movegen/movlist.h search/ply_records.h'
bad=0
for dir in "${!floor[@]}"; do
  for file in "$dir"/*.h "$dir"/*.cpp; do
    [ -f "$file" ] || continue
    while read -r header; do
      target=${header%%/*}
      [ -n "${floor[$target]:-}" ] || continue
      if [ "${floor[$target]}" -gt "${floor[$dir]}" ] || { [ "$target" != "$dir" ] && [ "${floor[$target]}" -eq "${floor[$dir]}" ] && { [ "$dir" = search ] || [ "$dir" = book ]; }; }; then
        if [ "$file" = board/position.h ] && [[ " $allowed_in_position_h " == *" $header "* ]]; then continue; fi
        echo "$file includes $header, which is not on a floor below it"
        bad=1
      fi
    done < <(sed -n 's/^#include "\([a-z_]*\/[^"]*\)".*/\1/p' "$file")
  done
done
exit $bad
