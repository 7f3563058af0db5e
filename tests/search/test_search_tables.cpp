// The search's learning tables and their upkeep between searches: ageing
// the transposition table, aux_table, history, killers, extension amounts,
// the material-swing classes and the long-clock test.

#include <gtest/gtest.h>

#include <cstring>

#include "board/move.h"
#include "board/position.h"
#include "platform/random.h"
#include "search/extensions.h"
#include "search/hash_tables.h"
#include "search/history.h"
#include "search/killers.h"
#include "search/search_control.h"
#include "search/search_stats.h"
#include "search/table_upkeep.h"
#include "search/transposition_table.h"
#include "tests/support.h"

namespace test_search_tables {

namespace {

// Scans bytes to check that a clear or an ageing left a region empty; it stops at the first
// non-zero byte, and a range of length 0 counts as all zero.
bool all_zero(const unsigned char* p, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (p[i] != 0) return false;
    return true;
}

// ---- age_ht ----------------------------------------------------------------

// An entry no store renews goes 0x10, 0x30, 0x70 and is emptied by the
// fourth ageing; marks of held slots are released, in the last slot a probe
// can reach (ht_entries + 2) as well; the slot behind that is not the table's.
TEST(TableUpkeep, AgeHtWalksEveryReachableSlot) {
    // ht_entries is read back after this allocation, so last and slots follow whatever size it set
    // rather than a fixed 16.
    alloc_small_hash_tables(16);
    const int last = ht_entries + 2;
    ht_entry e{};
    e.key_lo = 0x1234;
    e.flags = NODE_SCOUT | HT_LOWER | HT_INUSE;
    e.move = 0x4C30D5;
    // There are two live entries, one at an inner slot and one at the last reachable slot, so the
    // counters below expect 2 in one age class and every other walked slot empty.
    ht_write(ht_slot(3), e);
    e.flags = NODE_PV | HT_EXACT | HT_INUSE;
    ht_write(ht_slot(static_cast<uint32_t>(last)), e);
    // The slot past the walked range is filled with 0xEE and checked after every ageing; a walk
    // one slot too long would change it.
    unsigned char* beyond = ht_slot(static_cast<uint32_t>(last + 1));
    std::memset(beyond, 0xEE, HT_ENTRY_SIZE);
    // This counts slots 0 to ht_entries + 2 inclusive: the empty count is slots - 2 while both
    // entries live, and slots once they are gone.
    const int slots = ht_entries + 3;

    struct step {
        uint16_t age;
        uint32_t current, old, older, oldest, empty;
    };
    // Ageings one to three move both entries through the current, old and older counts, with age
    // bits 0x10, 0x30 and 0x70. The fourth counts them as oldest yet leaves their slots zeroed, so
    // an entry is counted before it is emptied. The fifth finds every slot empty.
    const step steps[] = {
        {0x10, 2, 0, 0, 0, static_cast<uint32_t>(slots - 2)},
        {0x30, 0, 2, 0, 0, static_cast<uint32_t>(slots - 2)},
        {0x70, 0, 0, 2, 0, static_cast<uint32_t>(slots - 2)},
        {0x00, 0, 0, 0, 2, static_cast<uint32_t>(slots - 2)},
        {0x00, 0, 0, 0, 0, static_cast<uint32_t>(slots)},
    };
    int n = 0;
    for (const step& s : steps) {
        SCOPED_TRACE(++n);
        // Cleared before each call so that each row holds the counts of that one ageing alone.
        clear_search_stats();
        age_ht();
        EXPECT_EQ(stats.ht_current, s.current);
        EXPECT_EQ(stats.ht_old, s.old);
        EXPECT_EQ(stats.ht_older, s.older);
        EXPECT_EQ(stats.ht_oldest, s.oldest);
        EXPECT_EQ(stats.ht_empty, s.empty);
        if (s.age != 0) {
            // The expected flags keep the node kind and the bound but not HT_INUSE, which both
            // written entries had. The first ageing already drops it, while the move survives.
            EXPECT_EQ(ht_flags(ht_slot(3)), NODE_SCOUT | HT_LOWER | s.age);
            EXPECT_EQ(ht_flags(ht_slot(static_cast<uint32_t>(last))), NODE_PV | HT_EXACT | s.age);
            EXPECT_EQ(ht_read(ht_slot(3)).move, 0x4C30D5u);
        } else {
            EXPECT_TRUE(all_zero(ht_slot(3), HT_ENTRY_SIZE));
            EXPECT_TRUE(all_zero(ht_slot(static_cast<uint32_t>(last)), HT_ENTRY_SIZE));
        }
        for (int i = 0; i < HT_ENTRY_SIZE; ++i) EXPECT_EQ(beyond[i], 0xEE);
    }
}

// pht_usage is a count of used pawn entries, set afresh by every ageing.
TEST(TableUpkeep, AgeHtSetsPhtUsage) {
    alloc_small_hash_tables(16);
    // Only the first word of a pawn entry decides whether it is used. A non-zero byte at offset 3
    // marks entry 3 used, while entry 5's non-zero byte at offset 4 leaves it unused.
    pht[0] = 1;                       // key word not 0
    pht[3 * PHT_ENTRY_SIZE + 3] = 1;  // its high byte
    pht[5 * PHT_ENTRY_SIZE + 4] = 9;  // a later word only: unused
    // Preset to 99 so the reads below show the count is replaced, not added to. A second ageing
    // gives 2 again, so pawn entries are not aged away.
    stats.pht_usage = 99;
    age_ht();
    EXPECT_EQ(stats.pht_usage, 2u);
    age_ht();
    EXPECT_EQ(stats.pht_usage, 2u);
}

// A store renews an entry: its age starts again.
TEST(TableUpkeep, StoreRenewsAnAgedEntry) {
    alloc_small_hash_tables(16);
    SET_FEN("4k3/pppp4/8/8/8/8/PPPP4/4K3 w - - 0 1");
    pos.ply = 3;
    int result = 0;
    unsigned char* slot = ht_probe(NODE_SCOUT, result);
    ht_store(slot, NODE_SCOUT, 10, result, 0, 0, 50);
    age_ht();
    age_ht();
    age_ht();
    // Three ageings bring the entry to 0x70, the last age before a fourth ageing empties it, as
    // the walk test shows.
    EXPECT_EQ(ht_flags(slot) & 0x70, 0x70);
    slot = ht_probe(NODE_SCOUT, result);
    // The second store passes the probe result with HTR_STORE set. One ageing after it gives the
    // first age and the exact bound, where the unrenewed entry would have been emptied.
    ht_store(slot, NODE_SCOUT, 10, result | HTR_STORE, 0, 0, 50);
    age_ht();
    EXPECT_EQ(ht_flags(slot), NODE_SCOUT | HT_EXACT | HT_AGE_1);
}

// ---- aux_table ---------------------------------------------------------------

TEST(TableUpkeep, StaleAuxTableRewritesTheTwoWords) {
    alloc_small_hash_tables(16);
    unsigned char* first = aux_table;
    for (int i = 0; i < AUX_ENTRY_SIZE; ++i) first[i] = static_cast<unsigned char>(0x10 + i);
    // Words are little-endian: bytes 12 and 13 hold 0x1235, and bytes 14 and 15 hold 0xABCD.
    first[12] = 0x35;  // 0x1235
    first[13] = 0x12;
    first[14] = 0xCD;  // 0xABCD
    first[15] = 0xAB;
    // The last entry checks that the rewrite runs to the end of the table.
    unsigned char* last = aux_table + static_cast<size_t>(aux_entries - 1) * AUX_ENTRY_SIZE;

    stale_aux_table();
    // As a worked case, 0x1235 becomes 0x8301 and 0xABCD becomes 0xABCE, while bytes 0 to 11 stay
    // as they were.
    const unsigned char expected[AUX_ENTRY_SIZE] = {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17,
                                                    0x18, 0x19, 0x1A, 0x1B, 0x01, 0x83, 0xCE, 0xAB};
    EXPECT_EQ(std::memcmp(first, expected, AUX_ENTRY_SIZE), 0);
    // An entry of zeros gets 0x8300 in the first word and 0x0002 in the second.
    const unsigned char from_zero[AUX_ENTRY_SIZE] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x83, 0x02, 0x00};
    EXPECT_EQ(std::memcmp(last, from_zero, AUX_ENTRY_SIZE), 0);
}

// ---- whole-table clears ------------------------------------------------------

TEST(TableUpkeep, WholeTableClears) {
    alloc_small_hash_tables(16);
    // This is the range age_ht walks, three slots past ht_entries. The memset reaches one slot
    // further, so the check below can show that clear_ht stops there.
    const size_t ht_bytes = static_cast<size_t>(ht_entries + 3) * HT_ENTRY_SIZE;
    std::memset(ht, 0xFF, ht_bytes + HT_ENTRY_SIZE);
    clear_ht();
    EXPECT_TRUE(all_zero(ht, ht_bytes));
    EXPECT_EQ(ht[ht_bytes], 0xFF);  // the first slot no probe reaches

    const size_t aux_bytes = static_cast<size_t>(aux_entries) * AUX_ENTRY_SIZE;
    std::memset(aux_table, 0x77, aux_bytes);
    clear_aux_table();
    EXPECT_TRUE(all_zero(aux_table, aux_bytes));

    std::memset(history, 0x33, sizeof history);
    clear_history();
    EXPECT_TRUE(all_zero(reinterpret_cast<unsigned char*>(history), sizeof history));

    std::memset(killers, 0x44, sizeof killers);
    // The slot indices are set to 2 so that clear_all_killers is seen to reset the rotation as
    // well as the moves.
    std::memset(killer_slot, 2, sizeof killer_slot);
    clear_all_killers();
    EXPECT_TRUE(all_zero(reinterpret_cast<unsigned char*>(killers), sizeof killers));
    EXPECT_TRUE(all_zero(killer_slot, sizeof killer_slot));
}

// ---- killers ------------------------------------------------------------------

class Killers : public ::testing::Test {
protected:
    void SetUp() override {
        clear_all_killers();
        // update_killers refuses a move at a ply whose check word is set, so every test starts
        // with no ply in check.
        std::memset(pos.incheck, 0, sizeof pos.incheck);
    }
};

TEST_F(Killers, SlotsRotateAndRepeatsStay) {
    const uint32_t a = named_move(MK_S, "g1f3", 0);
    // b carries MV_DOUBT and a top-byte value, so the repeat below with other ordering bits can be
    // told apart from it.
    const uint32_t b = named_move(MK_PUSH, "e2e4", 0) | MV_DOUBT | (7u << 24);
    const uint32_t c = named_move(MK_G, "f1c4", 0);
    const uint32_t d = named_move(MK_W, "h1g1", 0);
    // killer_slot is the next slot to write, modulo 3: a goes to 0, b to 1 and c to 2, and the
    // slot wraps to 0. So d replaces a, and the slot moves to 1.
    update_killers(5, a);
    update_killers(5, b);
    EXPECT_EQ(killer_slot[5], 2);
    // The same move with other ordering bits is no new killer.
    update_killers(5, (b & MV_IDENT) | MV_GOOD);
    EXPECT_EQ(killer_slot[5], 2);
    // The repeat left b as first stored, its own ordering bits included.
    EXPECT_EQ(killers[5][1], b);
    update_killers(5, c);
    EXPECT_EQ(killer_slot[5], 0);
    update_killers(5, d);
    EXPECT_EQ(killers[5][0], d);
    EXPECT_EQ(killers[5][1], b);
    EXPECT_EQ(killers[5][2], c);
    EXPECT_EQ(killer_slot[5], 1);
    for (int p = 0; p < MAX_PLY; ++p) {
        if (p == 5) continue;
        EXPECT_EQ(killers[p][0] | killers[p][1] | killers[p][2] | killer_slot[p], 0u) << p;
    }
}

TEST_F(Killers, NoneForCapturesChecksOrTheNullMove) {
    struct refused {
        const char* what;
        uint32_t move;
        bool in_check;
    };
    const refused cases[] = {
        {"capture", named_move(MK_SxP, "f3e5", 0) | MV_CAPT, false},
        {"promotion with its capture bit", named_move(MK_PH, "a7a8", 0) | MV_CAPT, false},
        {"null move", MV_NULL_W, false},
        {"Black null move", MV_NULL_B, false},
        {"quiet move at a ply in check", named_move(MK_K, "e1f1", 0), true},
    };
    for (const refused& r : cases) {
        SCOPED_TRACE(r.what);
        pos.incheck[6] = r.in_check ? 1 : 0;
        update_killers(6, r.move);
        // A refused move writes nothing and leaves the slot at 0.
        EXPECT_EQ(killers[6][0], 0u);
        EXPECT_EQ(killer_slot[6], 0);
    }
    // Only the ply's own check word counts.
    pos.incheck[6] = 0;
    pos.incheck[7] = 1;
    update_killers(6, named_move(MK_K, "e1f1", 0));
    EXPECT_EQ(killer_slot[6], 1);
}

TEST_F(Killers, ShiftAndClear) {
    for (int p = 0; p < MAX_PLY; ++p) {
        // The value 100 * ply + slot + 1 makes each killer name its origin; for example, 301 is
        // ply 3, slot 0.
        for (int k = 0; k < KILLERS_PER_PLY; ++k) killers[p][k] = static_cast<uint32_t>(100 * p + k + 1);
        killer_slot[p] = static_cast<uint8_t>(p % 3);
    }
    shift_killers();
    EXPECT_EQ(killers[0][0], 1u);  // ply 0 stays
    // shift_killers moves every ply from 1 to 45 up by two plies, so ply 1 gets 301 from ply 3.
    // Ply 0 and the plies from 46 keep theirs, and the rotation slots are not moved.
    for (int p = 1; p <= 45; ++p)
        for (int k = 0; k < KILLERS_PER_PLY; ++k)
            EXPECT_EQ(killers[p][k], static_cast<uint32_t>(100 * (p + 2) + k + 1)) << p;
    for (int p = 46; p < MAX_PLY; ++p)
        for (int k = 0; k < KILLERS_PER_PLY; ++k) EXPECT_EQ(killers[p][k], static_cast<uint32_t>(100 * p + k + 1));
    for (int p = 0; p < MAX_PLY; ++p) EXPECT_EQ(killer_slot[p], p % 3);

    // clear_killers keeps plies 0 and 1 and zeroes the moves and slots from ply 2 on.
    clear_killers();
    EXPECT_EQ(killers[0][2], 3u);
    EXPECT_EQ(killers[1][0], 301u);  // ply 1 keeps what it took from ply 3
    EXPECT_EQ(killer_slot[1], 1);
    EXPECT_TRUE(all_zero(reinterpret_cast<unsigned char*>(killers[2]), sizeof killers[0] * (MAX_PLY - 2)));
    EXPECT_TRUE(all_zero(killer_slot + 2, MAX_PLY - 2));
}

// ---- history -----------------------------------------------------------------

TEST(History, UpdateAmounts) {
    struct update_case {
        const char* what;
        int ply;
        int shift;
        uint32_t extra_bits;
        uint32_t bank0, bank1;
    };
    // Iteration 9: bank 0 up to ply 4, bank 1 from ply 5.
    const update_case cases[] = {
        {"ply 1", 1, 0, 0, 2000, 39},
        {"ply 6", 6, 0, 0, 40, 250},
        {"ply 6 after a re-search cutoff", 6, 1, 0, 19, 124},
        {"ply 9, the last nominal ply: still doubled", 9, 0, 0, 15, 16},
        {"ply 10, past the nominal depth", 10, 0, 0, 0, 1},
        {"ply 12, nothing left", 12, 0, 0, 0, 0},
        {"ordering bits that do not matter", 1, 0, MV_DOUBT | MV_CHECK | (200u << 24), 2000, 39},
        {"sound quiet move", 1, 0, MV_GOOD, 0, 0},
        {"losing quiet move", 1, 0, MV_BAD, 0, 0},
        {"capture", 1, 0, MV_CAPT, 0, 0},
    };
    // The amounts depend on the ply against iter_depth 9: ply 9 still gets 15 and 16, ply 10 gets
    // only 1 in bank 1, and ply 12 gets nothing.
    iter_depth = 9;
    for (int side = 0; side < 2; ++side) {
        for (const update_case& c : cases) {
            SCOPED_TRACE(c.what);
            clear_history();
            pos.ply = c.ply;
            pos.stm = side;
            const uint32_t move = named_move(MK_PUSH, side ? "e7e5" : "e2e4", side) | c.extra_bits;
            // Each cell is indexed by from + 64 * to, so a double push for each side picks one
            // cell per bank.
            const int i = static_cast<int>(mv_from(move) + 64 * mv_to(move));
            // With shift 1, the ply-6 amounts fall from 40 and 250 to 19 and 124. MV_GOOD, MV_BAD
            // and MV_CAPT moves get nothing, while MV_DOUBT, MV_CHECK and the top byte change
            // nothing.
            update_history(move, c.shift);
            EXPECT_EQ(history[side][0][i], c.bank0);
            EXPECT_EQ(history[side][1][i], c.bank1);
            // Zeroing the two expected cells and then finding the whole array zero shows the
            // update touched nothing else, neither other squares nor the other side.
            history[side][0][i] = 0;
            history[side][1][i] = 0;
            EXPECT_TRUE(all_zero(reinterpret_cast<unsigned char*>(history), sizeof history));
        }
    }
}

// The side to move's counters are quartered, the other side's halved, after
// their sums and maxima went into the statistics.
TEST(History, Ageing) {
    clear_history();
    clear_search_stats();
    pos.stm = 1;
    history[1][0][10] = 1003;
    history[1][1][4095] = 0xFFFFFFFFu;
    history[0][0][10] = 7;
    history[0][1][0] = 900;
    age_history();
    // The shifts are integer ones: 1003 / 4 gives 250, and 7 / 2 gives 3.
    EXPECT_EQ(history[1][0][10], 250u);
    EXPECT_EQ(history[1][1][4095], 0x3FFFFFFFu);
    EXPECT_EQ(history[0][0][10], 3u);
    EXPECT_EQ(history[0][1][0], 450u);
    // The sums and maxima are taken before the shifts, from 1003, 0xFFFFFFFF, 7 and 900. The avg
    // fields hold those 32-bit sums, for example 7 + 900 = 907 for the other side.
    EXPECT_EQ(stats.hist_w_max, 0xFFFFFFFFu);
    EXPECT_EQ(stats.hist_w_avg, 1002u);  // 1003 + 0xFFFFFFFF, modulo 2^32
    EXPECT_EQ(stats.hist_b_max, 900u);
    EXPECT_EQ(stats.hist_b_avg, 907u);
}

// ---- extension amounts ---------------------------------------------------------

TEST(Extensions, AmountsByPercentage) {
    struct amounts {
        double pct;
        int32_t a[EXT_AMOUNTS];
    };
    // The rows fit base * (100 - pct) / 100 rounded up. At 9%, 160 gives 145.6 and is stored as
    // 146, and 128 gives 116.48 and is stored as 117.
    const amounts rows[] = {
        {0, {128, 160, 144, 128, 160, 144, 128, 64, 128, 192, 160}},
        {9, {117, 146, 132, 117, 146, 132, 117, 59, 117, 175, 146}},
        {18, {105, 132, 119, 105, 132, 119, 105, 53, 105, 158, 132}},
        {36, {82, 103, 93, 82, 103, 93, 82, 41, 82, 123, 103}},
    };
    for (const amounts& r : rows) {
        SCOPED_TRACE(r.pct);
        set_extension_amounts(r.pct);
        for (int i = 0; i < EXT_AMOUNTS; ++i) EXPECT_EQ(ext_amount[i], r.a[i]) << i;
    }
}

TEST(Extensions, ScaleByIterationDepth) {
    const struct {
        int depth;
        double pct;
    } rows[] = {{0, 0}, {8, 0}, {9, 9}, {10, 18}, {11, 27}, {12, 32}, {16, 32},
                {17, 36}, {30, 36}, {31, 0}, {38, 0}, {39, 10}};
    for (const auto& r : rows) EXPECT_EQ(ext_scale_pct[r.depth], r.pct) << r.depth;
    // Depth 10 selects 18%, whose row gives 132 at index 4. Depth 17 selects 36%, whose row gives
    // 123 at index 9.
    select_extension_scale(10);
    EXPECT_EQ(ext_amount[4], 132);  // a first check at iteration 10
    select_extension_scale(17);
    EXPECT_EQ(ext_amount[9], 123);
}

// Depths outside 4-7 draw one number from the run-time generator, so the
// book's later draws depend on it.
TEST(Extensions, ScaleDrawsOnlyOutsideDepthsFourToSeven) {
    rt_srand(4242);
    const int first = rt_rand();
    const int second = rt_rand();
    // The generator is reseeded before each depth. If the next draw after select_extension_scale
    // equals the first draw, it drew nothing; if it equals the second, it drew exactly one.
    for (int depth = 2; depth <= 9; ++depth) {
        SCOPED_TRACE(depth);
        rt_srand(4242);
        select_extension_scale(depth);
        EXPECT_EQ(rt_rand(), depth >= 4 && depth <= 7 ? first : second);
    }
}

// ---- material swing --------------------------------------------------------------

TEST(Extensions, MaterialSwingClass) {
    std::memset(pos.move_see, 0, sizeof pos.move_see);
    std::memset(pos.incheck, 0, sizeof pos.incheck);
    std::memset(pos.crntmv, 0, sizeof pos.crntmv);
    // 400 is the reference for the material cases. For White, 100 is 300 below it and gives class
    // 2, while 300 is 200 below and gives 1. For Black, 700 and 600 mirror these above it.
    pos.root_material = 400;

    struct swing_case {
        const char* what;
        int ply, stm;
        int see1, see2;
        bool checked_at_2, root_capture;
        int material;
        int expected;
    };
    const swing_case cases[] = {
        {"White: the root move won", 3, 0, 0, 0, true, true, 0, 0},
        {"White: lost, then a check", 3, 0, -200, 0, true, false, 300, 1},
        {"White: lost, then a check, 300 down", 3, 0, -200, 0, true, false, 100, 2},
        {"White: lost, no check, quiet root move", 3, 0, -200, -600, false, false, 100, 0},
        {"White: lost capture, down on the root", 3, 0, -200, 600, false, true, 399, 1},
        {"White: lost capture, reply gave back no more", 3, 0, -200, 200, false, true, 400, 1},
        {"White: lost capture, reply gave back more", 3, 0, -200, 201, false, true, 400, 0},
        {"Black: the root move won", 3, 1, 0, 0, true, true, 0, 0},
        {"Black: lost, then a check", 3, 1, 200, 0, true, false, 600, 1},
        {"Black: lost, then a check, 300 down", 3, 1, 200, 0, true, false, 700, 2},
        {"Black: lost capture, down on the root", 3, 1, 200, -600, false, true, 401, 1},
        {"Black: lost capture, reply gave back no more", 3, 1, 200, -200, false, true, 400, 1},
        {"Black: lost capture, reply gave back more", 3, 1, 200, -201, false, true, 400, 0},
        {"not at ply 4", 4, 0, -200, 0, true, false, 100, 0},
    };
    for (const swing_case& c : cases) {
        SCOPED_TRACE(c.what);
        // The last case gives ply 4 the inputs that give 2 at ply 3, and it gets 0.
        pos.ply = c.ply;
        pos.stm = c.stm;
        pos.move_see[1] = c.see1;
        pos.move_see[2] = c.see2;
        pos.incheck[2] = c.checked_at_2 ? 1 : 0;
        pos.crntmv[1] = c.root_capture ? named_move(MK_SxP, "f3e5", c.stm) | MV_CAPT : named_move(MK_S, "g1f3", c.stm);
        pos.material = c.material;
        // At material 400, -200 followed by 200 keeps class 1, while -200 followed by 201 drops it
        // to 0. At 399, below the root, a reply of 600 still gives 1.
        EXPECT_EQ(material_swing_class(0), c.expected);
        // Mode 1 gives 1 in every one of these cases.
        EXPECT_EQ(material_swing_class(1), 1);
    }

    // At ply 6, mode 2 is tested: -100 followed by 50 gives 0. With -100 followed by 100, the
    // material decides: 699 gives 1, and 700, 300 from the root's 400, gives 2. Mode 3 gives 0.
    pos.ply = 6;
    pos.move_see[4] = -100;
    pos.move_see[5] = 50;  // -100 < -50
    EXPECT_EQ(material_swing_class(2), 0);
    pos.move_see[5] = 100;
    pos.material = 699;
    EXPECT_EQ(material_swing_class(2), 1);
    pos.material = 700;
    EXPECT_EQ(material_swing_class(2), 2);
    EXPECT_EQ(material_swing_class(3), 0);
}

// ---- clock -----------------------------------------------------------------------

TEST(SearchControl, ClockIsLongAbove24000) {
    EXPECT_EQ(st_seconds, 600);
    clock_cs = 24000;
    // The bound is strict: 24000 is not long, but 24001 is.
    EXPECT_EQ(clock_is_long(), 0);
    clock_cs = 24001;
    EXPECT_EQ(clock_is_long(), 1);
    clock_cs = -5;  // an overdrawn clock is not a long one
    EXPECT_EQ(clock_is_long(), 0);
    // Set back to 0 so the global does not keep this test's value.
    clock_cs = 0;
}

}  // namespace

}  // namespace test_search_tables
