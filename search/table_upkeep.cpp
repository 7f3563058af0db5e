/*
 * Keeps the search tables between searches. age_ht walks every hash slot, drops HT_INUSE and moves
 * its age bits on, empties slots already at HT_AGE_3, and tallies slot ages and used pht entries
 * into stats. stale_aux_table rewrites two words of each aux entry in place. The killer routines
 * clear or slide per-ply killer rows, and the clear_* functions zero whole tables.
 */
#include "search/table_upkeep.h"

#include <cstring>

#include "platform/packed_fields.h"
#include "search/hash_tables.h"
#include "search/history.h"
#include "search/killers.h"
#include "search/search_stats.h"
#include "search/transposition_table.h"

namespace {

constexpr int AUX_WORD_LOW = 12;   // u16 re-marked to -32000 (0x8300)
constexpr int AUX_WORD_HIGH = 14;  // u16 re-marked with bit 1
constexpr uint16_t AUX_STALE_SCORE = 0x8300;

// Plies whose killers survive clear_killers.
constexpr int KILLERS_KEPT = 2;
// shift_killers moves by one full move.
constexpr int KILLER_SHIFT = 2;

}  // namespace

void age_ht() {
    const int slots = ht_slots();
    for (int i = 0; i < slots; ++i) {
        unsigned char* slot = ht_slot(static_cast<uint32_t>(i));
        uint16_t flags = ht_flags(slot);
        // A flags word of 0 marks an empty slot, which has no age to advance.
        if (flags == 0) {
            ++stats.ht_empty;
            continue;
        }
        // HT_INUSE is dropped first, so a slot still held is freed and the rewritten flags never
        // carry it.
        flags = static_cast<uint16_t>(flags & ~HT_INUSE);
        // Age bits accumulate, because each pass ORs in the next one; a slot already carrying
        // HT_AGE_3 is wiped.
        if (flags & HT_AGE_3) {
            ++stats.ht_oldest;
            std::memset(slot, 0, HT_ENTRY_SIZE);
            continue;
        }
        if (flags & HT_AGE_2) {
            ++stats.ht_older;
            flags |= HT_AGE_3;
        } else if (flags & HT_AGE_1) {
            ++stats.ht_old;
            flags |= HT_AGE_2;
        } else {
            ++stats.ht_current;
            flags |= HT_AGE_1;
        }
        ht_set_flags(slot, flags);
    }

    // A pht entry counts as used when its first 32-bit word is nonzero.
    uint32_t used = 0;
    for (int i = 0; i < pht_entries; ++i)
        if (load_u32(pht + static_cast<size_t>(i) * PHT_ENTRY_SIZE) != 0) ++used;
    stats.pht_usage = used;
}

void stale_aux_table() {
    for (int i = 0; i < aux_entries; ++i) {
        unsigned char* e = aux_table + static_cast<size_t>(i) * AUX_ENTRY_SIZE;
        const uint16_t high = load_u16(e + AUX_WORD_HIGH);
        // For example, 0x0005 becomes 0x0006.
        store_u16(e + AUX_WORD_HIGH, static_cast<uint16_t>((high & ~1u) | 2u));
        const uint16_t low = load_u16(e + AUX_WORD_LOW);
        // Only bit 0 survives over AUX_STALE_SCORE, so 0x1235 becomes 0x8301.
        store_u16(e + AUX_WORD_LOW, static_cast<uint16_t>(AUX_STALE_SCORE | (low & 1u)));
    }
}

void clear_killers() {
    std::memset(killers[KILLERS_KEPT], 0, sizeof killers[0] * (MAX_PLY - KILLERS_KEPT));
    std::memset(killer_slot + KILLERS_KEPT, 0, MAX_PLY - KILLERS_KEPT);
}

void shift_killers() {
    // Rising p reads ply p + 2 before any write reaches it, so each ply takes a pre-shift value.
    for (int p = 1; p + KILLER_SHIFT < MAX_PLY; ++p)
        for (int k = 0; k < KILLERS_PER_PLY; ++k) killers[p][k] = killers[p + KILLER_SHIFT][k];
}

void clear_ht() {
    std::memset(ht, 0, static_cast<size_t>(ht_slots()) * HT_ENTRY_SIZE);
}

void clear_aux_table() {
    std::memset(aux_table, 0, static_cast<size_t>(aux_entries) * AUX_ENTRY_SIZE);
}

void clear_history() {
    std::memset(history, 0, sizeof history);
}

void clear_all_killers() {
    std::memset(killers, 0, sizeof killers);
    std::memset(killer_slot, 0, sizeof killer_slot);
}
