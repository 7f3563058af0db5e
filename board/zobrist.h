#pragma once
// Zobrist keys and the lagged-Fibonacci generator that fills them.
// The seed words, the lags and the draw order are fixed: the opening book's
// files store keys built from these very terms.
#include <cstdint>
#include <cstring>

extern const uint32_t rng_seed[55];
extern uint32_t rng_state[55];
extern int32_t rng_j;        // lagging index
extern int32_t rng_k;        // leading index
extern int32_t rng_reseed;   // 1 at start: the next draw restarts from the seed

// [side][piece class][square]
extern uint64_t zobrist[2][6][64];

// The table seen as 1536 32-bit words: word 2i is the low half and word
// 2i + 1 the high half of the i-th 64-bit entry ([side][class][square] order),
// whatever the host's byte order. On a little-endian host that is a plain
// 4-byte load from the table's memory, which make and the search's key
// look-ahead read on every move.
inline uint32_t zobrist32(int word) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    uint32_t w;
    std::memcpy(&w, reinterpret_cast<const unsigned char*>(zobrist) + 4 * word, 4);
    return w;
#else
    const int e = word >> 1;               // entry 0..767
    const int side = e >= 384 ? 1 : 0;
    const int rem = e - side * 384;
    const uint64_t v = zobrist[side][rem >> 6][rem & 63];
    return (word & 1) ? static_cast<uint32_t>(v >> 32) : static_cast<uint32_t>(v);
#endif
}

void seed_random();
uint32_t next_random();
uint64_t next_random64();   // first draw in the low half, second in the high half
void init_zobrist();        // called by init_tables() only
