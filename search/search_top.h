#pragma once
// The top of the search tree: search_top runs the nodes of plies 1 to
// top_plies + 1 (1 to 3) and calls search for their children deeper down.
// One call at ply 1 is one iteration of the deepening (search_iteration,
// search/iteration.h, makes it): it starts the iteration (counters zeroed,
// the console's "New iteration" line, the clock poll restarted, the root's
// material kept), queues the root moves (search/root_queue.h) and searches
// them in queue order, the first with the full window and the others with a
// zero window and a re-search, reporting each root move and each new best
// line through report_pv (search/thinking_hook.h). It times every later root
// move that does not cut off in ticks for the next iteration's move order
// (search/root_effort.h), and may lengthen the move's time when the first
// root move scores well below the last iterations.
//
// The nodes of plies 2 and 3 differ from search's: a rule draw but no stop
// test before the table, internal iterative deepening whenever 1.95 plies
// are left, the null move only at ply 3 and two plies less deep
// (search/move_pickers.h decides its offer), late-move reductions at plies 1
// and 3, extensions from ply 2, and an exact tablebase probe at ply 3.
//
// It writes pv (row 1 is the iteration's line), the per-ply records of the
// plies it visits (node_type 0, moves_searched[1] after the iteration),
// pos.root_material, pos.below_root_visited (0 at the start of the
// iteration, 1 once a node below the root is entered), the table ht,
// killers, history, the effort bank being filled, the counters, and through
// the time extension time_budget, time_ext_done and move_start_cs. Main
// thread only; the clock poll may run the input poll nested inside.
#include <cstdint>

// The score of pos at pos.ply (1 to 3) for the window alpha..beta from the
// side to move's view, fail-hard, SEARCH_STOPPED when a stop flag ended it.
// Arguments as for search (search/pv_search.h). Needs the iteration's
// settings: iter_depth, ext_amount, ply_limit, top_plies.
int search_top(int alpha, int beta, int depth, uint32_t ext_flags, int node_kind);

// The late-move reduction (0 or negative, 1/128 ply) of the n-th later move
// at `ply` in the running iteration: from iteration 8 on at ply 1, capped at
// a whole ply, and at ply 3, scaled by what is left of a ply after the
// reduction of the root move being searched (reduction[1]); 0 elsewhere.
// The node asks only outside the endgame.
int top_reduction(int ply, int n);

// The time extension at the root's first move, with `v` its score: from
// iteration 9 on, in a game with a clock (ctl_clock) and a long one
// (clock_is_long), when v has dropped more than 50 below the last
// iteration's score or more than 80 below the one before, and |v| is below
// 500 in the endgame or 300 otherwise: while pondering the move's clock
// restarts (every time); while thinking the move's budget grows by half, or
// by 40 % after the time bonus, once per move (time_ext_done).
void root_time_extension(int v);

// Where the root reads its ticks to time each later root move: cpu_ticks
// unless a test puts a counter of its own here.
extern uint64_t (*root_tick_source)();
