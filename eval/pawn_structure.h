#pragma once
// The pawn-structure term and the pawn hash pht. evaluate probes pht once
// per full evaluation (pht_probe), which leaves pos.pht_slot on the entry of
// the position; the passed-pawn, king-safety and piece terms of the same
// call read that entry. Main thread only.
//
// A pht entry is 16 bytes, little-endian, its fields read at their offsets:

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

// The fields of the entry at slot.
pht_entry pht_read(const unsigned char* slot);

// Leaves pos.pht_slot on the pawn-hash entry of pos, filled for its pawns.
void pht_probe();
