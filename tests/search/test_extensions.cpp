// The extension rules of a search node: age marks, the ply-3 swing, the
// check and recapture ladders, the fork and the PV horizon extension. The
// node's inputs (check words, moves and exchange values on the path,
// material, the movlist records of the node and of the node two plies up)
// are set by hand.

#include <gtest/gtest.h>

#include <cstring>

#include "board/bitops.h"
#include "board/move.h"
#include "board/position.h"
#include "board/tables.h"
#include "search/extensions.h"
#include "search/search_node.h"
#include "tests/search/search_nodes.h"
#include "tests/support.h"

namespace test_extensions {

namespace {

const uint32_t QUIET = make_move_word(MK_S, SQ_G1, SQ_F3, WHT);

// A capture onto `to` (the colour bit plays no part here).
uint32_t capture_on(int to, int from = SQ_A1) {
    return make_move_word(MK_WxP, from, to, WHT) | MV_CAPT;
}

struct result {
    uint32_t flags;  // the node's ext_flags afterwards
    uint32_t child;  // the bits it adds for its children
    int32_t ext;
};

class ExtensionRules : public ::testing::Test {
protected:
    void SetUp() override { reset(); }

    // Nothing on the path: no checks, quiet moves, no exchange values, no PV.
    void reset() {
        init_test_tables();
        set_extension_amounts(0);
        std::memset(pos.move_see, 0, sizeof pos.move_see);
        std::memset(pos.incheck, 0, sizeof pos.incheck);
        for (uint32_t& m : pos.crntmv) m = QUIET;
        for (movlist_t& ml : pos.movlist) {
            ml.node_kind = NODE_SCOUT;
            ml.threats_done = 1;  // the pictures are the ones written here
            ml.en_prise_set = 0;
            ml.depth_left = 3;
        }
        pos.material = pos.root_material = 0;
        at(5, WHT);
    }

    void at(int ply, int stm) {
        pos.ply = ply;
        pos.stm = stm;
    }

    // The node two plies up is on the PV with nothing en prise, and this
    // node has two pieces en prise: what the fork needs of the records.
    void fork_records() {
        pos.movlist[pos.ply - 2].node_kind = NODE_PV;
        pos.movlist[pos.ply].en_prise_set = sqbit[SQ_B3] | sqbit[SQ_F3];
    }

