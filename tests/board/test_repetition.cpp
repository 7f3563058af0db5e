// The repetition table: counting by side to move, the ply-dependent
// thresholds, full buckets, split counts, and the null move.

#include <gtest/gtest.h>

#include <cstring>

#include "board/make_unmake.h"
#include "board/move.h"
#include "board/position.h"
#include "board/repetition.h"
#include "board/tables.h"
#include "tests/support.h"

namespace test_repetition {

namespace {

position saved_pos;

uint32_t knight(const char* squares, int side) {
    return named_move(MK_S, squares, side);
}

const char* const START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

class Repetition : public ::testing::Test {
protected:
    void SetUp() override {
        init_test_tables();
        ASSERT_TRUE(set_fen(START));
    }
    rep_slot* bucket(int side, uint32_t key) { return pos.rep_table[side][key & REP_MASK]; }
    // Four knight moves that return to the position they start from.
    void knight_cycle(bool as_game_moves) {
        const uint32_t moves[4] = {knight("g1f3", WHT), knight("g8f6", BLK), knight("f3g1", WHT),
                                   knight("f6g8", BLK)};
        for (uint32_t m : moves) {
            make_tab[MK_S](m);
            if (as_game_moves) pos.ply = 1;   // game moves are all made at ply 1
        }
    }
};

TEST_F(Repetition, NewGameCountsNothingLoadCountsTheRoot) {
    for (int s = 0; s < 2; ++s)
        for (int b = 0; b < REP_BUCKETS; ++b)
            for (int k = 0; k < REP_SLOTS; ++k) ASSERT_EQ(pos.rep_table[s][b][k].count, 0u);
    rep_add();
    const rep_slot* b = bucket(WHT, pos.hk2);
    EXPECT_EQ(b[0].key, pos.hk2);
    EXPECT_EQ(b[0].count, 1u);
    EXPECT_EQ(bucket(BLK, pos.hk2)[0].count, 0u);
    EXPECT_EQ(pos.flags & F_rep, 0u);
}

// Game moves (made at ply 1, so tested at ply 2) need a third occurrence.
TEST_F(Repetition, GameMovesNeedAThirdOccurrence) {
    rep_add();   // the loaded root
    knight_cycle(true);
    EXPECT_EQ(bucket(WHT, pos.hk2)[0].count, 2u);
    EXPECT_EQ(pos.flags & F_rep, 0u);
    knight_cycle(true);
    EXPECT_EQ(bucket(WHT, pos.hk2)[0].count, 3u);
    EXPECT_NE(pos.flags & F_rep, 0u);
}

// Inside the search the second occurrence is a repetition, and F_rep stays in
// every position below it until an unmake restores the flags.
TEST_F(Repetition, SearchNeedsASecondOccurrence) {
    rep_add();
    std::memcpy(static_cast<void*>(&saved_pos), &pos, sizeof pos);
    knight_cycle(false);
    EXPECT_EQ(pos.ply, 5);
    EXPECT_NE(pos.flags & F_rep, 0u);
    make_tab[MK_P](named_move(MK_P, "e2e4", WHT));
    EXPECT_NE(pos.flags & F_rep, 0u);
    unmake_tab[MK_P]();
    EXPECT_NE(pos.flags & F_rep, 0u);
    for (int i = 0; i < 4; ++i) unmake_tab[MK_S]();
    EXPECT_EQ(pos.flags & F_rep, 0u);
    EXPECT_EQ(compare_board_state(saved_pos, pos), "");
}

TEST_F(Repetition, ThresholdsByPly) {
    struct {
        int ply;
        uint32_t counts_before;
        bool rep;
    } rows[] = {
        {1, 1, false}, {1, 2, true},  {2, 1, false}, {2, 2, true},
        {3, 0, false}, {3, 1, true},  {47, 1, true}, {48, 0, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.ply);
        ASSERT_TRUE(set_fen(START));
        pos.ply = r.ply;
        for (uint32_t i = 0; i < r.counts_before; ++i) rep_add();
        pos.flags &= ~F_rep;
        rep_add();
        EXPECT_EQ(bucket(WHT, pos.hk2)[0].count, r.counts_before + 1);
        EXPECT_EQ((pos.flags & F_rep) != 0, r.rep);
    }
}

// Six other positions in the bucket: the seventh is neither counted nor ever
// a repetition, and taking it out finds nothing.
TEST_F(Repetition, SeventhKeyInAFullBucket) {
    const uint32_t key = pos.hk2;
    rep_slot* b = bucket(WHT, key);
    for (int i = 0; i < REP_SLOTS; ++i) {
        b[i].key = (key & REP_MASK) | (static_cast<uint32_t>(i + 1) << 12);
        if (b[i].key == key) b[i].key ^= 1u << 30;
        b[i].count = 1;
    }
    std::memcpy(static_cast<void*>(&saved_pos), &pos, sizeof pos);
    pos.ply = 5;
    for (int i = 0; i < 3; ++i) rep_add();
    EXPECT_EQ(pos.flags & F_rep, 0u);
    pos.ply = 1;
    pos.stm = BLK;   // rep_remove takes from the table of 1 - stm
    rep_remove();
    pos.stm = WHT;
    EXPECT_EQ(compare_board_state(saved_pos, pos), "");

    // The same through make and unmake: the knight cycle's position is full.
    rep_slot* start_bucket = bucket(WHT, key);
    knight_cycle(false);
    EXPECT_EQ(pos.flags & F_rep, 0u);
    for (int i = 0; i < REP_SLOTS; ++i) EXPECT_EQ(start_bucket[i].count, 1u);
    for (int i = 0; i < 4; ++i) unmake_tab[MK_S]();
    EXPECT_EQ(compare_board_state(saved_pos, pos), "");
}

// A free slot ahead of the key: rep_remove passes over it; rep_add takes it
// and so splits the key's count over two slots.
TEST_F(Repetition, FreeSlotAheadOfTheKey) {
    const uint32_t key = pos.hk2;
    rep_slot* b = bucket(WHT, key);
    b[1].key = key;
    b[1].count = 2;
    pos.ply = 5;
    pos.stm = BLK;
    rep_remove();
    EXPECT_EQ(b[0].count, 0u);
    EXPECT_EQ(b[1].key, key);
    EXPECT_EQ(b[1].count, 1u);

    // A second count goes into the free slot 0 and is tested on its own.
    pos.stm = WHT;
    rep_add();
    EXPECT_EQ(b[0].key, key);
    EXPECT_EQ(b[0].count, 1u);
    EXPECT_EQ(b[1].count, 1u);
    EXPECT_EQ(pos.flags & F_rep, 0u);

    // Removal takes the first slot holding the key; an emptied slot is free.
    pos.stm = BLK;
    rep_remove();
    EXPECT_EQ(b[0].key, 0u);
    EXPECT_EQ(b[0].count, 0u);
    EXPECT_EQ(b[1].count, 1u);
    rep_remove();
    EXPECT_EQ(b[1].key, 0u);
    EXPECT_EQ(b[1].count, 0u);

    // A key that is not there changes nothing.
    std::memcpy(static_cast<void*>(&saved_pos), &pos, sizeof pos);
    rep_remove();
    EXPECT_EQ(compare_board_state(saved_pos, pos), "");
}

// The null move's position is counted under the other side to move: the same
// key under White and under Black are two positions.
TEST_F(Repetition, NullMoveCountsUnderTheOtherSide) {
    const uint32_t key = pos.hk2;
    rep_add();
    pos.ply = 3;
    std::memcpy(static_cast<void*>(&saved_pos), &pos, sizeof pos);
    make_tab[MK_NULL](MV_NULL_W);
    EXPECT_EQ(pos.hk2, key);
    EXPECT_EQ(bucket(BLK, key)[0].key, key);
    EXPECT_EQ(bucket(BLK, key)[0].count, 1u);
    EXPECT_EQ(bucket(WHT, key)[0].count, 1u);
    EXPECT_EQ(pos.flags & F_rep, 0u);
    // Black's null move returns to White's position: its second occurrence.
    make_tab[MK_NULL](MV_NULL_B);
    EXPECT_EQ(bucket(WHT, key)[0].count, 2u);
    EXPECT_NE(pos.flags & F_rep, 0u);
    unmake_tab[MK_NULL]();
    unmake_tab[MK_NULL]();
    EXPECT_EQ(compare_board_state(saved_pos, pos), "");
}

// A position whose hk2 is 0 is counted like any other: its slot is not taken
// for free, and no count of another position is disturbed.
TEST_F(Repetition, KeyZeroIsNotAFreeSlot) {
    pos.hk2 = 0;
    pos.ply = 5;
    rep_add();
    rep_slot* b = pos.rep_table[WHT][0];
    EXPECT_EQ(b[0].key, 0u);
    EXPECT_EQ(b[0].count, 1u);
    EXPECT_EQ(pos.flags & F_rep, 0u);

    // Another position of bucket 0 goes behind it.
    pos.hk2 = 1u << 10;
    rep_add();
    EXPECT_EQ(b[1].key, 1u << 10);
    EXPECT_EQ(b[1].count, 1u);
    EXPECT_EQ(b[0].count, 1u);

    pos.hk2 = 0;
    rep_add();
    EXPECT_EQ(b[0].count, 2u);
    EXPECT_NE(pos.flags & F_rep, 0u);

    pos.stm = BLK;
    rep_remove();
    rep_remove();
    EXPECT_EQ(b[0].count, 0u);
    // Nothing left to take: the free slot is not lowered below 0, and the
    // other position keeps its count.
    rep_remove();
    EXPECT_EQ(b[0].count, 0u);
    EXPECT_EQ(b[1].count, 1u);
    EXPECT_EQ(b[1].key, 1u << 10);
}

}  // namespace

}  // namespace test_repetition
