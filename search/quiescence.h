#pragma once
// The quiescence search: the captures (and, when asked, a few quiet checks)
// at the leaves of the main search, so that positions are evaluated only
// when quiet. It stands pat on the evaluation, cuts whole nodes and single
// captures that cannot reach alpha, answers a check with every evasion, and
// ends at a ply limit. Like the search's nodes it polls the clock and the
// input, and returns SEARCH_STOPPED at once when a stop flag is set; that
// value travels up unchanged and is never taken for a score.
//
// search calls it at and beyond the horizon, and it calls itself. It writes
// the per-ply records of the plies it visits (node_type 2, TrgtK, btbat,
// movlist, the pv row's first word) and the search counters. Main thread
// only.
#include <cstdint>

// The last ply at which a quiescence node makes a move (the mate-threat
// null move included): the per-ply arrays hold 48 plies and pv 47 rows, so
// no node may run at ply 47. A node at ply 46 ends as a leaf.
constexpr int QS_LAST_MOVING_PLY = 45;

// Fail-soft: the best score found, which may lie outside alpha..beta, from
// the side to move's view. `depth` is the calling node's depth in 1/128 ply,
// passed down unchanged, and only sets the ply limit:
// min(depth / 128 + ply_limit, QS_LAST_MOVING_PLY). `node_kind` is passed
// down unchanged. With `qs_checks` 1 the node also tries quiet checks; its
// children never do.
int Quiescence(int alpha, int beta, int depth, int node_kind, int qs_checks);

// A White pawn on the 7th rank or a Black pawn on the 2nd, whoever is to
// move.
bool pawn_on_seventh();
