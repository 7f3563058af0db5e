#pragma once
// Quiet-move history: the counters that order quiet moves, and the depth of
// the running iteration that picks the bank they are read from (kept beside
// the generators that read them, movegen/history_bank.h). The search adds to
// them when a quiet move raises alpha or cuts off; game control shrinks them
// after every iteration (age_history) and clears them between moves. Main
// thread only.
#include <cstdint>

#include "movegen/history_bank.h"

// Credits `move` of the side to move at pos.ply: r^3 >> shift (r = plies
// left + 2), doubled above the nominal depth, to the bank of this ply, and a
// share of it to the other bank. Moves with MV_CAPT, MV_GOOD or MV_BAD gain
// nothing: captures are ordered by their own scores, and sound quiet moves
// already rank first.
void update_history(uint32_t move, int shift);

// After an iteration: quarters the counters of the side to move and halves
// the other side's, first adding them to the hist_* statistics.
void age_history();
