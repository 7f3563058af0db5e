#pragma once
// Counting positions on the current path (game positions since the last
// set-up plus the search line) so that repeated positions can be scored as
// draws. A position is its hk2 under its side to move; castling rights and
// the en-passant square take no part.
//
// The scans are inline: every make and unmake runs its own copy of them on
// the hottest path of the engine.

#include <cstdint>

#include "board/position.h"

// A slot counts nothing while its count is 0, whatever its key says: a
// position whose hk2 happens to be 0 is then told apart from a free slot.
inline bool rep_slot_free(const rep_slot& s) { return s.count == 0; }

// Counts the current position (pos.hk2) in the table of `side`, which must be
// the side to move of that position, and sets F_rep when it now counts as a
// repetition: a third occurrence at ply 2 or less (game moves and the first
// search move), a second one deeper in the search. A bucket whose six slots
// all hold other positions counts nothing.
inline void rep_count_side(int side) {
    const uint32_t key = pos.hk2;
    rep_slot* b = pos.rep_table[side][key & REP_MASK];
    for (int i = 0; i < REP_SLOTS; ++i) {
        if (rep_slot_free(b[i]) || b[i].key == key) {
            b[i].key = key;
            const uint32_t n = ++b[i].count;
            if (n >= (pos.ply <= 2 ? 3u : 2u)) pos.flags |= F_rep;
            return;
        }
    }
}

// Takes one count of pos.hk2 out of the table of `side`: the first slot that
// holds the key, passing over free slots. A slot whose count drops to 0 is
// free again (key 0). A key not found changes nothing.
inline void rep_uncount_side(int side) {
    const uint32_t key = pos.hk2;
    rep_slot* b = pos.rep_table[side][key & REP_MASK];
    for (int i = 0; i < REP_SLOTS; ++i) {
        if (b[i].key == key && !rep_slot_free(b[i])) {
            if (--b[i].count == 0) b[i].key = 0;
            return;
        }
    }
}

// Counts the current position under pos.stm (after "load" and after an
// edited position has been built).
void rep_add();

// Removes one count of the current hk2 from the table of 1 - pos.stm: call it
// with stm switched back to the side that made the move being taken back,
// before the keys are restored.
void rep_remove();
