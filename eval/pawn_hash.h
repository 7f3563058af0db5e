#pragma once
// The pawn hash pht: one entry per pawn structure, keyed by phk. evaluate
// probes it once per full evaluation (pht_probe), which leaves pos.pht_slot
// on the entry of the position, made by eval_pawn_structure on a miss; the
// passed-pawn, king-safety and piece terms of the same call read that entry.
// Game control empties the table (clear_pht) whenever the entries may no
// longer fit: a new game, a taken-back move, a set-up or edited position, a
// change of game phase. Main thread only.
//
// An entry depends on the pawns, on the pawn tables of the phase in force
// when it was made and on the side to move at the root then; an entry that
// survives a change of root side is used as it stands.
//
// A probe looks at four neighbouring slots from index phk mod pht_entries
// (no wrap-around: the block's spare entries hold the last three) and takes
// the first holding phk or empty (key 0); when all four hold other keys, the
// fourth is overwritten. A pawn key of 0 reads as a hit on an empty slot
// (odds 2^-32 per structure; left alone).
//
// A pht entry is 16 bytes, little-endian, its fields read and written at
// their offsets (pht_read, pht_write), never through casts:

#include <cstddef>
#include <cstdint>

#include "eval/eval_hash.h"

constexpr int PHT_KEY = 0;               // u32: phk of the position (0 = empty slot)
constexpr int PHT_SCORE = 4;             // i16: pawn-structure score, centipawns, White's view
constexpr int PHT_PASSERS = 6;           // u8[2]: files holding a passed pawn (bit f = file f)
constexpr int PHT_CANDIDATE_FILES = 8;   // u8[2]: files holding a candidate passed pawn
constexpr int PHT_PROTECTED_PASSER = 10; // u8: 1 White, 2 Black has a protected passer
constexpr int PHT_SHELTER = 11;          // u8[2][2]: shelter weakness [side][wing]
constexpr int PHT_PASSER_FLAGS = 15;     // u8: the passer flags below

enum { KING_SIDE = 0, QUEEN_SIDE = 1 };  // shelter wings: files f-h, files a-c

// passer_flags bits.
constexpr uint8_t PF_WHITE_PASSER = 1;     // White outside or decisive passer
constexpr uint8_t PF_BLACK_PASSER = 2;
constexpr uint8_t PF_WHITE_CANDIDATES = 4; // White candidates outside
constexpr uint8_t PF_BLACK_CANDIDATES = 8;

// protected_passer bits, by side.
constexpr uint8_t PP_WHITE = 1;
constexpr uint8_t PP_BLACK = 2;

struct pht_entry {
    uint32_t key;
    int16_t score;
    uint8_t passers[2];
    uint8_t candidate_files[2];
    uint8_t protected_passer;
    uint8_t shelter[2][2];
    uint8_t passer_flags;
};
static_assert(sizeof(pht_entry) == PHT_ENTRY_SIZE, "the fields fill the 16-byte entry");

// Slots a probe may reach from its index: the index and the three after it.
constexpr int PHT_PROBE_SLOTS = 4;

// The fields of the entry at slot.
pht_entry pht_read(const unsigned char* slot);

// Writes every field of e into the entry at slot.
void pht_write(unsigned char* slot, const pht_entry& e);

// Starts loading into the cache the four slots a probe for the pawn key
// `key` may read, for a caller that knows the key before evaluate probes it
// (the search, right after a make). Touches only the cache; the 64 bytes may
// straddle two cache lines, so both ends are asked for. pht must be
// allocated.
inline void pht_prefetch(uint32_t key) {
    const unsigned char* first = pht + static_cast<size_t>(key % static_cast<uint32_t>(pht_entries)) * PHT_ENTRY_SIZE;
    __builtin_prefetch(first);
    __builtin_prefetch(first + PHT_PROBE_SLOTS * PHT_ENTRY_SIZE - 1);
}

// Leaves pos.pht_slot on the pawn-hash entry of pos, filled for its pawns:
// on a hit counts eval_stats.pht_hit, on a miss fills the slot through
// eval_pawn_structure.
void pht_probe();

// Zeroes every entry a probe can reach: the pht_entries slots and the three
// spare slots behind them that a probe from the last index reads.
void clear_pht();
