#pragma once
// Root effort: what each later root move of an iteration cost to search, in
// processor time-stamp ticks, so that the next iteration can try the costly
// moves first among the quiet ones. Two banks: the running iteration fills
// bank `effort_bank` (search_top stores every later root move that did not
// cut off) while the top picker takes from the other one, the previous
// iteration's. Game control flips `effort_bank` and empties the bank it
// will fill before each iteration. Main thread only.
#include <cstdint>

constexpr int EFFORT_BANK_SIZE = 128;
// The top picker takes at most this many moves by effort per iteration.
constexpr int EFFORT_PICKS = 5;

struct root_effort_bank {
    uint32_t move[EFFORT_BANK_SIZE];
    uint64_t ticks[EFFORT_BANK_SIZE];
    int32_t left;    // entries not yet taken
    int32_t taken;   // moves the top picker has taken by effort
    int32_t stored;  // entries written
};

extern root_effort_bank root_effort[2];
// The bank the running iteration fills (0 or 1).
extern int effort_bank;

// The bank the running iteration reads: the previous iteration's.
inline root_effort_bank& previous_effort_bank() { return root_effort[1 - effort_bank]; }

// Zeroes every field of bank b.
void empty_effort_bank(int b);

// Appends {move, ticks} to the bank being filled. A root with more moves
// than the bank holds keeps the first EFFORT_BANK_SIZE: further entries are
// dropped, counted nowhere.
void store_root_effort(uint32_t move, uint64_t ticks);

// From the previous iteration's bank: the entry with the most ticks (the
// first of equals; entries with 0 ticks are never chosen, so index 0 when
// none has ticks), emptied, `left` lowered by one, its move returned (0 when
// the entry was empty).
uint32_t pop_root_effort();
