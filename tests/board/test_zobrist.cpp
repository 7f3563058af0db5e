/*
 * Tests the lagged additive random generator and the Zobrist key table filled from its draws.
 * reference_draws computes the sequence directly from the recurrence, and next_random, the 64-bit
 * pairing of two draws, the reseed flag and the table layout are all compared with it or with
 * fixed draw values. Each fixture reruns init_tables, and the last test shows that a rebuild gives
 * the same table even when the generator was left mid-stream.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "board/tables.h"
#include "board/zobrist.h"

namespace test_zobrist {

namespace {

// The generator written the other way round: x(n) = x(n-55) + x(n-24)
// modulo 2^32, with x(-m) = rng_seed[m-1].
std::vector<uint32_t> reference_draws(int count) {
    std::vector<uint32_t> x(55 + count);
    // Index 55 - m holds x(-m), so x[54] is rng_seed[0] and x[0] is rng_seed[54].
    for (int m = 1; m <= 55; ++m) x[55 - m] = rng_seed[m - 1];
    // x[55+n-55] is x(n-55) and x[55+n-24] is x(n-24); uint32_t addition wraps, which gives the
    // modulo 2^32.
    for (int n = 0; n < count; ++n) x[55 + n] = x[55 + n - 55] + x[55 + n - 24];
    return std::vector<uint32_t>(x.begin() + 55, x.end());
}

class Zobrist : public ::testing::Test {
protected:
    void SetUp() override { init_tables(); }
};

TEST_F(Zobrist, GeneratorFollowsTheRecurrence) {
    const std::vector<uint32_t> ref = reference_draws(4000);
    // The first draw adds x(-55) = rng_seed[54] and x(-24) = rng_seed[23].
    EXPECT_EQ(ref[0], rng_seed[54] + rng_seed[23]);
    EXPECT_EQ(ref[1], rng_seed[53] + rng_seed[22]);
    seed_random();
    EXPECT_EQ(rng_j, 23);
    EXPECT_EQ(rng_k, 54);
    for (int n = 0; n < 4000; ++n) {
        ASSERT_EQ(next_random(), ref[n]) << "draw " << n + 1;
        // The two indexes must keep a distance of 31 = 55 - 24, modulo 55, after every draw.
        ASSERT_EQ((rng_k - rng_j + 55) % 55, 31);
    }
}

TEST_F(Zobrist, KnownDraws) {
    seed_random();
    EXPECT_EQ(next_random(), 0x039B11BFu);
    EXPECT_EQ(next_random(), 0x4890D6A4u);
    EXPECT_EQ(next_random(), 0x37539B8Au);
    for (int n = 4; n < 1536; ++n) next_random();
    EXPECT_EQ(next_random(), 0x9475361Bu);   // draw 1536
}

TEST_F(Zobrist, ReseedFlagRestartsFromTheSeedOnce) {
    // Whatever state the generator is in, a set flag makes the next draw
    // start over from the seed words, and clears the flag.
    seed_random();
    for (int n = 0; n < 100; ++n) next_random();
    rng_reseed = 1;
    EXPECT_EQ(next_random(), 0x039B11BFu);
    EXPECT_EQ(rng_reseed, 0);
    EXPECT_EQ(next_random(), 0x4890D6A4u);
}

TEST_F(Zobrist, Random64PutsTheFirstDrawLow) {
    seed_random();
    // The first draw forms the low 32 bits and the second the high 32 bits.
    EXPECT_EQ(next_random64(), 0x4890D6A4039B11BFull);
}

TEST_F(Zobrist, TableIsTheDrawsInSideClassSquareOrder) {
    EXPECT_EQ(zobrist[WHT][PAWN][SQ_A8], 0x4890D6A4039B11BFull);
    const std::vector<uint32_t> ref = reference_draws(1536);
    EXPECT_EQ(static_cast<uint32_t>(zobrist[BLK][KING][SQ_H1] >> 32), 0x9475361Bu);
    int i = 0;
    for (int side = WHT; side <= BLK; ++side)
        for (int cls = PAWN; cls <= KING; ++cls)
            for (int sq = 0; sq < 64; ++sq, ++i) {
                // Entry i takes draw 2i as its low half and 2i+1 as its high half; 2*6*64 = 768
                // entries use 1536 draws, so the last one, Black's king on h1, ends with draw
                // 1536.
                const uint64_t want = ref[2 * i] | (uint64_t{ref[2 * i + 1]} << 32);
                ASSERT_EQ(zobrist[side][cls][sq], want) << side << " " << cls << " " << sq;
            }
}

TEST_F(Zobrist, ThirtyTwoBitViewIsLowHalfFirst) {
    const std::vector<uint32_t> ref = reference_draws(1536);
    // zobrist32 reads the table as 32-bit words, low half first, so word w is draw w.
    for (int w = 0; w < 1536; ++w) ASSERT_EQ(zobrist32(w), ref[w]) << "word " << w;
    // Word side*384 + class*64 + square, as the second key indexes it, stays
    // within White's half of the table.
    EXPECT_EQ(zobrist32(WHT * 384 + PAWN * 64 + SQ_B8),
              static_cast<uint32_t>(zobrist[WHT][PAWN][SQ_A8] >> 32));
    EXPECT_EQ(zobrist32(BLK * 384 + KING * 64 + SQ_H1),
              static_cast<uint32_t>(zobrist[WHT][KING][SQ_H1] >> 32));
    EXPECT_EQ(zobrist32(BLK * 384 + PAWN * 64 + SQ_A8),
              static_cast<uint32_t>(zobrist[WHT][ROOK][SQ_A8]));
}

TEST_F(Zobrist, RebuildingGivesTheSameTable) {
    uint64_t saved[2][6][64];
    for (int s = 0; s < 2; ++s)
        for (int c = 0; c < 6; ++c)
            for (int q = 0; q < 64; ++q) saved[s][c][q] = zobrist[s][c][q];
    seed_random();
    for (int n = 0; n < 17; ++n) next_random();   // leave the generator mid-stream
    init_tables();
    for (int s = 0; s < 2; ++s)
        for (int c = 0; c < 6; ++c)
            for (int q = 0; q < 64; ++q) ASSERT_EQ(zobrist[s][c][q], saved[s][c][q]);
}

}  // namespace

}  // namespace test_zobrist
