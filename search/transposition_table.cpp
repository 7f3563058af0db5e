#include "search/transposition_table.h"

#include <cassert>
#include <cstring>

#include "board/position.h"
#include "search/history.h"
#include "search/search_control.h"
#include "search/search_stats.h"

int iid_counter = 0;

namespace {

// ---- decision table index: the sum of ----
constexpr int HTD_MATCH = 64;        // the slot holds the position (a miss judges the fourth slot)
constexpr int HTD_PLY_BELOW = 32;    // the slot was stored at a lower ply than the node's
constexpr int HTD_PLY_EQUAL = 16;    // ... at the same ply
constexpr int HTD_PLY_ABOVE = 8;     // ... at a higher ply
constexpr int HTD_PV_NODE = 4;       // the probing node is a PV node
constexpr int HTD_AGED = 2;          // the slot has HT_AGE_1
constexpr int HTD_PV_SLOT = 1;       // the slot was stored by a PV node

// A PV node meeting its own position stored at its ply by a non-PV node in
// this iteration: narrow around the score rather than cut off on it (within
// the nominal depth).
constexpr int HTD_PV_MEETS_SCOUT = HTD_MATCH + HTD_PLY_EQUAL + HTD_PV_NODE;

// ---- decision bits ----
constexpr int HTD_SCORE = 0x01;         // the score is usable
constexpr int HTD_STORE = 0x02;         // overwriting is allowed
constexpr int HTD_MOVE = 0x04;          // the move is usable
constexpr int HTD_NARROW = 0x08;        // narrow the window
constexpr int HTD_STORE_RECENT = 0x10;  // overwriting is allowed when the slot is recent
constexpr int HTD_PV_ROW = 0x20;        // a cutoff writes the pv row

// No narrowing once the root score is beyond three pawns, nor this close to
// the horizon.
constexpr int NARROW_MAX_ROOT_SCORE = 600;
constexpr int NARROW_MIN_DEPTH_LEFT = 4;

inline bool slot_holds(const unsigned char* slot, uint64_t key, uint16_t check) {
    return load_u32(slot + HT_KEY_LO) == static_cast<uint32_t>(key) &&
           load_u32(slot + HT_KEY_HI) == static_cast<uint32_t>(key >> 32) &&
           load_u16(slot + HT_CHECK) == check;
}

}  // namespace

// Columns: +0 .. +7 = (PV node, aged, PV slot) as three bits.
const uint8_t ht_decision[128] = {
    0, 0, 0, 0, 0, 0, 0, 0,                          //   0
    0x02, 0x00, 0x02, 0x02, 0x02, 0x02, 0x02, 0x02,  //   8 miss, stored above
    0x02, 0x00, 0x02, 0x02, 0x02, 0x02, 0x02, 0x02,  //  16 miss, stored at the ply
    0, 0, 0, 0, 0, 0, 0, 0,                          //  24
    0x10, 0x00, 0x10, 0x00, 0x02, 0x02, 0x02, 0x02,  //  32 miss, stored below
    0, 0, 0, 0, 0, 0, 0, 0,                          //  40
    0, 0, 0, 0, 0, 0, 0, 0,                          //  48
    0, 0, 0, 0, 0, 0, 0, 0,                          //  56
    0, 0, 0, 0, 0, 0, 0, 0,                          //  64
    0x06, 0x04, 0x06, 0x06, 0x0e, 0x0e, 0x0e, 0x0e,  //  72 match, stored above
    0x07, 0x05, 0x06, 0x06, 0x2f, 0x2f, 0x0e, 0x0e,  //  80 match, stored at the ply
    0, 0, 0, 0, 0, 0, 0, 0,                          //  88
    0x05, 0x05, 0x14, 0x14, 0x27, 0x25, 0x0e, 0x0e,  //  96 match, stored below
    0, 0, 0, 0, 0, 0, 0, 0,                          // 104
    0, 0, 0, 0, 0, 0, 0, 0,                          // 112
    0, 0, 0, 0, 0, 0, 0, 0,                          // 120
};

uint16_t ht_check_word() {
    return static_cast<uint16_t>(((pos.flags & 0xFFFE) | static_cast<uint32_t>(pos.stm)) & 0x3FFF);
}

bool ht_holds_position(const unsigned char* slot) {
    return slot_holds(slot, pos.hk1, ht_check_word());
}

void ht_set_iid_level(unsigned char* slot, int level) {
    const uint32_t move = load_u32(slot + HT_MOVE) & ~(7u << HT_IID_SHIFT);
    store_u32(slot + HT_MOVE, move | (static_cast<uint32_t>(level & 7) << HT_IID_SHIFT));
}

