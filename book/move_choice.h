#pragma once
// The book's weighted random choice among the candidates of a position
// (book/book_probe.h), on the global candidates list. Main thread only.
//
// A candidate's weight grows with the games that reached the position it
// leads to (exponent 0.65) and with the score of the side to move there:
//   weight = N^0.65 * ((D / max(N, 1)) * 100 + 100), 0.01 when not above 0,
// N the games, D the wins minus the losses of the side to move. Only the
// weights truncated to integers count in the choice, so a candidate below 1
// (one that only lost, or led to a position without games) is never chosen,
// and a chosen candidate's weight becomes 0.
//
// The draws come from the run-time generator (platform/random.h), which the
// search's extension scale also draws from: one generator, so that a seeded
// run plays the same book moves.
#include <cstdint>

#include "book/pos_stack.h"

// Sets every candidate's weight from its counters, D taken for Black when
// black_to_move (the position's F_stm) is set.
void compute_weights(int black_to_move);
// The sum of the truncated weights (at most the largest i32).
int32_t sum_weights();
// The number of candidates.
int32_t count_candidates();
// Draws a candidate in proportion to the truncated weights out of opn_total:
// the first call seeds the generator with the time of day. Returns the
// candidate, its weight now 0, or nullptr (opn_total 0, or the draw 32767).
move_node* pick_candidate();
