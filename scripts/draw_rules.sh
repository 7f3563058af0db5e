#!/usr/bin/env bash
# Replays a finished game with pgn-extract and prints each rule that lets its
# final position end the game in a draw, one a line:
#   repetition    the final position stands for the third time (the same
#                 side to move, castling rights and capture en passant)
#   fifty         fifty moves of each side without a capture or a pawn move
#                 (a count of 100 half-moves or more)
#   stalemate     the side to move has no legal move and is not in check
#   insufficient  no mate can come: bare kings, a lone knight or bishop,
#                 or bishops all on squares of one colour
# Nothing printed: no rule holds there. match.sh asks it whether a draw claim
# is true; it reads the file's first game (a game may start from a FEN).
#
#   scripts/draw_rules.sh GAME.pgn
#
# Exit codes: 0 replayed (whatever it printed), 1 pgn-extract could not
# replay the game, 2 a usage error, 77 pgn-extract is missing.
set -uo pipefail

[ $# -eq 1 ] || { echo "draw_rules: usage: draw_rules.sh GAME.pgn" >&2; exit 2; }
game=$1
[ -f "$game" ] || { echo "draw_rules: no file $game" >&2; exit 2; }
extract=/usr/games/pgn-extract
[ -x "$extract" ] || { echo "draw_rules: missing pgn-extract (package pgn-extract)" >&2; exit 77; }

# Every position of the game in order, the first the one it starts from:
# EPD's first four fields (without an en-passant square no capture can use).
positions=$("$extract" -s -Wepd --nofauxep --stopafter 1 "$game" 2>/dev/null | awk 'NF { print $1, $2, $3, $4 }')
if [ -z "$positions" ]; then
  echo "draw_rules: pgn-extract replays no position of $game" >&2
  exit 1
fi
final=$(tail -n 1 <<<"$positions")

times=$(grep -cxF -- "$final" <<<"$positions")
[ "$times" -ge 3 ] && echo repetition

# -F ends the game with a comment of its final position's FEN, whose fifth
# field is the count of half-moves since a capture or a pawn move.
count=$("$extract" -s -F --stopafter 1 "$game" 2>/dev/null | tr '\n' ' ' |
  grep -oE '[{] "[^"]*" [}]' | tail -n 1 | awk '{ print $6 }')
[[ "$count" =~ ^[0-9]+$ ]] && [ "$count" -ge 100 ] && echo fifty

[ -n "$("$extract" -s --stalemate --stopafter 1 "$game" 2>/dev/null)" ] && echo stalemate

# The pieces of the final position: any pawn, rook or queen can still mate;
# so can two minor pieces, unless they are bishops all on one colour.
awk '{
  rank = 8; file = 0; minors = 0; knights = 0; colours = ""
  for (i = 1; i <= length($1); i++) {
    c = substr($1, i, 1)
    if (c == "/") { rank--; file = 0; continue }
    if (c ~ /[1-8]/) { file += c; continue }
    if (c ~ /[PpRrQq]/) { print "sufficient"; exit }
    if (c ~ /[Nn]/) { knights++; minors++ }
    if (c ~ /[Bb]/) { minors++; colours = colours ((file + rank) % 2) }
    file++
  }
  if (minors <= 1 || (knights == 0 && (colours !~ /0/ || colours !~ /1/))) print "insufficient"
}' <<<"$final" | grep -x insufficient
exit 0
