#pragma once
// The quiet-move history counters as the generators read them: the banks
// that order quiet moves, and the depth of the running iteration that picks
// the bank a ply reads. The search owns them: it adds to them, ages them
// after every iteration and clears them between moves (search/history.h).
// Main thread only.
#include <cstdint>

// [side][bank][from + 64 * to]: bank 0 serves the plies of the first half of
// an iteration (ply <= iter_depth / 2), bank 1 the deeper plies.
extern uint32_t history[2][2][4096];

// Nominal depth, in whole plies, of the iteration being searched.
extern int32_t iter_depth;

// The bank that serves ply: 1 in the second half of the iteration.
inline int history_bank_of(int ply) { return ply > iter_depth / 2 ? 1 : 0; }

// The side's counters for a move at ply, from the bank that serves it.
inline const uint32_t* history_bank(int side, int ply) {
    return history[side][history_bank_of(ply)];
}
