#pragma once
// The inner node of the principal-variation search. search_top runs plies 1
// to 3 and calls search for every child at ply 4; search calls itself for
// deeper children and hands positions at and beyond the horizon to
// Quiescence unless a capture, a check or a threat near it asks for more.
//
// A node: tablebase probe, rule draw, stop test, transposition table (bound
// cutoffs, window narrowing), internal iterative deepening, null move,
// extensions, late-move reductions at plies 5 and 7, the first move with the
// node's window and later moves with a zero window and a re-search, killer
// and history updates, the store, and the pv row of its ply. Each move is
// made and taken back through make_tab/unmake_tab, so pos is as it was when
// the call returns. The pruning near the horizon (the material-deficit and
// frontier modes, the threat test of quiet moves beyond it) is in
// search/horizon_pruning.h.
//
// It writes the per-ply records of the plies it visits (node_type 1,
// TrgtK, btbat, movlist, moves_searched, reduction, move_see,
// attack_summary, moved_masks of the next ply, pv rows), the table `ht`,
// killers, history, iid_counter (around internal searches) and the search
// counters. Main thread only; the clock poll may run the input poll nested
// inside, which may set the stop flags.
#include <cstdint>

#include "search/quiescence.h"

// The deepest ply at which search runs a node of its own: a node there
// makes moves to the next ply, whose quiescence nodes make the last moves
// the per-ply arrays have room for. Deeper, search hands the position to
// Quiescence at once.
constexpr int SEARCH_LAST_PLY = QS_LAST_MOVING_PLY - 1;

// The score of pos at pos.ply for the window alpha..beta, fail-hard (the
// result lies within the window except for an exact stored score, a mate or
// stalemate score and a handed-over quiescence score), from the side to
// move's view; SEARCH_STOPPED when a stop flag is set. `depth` is in 1/128
// ply relative to the iteration: the node has iter_depth + depth / 128 -
// ply whole plies left. `ext_flags` are the extension and narrowing
// reasons of the path; `node_kind` one of NODE_PV, NODE_NULL, NODE_SCOUT,
// NODE_IID (an IID node continues as NODE_SCOUT without an IID of its
// own). Needs the iteration's settings: iter_depth, ext_amount
// (select_extension_scale), ply_limit, root_material.
int search(int alpha, int beta, int depth, uint32_t ext_flags, int node_kind);

// ---- two rules of the node, by themselves ---------------------------------

// How much shallower the internal iterative deepening search runs, in 1/128
// ply, for a node with `remaining` plies left (single precision): half the
// remaining depth and at least one ply; 0 when the node is too shallow for
// one (below 1.95 plies, or below 2.95 outside a running IID search).
int iid_reduction(float remaining);

// The late-move reduction (0 or negative, in 1/128 ply) of the n-th later
// move at `ply` in the running iteration: at ply 5 from iteration 9, at ply
// 7 from iteration 10, nowhere else. The node asks only outside the endgame
// and before the horizon.
int late_move_reduction(int ply, int n);
