#pragma once
// A penalty for moving the same knight, bishop, rook or queen again within
// the first plies of the search path (a piece that comes back, or goes on
// from where it just went, lost a tempo), for trying as an evaluation term
// at a debugger. From White's side in the evaluation's units.
// Main thread only (reads pos); nothing in the engine calls it.
#include <cstdint>

// The last result and the ply it was computed at. Nothing resets it between
// searches: only the ply ordering decides when it is computed again.
struct tempo_cache_t {
    int32_t result;
    int32_t ply;
};
extern tempo_cache_t tempo_cache;

// Scans crntmv[1] .. crntmv[min(ply, 5) - 1] (move 1 by root_stm, sides
// alternating). Each side keeps the squares its knights, bishops, rooks and
// queens have touched, one set per class; a move weighs 1 (3 with bit 0 of
// its ply's undo flags), 2 more for the root side. A knight, rook or queen
// move leaving a touched square costs its weight, once more when it lands on
// one too; a bishop move costs it for each of the two squares touched. The
// root side's cost, at most 12, is the result: positive for a Black root,
// negative for a White one. Above ply 5 the cache answers when its ply is
// below the current one.
int path_tempo_penalty();
