// The transposition table: probes on hand-made buckets, stores checked
// against the entry's bytes, and the identity of a position.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "board/position.h"
#include "search/hash_tables.h"
#include "search/history.h"
#include "search/search_control.h"
#include "search/search_stats.h"
#include "search/transposition_table.h"
#include "tests/support.h"

namespace test_transposition_table {

namespace {

// The two positions differ only in their pawns; a match at index 80 gives 0x17 with this one and
// 0x13 with NO_PAWNS, so pawns on the board change the probe's answer.
constexpr const char* WITH_PAWNS = "4k3/pppp4/8/8/8/8/PPPP4/4K3 w - - 0 1";
constexpr const char* NO_PAWNS = "4k3/8/3r4/8/8/8/3R4/4K3 w - - 0 1";

// Each test starts from a zeroed table, cleared statistics, WITH_PAWNS on the board, ply 5 and
// iteration depth 10.
class TransTable : public ::testing::Test {
protected:
    void SetUp() override {
        alloc_small_hash_tables(16);
        SET_FEN(WITH_PAWNS);
        reset(5, 10);
    }

    // Clears everything a probe reads or counts, so each case sees exactly one probe on a fresh
    // table. depth_left is set to 10 here, and a case may then override it.
    void reset(int ply, int depth) {
        // Zeroes every slot. A zeroed slot behaves as empty: the probe cases that leave a slot
        // unwritten expect the probe to take it.
        std::memset(ht, 0, static_cast<size_t>(ht_slots()) * HT_ENTRY_SIZE);
        clear_search_stats();
        iid_counter = 0;
        prev_score_neg = 0;
        iter_depth = depth;
        pos.ply = ply;
        pos.movlist[ply].depth_left = 10;
    }

