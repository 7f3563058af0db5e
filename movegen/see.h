#pragma once
// Static exchange evaluation: the material outcome of a move when both sides
// keep capturing on its destination with their least valuable piece and each
// may stop. Plays nothing on the board.

#include <cstdint>

// Calls of see(); a search statistic, never printed.
extern uint32_t see_calls;

// Exchange balance of `move` (a move of the side to move in pos), in search
// units and from White's side whichever side moves: callers turn the sign to
// the mover's side. Reads pos and bindbrd[ply], so check_info must have run at
// this ply. Only the kind, squares and MV_CAPT of the word are read.
int see(uint32_t move);