    static result run(uint32_t ext_flags, int32_t depth = 0) {
        uint32_t child = 0;
        int32_t ext = 0;
        extensions(ext_flags, child, depth, ext, pos.movlist);
        return {ext_flags, child, ext};
    }
};

// ---- ages ------------------------------------------------------------------

// Ages one and two of both kinds move on one place into child_flags; the
// node's own word keeps none of the six.
TEST_F(ExtensionRules, AgesMoveOnePlaceAndFallOff) {
    const result r = run(EXT_RECAP_AGE | EXT_CHECK_AGE | EXT_PV_MIDDLE);
    EXPECT_EQ(r.flags, EXT_PV_MIDDLE);
    EXPECT_EQ(r.child, EXT_RECAP_AGE_2 | EXT_RECAP_AGE_3 | EXT_CHECK_AGE_2 | EXT_CHECK_AGE_3);
    EXPECT_EQ(r.ext, 0);
}

// A check extension at ply 5 and a recapture extension at ply 6, then quiet
// plies: each mark moves down one ply per node and is gone after three.
TEST_F(ExtensionRules, AgesAlongAPath) {
    uint32_t flags = 0;
    const struct {
        bool check, recapture;
        uint32_t child_ages;  // the age marks the node hands down
    } path[] = {
        {true, false, EXT_CHECK_AGE_1},
        {false, true, EXT_RECAP_AGE_1 | EXT_CHECK_AGE_2},
        {false, false, EXT_RECAP_AGE_2 | EXT_CHECK_AGE_3},
        {false, false, EXT_RECAP_AGE_3},
        {false, false, 0},
    };
    int ply = 5;
    for (const auto& node : path) {
        SCOPED_TRACE(ply);
        at(ply, ply & 1);
        pos.incheck[ply] = node.check ? IC_CHECK : 0;
        if (node.recapture) {
            pos.crntmv[ply - 2] = capture_on(SQ_E5);
            pos.crntmv[ply - 1] = capture_on(SQ_E5, SQ_E8);
        }
        const result r = run(flags);
        EXPECT_EQ(r.child & (EXT_RECAP_AGE | EXT_CHECK_AGE), node.child_ages);
        EXPECT_EQ(r.ext != 0, node.check || node.recapture);
        flags = r.flags | r.child;
        ++ply;
    }
}

// ---- swing at ply 3 ------------------------------------------------------------

TEST_F(ExtensionRules, SwingAtPlyThreeMarksAndAddsNothing) {
    const struct {
        const char* what;
        int stm;
        int material;
        int ply;
        uint32_t bits;
    } cases[] = {
        {"White, class 1", WHT, -100, 3, EXT_SWING_SEEN},
        {"White, class 2", WHT, -300, 3, EXT_SWING_SEEN | EXT_SWING},
        {"Black, class 1", BLK, 100, 3, EXT_SWING_SEEN},
        {"Black, class 2", BLK, 300, 3, EXT_SWING_SEEN | EXT_SWING},
        {"not at ply 4", WHT, -300, 4, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        at(c.ply, c.stm);
        // The root move lost a pawn by exchange and the opponent was then in check.
        pos.move_see[1] = c.stm == WHT ? -200 : 200;
        pos.incheck[2] = IC_CHECK;
        pos.material = c.material;
        const result r = run(0);
        EXPECT_EQ(r.flags, c.bits);
        EXPECT_EQ(r.child, c.bits);
        EXPECT_EQ(r.ext, 0);
    }
}

// ---- the check and recapture ladders -------------------------------------------

TEST_F(ExtensionRules, FirstCheckAtIterationTen) {
    select_extension_scale(10);
    at(3, WHT);
    pos.incheck[3] = IC_CHECK;
    const result r = run(0);
    EXPECT_EQ(r.ext, 132);
    EXPECT_EQ(r.flags, EXT_CHECK_1);
    EXPECT_EQ(r.child, EXT_CHECK_1 | EXT_CHECK_AGE_1);
}

// Both ladders, rung by rung, by the marks already on the path. Every node
// here also follows a recapture and meets the fork's conditions: in check
// it gets the check ladder alone, otherwise the recapture ladder.
TEST_F(ExtensionRules, Ladders) {
    const struct {
        const char* what;
        bool check;
        uint32_t flags;
        int32_t ext;
        uint32_t bit;
    } rungs[] = {
        {"first check", true, 0, 160, EXT_CHECK_1},
        {"second check", true, EXT_CHECK_1, 144, EXT_CHECK_2},
        {"third check", true, EXT_CHECK_1 | EXT_CHECK_2, 128, EXT_CHECK_3},
        {"fourth check", true, EXT_CHECK_BITS, 96, EXT_CHECK_3},
        {"a second check mark alone", true, EXT_CHECK_2, 96, EXT_CHECK_3},
        {"first check after a recapture", true, EXT_RECAP_1, 144, EXT_CHECK_1},
        {"second check after two recaptures", true, EXT_CHECK_1 | EXT_RECAP_1 | EXT_RECAP_2, 128,
         EXT_CHECK_2},
        {"second check after one recapture", true, EXT_CHECK_1 | EXT_RECAP_1, 144, EXT_CHECK_2},
        {"first recapture", false, 0, 160, EXT_RECAP_1},
        {"second recapture", false, EXT_RECAP_1, 144, EXT_RECAP_2},
        {"third recapture after a swing", false, EXT_RECAP_1 | EXT_RECAP_2 | EXT_SWING_SEEN, 128,
         EXT_RECAP_3},
        {"third recapture", false, EXT_RECAP_1 | EXT_RECAP_2, 96, EXT_RECAP_3},
        {"fourth recapture after a swing", false, EXT_RECAP_BITS | EXT_SWING_SEEN, 96, EXT_RECAP_3},
        {"first recapture after a check", false, EXT_CHECK_1, 144, EXT_RECAP_1},
        {"second recapture after two checks", false, EXT_RECAP_1 | EXT_CHECK_1 | EXT_CHECK_2, 128,
         EXT_RECAP_2},
    };
    fork_records();
    pos.crntmv[3] = capture_on(SQ_E5);
    pos.crntmv[4] = capture_on(SQ_E5, SQ_E8);
    for (const auto& rung : rungs) {
        SCOPED_TRACE(rung.what);
        pos.incheck[5] = rung.check ? IC_CHECK : 0;
        const result r = run(rung.flags);
        EXPECT_EQ(r.ext, rung.ext);
        EXPECT_EQ(r.flags, rung.flags | rung.bit);
        EXPECT_EQ(r.child, rung.bit | (rung.check ? EXT_CHECK_AGE_1 : EXT_RECAP_AGE_1));
    }
}

// Which pairs of moves count: a recapture on the square of the side's own
// capture anywhere from ply 3; any two captures in a row at plies 3-4,
// unless a recapture was extended one or two plies up.
TEST_F(ExtensionRules, WhatCountsAsARecapture) {
    const uint32_t null_move = MV_NULL_B;
    const uint32_t castling = MV_B_OO;
    const struct {
        const char* what;
        int ply;
        uint32_t own, reply;  // crntmv[ply - 2], crntmv[ply - 1]
        uint32_t flags;
        int32_t ext;
    } cases[] = {
        {"on the same square", 5, capture_on(SQ_E5), capture_on(SQ_E5, SQ_E8), 0, 160},
        {"on another square, ply 5", 5, capture_on(SQ_E5), capture_on(SQ_D4, SQ_D8), 0, 0},
        {"on another square, ply 4", 4, capture_on(SQ_E5), capture_on(SQ_D4, SQ_D8), 0, 160},
        {"on another square, ply 3", 3, capture_on(SQ_E5), capture_on(SQ_D4, SQ_D8), 0, 160},
        {"ply 4, a recapture one ply up", 4, capture_on(SQ_E5), capture_on(SQ_D4, SQ_D8),
         EXT_RECAP_AGE_1, 0},
        {"ply 4, a recapture two plies up", 4, capture_on(SQ_E5), capture_on(SQ_D4, SQ_D8),
         EXT_RECAP_AGE_2, 0},
        {"ply 4, a recapture three plies up", 4, capture_on(SQ_E5), capture_on(SQ_D4, SQ_D8),
         EXT_RECAP_AGE_3, 160},
        {"ply 4, the same square after a recapture", 4, capture_on(SQ_E5), capture_on(SQ_E5, SQ_E8),
         EXT_RECAP_AGE_1, 160},
        {"a quiet move taken on its square", 5, QUIET, capture_on(SQ_F3, SQ_F8), 0, 0},
        {"ply 2", 2, capture_on(SQ_E5), capture_on(SQ_E5, SQ_E8), 0, 0},
        {"a null move after a capture on a8", 5, capture_on(SQ_A8), null_move, 0, 0},
        {"castling after a capture on a8", 5, capture_on(SQ_A8), castling, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        at(c.ply, c.ply & 1);
        pos.crntmv[c.ply - 2] = c.own;
        pos.crntmv[c.ply - 1] = c.reply;
        EXPECT_EQ(run(c.flags).ext, c.ext);
    }
}

// ---- fork and PV horizon -------------------------------------------------------------

// Each condition of the fork at its edge, for White to move at ply 5 and,
// with the exchange values and material turned round, for Black at ply 6.
TEST_F(ExtensionRules, ForkConditions) {
    struct fork_case {
        const char* what;
        int see[4];  // move_see at ply-4 .. ply-1 with White to move (turned round for Black)
        int material;
        int en_prise;            // pieces of the side to move en prise
        bool pv_above, clear_above;
        uint32_t flags;
        int32_t ext;
    };
    const fork_case cases[] = {
        {"all quiet", {0, 0, 0, 0}, 0, 2, true, true, 0, 256},
        {"own moves lost a pawn", {-200, 0, -200, 0}, 0, 2, true, true, 0, 256},
        {"own move two plies up lost more", {0, 0, -201, 0}, 0, 2, true, true, 0, 0},
        {"own move four plies up lost more", {-201, 0, 0, 0}, 0, 2, true, true, 0, 0},
        {"opponent's earlier move lost a pawn", {0, 200, 0, 0}, 0, 2, true, true, 0, 256},
        {"opponent's earlier move lost more", {0, 201, 0, 0}, 0, 2, true, true, 0, 0},
        {"opponent's last move lost something", {0, 0, 0, 1}, 0, 2, true, true, 0, 0},
        {"opponent's last move won", {0, 0, 0, -200}, 0, 2, true, true, 0, 256},
        {"material 200 from the root", {0, 0, 0, 0}, 200, 2, true, true, 0, 256},
        {"material 201 from the root", {0, 0, 0, 0}, -201, 2, true, true, 0, 0},
        {"one piece en prise", {0, 0, 0, 0}, 0, 1, true, true, 0, 0},
        {"three pieces en prise", {0, 0, 0, 0}, 0, 3, true, true, 0, 256},
        {"the node two plies up off the PV", {0, 0, 0, 0}, 0, 2, false, true, 0, 0},
        {"the node two plies up had a piece en prise", {0, 0, 0, 0}, 0, 2, true, false, 0, 0},
        {"a fork already extended", {0, 0, 0, 0}, 0, 2, true, true, EXT_FORK, 0},
        {"the horizon already extended", {0, 0, 0, 0}, 0, 2, true, true, EXT_HORIZON, 0},
    };
    const uint64_t pieces[4] = {0, sqbit[SQ_B3], sqbit[SQ_B3] | sqbit[SQ_F3],
                                sqbit[SQ_B3] | sqbit[SQ_F3] | sqbit[SQ_H8]};
    for (int stm = WHT; stm <= BLK; ++stm) {
        const int ply = 5 + stm;
        const int sign = stm == WHT ? 1 : -1;
        for (const fork_case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (stm ? ", Black" : ", White"));
            reset();
            at(ply, stm);
            for (int i = 0; i < 4; ++i) pos.move_see[ply - 4 + i] = sign * c.see[i];
            pos.material = sign * c.material;
            pos.movlist[ply - 2].node_kind = c.pv_above ? NODE_PV : NODE_SCOUT;
            pos.movlist[ply - 2].en_prise_set = c.clear_above ? 0 : sqbit[SQ_C4];
            pos.movlist[ply].en_prise_set = pieces[c.en_prise];
            EXPECT_EQ(run(c.flags).ext, c.ext);
        }
    }
}

// A node off the PV leaves its threat picture for its first reader; the
// fork rule reads it from a real board: the knight on f2 attacks both
// rooks. The list still holds another node's picture (nothing en prise),
// which must not be what the rule sees.
TEST_F(ExtensionRules, ForkWorksOutAPictureTheSetUpLeftForLater) {
    for (bool flipped : {false, true}) {
        SCOPED_TRACE(flipped ? "colour-flipped" : "as given");
        const char* const fen = "4k3/8/8/8/8/K7/5n2/3R1B1R w - - 0 1";
        reset_search_state();
        set_extension_amounts(0);
        ASSERT_TRUE(search_root(flipped ? colour_flipped(fen).c_str() : fen));
        const int ply = 5;
        raise_ply(ply);
        std::memset(pos.move_see, 0, sizeof pos.move_see);
        pos.root_material = pos.material;
        pos.movlist[ply - 2].node_kind = NODE_PV;
        pos.movlist[ply - 2].threats_done = 1;
        pos.movlist[ply - 2].en_prise_set = 0;
        movlist_t& ml = pos.movlist[ply];
        ml.en_prise_set = 0;
        node_set_up(ply, ml, NODE_SCOUT, true);
        ASSERT_EQ(ml.threats_done, 0);
        const result r = run(0);
        EXPECT_EQ(r.flags, EXT_FORK);
        EXPECT_EQ(r.ext, 256);
        EXPECT_EQ(ml.threats_done, 1);
        EXPECT_EQ(popcnt64(ml.en_prise_set), 2);
    }
}

// At pct 0 both amounts carry the extended depth to a whole ply, the
// fork's from ext_amount[10] + depth taken as 0 when negative, the
// horizon's a whole ply for a negative depth. Either colour to move.
TEST_F(ExtensionRules, ForkAndHorizonAmounts) {
    const struct {
        uint32_t bit;
        int ply;
        int32_t depth, ext;
    } cases[] = {
        {EXT_FORK, 5, 0, 256},     {EXT_FORK, 5, 100, 284},    {EXT_FORK, 6, -200, 288},
        {EXT_FORK, 6, -160, 288},  {EXT_FORK, 5, -161, 288},   {EXT_FORK, 5, -30, 286},
        {EXT_HORIZON, 7, 0, 128},  {EXT_HORIZON, 7, 40, 88},   {EXT_HORIZON, 8, -20, 128},
        {EXT_HORIZON, 9, 127, 1},
    };
    for (int stm = WHT; stm <= BLK; ++stm) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << (stm ? "Black" : "White") << " ply " << c.ply
                                            << " depth " << c.depth);
            reset();
            at(c.ply, stm);
            fork_records();
            pos.movlist[c.ply].depth_left = 0;
            const result r = run(0, c.depth);
            EXPECT_EQ(r.ext, c.ext);
            EXPECT_EQ(r.flags, c.bit);
            EXPECT_EQ(r.child, c.bit);
        }
    }
}

