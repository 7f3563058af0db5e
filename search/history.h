#pragma once
// Quiet-move history: the counters that order quiet moves, and the depth of
// the running iteration that picks the bank they are read from.
#include <cstdint>

// [side][bank][from + 64 * to]: bank 0 serves the plies of the first half of
// an iteration (ply <= iter_depth / 2), bank 1 the deeper plies.
extern uint32_t history[2][2][4096];

// Nominal depth, in whole plies, of the iteration being searched.
extern int32_t iter_depth;

// The side's counters for a move at ply, from the bank that serves it.
inline const uint32_t* history_bank(int side, int ply) {
    return history[side][ply > iter_depth / 2 ? 1 : 0];
}
