#pragma once
// The search's share of the deepening: what the per-move driver runs once
// per move before its first iteration, and one whole iteration. The driver
// (think_or_ponder) calls these two and nothing inside the search; it keeps
// the depth, the score it passes on and the node sum of the move, and reads
// after each iteration pv, moves_searched[1], pos.below_root_visited and the
// counters (search/search_stats.h).
//
// pos must stand at its root (ply 1) with the root lists of game control in
// movlist[1]; the position is the same when an iteration returns. Main
// thread only; the input poll may run the command executor nested inside an
// iteration, which may set the stop flags (search/search_control.h).
#include <cstdint>

// Before the first iteration of a move: both root effort banks emptied (the
// swap before every iteration then starts each with an empty one), and the
// time extension and the time bonus marked as not given.
void start_move_search();

// One iteration of nominal depth `depth` with the root window -31998..31998.
// It swaps the effort banks and empties the one it fills; selects the
// extension amounts for the depth; sets iter_depth = depth, ply_limit 35 and
// top_plies 2; moves the score history on (prev_score_neg2 = prev_score_neg,
// prev_score_neg = score, `score` being the previous iteration's, 0 before
// the first); searches the root; then ages the history and the
// transposition table, re-marks aux_table and clears the killers of plies 2
// to 47, in this order; and adds the iteration's top-, mid- and qsce-nodes to
// `all_nodes`. Returns the new score: the negation of the root's result, so
// -32767 when a stop flag ended the iteration.
int search_iteration(int depth, int score, uint32_t& all_nodes);
