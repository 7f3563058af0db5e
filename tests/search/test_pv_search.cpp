// The inner search node: its edge cases (rule draw, mate and stalemate,
// stored bounds, internal iterative deepening, the null move, the window
// narrowing, the late-move reduction, the stop flag) and the ply guard. The
// whole searches it serves are tested through search_iteration
// (test_search_iteration.cpp).

#include <gtest/gtest.h>

#include <cstring>

#include "board/move.h"
#include "board/position.h"
#include "eval/evaluate.h"
#include "search/extensions.h"
#include "search/history.h"
#include "search/killers.h"
#include "search/pv_search.h"
#include "search/pv_table.h"
#include "search/search_control.h"
#include "search/search_stats.h"
#include "search/table_upkeep.h"
#include "search/transposition_table.h"
#include "tests/movegen/move_lists.h"
#include "tests/movegen/perft.h"
#include "tests/search/search_nodes.h"
#include "tests/support.h"

namespace test_pv_search {

namespace {

constexpr int ROOT_WINDOW = 31998;
constexpr int ONE_PLY = 128;

// A copy of the position before a search, to compare with afterwards.
position saved_pos;

class PvSearch : public ::testing::Test {
protected:
    void SetUp() override {
        reset_search_state();
    }
    void TearDown() override {
        ctl_stopnow = 0;
        iid_counter = 0;
    }
};

// ---- the node's edge cases ------------------------------------------------------

// Back-rank threat: White is far ahead, but passing lets Rd1 mate; with
// luft on h3 it does not.
const char* const NULL_FAILS = "3r2k1/5ppp/Q7/1N6/8/8/5PPP/6K1 w - - 0 1";
const char* const NULL_CUTS = "3r2k1/5ppp/Q7/1N6/8/7P/5PP1/6K1 w - - 0 1";
// exd5 wins a knight.
const char* const PIECE_UP = "5rk1/6p1/8/3n4/4P3/8/6P1/5RK1 w - - 0 1";

void rule_draws_before_the_table() {
    for (int how = 0; how < 2; ++how) {
        SCOPED_TRACE(how == 0 ? "fifty-move count 100" : "repetition");
        ASSERT_TRUE(node_at(PIECE_UP, 4, 6));
        if (how == 0)
            pos.fifty = 100;
        else
            pos.flags |= F_rep;
        pv_mark(4, 1, 1);
        pv[4][2] = 1;
        EXPECT_EQ(search(-100, 100, 0, 0, NODE_SCOUT), 0);
        EXPECT_TRUE(row_starts(4, PV_DRAW, 0, 0));
        EXPECT_EQ(stats.ht_probes, 0u);
        EXPECT_EQ(stats.mid_nodes, 0u);
        EXPECT_EQ(pos.node_type[4], 1);
    }
}

void mate_and_stalemate_at_ply_4() {
    struct end_case {
        const char* fen;
        int score;
    };
    const end_case cases[] = {
        {"R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1", 8 - 32000},
        {"k7/8/1Q6/8/8/8/8/7K b - - 0 1", 0},
    };
    for (const end_case& c : cases) {
        SCOPED_TRACE(c.fen);
        ASSERT_TRUE(node_at(c.fen, 4, 6));
        EXPECT_EQ(search(-ROOT_WINDOW, ROOT_WINDOW, 0, 0, NODE_SCOUT), c.score);
        // The slot was zeroed, neither stored nor left held.
        EXPECT_EQ(ht_flags(home_slot()), 0);
        EXPECT_EQ(ht_held_slots(), 0);
    }
}

void stored_bounds_cut_off() {
    struct bound_case {
        uint16_t flags;
        int16_t score;
        int expected;  // window -100 .. 100
    };
    const bound_case cases[] = {
        {HT_LOWER, 300, 100},   // a lower bound above beta gives beta
        {HT_EXACT, 50, 50},     // an exact score itself
        {HT_EXACT, 700, 700},   // ... even outside the window
        {HT_UPPER, -300, -100}, // an upper bound below alpha gives alpha
    };
    for (const bound_case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "flags " << c.flags << " score " << c.score);
        ASSERT_TRUE(node_at(PIECE_UP, 4, 6));
        store_home(static_cast<uint16_t>(c.flags | NODE_SCOUT), c.score, 0, 4);
        EXPECT_EQ(search(-100, 100, 0, 0, NODE_SCOUT), c.expected);
        EXPECT_EQ(stats.cut_ht, 1u);
        EXPECT_EQ(stats.mid_nodes, 0u);
        EXPECT_EQ(ht_flags(home_slot()), c.flags | NODE_SCOUT);  // released, unchanged
    }
}

// Every move of a rook ending sets the fifty-move count to 100, so each
// child returns its draw before probing the table: the probes and nodes
// counted are the node's own and those of its internal search.
void iid_runs_or_not() {
    struct iid_case {
        const char* what;
        int kind;
        int depth;    // remaining = 7 + depth / 128 - 4
        int nesting;  // iid_counter when the node is entered
        bool iid;
    };
    const iid_case cases[] = {
        {"scout node, 3.0 plies", NODE_SCOUT, 0, 0, true},
        {"IID node, 3.0 plies: none, and it stores as a scout node", NODE_IID, 0, 0, false},
        {"2.5 plies outside an IID search", NODE_SCOUT, -64, 0, false},
        {"2.5 plies inside one", NODE_SCOUT, -64, 1, true},
    };
    for (const iid_case& c : cases) {
        SCOPED_TRACE(c.what);
        reset_search_state();
        ASSERT_TRUE(node_at("4k3/8/8/8/8/8/8/R3K3 w - - 0 1", 4, 7));
        pos.fifty = 99;
        iid_counter = c.nesting;
        search(-100, 100, c.depth, 0, c.kind);
        EXPECT_EQ(iid_counter, c.nesting);
        EXPECT_EQ(stats.ht_probes, c.iid ? 3u : 1u);
        EXPECT_EQ(stats.mid_nodes, c.iid ? 2u : 1u);
        const ht_entry e = ht_read(home_slot());
        EXPECT_EQ(e.flags & (HT_NODE_KINDS | HT_INUSE), NODE_SCOUT);
        EXPECT_EQ(e.score, 0);
    }
    iid_counter = 0;
}

void iid_depth_rule() {
    struct iid_case {
        float remaining;
        int nesting;  // iid_counter
        int r;        // 0: no internal search
    };
    const iid_case cases[] = {
        {2.5f, 0, 0}, {2.5f, 1, 160}, {3.0f, 0, 192}, {2.94f, 0, 0}, {2.95f, 0, 188},
        {1.94f, 1, 0}, {1.95f, 1, 128}, {6.0f, 0, 384},
    };
    for (const iid_case& c : cases) {
        iid_counter = c.nesting;
        EXPECT_EQ(iid_reduction(c.remaining), c.r) << c.remaining << " plies, level " << c.nesting;
    }
    iid_counter = 0;
}

void null_move_fails_or_cuts() {
    // Two plies left (depth_left 2) but 1.5 remaining: no internal search.
    const int depth = -ONE_PLY / 2;
    {
        SCOPED_TRACE("null move fails");
        ASSERT_TRUE(node_at(NULL_FAILS, 4, 6));
        search(-100, 100, depth, 0, NODE_SCOUT);
        EXPECT_EQ(stats.null_tries, 1u);
        EXPECT_EQ(stats.cut_null, 0u);
        EXPECT_TRUE(ht_flags(home_slot()) & HT_NULL_FAILED);
    }
    {
        SCOPED_TRACE("null move cuts off");
        reset_search_state();
        ASSERT_TRUE(node_at(NULL_CUTS, 4, 6));
        EXPECT_EQ(search(-100, 100, depth, 0, NODE_SCOUT), 100);
        EXPECT_EQ(stats.cut_null, 1u);
        const ht_entry e = ht_read(home_slot());
        EXPECT_EQ(e.move & HT_MOVE_BITS, 0u);
        EXPECT_EQ(e.score, 100);
        EXPECT_EQ(e.flags & (HT_LOWER | HT_NULL_FAILED | HT_INUSE), HT_LOWER);
        EXPECT_TRUE(row_starts(4, PV_NM, 0, 0));
    }
}

void narrowed_window_searched_again() {
    // A PV node finds an exact score stored at its ply by a scout node: it
    // narrows to (s - 35, s + 35) instead of cutting off. The knight won is
    // worth about 600.
    {
        SCOPED_TRACE("fail-high at the narrowed beta");
        ASSERT_TRUE(node_at(PIECE_UP, 1, 5));
        store_home(HT_EXACT | NODE_SCOUT, 0, 0, 1);
        const uint32_t capture = legal_move("e4d5");
        const int v = search(-2000, 2000, 0, 0, NODE_PV);
        EXPECT_GT(v, 35) << "the narrowed beta came back";
        EXPECT_LT(v, 2000);
        // The only capture comes first: its fail-high was searched again
        // instead of cutting off at the narrowed beta.
        EXPECT_TRUE(same_move(static_cast<uint32_t>(pv[1][0]), capture));
        const ht_entry e = ht_read(home_slot());
        EXPECT_EQ(e.flags & (HT_EXACT | HT_LOWER | HT_UPPER | HT_INUSE), HT_EXACT);
        EXPECT_EQ(e.score, v);
    }
    {
        SCOPED_TRACE("fail-low at the narrowed alpha");
        reset_search_state();
        ASSERT_TRUE(node_at(PIECE_UP, 1, 5));
        store_home(HT_EXACT | NODE_SCOUT, 1200, 0, 1);
        const int v = search(-2000, 2000, 0, 0, NODE_PV);
        EXPECT_LT(v, 1165) << "the narrowed alpha came back";
        EXPECT_GT(v, 35);
        EXPECT_GE(stats.re_search, 1u);
    }
}

void late_move_reduction_rule() {
    struct lmr_case {
        int iteration;
        int ply;
        int n;
        int reduction;
    };
    const lmr_case cases[] = {
        {9, 5, 4, 0},   {9, 5, 6, -1},  {9, 5, 40, -64}, {8, 5, 6, 0},
        {10, 7, 10, -7}, {9, 7, 10, 0},  {10, 6, 10, 0},  {10, 3, 10, 0},
    };
    for (const lmr_case& c : cases) {
        iter_depth = c.iteration;
        EXPECT_EQ(late_move_reduction(c.ply, c.n), c.reduction)
            << "iteration " << c.iteration << ", ply " << c.ply << ", n " << c.n;
    }
}

void reduction_follows_the_later_moves() {
    // Ply 5 of iteration 9, four plies left, a full window: every move is
    // searched, and the last later move carries the rule's reduction.
    ASSERT_TRUE(node_at(public_positions[1], 5, 9));
    ASSERT_EQ(pos.flags & F_endgame, 0u);
    const int moves = static_cast<int>(legal_moves_here().size());
    search(-ROOT_WINDOW, ROOT_WINDOW, 0, 0, NODE_SCOUT);
    EXPECT_EQ(pos.moves_searched[5], moves - 1);
    EXPECT_EQ(pos.reduction[5], late_move_reduction(5, moves - 1));
    EXPECT_LT(pos.reduction[5], 0);
}

// The first quiet move of a rook ending cuts off: after it is taken back it
// becomes a killer of its own ply and earns history for the side that made
// it, and beta is stored with it.
void cutoff_updates_killers_and_history() {
    ASSERT_TRUE(node_at("4k3/8/8/8/8/8/8/R3K3 w - - 0 1", 4, 6));
    EXPECT_EQ(search(-100, 100, 0, 0, NODE_SCOUT), 100);
    EXPECT_GE(stats.cut_mid_top, 1u);
    EXPECT_TRUE(row_starts(4, PV_CUT_FIRST, 0, 0));
    const ht_entry e = ht_read(home_slot());
    const uint32_t m = e.move & HT_MOVE_BITS;
    EXPECT_EQ(e.score, 100);
    EXPECT_EQ(e.flags & (HT_LOWER | HT_ALL_LOW), HT_LOWER);
    EXPECT_TRUE(same_move(killers[4][0], m));
    const uint32_t index = (m >> MV_FROM_SHIFT) & 0xFFF;
    if (!(m & (MV_GOOD | MV_BAD))) {
        EXPECT_GT(history_bank(WHT, 4)[index], 0u);
    }
    EXPECT_EQ(history[BLK][0][index] + history[BLK][1][index], 0u);
}

void stop_flag_after_the_draw_test() {
    ASSERT_TRUE(node_at(PIECE_UP, 4, 6));
    ctl_stopnow = 1;
    EXPECT_EQ(search(-100, 100, 0, 0, NODE_SCOUT), SEARCH_STOPPED);
    EXPECT_EQ(pos.node_type[4], 1);
    EXPECT_EQ(stats.ht_probes, 0u);
    pos.fifty = 100;
    EXPECT_EQ(search(-100, 100, 0, 0, NODE_SCOUT), 0);
    ctl_stopnow = 0;
}

TEST_F(PvSearch, EdgeCases) {
    struct edge_case {
        const char* what;
        void (*run)();
    };
    const edge_case cases[] = {
        {"a rule draw returns 0 before the table is probed", rule_draws_before_the_table},
        {"no legal move at ply 4: mated -31992, stalemate 0", mate_and_stalemate_at_ply_4},
        {"stored bounds: lower above beta gives beta, exact its score", stored_bounds_cut_off},
        {"IID: a scout node at 3.0 plies, not an IID node (stored as scout); 2.5 only nested",
         iid_runs_or_not},
        {"IID depth: 2.5 plies only inside an IID (R 160), 3.0 gives R 192", iid_depth_rule},
        {"a failed null move stores 0x08, a null cutoff move 0 and beta", null_move_fails_or_cuts},
        {"a narrowed first move failing outside is searched again", narrowed_window_searched_again},
        {"ply 5 of iteration 9: n 4 reduces 0, n 6 reduces 1/128", late_move_reduction_rule},
        {"the reduction follows moves_searched", reduction_follows_the_later_moves},
        {"a cutoff stores beta and updates killers and history after the unmake",
         cutoff_updates_killers_and_history},
        {"with ctl_stopnow a node returns 32767 after its draw test", stop_flag_after_the_draw_test},
    };
    for (const edge_case& c : cases) {
        SCOPED_TRACE(c.what);
        reset_search_state();
        c.run();
    }
}

// ---- the ply guard ----------------------------------------------------------------

// A search entered at ply 44 with twenty plies to go: its children at ply 45
// are handed to quiescence, which ends at ply 46, so nothing at ply 47 is
// touched (ASan watches pv, which has no row 47).
TEST_F(PvSearch, PlyGuardKeepsTheSearchInsideThePerPlyArrays) {
    ASSERT_TRUE(search_root(public_positions[1]));
    raise_ply(44);
    set_iteration(30);
    const int twenty_plies = (20 + 44 - 30) * ONE_PLY;
    pos.node_type[46] = 0;
    const uint8_t mark = 0xA5;
    pos.node_type[47] = mark;
    pos.movlist[47].stage = 0xA5A5;
    pos.btbat[47].done = 0xA5;
    pos.TrgtK[47].valid = 0xA5;
    std::memcpy(&saved_pos, &pos, sizeof pos);
    const int v = search(-ROOT_WINDOW, ROOT_WINDOW, twenty_plies, 0, NODE_PV);
    EXPECT_LT(v, ROOT_WINDOW);
    EXPECT_GT(v, -ROOT_WINDOW);
    EXPECT_EQ(pos.node_type[46], 2) << "quiescence reached its last ply";
    EXPECT_EQ(pos.node_type[47], mark);
    EXPECT_EQ(pos.movlist[47].stage, 0xA5A5u);
    EXPECT_EQ(pos.btbat[47].done, 0xA5);
    EXPECT_EQ(pos.TrgtK[47].valid, 0xA5);
    EXPECT_EQ(compare_board_state(saved_pos, pos), "");
    EXPECT_EQ(ht_held_slots(), 0);

    // Entered at the guard ply itself, search is quiescence.
    raise_ply(SEARCH_LAST_PLY + 1);
    set_iteration(30);
    const int q = Quiescence(-ROOT_WINDOW, ROOT_WINDOW, 0, NODE_PV, 1);
    set_iteration(30);
    EXPECT_EQ(search(-ROOT_WINDOW, ROOT_WINDOW, 0, 0, NODE_PV), q);
    EXPECT_EQ(stats.ht_probes, 0u);
}

}  // namespace

}  // namespace test_pv_search
