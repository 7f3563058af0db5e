// The quiescence search and its picker: mate and stand-pat scores, the
// cut of hopeless nodes, the exchange screen of doubtful captures, the
// mate-threat test, the warning beyond the ply limit, the limit itself and
// the guard that keeps every node inside the per-ply arrays.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "board/move.h"
#include "board/position.h"
#include "eval/evaluate.h"
#include "movegen/attack_record.h"
#include "movegen/see.h"
#include "platform/log_files.h"
#include "search/clock_poll.h"
#include "search/move_pickers.h"
#include "search/pv_search.h"
#include "search/quiescence.h"
#include "search/search_control.h"
#include "search/search_stats.h"
#include "search/threats.h"
#include "search/transposition_table.h"
#include "tests/game/err_log.h"
#include "tests/search/search_nodes.h"
#include "tests/support.h"

namespace test_quiescence {

namespace {

constexpr int FULL = 32000;
const std::string WARNING = "Warning: Quiescence() - przekroczenie glebokosci.\n";

class Quiesce : public ::testing::Test {
protected:
    void SetUp() override { reset_search_state(); }

    // The stand-pat score of the node at pos.ply, as Quiescence takes it
    // with a full window.
    static int stand_pat() { return evaluate(-FULL, FULL); }
};

// ---- scores -------------------------------------------------------------------------

TEST_F(Quiesce, MatedAndStandPatScores) {
    struct score_case {
        const char* what;
        const char* fen;
        std::vector<const char*> moves;
        bool stand_pat;  // the stand-pat comes back; else `score`
        int score;
    };
    const score_case cases[] = {
        {"mated at ply 1", "R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1", {}, false, 2 - 32000},
        {"mated at ply 2", "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", {"a1a8"}, false, 4 - 32000},
        // No stalemate test: the side without a move gets its stand-pat.
        {"stalemate", "k7/8/1Q6/8/8/8/8/7K b - - 0 1", {}, true, 0},
        {"the only capture is pinned", "4k3/4n3/8/3P4/8/8/8/4RK2 b - - 0 1", {}, true, 0},
    };
    for (const score_case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(search_root(c.fen, c.moves));
        const int v = Quiescence(-FULL, FULL, 0, NODE_PV, 0);
        EXPECT_EQ(v, c.stand_pat ? stand_pat() : c.score);
        if (c.stand_pat) {
            EXPECT_NE(v, 0);
        }
    }
}

// The loose queen is taken: the result beats the stand-pat by the queen
// less what the rook then risks.
TEST_F(Quiesce, WinsTheLooseQueen) {
    const std::string fen = "4k3/pp6/8/3q4/8/8/PP1R4/4K3 w - - 0 1";
    for (const std::string& f : {fen, colour_flipped(fen)}) {
        SCOPED_TRACE(f);
        ASSERT_TRUE(search_root(f.c_str()));
        const int e = stand_pat();
        const int v = Quiescence(-FULL, FULL, 0, NODE_PV, 0);
        EXPECT_GT(v - e, 900) << "stand-pat " << e;
        EXPECT_GT(stats.cut_qsce + stats.leaf_count, 0u);
    }
}

// Far below alpha with no queen or rook to take, the node returns alpha
// before generating anything; a queen or rook to take, a pawn about to
// promote, or a smaller gap, and it searches its captures.
TEST_F(Quiesce, HopelessNodeReturnsAlphaWithoutGenerating) {
    struct futile_case {
        const char* what;
        const char* fen;
        int gap;  // alpha - stand-pat
        bool futile;
    };
    const futile_case cases[] = {
        {"a knight to take, 700 below", "4k2q/8/8/3n4/4P3/8/8/4K3 w - - 0 1", 700, true},
        {"a knight to take, 600 below", "4k2q/8/8/3n4/4P3/8/8/4K3 w - - 0 1", 600, true},
        {"a knight to take, 599 below", "4k2q/8/8/3n4/4P3/8/8/4K3 w - - 0 1", 599, false},
        {"the queen to take", "4k3/8/8/3q4/4P3/8/8/4K3 w - - 0 1", 700, false},
        {"a rook to take", "4k2q/8/8/3r4/4P3/8/8/4K3 w - - 0 1", 700, false},
        {"a pawn on the seventh", "4k2q/P7/8/3n4/4P3/8/8/4K3 w - - 0 1", 700, false},
    };
    for (const futile_case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(search_root(c.fen));
        const int alpha = stand_pat() + c.gap;
        movlist_t& ml = pos.movlist[pos.ply];
        ml.cp_done = 0;
        ml.cp1_cnt = 0;
        clear_search_stats();
        const int v = Quiescence(alpha, alpha + 100, 0, NODE_SCOUT, 0);
        if (c.futile) {
            EXPECT_EQ(v, alpha);
            EXPECT_EQ(ml.cp_done, 0);
            EXPECT_EQ(ml.cp1_cnt, 0);
            EXPECT_EQ(stats.qsce_moves, 0u);
            EXPECT_EQ(stats.leaf_count, 0u);
        } else {
            EXPECT_EQ(ml.cp_done, 1);
            EXPECT_GT(stats.qsce_moves, 0u);
        }
    }
}

// ---- the exchange screen of next_qmove --------------------------------------------

// Nc3xd5 takes a pawn the queen defends: MV_DOUBT. With the rook behind on
// the d-file the exchange is worked out (see: the pawn is won, 200); without
// it the capture counts as pawn less knight. A pawn that can take the
// knight on a5 wins a piece outright, which raises the bar for doubtful
// captures without check to 400.
TEST_F(Quiesce, DoubtfulCapturesScreenedByTheirExchange) {
    struct screen_case {
        const char* what;
        const char* fen;
        int see_mode;
        bool dest_attacked;
        bool kept;
        uint32_t dropped;  // Rxd5, where there is a rook, is screened the same way
    };
    const screen_case cases[] = {
        {"mode 1, exchange +200", "3q2k1/8/8/n2p4/1P6/2N5/8/3R2K1 w - - 0 1", 1, true, false, 2},
        {"mode 0, exchange +200", "3q2k1/8/8/3p4/1P6/2N5/8/3R2K1 w - - 0 1", 0, true, true, 0},
        {"mode 1, pawn less knight", "3q2k1/8/8/n2p4/1P6/2N5/8/6K1 w - - 0 1", 1, false, false, 1},
        {"mode 0, pawn less knight", "3q2k1/8/8/3p4/1P6/2N5/8/6K1 w - - 0 1", 0, false, false, 1},
        {"mode 1, exchange +200 with check", "3q4/4k3/8/n2p4/1P6/2N5/8/3R2K1 w - - 0 1", 1, true, true, 1},
    };
    for (const screen_case& c : cases) {
        for (bool flipped : {false, true}) {
            const std::string fen = flipped ? colour_flipped(c.fen) : std::string(c.fen);
            SCOPED_TRACE(std::string(c.what) + (flipped ? ", colour-flipped" : ""));
            ASSERT_TRUE(search_root(fen.c_str()));
            const uint32_t nxd5 = legal_move(flipped ? "c6d4" : "c3d5");
            ASSERT_NE(nxd5, 0u);
            EXPECT_EQ(dest_attacked(nxd5), c.dest_attacked ? 1 : 0);
            if (c.dest_attacked) {
                EXPECT_EQ(flipped ? -see(nxd5) : see(nxd5), 200);
            }

            set_up_node(NODE_SCOUT);
            movlist_t& ml = pos.movlist[pos.ply];
            ml.qs_checks = 0;
            clear_search_stats();
            trgtk_t rec{};
            std::vector<uint32_t> out;
            while (const uint32_t m = next_qmove(rec, ml, 0)) out.push_back(m);
            EXPECT_EQ(ml.last_stage, STAGE_NONE);
            EXPECT_EQ(ml.qs_see_mode, c.see_mode);
            bool found = false;
            for (uint32_t m : out) {
                if (!same_move(m, nxd5)) continue;
                found = true;
                EXPECT_EQ((m & MV_CHECK) != 0, std::string(c.what).find("check") != std::string::npos);
            }
            EXPECT_EQ(found, c.kept);
            EXPECT_EQ(stats.fut_qsce_moves, c.dropped);
            EXPECT_EQ(stats.qsce_moves, stats.fut_qsce_moves);
            // Sorted on the whole word, the emptied entry behind the count.
            for (int i = 1; i < ml.cp1_cnt; ++i) EXPECT_GE(ml.CP1[i - 1].mv, ml.CP1[i].mv);
            for (uint32_t i = 0; i < c.dropped; ++i) EXPECT_EQ(ml.CP1[ml.cp1_cnt + static_cast<int>(i)].mv, 0u);
        }
    }
}

// ---- the mate-threat test --------------------------------------------------------------

// Black, far ahead, would stand pat; but its parent was a search node in
// check, and when Black passes, White takes the queen on a5. The stand-pat
// is not trusted and Black counts as mated at ply 2 (the score the search
// takes, as intended). At ply 46 no null move is made.
TEST_F(Quiesce, MateThreatTestDistrustsTheStandPat) {
    const char* fen = "r6k/8/8/q7/2N5/8/8/6K1 w - - 0 1";
    struct threat_case {
        const char* what;
        int parent_type;
        uint32_t parent_check;
        int ply;
        bool mated;
    };
    const threat_case cases[] = {
        {"search parent in check", 1, IC_CHECK, 2, true},
        {"parent not in check", 1, 0, 2, false},
        {"search_top parent", 0, IC_CHECK, 2, false},
        {"quiescence parent", 2, IC_CHECK, 2, false},
        {"at ply 46", 1, IC_CHECK, 46, false},
    };
    for (const threat_case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(search_root(fen, {"g1h1"}));
        if (c.ply != pos.ply) raise_ply(c.ply);
        pos.node_type[c.ply - 1] = static_cast<uint8_t>(c.parent_type);
        pos.incheck[c.ply - 1] = c.parent_check;
        pos.node_type[c.ply + 1] = 0xEE;
        const int e = stand_pat();
        const int alpha = e - 1000, beta = e - 50;
        const int v = Quiescence(alpha, beta, 0, NODE_SCOUT, 0);
        if (c.mated) {
            EXPECT_EQ(v, 2 * c.ply - 32000);
            EXPECT_EQ(pos.node_type[c.ply + 1], 2);
        } else {
            EXPECT_GE(v, beta);
        }
        if (c.ply == 46) {
            EXPECT_EQ(pos.node_type[47], 0xEE) << "a node ran at ply 47";
        }
    }
}

// ---- stops ---------------------------------------------------------------------------------

// Each reading of the test clock moves it on four seconds: past the hard
// limit of "st 1" (three seconds) at the first reading after the reset.
int64_t four_second_steps() {
    const int64_t now = test_clock_ms;
    test_clock_ms += 4000;
    return now;
}

// What "force" or "quit" does to a running search.
void stop_command() {
    ctl_stopnow = 1;
}

// A quiescence tree on a board packed with pieces outlasts the move many
// times over without returning to a search node, so its nodes poll the
// clock and the input too. With the poll reading at every node here, the
// first child ends the tree: the stop value comes up unchanged (out of the
// mate-threat test's null move too) and the board is as it was. The search
// node above a quiescence child that was stopped returns the stop value and
// stores nothing of it.
TEST_F(Quiesce, StopsAtTheHardLimitOrByACommand) {
    struct stop_case {
        const char* what;
        const char* fen;
        std::vector<const char*> moves;
        bool by_clock;     // else by a command
        bool mate_threat;  // the parent a search node in check
        bool from_search;  // a search node at the horizon runs the tree
    };
    const stop_case cases[] = {
        {"the hard limit", public_positions[1], {}, true, false, false},
        {"a command", public_positions[1], {}, false, false, false},
        {"in the mate-threat test", "r6k/8/8/q7/2N5/8/8/6K1 w - - 0 1", {"g1h1"}, true, true, false},
        {"below a search node", "5rk1/6p1/8/3n4/4P3/8/6P1/5RK1 w - - 0 1", {}, true, false, true},
    };
    const int saved_speed_index = speed_index;
    const int64_t saved_st = st_seconds;
    const int saved_xboard = ctl_xboard.load();
    for (const stop_case& c : cases) {
        SCOPED_TRACE(c.what);
        reset_search_state();
        if (c.from_search) {
            ASSERT_TRUE(node_at(c.fen, 4, 4));  // no whole ply left: every child is quiescence's
        } else {
            ASSERT_TRUE(search_root(c.fen, c.moves));
        }
        int alpha = -FULL, beta = FULL;
        if (c.mate_threat) {
            pos.node_type[pos.ply - 1] = 1;
            pos.incheck[pos.ply - 1] = IC_CHECK;
            alpha = stand_pat() - 1000;
            beta = stand_pat() - 50;
        }
        static position before;
        std::memcpy(&before, &pos, sizeof pos);
        ctl_xboard.store(0);
        st_seconds = 1;
        move_start_cs = 0;
        ctl_thinking = c.by_clock ? 1 : 0;
        check_input_hook = c.by_clock ? nullptr : stop_command;
        search_clock_ms = four_second_steps;
        speed_index = 10;
        check_time(1);
        const int v = c.from_search ? search(-100, 100, 0, 0, NODE_SCOUT) : Quiescence(alpha, beta, 0, NODE_PV, 0);
        EXPECT_EQ(v, SEARCH_STOPPED);
        EXPECT_EQ(ctl_time_elapsed, c.by_clock ? 1 : 0);
        EXPECT_EQ(ctl_stopnow, c.by_clock ? 0 : 1);
        EXPECT_EQ(compare_board_state(before, pos), "");
        if (c.from_search) {
            EXPECT_EQ(ht_read(home_slot()).flags & (HT_UPPER | HT_LOWER | HT_EXACT), 0);
            EXPECT_EQ(stats.cut_null, 0u);
        }
        check_input_hook = nullptr;
    }
    speed_index = saved_speed_index;
    st_seconds = saved_st;
    ctl_xboard.store(saved_xboard);
    reset_search_state();
}

// ---- the ply limit -----------------------------------------------------------------------

// In check beyond the limit no evasion is tried, so the node cannot tell a
// mate: here the king simply takes the rook. It answers with its static
// score, never a mated one. The warning is written once a move, then
// counted (a tree on a packed board meets the limit at node after node).
TEST_F(Quiesce, BeyondTheLimitInCheckWarnsAndClaimsNoMate) {
    scoped_log_dir logs;
    ASSERT_TRUE(search_root("4k3/8/8/8/8/8/4r3/4K3 w - - 0 1"));
    ply_limit = 0;
    const int static_score = stand_pat();
    EXPECT_GT(static_score, MATED_FROM);
    EXPECT_EQ(Quiescence(-FULL, FULL, 0, NODE_PV, 0), static_score);
    EXPECT_EQ(Quiescence(-FULL, FULL, 64, NODE_PV, 0), static_score);  // 64 / 128 is 0
    EXPECT_EQ(stats.qsce_moves, 0u);
    EXPECT_EQ(Quiescence(-FULL, FULL, 0, NODE_PV, 0), static_score);
    EXPECT_EQ(logged_traces(logs.path()), std::vector<std::string>({WARNING}));
    log_repeated_errors();  // the move's end
    const std::vector<std::string> move_one = {WARNING, "Repeated 2 more times: " + WARNING};
    EXPECT_EQ(logged_traces(logs.path()), move_one);

    // Out of check the node ends as a leaf, without a word.
    ASSERT_TRUE(search_root("4k3/8/8/8/8/8/4r3/3K4 w - - 0 1"));
    clear_search_stats();
    EXPECT_EQ(Quiescence(-FULL, FULL, 0, NODE_PV, 0), stand_pat());
    EXPECT_EQ(stats.leaf_count, 1u);
    EXPECT_EQ(stats.leaf_ply_sum, 0u);
    EXPECT_EQ(logged_traces(logs.path()), move_one);
}

// The limit is depth / 128 (toward zero) + ply_limit, never above ply 45.
TEST_F(Quiesce, PlyLimit) {
    struct limit_case {
        int depth;
        int ply;
        bool moves;
    };
    const limit_case cases[] = {
        {0, 35, true},       {0, 36, false},       {-129, 34, true},     {-129, 35, false},
        {-127, 35, true},    {127, 35, true},      {128, 36, true},      {128, 37, false},
        {20 * 128, 45, true}, {20 * 128, 46, false}, {100 * 128, 46, false},
    };
    for (const limit_case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "depth " << c.depth << " at ply " << c.ply);
        ASSERT_TRUE(search_root(public_positions[1]));
        raise_ply(c.ply);
        movlist_t& ml = pos.movlist[c.ply];
        ml.cp_done = 7;
        Quiescence(-FULL, FULL, c.depth, NODE_PV, 0);
        EXPECT_EQ(ml.cp_done, c.moves ? 1 : 7);
    }
}

// Entered at ply 44 with 30 plies of depth, the search reaches ply 46 and
// no further: a node at ply 47 would leave the per-ply arrays and the pv
// table (the debug assertion at node entry and ASan watch them).
TEST_F(Quiesce, NoNodeBeyondPly46) {
    for (int k = 0; k < 6; ++k) {
        SCOPED_TRACE(public_positions[k]);
        ASSERT_TRUE(search_root(public_positions[k]));
        raise_ply(44);
        pos.node_type[45] = pos.node_type[46] = 0;
        pos.node_type[47] = 0xEE;
        Quiescence(-FULL, FULL, 30 * 128, NODE_PV, 1);
        EXPECT_EQ(pos.node_type[47], 0xEE);
        if (k == 1) {
            EXPECT_EQ(pos.node_type[46], 2) << "Kiwipete's captures reach ply 46";
        }
        EXPECT_EQ(pos.ply, 44);
    }
}

}  // namespace

}  // namespace test_quiescence