    // Slot k of the position's bucket.
    unsigned char* bucket(int k) const {
        // A bucket is four consecutive slots starting at hk2 modulo ht_entries. For example,
        // bucket(2) is the third slot after that start.
        return ht_slot(pos.hk2 % static_cast<uint32_t>(ht_entries) + static_cast<uint32_t>(k));
    }
};

// EMPTY slots are never written. MATCH carries the position's own keys. OTHER carries different
// keys. HELD is an OTHER entry that is also marked HT_INUSE.
enum slot_state { EMPTY, HELD, MATCH, OTHER };

struct slot_spec {
    slot_state state;
    int stored_ply;
    uint16_t extra_flags;  // ages, NODE_PV, HT_ALL_LOW
    int iid;
};

// An entry of the position in pos (MATCH) or of another one (OTHER, HELD).
ht_entry make_entry(const slot_spec& s) {
    ht_entry e{};
    // Only the low key word is changed for a mismatch. The test therefore checks that a difference
    // in the low word alone is enough to miss.
    e.key_lo = static_cast<uint32_t>(pos.hk1) ^ (s.state == MATCH ? 0u : 0x5A5Au);
    e.key_hi = static_cast<uint32_t>(pos.hk1 >> 32);
    // The current check word is always written, so only the keys decide between MATCH and the
    // other states.
    e.check = ht_check_word();
    e.score = 123;
    // Only one node kind is stored: an entry flagged NODE_PV gets NODE_PV alone, and any other
    // entry gets NODE_SCOUT.
    const uint16_t kind = (s.extra_flags & NODE_PV) ? 0 : static_cast<uint16_t>(NODE_SCOUT);
    e.flags = static_cast<uint16_t>(kind | HT_LOWER | s.extra_flags | (s.state == HELD ? HT_INUSE : 0));
    // The move occupies the low 24 bits, the IID level the bits at HT_IID_SHIFT and the stored ply
    // the bits at HT_PLY_SHIFT. The store test shows these are bits 24-26 and 27-31.
    e.move = 0x4C30D5u | (static_cast<uint32_t>(s.iid) << HT_IID_SHIFT) |
             (static_cast<uint32_t>(s.stored_ply) << HT_PLY_SHIFT);
    return e;
}

// The index quoted in `what` is the decision-table entry the case is meant to reach.
struct probe_case {
    const char* what;
    const char* fen;
    int ply;
    int depth;  // iter_depth
    int node_kind;
    int depth_left;
    int prev_score;
    int iid_counter;
    slot_spec slots[4];
    int expected;
    int chosen;      // slot returned
    // With n collisions, ht_col0 up to ht_col(n-1) are each counted once and the rest stay at 0.
    // For example, 3 means all three counters are 1.
    int collisions;  // ht_col0 .. ht_col(n-1) counted once each
};

constexpr slot_spec E{EMPTY, 0, 0, 0};
// Stored at ply 9, below the probing ply 5. At the fourth slot this places a miss at base 8.
constexpr slot_spec O_ABOVE{OTHER, 9, 0, 0};  // another position, stored deeper

// Results are compared as whole words and are not split into named bits. Each case probes once, at
// the given ply, with the given slots written in order.
const probe_case probe_cases[] = {
    {"held first slot: unused, even with a match behind it", WITH_PAWNS, 5, 10, NODE_SCOUT, 10, 0, 0,
     {{HELD, 5, 0, 0}, {MATCH, 5, 0, 0}, E, E}, 0x00, 0, 0},
    {"empty first slot: taken", WITH_PAWNS, 5, 10, NODE_SCOUT, 10, 0, 0,
     {E, {MATCH, 5, 0, 0}, E, E}, 0x12, 0, 0},
    {"first empty slot taken even when a later one matches", WITH_PAWNS, 5, 10, NODE_SCOUT, 10, 0, 0,
     {O_ABOVE, E, {MATCH, 5, 0, 0}, E}, 0x12, 1, 1},
    {"four mismatches: the fourth, stored deeper, may be overwritten (index 8)", WITH_PAWNS, 5, 10,
     NODE_SCOUT, 10, 0, 0, {O_ABOVE, O_ABOVE, O_ABOVE, O_ABOVE}, 0x12, 3, 3},
    {"miss, stored at the ply by a PV node (index 17): left alone", WITH_PAWNS, 5, 10, NODE_SCOUT, 10, 0,
     0, {O_ABOVE, O_ABOVE, O_ABOVE, {OTHER, 5, NODE_PV, 0}}, 0x10, 3, 3},
    {"miss, stored two plies up, deep in the tree (index 34)", WITH_PAWNS, 8, 10, NODE_SCOUT, 10, 0, 0,
     {O_ABOVE, O_ABOVE, O_ABOVE, {OTHER, 6, HT_AGE_1, 0}}, 0x12, 3, 3},
    {"miss, stored three plies up (index 32)", WITH_PAWNS, 8, 10, NODE_SCOUT, 10, 0, 0,
     {O_ABOVE, O_ABOVE, O_ABOVE, {OTHER, 5, 0, 0}}, 0x10, 3, 3},
    {"miss, stored one ply up at ply 6 (index 32)", WITH_PAWNS, 6, 10, NODE_SCOUT, 10, 0, 0,
     {O_ABOVE, O_ABOVE, O_ABOVE, {OTHER, 5, 0, 0}}, 0x10, 3, 3},
    {"match behind a mismatch (index 80)", WITH_PAWNS, 5, 10, NODE_SCOUT, 10, 0, 0,
     {O_ABOVE, {MATCH, 5, 0, 0}, E, E}, 0x17, 1, 1},
    {"index 80", WITH_PAWNS, 5, 10, NODE_SCOUT, 10, 0, 0, {{MATCH, 5, 0, 0}, E, E, E}, 0x17, 0, 0},
    {"index 80 without pawns", NO_PAWNS, 5, 10, NODE_SCOUT, 10, 0, 0, {{MATCH, 5, 0, 0}, E, E, E}, 0x13,
     0, 0},
    {"index 80 with HT_ALL_LOW", WITH_PAWNS, 5, 10, NODE_SCOUT, 10, 0, 0,
     {{MATCH, 5, HT_ALL_LOW, 0}, E, E, E}, 0x97, 0, 0},
    {"index 80 from a deeper IID level: no score", WITH_PAWNS, 5, 10, NODE_SCOUT, 10, 0, 1,
     {{MATCH, 5, 0, 2}, E, E, E}, 0x13, 0, 0},
    {"index 80 at the same IID level", WITH_PAWNS, 5, 10, NODE_SCOUT, 10, 0, 2, {{MATCH, 5, 0, 2}, E, E, E},
     0x17, 0, 0},
    {"index 81: move and score, no overwrite", WITH_PAWNS, 5, 10, NODE_SCOUT, 10, 0, 0,
     {{MATCH, 5, NODE_PV, 0}, E, E, E}, 0x15, 0, 0},
    {"index 81 inside IID at the slot's level: overwrite", WITH_PAWNS, 5, 10, NODE_SCOUT, 10, 0, 1,
     {{MATCH, 5, NODE_PV, 1}, E, E, E}, 0x17, 0, 0},
    {"index 84 within the nominal depth: narrow, no cutoff", WITH_PAWNS, 5, 10, NODE_PV, 10, 0, 0,
     {{MATCH, 5, 0, 0}, E, E, E}, 0x73, 0, 0},
    {"index 84 at depth_left 3", WITH_PAWNS, 5, 10, NODE_PV, 3, 0, 0, {{MATCH, 5, 0, 0}, E, E, E}, 0x53, 0,
     0},
    {"index 84 at depth_left 4", WITH_PAWNS, 5, 10, NODE_PV, 4, 0, 0, {{MATCH, 5, 0, 0}, E, E, E}, 0x73, 0,
     0},
    {"index 84 at the nominal depth", WITH_PAWNS, 10, 10, NODE_PV, 10, 0, 0, {{MATCH, 10, 0, 0}, E, E, E},
     0x73, 0, 0},
    {"index 84 beyond the nominal depth: the score too", WITH_PAWNS, 12, 10, NODE_PV, 10, 0, 0,
     {{MATCH, 12, 0, 0}, E, E, E}, 0x77, 0, 0},
    {"index 84, root score 601", WITH_PAWNS, 5, 10, NODE_PV, 10, 601, 0, {{MATCH, 5, 0, 0}, E, E, E}, 0x53,
     0, 0},
    {"index 84, root score -601", WITH_PAWNS, 5, 10, NODE_PV, 10, -601, 0, {{MATCH, 5, 0, 0}, E, E, E},
     0x53, 0, 0},
    {"index 84, root score 600", WITH_PAWNS, 5, 10, NODE_PV, 10, 600, 0, {{MATCH, 5, 0, 0}, E, E, E}, 0x73,
     0, 0},
    {"index 84, slot from a deeper IID level", WITH_PAWNS, 5, 10, NODE_PV, 10, 0, 0,
     {{MATCH, 5, 0, 1}, E, E, E}, 0x53, 0, 0},
    {"index 76: PV node, stored deeper", WITH_PAWNS, 5, 10, NODE_PV, 10, 0, 0, {{MATCH, 9, 0, 0}, E, E, E},
     0x33, 0, 0},
    {"index 73: stored deeper by a PV node, move only", WITH_PAWNS, 5, 10, NODE_SCOUT, 10, 0, 0,
     {{MATCH, 9, NODE_PV, 0}, E, E, E}, 0x11, 0, 0},
    {"index 100: PV node, stored higher up: pv row", WITH_PAWNS, 5, 10, NODE_PV, 10, 0, 0,
     {{MATCH, 3, 0, 0}, E, E, E}, 0x57, 0, 0},
    {"index 98, ply 8 of 10, stored at 6", WITH_PAWNS, 8, 10, NODE_SCOUT, 10, 0, 0,
     {{MATCH, 6, HT_AGE_1, 0}, E, E, E}, 0x13, 0, 0},
    {"index 98, ply 8 of 10, stored at 5", WITH_PAWNS, 8, 10, NODE_SCOUT, 10, 0, 0,
     {{MATCH, 5, HT_AGE_1, 0}, E, E, E}, 0x11, 0, 0},
    {"index 98, ply 8 of 8, stored at 7", WITH_PAWNS, 8, 8, NODE_SCOUT, 10, 0, 0,
     {{MATCH, 7, HT_AGE_1, 0}, E, E, E}, 0x13, 0, 0},
    {"index 98, ply 8 of 8, stored at 6", WITH_PAWNS, 8, 8, NODE_SCOUT, 10, 0, 0,
     {{MATCH, 6, HT_AGE_1, 0}, E, E, E}, 0x11, 0, 0},
    {"index 98, ply 8 of 8, stored at 6, age 0x30", WITH_PAWNS, 8, 8, NODE_SCOUT, 10, 0, 0,
     {{MATCH, 6, HT_AGE_1 | HT_AGE_2, 0}, E, E, E}, 0x13, 0, 0},
};

// The decision table whole: the probe cases reach only some of its
// entries. Rows by index base (slot, stored ply), columns by the low three
// index bits (PV node, aged slot, PV slot); every other entry is 0.
TEST(TransTableDecisions, EveryEntry) {
    // The index is a base plus three bits. The base is 8, 16 or 32 for a miss whose stored ply is
    // greater than, equal to or less than the probing ply, and 64 is added for a match. Bit 2
    // marks a PV node, bit 1 an aged slot and bit 0 a PV slot.
    const struct {
        int base;
        uint8_t values[8];
    } rows[] = {
        {8, {0x02, 0x00, 0x02, 0x02, 0x02, 0x02, 0x02, 0x02}},   // miss, stored above
        {16, {0x02, 0x00, 0x02, 0x02, 0x02, 0x02, 0x02, 0x02}},  // miss, stored at the ply
        {32, {0x10, 0x00, 0x10, 0x00, 0x02, 0x02, 0x02, 0x02}},  // miss, stored below
        {72, {0x06, 0x04, 0x06, 0x06, 0x0e, 0x0e, 0x0e, 0x0e}},  // match, stored above
        {80, {0x07, 0x05, 0x06, 0x06, 0x2f, 0x2f, 0x0e, 0x0e}},  // match, stored at the ply
        {96, {0x05, 0x05, 0x14, 0x14, 0x27, 0x25, 0x0e, 0x0e}},  // match, stored below
    };
    // Entries not covered by a row must be zero, so the whole table is compared, not just the
    // listed rows.
    uint8_t expected[128] = {};
    for (const auto& r : rows)
        for (int k = 0; k < 8; ++k) expected[r.base + k] = r.values[k];
    // Worked example: a match at the ply (80) probed by a PV node (+4), with no aged or PV slot,
    // gives index 84, which holds 0x2f.
    for (int i = 0; i < 128; ++i) EXPECT_EQ(ht_decision[i], expected[i]) << "index " << i;
}

TEST_F(TransTable, ProbeCases) {
    for (const probe_case& c : probe_cases) {
        SCOPED_TRACE(c.what);
        // The position is set again for each case, so NO_PAWNS gets its own keys before the bucket
        // is addressed.
        ASSERT_TRUE(set_fen(c.fen));
        reset(c.ply, c.depth);
        pos.movlist[c.ply].depth_left = c.depth_left;
        prev_score_neg = c.prev_score;
        iid_counter = c.iid_counter;
        // Unwritten slots stay zeroed from reset and so count as empty.
        for (int k = 0; k < 4; ++k)
            if (c.slots[k].state != EMPTY) ht_write(bucket(k), make_entry(c.slots[k]));
        // Snapshot of all four slots, used to prove that the probe touched only the chosen slot's
        // flags.
        const std::string before = std::string(reinterpret_cast<char*>(bucket(0)), 4 * HT_ENTRY_SIZE);

        int result = -1;
        // The -1 start value shows whether the probe wrote a result at all.
        unsigned char* got = ht_probe(c.node_kind, result);

        EXPECT_EQ(result, c.expected);
        EXPECT_EQ(got, bucket(c.chosen));
        // The probe also records the chosen slot for the ply, to be used later by the store.
        EXPECT_EQ(pos.ht_entry_ptr[c.ply], got);
        EXPECT_EQ(stats.ht_probes, 1u);
        EXPECT_EQ(stats.ht_col0, c.collisions > 0 ? 1u : 0u);
        EXPECT_EQ(stats.ht_col1, c.collisions > 1 ? 1u : 0u);
        EXPECT_EQ(stats.ht_col2, c.collisions > 2 ? 1u : 0u);
        // The chosen slot is now held; nothing else in the bucket changed.
        const size_t flags_at = static_cast<size_t>(c.chosen) * HT_ENTRY_SIZE + HT_FLAGS;
        // Flags are stored low byte first. The store test shows this with the check word 0x1081
        // laid down as 0x81, 0x10.
        const uint16_t old_flags = static_cast<uint16_t>(
            static_cast<unsigned char>(before[flags_at]) |
            (static_cast<unsigned char>(before[flags_at + 1]) << 8));
        // The chosen slot is marked in use even when the result is 0x00. In the first case the
        // held slot is returned with its flags unchanged, since HT_INUSE is already set.
        EXPECT_EQ(ht_flags(got), old_flags | HT_INUSE);
        std::string after = std::string(reinterpret_cast<char*>(bucket(0)), 4 * HT_ENTRY_SIZE);
        // Restoring the two flag bytes leaves any other change in the bucket visible to the
        // comparison that follows.
        after[flags_at] = before[flags_at];
        after[flags_at + 1] = before[flags_at + 1];
        EXPECT_EQ(after, before);
    }
}

// A position is its keys and its check word: the same placement after
// another last move or with the other side to move is another entry.
TEST_F(TransTable, CheckWordIsPartOfThePosition) {
    // The table is fresh from SetUp, so the first probe takes empty slot 0.
    int result = 0;
    unsigned char* slot = ht_probe(NODE_SCOUT, result);
    ASSERT_EQ(result, HTR_STORE | HTR_HELD);
    // The last two arguments are the node's window. A score of 0 inside (-10, 10) stores an exact
    // bound for this position.
    ht_store(slot, NODE_SCOUT, 0, result, 0, -10, 10);

    struct variant {
        const char* what;
        uint32_t flags_xor;
        int stm_xor;
    };
    const variant variants[] = {
        {"last move a capture", F_capt, 0},
        {"a null move on the path", F_null, 0},
        {"last move a double step", F_Pawn2, 0},
        {"a castling-history bit", F_Wa1, 0},
        {"the other side to move", 0, 1},
    };
    for (const variant& v : variants) {
        SCOPED_TRACE(v.what);
        clear_search_stats();
        // Changing flags or the side to move directly alters the check word but leaves hk1 as it
        // was. Slot 0 then misses on the check word alone, and the probe moves on to slot 1,
        // counting one collision.
        pos.flags ^= v.flags_xor;
        pos.stm ^= v.stm_xor;
        EXPECT_FALSE(ht_holds_position(slot));
        unsigned char* got = ht_probe(NODE_SCOUT, result);
        EXPECT_EQ(got, bucket(1));
        EXPECT_EQ(result, HTR_STORE | HTR_HELD);
        EXPECT_EQ(stats.ht_col0, 1u);
        // STORE together with HELD zeroes slot 1, as the release test shows, so the next variant
        // again finds slot 1 empty.
        ht_clear_entry(result, got);
        pos.flags ^= v.flags_xor;
        pos.stm ^= v.stm_xor;
    }
    // Phase bits lie above the check word and do not count.
    pos.flags ^= F_endgame;
    EXPECT_TRUE(ht_holds_position(slot));
    EXPECT_EQ(ht_probe(NODE_SCOUT, result), slot);
    EXPECT_EQ(result & (HTR_HELD | HTR_MOVE), HTR_HELD | HTR_MOVE);
}

// The check word is ((flags & 0xfffe) | stm) & 0x3fff, which equals
// (flags | stm) & 0x3fff because bit 0 of flags is never set.
TEST_F(TransTable, CheckWordValue) {
    // The two words differ in bit 0, which comes from stm. The phase bits F_endgame and
    // F_middlegame are masked away, as the previous test relies on.
    pos.flags = F_capt | W_00 | F_endgame | F_rep;
    pos.stm = 1;
    EXPECT_EQ(ht_check_word(), 0x1081);
    pos.flags = F_null | F_Ke8 | F_middlegame;
    pos.stm = 0;
    EXPECT_EQ(ht_check_word(), 0x2004);
}

// A store written whole, checked byte by byte in the middle of the table.
TEST_F(TransTable, StoreWritesTheEntryBytes) {
    unsigned char* slot = ht_slot(5);
    // 0xEE guard bytes on both neighbours catch any write outside the 18-byte entry.
    std::memset(slot - HT_ENTRY_SIZE, 0xEE, 3 * HT_ENTRY_SIZE);
    pos.hk1 = 0x1122334455667788ULL;
    pos.flags = F_capt | W_00 | F_endgame;
    pos.stm = 1;
    // The ply field has five bits and saturates: ply 40 is written as 31, the largest value it can
    // hold.
    pos.ply = 40;  // stored as 31
    iid_counter = 2;
    const int result = HTR_STORE | HTR_HELD | HTR_NULL_FAILED | HTR_ALL_LOW;
    // The score -300 lies inside (-400, -200), so the bound is exact. The NULL_FAILED and ALL_LOW
    // results become flag bits, while HELD leaves none behind.
    ht_store(slot, NODE_PV, -300, result, 0xAB4C30D5u, -400, -200);

    // Every field is little-endian. The score -300 is 0xFED4, and the top move byte 0xFA packs ply
    // 31 (bits 27-31) and IID 2 (bits 24-26).
    const unsigned char expected[HT_ENTRY_SIZE] = {
        0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11,  // hk1, low word first
        0x81, 0x10,                                      // check: 0x1081
        0xD4, 0xFE,                                      // score: -300
        0x0C, 0x11,                                      // NODE_PV | ALL_LOW | NULL_FAILED | EXACT
        0xD5, 0x30, 0x4C, 0xFA,                          // move 0x4C30D5, IID 2, ply 31
    };
    EXPECT_EQ(std::memcmp(slot, expected, HT_ENTRY_SIZE), 0);
    for (int i = 0; i < HT_ENTRY_SIZE; ++i) {
        EXPECT_EQ(slot[i - HT_ENTRY_SIZE], 0xEE);
        EXPECT_EQ(slot[i + HT_ENTRY_SIZE], 0xEE);
    }
    const ht_entry e = ht_read(slot);
    EXPECT_EQ(e.score, -300);
    // The hash move is the low 24 bits only, so IID and ply do not leak into it.
    EXPECT_EQ(ht_hash_move(slot), 0x4C30D5u);
    EXPECT_EQ(ht_stored_iid(e.move), 2);
    EXPECT_EQ(ht_stored_ply(e.move), 31);

    // The IID level of a finished inner search goes into bits 24-26 alone.
    ht_set_iid_level(slot, 5);
    // Only bits 24-26 change: the top byte goes from 0xFA to 0xFD, which is IID 5 with ply 31
    // still in place.
    EXPECT_EQ(ht_read(slot).move, 0xFD4C30D5u);
}

// The bound comes from the score against the window: at or below alpha gives HT_UPPER, at or above
// beta gives HT_LOWER, and anything between gives HT_EXACT.
TEST_F(TransTable, StoreBoundsAndFlags) {
    struct store_case {
        const char* what;
        int node_kind;
        int score;
        int result;
        uint16_t flags;
    };
    // The window (-50, 50) is the one the node was called with.
    const store_case cases[] = {
        {"score at alpha", NODE_SCOUT, -50, HTR_STORE, NODE_SCOUT | HT_UPPER},
        {"score below alpha", NODE_SCOUT, -900, HTR_STORE, NODE_SCOUT | HT_UPPER},
        {"score at beta", NODE_SCOUT, 50, HTR_STORE, NODE_SCOUT | HT_LOWER},
        {"score above beta", NODE_NULL, 31990, HTR_STORE, NODE_NULL | HT_LOWER},
        {"score inside", NODE_PV, 0, HTR_STORE | HTR_HELD, NODE_PV | HT_EXACT},
        {"null move failed", NODE_SCOUT, 0, HTR_STORE | HTR_NULL_FAILED, NODE_SCOUT | HT_NULL_FAILED | HT_EXACT},
        {"no move raised alpha", NODE_SCOUT, -50, HTR_STORE | HTR_ALL_LOW, NODE_SCOUT | HT_ALL_LOW | HT_UPPER},
        // Bits of the probe that are not the node's say nothing here.
        {"move, score, narrow, pv bits", NODE_SCOUT, 0, HTR_STORE | HTR_MOVE | HTR_SCORE | HTR_NARROW | HTR_PV_ROW,
         NODE_SCOUT | HT_EXACT},
    };
    // Ply 7 is what the stored move is expected to carry. The IID level is 0 from SetUp's reset.
    pos.ply = 7;
    for (const store_case& c : cases) {
        SCOPED_TRACE(c.what);
        unsigned char* slot = bucket(0);
        // A held slot, aged three times, with every old bit set.
        ht_set_flags(slot, 0x7F | HT_INUSE | HT_NODE_KINDS | HT_ALL_LOW);
        ht_store(slot, c.node_kind, c.score, c.result, 0x12345678u, -50, 50);
        const ht_entry e = ht_read(slot);
        EXPECT_EQ(e.flags, c.flags);
        EXPECT_EQ(e.score, c.score);
        // The argument's top byte 0x12 is dropped and replaced by the ply and an IID level of 0.
        EXPECT_EQ(e.move, (0x12345678u & 0x00FFFFFFu) | (7u << HT_PLY_SHIFT));
        // The key and the check word are rewritten along with everything else, so the slot matches
        // the position again.
        EXPECT_TRUE(ht_holds_position(slot));
    }
}

// Without HTR_STORE a node only lets go of its slot.
TEST_F(TransTable, ReleaseWithoutStore) {
    unsigned char* slot = bucket(0);
    ht_entry e = make_entry({OTHER, 9, HT_AGE_1, 0});
    e.flags |= HT_INUSE;
    ht_write(slot, e);
    const std::string held(reinterpret_cast<char*>(slot), HT_ENTRY_SIZE);

    // A result of 0, with neither STORE nor HELD, leaves every byte of the slot unchanged.
    ht_store(slot, NODE_PV, 0, 0, 0x1234, -50, 50);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(slot), HT_ENTRY_SIZE), held);
    ht_clear_entry(0, slot);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(slot), HT_ENTRY_SIZE), held);

    // HELD without STORE only clears HT_INUSE. The next lines restore that bit in a copy and
    // compare it byte for byte with the held entry.
    ht_store(slot, NODE_PV, 0, HTR_HELD | HTR_MOVE | HTR_SCORE, 0x1234, -50, 50);
    ht_entry released = ht_read(slot);
    EXPECT_EQ(released.flags, e.flags & ~HT_INUSE);
    released.flags = e.flags;
    std::string back(HT_ENTRY_SIZE, '\0');
    ht_write(reinterpret_cast<unsigned char*>(&back[0]), released);
    EXPECT_EQ(back, held);

    ht_write(slot, e);
    // Clearing with HELD alone only releases the slot. Clearing with STORE and HELD zeroes all of
    // its bytes, which makes it empty again.
    ht_clear_entry(HTR_HELD, slot);
    EXPECT_EQ(ht_read(slot).flags, e.flags & ~HT_INUSE);
    ht_clear_entry(HTR_STORE | HTR_HELD, slot);
    for (int i = 0; i < HT_ENTRY_SIZE; ++i) EXPECT_EQ(slot[i], 0);
}

}  // namespace

}  // namespace test_transposition_table
