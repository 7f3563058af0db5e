/*
 * Defines the two effort banks. store_root_effort appends to the bank being filled.
 * pop_root_effort takes the costliest entry left in the other bank and zeroes it, so the next call
 * finds the next costliest.
 */
#include "search/root_effort.h"

#include <cstring>

root_effort_bank root_effort[2];
int effort_bank = 0;

void empty_effort_bank(int b) {
    std::memset(&root_effort[b], 0, sizeof root_effort[b]);
}

void store_root_effort(uint32_t move, uint64_t ticks) {
    root_effort_bank& bank = root_effort[effort_bank];
    if (bank.stored < 0 || bank.stored >= EFFORT_BANK_SIZE) return;
    bank.move[bank.stored] = move;
    bank.ticks[bank.stored] = ticks;
    ++bank.left;
    ++bank.stored;
}

uint32_t pop_root_effort() {
    root_effort_bank& bank = previous_effort_bank();
    // The scan never goes past the bank's EFFORT_BANK_SIZE entries, whatever `stored` says.
    const int stored = bank.stored < EFFORT_BANK_SIZE ? bank.stored : EFFORT_BANK_SIZE;
    int best = 0;
    uint64_t most = 0;
    for (int i = 0; i < stored; ++i) {
        // Strict > keeps the first of equal tick counts.
        if (bank.ticks[i] > most) {
            most = bank.ticks[i];
            best = i;
        }
    }
    const uint32_t move = bank.move[best];
    bank.move[best] = 0;
    bank.ticks[best] = 0;
    --bank.left;
    return move;
}
