/*
 * Keeps each ply's killers in a three-slot ring, where a new quiet move overwrites the oldest slot
 * and the slot index wraps from 2 back to 0.
 */
#include "search/killers.h"

#include <cassert>

uint32_t killers[MAX_PLY][KILLERS_PER_PLY];
uint8_t killer_slot[MAX_PLY];

void update_killers(int ply, uint32_t move) {
    assert(ply >= 0 && ply < MAX_PLY);
    if ((move & MV_CAPT) || pos.incheck[ply] != 0 || mv_kind(move) == MK_NULL) return;
    uint32_t* k = killers[ply];
    // A repeated killer returns before the slot index moves, so it never fills a second slot.
    for (int i = 0; i < KILLERS_PER_PLY; ++i)
        if (same_move(k[i], move)) return;
    const int slot = killer_slot[ply];
    k[slot] = move;
    killer_slot[ply] = static_cast<uint8_t>(slot == KILLERS_PER_PLY - 1 ? 0 : slot + 1);
}