// Where the horizon extension is looked for: from ply 7, and at plies 5-6
// only once a fork was extended on the path; exactly at the nominal horizon
// of the node as it entered; once per path.
TEST_F(ExtensionRules, HorizonConditions) {
    const struct {
        const char* what;
        int ply;
        int depth_left;
        uint32_t flags;
        bool pv_above;
        int32_t ext;
    } cases[] = {
        {"ply 7", 7, 0, 0, true, 128},
        {"ply 7, a ply short of the horizon", 7, 1, 0, true, 0},
        {"ply 7, already extended", 7, 0, EXT_HORIZON, true, 0},
        {"ply 7 off the PV", 7, 0, 0, false, 0},
        {"ply 6 without a fork", 6, 0, 0, true, 0},
        {"ply 6 after a fork", 6, 0, EXT_FORK, true, 128},
        {"ply 5 after a fork", 5, 0, EXT_FORK, true, 128},
        {"ply 4 after a fork", 4, 0, EXT_FORK, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        reset();
        at(c.ply, WHT);
        pos.movlist[c.ply - 2].node_kind = c.pv_above ? NODE_PV : NODE_SCOUT;
        pos.movlist[c.ply].depth_left = c.depth_left;
        const result r = run(c.flags);
        EXPECT_EQ(r.ext, c.ext);
        EXPECT_EQ(r.flags, c.flags | (c.ext ? EXT_HORIZON : 0));
    }
}

}  // namespace

}  // namespace test_extensions