unsigned char* ht_probe(int node_kind, int& result) {
    assert(ht_entries > 0);
    const int ply = pos.ply;
    assert(ply >= 0 && ply < MAX_PLY);
    ++stats.ht_probes;
    result = 0;

    // The scan: a held slot ends it unused; the first empty slot is taken
    // even when a later one would match; four mismatches give up the fourth.
    uint32_t* const collisions[HT_BUCKET - 1] = {&stats.ht_col0, &stats.ht_col1, &stats.ht_col2};
    const uint32_t first = pos.hk2 % static_cast<uint32_t>(ht_entries);
    const uint16_t check = ht_check_word();
    unsigned char* slot = nullptr;
    bool match = false;
    for (int k = 0; k < HT_BUCKET; ++k) {
        slot = ht_slot(first + static_cast<uint32_t>(k));
        pos.ht_entry_ptr[ply] = slot;
        const uint16_t flags = ht_flags(slot);
        if (flags & HT_INUSE) return slot;
        if (flags == 0) {
            ht_set_flags(slot, HT_INUSE);
            result = HTR_STORE | HTR_HELD;
            return slot;
        }
        if (slot_holds(slot, pos.hk1, check)) {
            match = true;
            break;
        }
        if (k < HT_BUCKET - 1) ++*collisions[k];
    }

    const ht_entry e = ht_read(slot);
    ht_set_flags(slot, e.flags | HT_INUSE);
    result = HTR_HELD;

    const int stored_ply = ht_stored_ply(e.move);
    const int stored_iid = ht_stored_iid(e.move);
    int index = match ? HTD_MATCH : 0;
    index += stored_ply < ply ? HTD_PLY_BELOW : stored_ply == ply ? HTD_PLY_EQUAL : HTD_PLY_ABOVE;
    if (node_kind & NODE_PV) index += HTD_PV_NODE;
    if (e.flags & HT_AGE_1) index += HTD_AGED;
    if (e.flags & NODE_PV) index += HTD_PV_SLOT;
    const int d = ht_decision[index];

    if (d & HTD_MOVE) result |= HTR_MOVE;

    // Overwriting: by the table; inside an IID search, a slot stored at this
    // IID level or deeper; a slot from a lower ply once it is two ages old,
    // or (deep in the tree, where the table allows it) when it is close by.
    if (d & HTD_STORE) result |= HTR_STORE;
    if (iid_counter > 0 && stored_iid >= iid_counter) result |= HTR_STORE;
    if (stored_ply < ply) {
        const int reach = ply < iter_depth ? 2 : 1;
        if (e.flags & (HT_AGE_2 | HT_AGE_3)) result |= HTR_STORE;
        if (ply > 6 && (d & HTD_STORE_RECENT) && ply - stored_ply <= reach) result |= HTR_STORE;
    }

    // A score from a shallower IID search than the running one is no bound.
    if ((d & HTD_SCORE) && stored_iid <= iid_counter) result |= HTR_SCORE;
    if (index == HTD_PV_MEETS_SCOUT && ply <= iter_depth) {
        result &= ~HTR_SCORE;
        result |= HTR_NARROW;
    }
    if (d & HTD_NARROW) result |= HTR_NARROW;
    if (e.flags & HT_ALL_LOW) result |= HTR_ALL_LOW;
    if (d & HTD_PV_ROW) result |= HTR_PV_ROW;

    // Without pawns a stored bound is too unreliable to cut off on.
    if ((pos.brdP[0] | pos.brdP[1]) == 0) result &= ~HTR_SCORE;
    const int root_score = prev_score_neg < 0 ? -prev_score_neg : prev_score_neg;
    if (root_score > NARROW_MAX_ROOT_SCORE || stored_iid > iid_counter ||
        pos.movlist[ply].depth_left < NARROW_MIN_DEPTH_LEFT)
        result &= ~HTR_NARROW;
    return slot;
}

void ht_store(unsigned char* entry, int node_kind, int score, int result, uint32_t move,
              int alpha, int beta) {
    if (!(result & HTR_STORE)) {
        ht_release(entry, result);
        return;
    }
    const int ply = pos.ply < 31 ? pos.ply : 31;
    ht_entry e;
    e.key_lo = static_cast<uint32_t>(pos.hk1);
    e.key_hi = static_cast<uint32_t>(pos.hk1 >> 32);
    e.check = ht_check_word();
    e.score = static_cast<int16_t>(static_cast<uint16_t>(score));
    e.flags = static_cast<uint16_t>(node_kind & HT_NODE_KINDS);
    if (result & HTR_NULL_FAILED) e.flags |= HT_NULL_FAILED;
    if (result & HTR_ALL_LOW) e.flags |= HT_ALL_LOW;
    e.flags |= score >= beta ? HT_LOWER : score > alpha ? HT_EXACT : HT_UPPER;
    e.move = (move & HT_MOVE_BITS) | (static_cast<uint32_t>(iid_counter & 7) << HT_IID_SHIFT) |
             (static_cast<uint32_t>(ply) << HT_PLY_SHIFT);
    ht_write(entry, e);
}

void ht_release(unsigned char* entry, int result) {
    if (result & HTR_HELD) ht_set_flags(entry, static_cast<uint16_t>(ht_flags(entry) & ~HT_INUSE));
}

void ht_clear_entry(int result, unsigned char* entry) {
    if (result & HTR_STORE)
        std::memset(entry, 0, HT_ENTRY_SIZE);
    else
        ht_release(entry, result);
}

int ht_held_slots() {
    int held = 0;
    for (int i = 0; i < ht_slots(); ++i)
        if (ht_flags(ht_slot(static_cast<uint32_t>(i))) & HT_INUSE) ++held;
    return held;
}
