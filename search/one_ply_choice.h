#pragma once
// The move the per-move driver plays when the clock ends a move before its
// search has scored a single root move. The deepening starts at depth 4,
// and with many queens on the board the first root move of that depth alone
// takes many seconds; a move that must go out sooner is chosen at one ply:
// each legal root move is made, the position after it evaluated statically
// (evaluate with no window), and what the exchange on its destination square
// costs the mover beyond the capture (see, less the material the move takes)
// is subtracted; the highest value wins, the earlier move in the lists
// (CP1, CP2, NCP) on a tie.
//
// Cost: one see and one evaluation per root move. It writes what evaluate
// writes (eht, pht, the evaluation counters) and ply 1's check information,
// and leaves the position as it found it. It runs only in that emergency,
// so no search tree depends on it. Main thread only.
#include <cstdint>

#include "movegen/movlist.h"

// The choice among the legal moves of `root` (the lists of pos at ply 1, as
// game control keeps them); 0 when there is none. `value`, when given, gets
// the chosen move's value for the mover in search units (0 without a move).
uint32_t one_ply_choice(const movlist_t& root, int* value = nullptr);
