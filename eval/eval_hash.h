#pragma once
// The evaluation's two hash tables as raw byte blocks: the evaluation hash
// eht and the pawn hash pht. alloc_hashtables (search/hash_tables.h) sizes
// and allocates them with the transposition table; evaluate probes and
// stores eht; game control clears both when the root changes. Main thread
// only.
//
// An eht entry is 12 bytes: the two halves of hk1, the value evaluate
// returned (side to move's view, search units) and a check word made of the
// flags bits that change the evaluation of the same board: bits 1 to 15 of
// flags (castling history, castled bits, last-move bits, opening and
// middlegame) with the side to move in bit 0. F_endgame, F_rep and the higher
// bits stay out. One slot per index: hk2 mod eht_entries; a store always
// overwrites. Entries sit at 12-byte strides: fields are read and written
// little-endian at their offsets (platform/packed_fields.h), never through
// casts.

#include <cstddef>
#include <cstdint>

constexpr int PHT_ENTRY_SIZE = 16;
constexpr int EHT_ENTRY_SIZE = 12;

extern unsigned char* pht;
extern unsigned char* eht;
extern int pht_entries;
extern int eht_entries;

// Field offsets of an eht entry.
constexpr int EHT_KEY_LOW = 0;    // u32: low half of hk1
constexpr int EHT_KEY_HIGH = 4;   // u32: high half of hk1
constexpr int EHT_VALUE = 8;      // i16: the stored evaluation
constexpr int EHT_CHECK = 10;     // u16: the check word

struct eht_entry {
    uint32_t key_low;
    uint32_t key_high;
    int16_t value;
    uint16_t check;
};
static_assert(sizeof(eht_entry) == EHT_ENTRY_SIZE, "the fields fill the 12-byte entry");

// The check word stored with an evaluation of a position with these flags
// and this side to move.
inline uint16_t eht_check_word(uint32_t flags, int stm) {
    return static_cast<uint16_t>((flags & 0xfffe) | static_cast<uint32_t>(stm));
}

// The fields of the entry at slot.
eht_entry eht_read(const unsigned char* slot);

// Starts loading into the cache the eht entry of a position whose hk2 is
// `key`, for a caller that knows the key well before evaluate probes it (the
// search, right after a make): the probe then finds the entry at hand
// instead of waiting for memory. Touches only the cache; an entry may
// straddle two cache lines, so both ends are asked for. eht must be
// allocated.
inline void eht_prefetch(uint32_t key) {
    const unsigned char* slot = eht + static_cast<size_t>(key % static_cast<uint32_t>(eht_entries)) * EHT_ENTRY_SIZE;
    __builtin_prefetch(slot);
    __builtin_prefetch(slot + EHT_ENTRY_SIZE - 1);
}

// Hands back the slot of pos (index hk2 mod eht_entries) in *slot; 1 when
// it holds pos: both key halves equal hk1 and the check word equals that of
// pos.flags and pos.stm. Counts nothing.
int eht_probe(unsigned char** slot);

// Writes pos's key, score (cut to 16 bits) and the check word of flags and
// pos.stm into slot.
void eht_store(unsigned char* slot, uint32_t flags, int score);

// Zeroes every entry of eht.
void clear_eht();
