#pragma once
// Quiet-move history: the counters that order quiet moves, and the depth of
// the running iteration that picks the bank they are read from. The search
// adds to them when a quiet move raises alpha or cuts off; game control
// shrinks them after every iteration (age_history) and clears them between
// moves. Main thread only.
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

// Credits `move` of the side to move at pos.ply: r^3 >> shift (r = plies
// left + 2), doubled above the nominal depth, to the bank of this ply, and a
// share of it to the other bank. Moves with MV_CAPT, MV_GOOD or MV_BAD gain
// nothing: captures are ordered by their own scores, and sound quiet moves
// already rank first.
void update_history(uint32_t move, int shift);

// After an iteration: quarters the counters of the side to move and halves
// the other side's, first adding them to the hist_* statistics.
void age_history();
