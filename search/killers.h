#pragma once
// Killer moves: per ply, the last three quiet moves that raised alpha or cut
// off there, tried right after the hash move at sibling nodes. The search
// stores them after taking the move back; the pickers copy a ply's killers
// into its movlist and try them from the most recent backwards; game control
// shifts and clears them between searches (search/table_upkeep.h).
// Main thread only.
#include <cstdint>

#include "board/position.h"

constexpr int KILLERS_PER_PLY = 3;

extern uint32_t killers[MAX_PLY][KILLERS_PER_PLY];
// The slot the next killer of the ply goes to: 0, 1, 2, then 0 again.
extern uint8_t killer_slot[MAX_PLY];

// Stores `move` as a killer of `ply` unless it is already one (bits 0-18), is
// a capture (MV_CAPT, which promotions carry too), the null move, or the
// side to move at `ply` is in check.
void update_killers(int ply, uint32_t move);
