/*
 * Stores pawn-structure results in the pawn hash: pht_probe finds the slot for pos.phk and leaves
 * it in pos.pht_slot, eval_pawn_structure fills that slot on a miss through pht_write, and later
 * terms read it back with pht_read.
 */
#include "eval/pawn_hash.h"

#include <cstddef>
#include <cstring>

#include "board/position.h"
#include "eval/eval_stats.h"
#include "eval/pawn_structure.h"
#include "platform/packed_fields.h"

pht_entry pht_read(const unsigned char* slot) {
    pht_entry e;
    e.key = load_u32(slot + PHT_KEY);
    // The stored u16 is read back as signed, so a negative score survives the round trip through
    // pht_write's cast.
    e.score = static_cast<int16_t>(load_u16(slot + PHT_SCORE));
    std::memcpy(e.passers, slot + PHT_PASSERS, 2);
    std::memcpy(e.candidate_files, slot + PHT_CANDIDATE_FILES, 2);
    e.protected_passer = slot[PHT_PROTECTED_PASSER];
    std::memcpy(e.shelter, slot + PHT_SHELTER, 4);
    e.passer_flags = slot[PHT_PASSER_FLAGS];
    return e;
}

void pht_write(unsigned char* slot, const pht_entry& e) {
    store_u32(slot + PHT_KEY, e.key);
    store_u16(slot + PHT_SCORE, static_cast<uint16_t>(e.score));
    std::memcpy(slot + PHT_PASSERS, e.passers, 2);
    std::memcpy(slot + PHT_CANDIDATE_FILES, e.candidate_files, 2);
    slot[PHT_PROTECTED_PASSER] = e.protected_passer;
    std::memcpy(slot + PHT_SHELTER, e.shelter, 4);
    slot[PHT_PASSER_FLAGS] = e.passer_flags;
}

void pht_probe() {
    // Example: phk 1000 with 256 entries gives index 232, the slot 232 * 16 bytes into pht.
    const uint32_t index = pos.phk % static_cast<uint32_t>(pht_entries);
    unsigned char* slot = pht + static_cast<size_t>(index) * PHT_ENTRY_SIZE;
    // The fourth slot is taken whatever it holds: when the first three hold
    // other structures, it gives way.
    for (int k = 0; k < PHT_PROBE_SLOTS - 1; ++k, slot += PHT_ENTRY_SIZE) {
        const uint32_t key = load_u32(slot + PHT_KEY);
        // A free slot ends the search, so a miss fills it.
        if (key == pos.phk || key == 0) break;
    }
    // This is set before eval_pawn_structure, which writes its entry through pos.pht_slot.
    pos.pht_slot = slot;
    if (load_u32(slot + PHT_KEY) == pos.phk) {
        ++eval_stats.pht_hit;
        return;
    }
    eval_pawn_structure();
}

void clear_pht() {
    const size_t reach = static_cast<size_t>(pht_entries) + PHT_PROBE_SLOTS - 1;
    std::memset(pht, 0, reach * PHT_ENTRY_SIZE);
}
