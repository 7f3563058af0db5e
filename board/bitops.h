#pragma once
// Bit-walk helpers: the lowest and highest square of a bitboard and
// population counts.
// Both rest on two 64 K-entry byte tables that init_tables() fills.
#include <cstdint>

// Index (0..15) of the highest set bit of a 16-bit value; 64 for 0.
extern uint8_t msb16[65536];
// Number of set bits of a 16-bit value.
extern uint8_t popcnt16[65536];

// Lowest square of a non-empty bitboard, the table way: isolate the lowest
// bit, then look up the first non-zero 16-bit chunk, adding 16 per chunk
// below it. Kept as the reference form of lowest_sq().
inline int lowest_sq_table(uint64_t b) {
    const uint64_t x = b & (0 - b);
    if (x & 0xFFFFull) return msb16[x & 0xFFFF];
    if (x & 0xFFFF0000ull) return msb16[(x >> 16) & 0xFFFF] + 16;
    if (x & 0xFFFF00000000ull) return msb16[(x >> 32) & 0xFFFF] + 32;
    return msb16[(x >> 48) & 0xFFFF] + 48;
}

// Lowest square of a non-empty bitboard (b != 0). Same result as
// lowest_sq_table(); a single instruction on the hot paths.
inline int lowest_sq(uint64_t b) {
    return __builtin_ctzll(b);
}

// Highest square of a non-empty bitboard (b != 0), for walks from the
// high end.
inline int highest_sq(uint64_t b) {
    return 63 - __builtin_clzll(b);
}

// The bitboard without its lowest set bit.
inline uint64_t clear_lowest(uint64_t b) {
    return b & (b - 1);
}

// Number of set bits of a bitboard, through popcnt16 per 16-bit chunk.
inline int popcnt64(uint64_t b) {
    return popcnt16[b & 0xFFFF] + popcnt16[(b >> 16) & 0xFFFF] +
           popcnt16[(b >> 32) & 0xFFFF] + popcnt16[b >> 48];
}
