/*
 * Fills the Zobrist key table from an additive lagged-Fibonacci generator over 55 words of state.
 * init_zobrist restores the seed state and then draws two 32-bit words per key in side, class,
 * square order, so every run yields the same 768 keys.
 */
#include "board/zobrist.h"

#include "board/tables.h"

const uint32_t rng_seed[55] = {
    0x5414D5F4, 0xB3935330, 0xD0773E27, 0xAC62A182, 0x5DB20C92,
    0xC1E618AC, 0xD003926A, 0x171FA3B3, 0x9AD12101, 0x762172C1,
    0xBC5D9DC3, 0x07B72A70, 0x6E5AC890, 0xF7BE54D1, 0x0D6332FA,
    0x56BA8FBE, 0xEBA585EC, 0x571421C5, 0x96B3C079, 0x12EB9B92,
    0xC07C0978, 0x0700C5BD, 0x31A43513, 0x74EBA4AA, 0x4EC55DB5,
    0x2C91C2E9, 0x208771F6, 0x304EE204, 0x1E004673, 0xF3AC22F9,
    0xA8561FEB, 0xDED13435, 0xD03E7513, 0xDAE66BC2, 0x01C20BE1,
    0x46638997, 0xFB26CE62, 0x01F87FC3, 0xC0016099, 0x44429270,
    0xB04F4481, 0xF31B8AD7, 0x86DD7A46, 0x03E72091, 0x96A22589,
    0x74DCB7D4, 0x12D0FC03, 0x474A16E8, 0x2FF5717C, 0x54BDED92,
    0x783A9487, 0xE767978C, 0x3052D5CD, 0x16ECA191, 0x8EAF6D15,
};

uint32_t rng_state[55];
int32_t rng_j;
int32_t rng_k;
int32_t rng_reseed = 1;

uint64_t zobrist[2][6][64];

void seed_random() {
    for (int i = 0; i < 55; ++i) rng_state[i] = rng_seed[i];
    rng_j = 23;
    rng_k = 54;
}

// While rng_reseed is 1, the draw first restores the seed words and the indices 23 and 54, so it
// matches a draw made right after seed_random.
uint32_t next_random() {
    int j = rng_j;
    int k = rng_k;
    if (rng_reseed) {
        for (int i = 0; i < 55; ++i) rng_state[i] = rng_seed[i];
        rng_reseed = 0;
        j = 23;
        k = 54;
    }
    rng_state[k] += rng_state[j];   // unsigned: wraps modulo 2^32
    const uint32_t r = rng_state[k];
    // Both indices step down and wrap from 0 to 54, so they stay 31 apart modulo 55. From 23 and
    // 54 the next pair is 22 and 53.
    if (--j < 0) j = 54;
    if (--k < 0) k = 54;
    rng_j = j;
    rng_k = k;
    return r;
}

uint64_t next_random64() {
    const uint64_t lo = next_random();
    const uint64_t hi = next_random();
    return lo | (hi << 32);
}

void init_zobrist() {
    seed_random();
    for (int side = WHT; side <= BLK; ++side)
        for (int cls = PAWN; cls <= KING; ++cls)
            for (int sq = 0; sq < 64; ++sq)
                zobrist[side][cls][sq] = next_random64();
}
