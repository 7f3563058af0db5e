// The top of the search: the root move queue, search_top's own rules at
// plies 1 to 3 (the root's mate and stalemate, the single-move rule, rule
// draws below the root only, the stop value, the capped narrowed beta, the
// root effort and the order it gives the next iteration, the late-move
// reductions of plies 1 and 3, the time extension, what the root reports and
// logs), and the clock poll with a clock of the test's own.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "board/move.h"
#include "board/position.h"
#include "search/clock_poll.h"
#include "search/iteration.h"
#include "search/killers.h"
#include "search/pv_table.h"
#include "search/root_effort.h"
#include "search/root_queue.h"
#include "search/search_control.h"
#include "search/search_node.h"
#include "search/search_stats.h"
#include "search/search_top.h"
#include "search/thinking_hook.h"
#include "search/transposition_table.h"
#include "tests/movegen/move_lists.h"
#include "tests/movegen/perft.h"
#include "tests/search/search_nodes.h"
#include "tests/support.h"

namespace test_root_search {

namespace {

constexpr int ROOT_WINDOW = 31998;

const char* const START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
// exd5 wins a knight.
const char* const PIECE_UP = "5rk1/6p1/8/3n4/4P3/8/6P1/5RK1 w - - 0 1";
// Only Kg1 is legal.
const char* const ONE_MOVE = "8/8/8/8/8/5k1p/7P/7K w - - 0 1";
// The position with the most legal moves known: 218.
const char* const MOST_MOVES = "R6R/3Q4/1Q4Q1/4Q3/2Q4Q/Q4Q2/pp1Q4/kBNN1KB1 w - - 0 1";

// The tests run with a log directory of their own and, unless a test says
// otherwise, in xboard mode, where the root writes no console line.
class RootSearch : public ::testing::Test {
protected:
    void SetUp() override {
        reset_search_state();
        ctl_xboard = 1;
    }
    void TearDown() override {
        ctl_xboard = 0;
        ctl_pondering = 0;
        ctl_thinking = 0;
        ctl_clock = 0;
        ctl_stopnow = 0;
        ctl_time_elapsed = 0;
        speed_index = 250000;
        check_input_hook = nullptr;
        print_pv_hook = nullptr;
        reset_search_state();
    }
    scoped_log_dir logs;
};

// One iteration of `depth` from the root set up; the root's result.
int root_result(int depth, int score = 0) {
    uint32_t nodes = 0;
    start_move_search();
    return -search_iteration(depth, score, nodes);
}

// What search_top does at the root of iteration `iteration` before it
// searches a move: the probe, the node's set-up and the queue.
void build_root_queue(int iteration) {
    set_iteration(iteration);
    int result = 0;
    unsigned char* entry = ht_probe(NODE_PV, result);
    node_set_up(1, pos.movlist[1], NODE_PV);
    root_build_list(pos.movlist[1], result, -ROOT_WINDOW, ROOT_WINDOW);
    ht_release(entry, result);
}

std::vector<uint32_t> queued_moves() {
    std::vector<uint32_t> out;
    for (int i = 0; i < root_move_count; ++i) out.push_back(root_moves[i].move);
    return out;
}

// ---- the root move queue --------------------------------------------------------

// Every legal root move once, in the top picker's order, except the
// under-promotions no search generator makes (position 5 has three).
TEST_F(RootSearch, QueueHoldsEachRootMoveOnce) {
    const int expected[6] = {20, 48, 14, 6, 41, 46};
    for (int k = 0; k < 6; ++k) {
        SCOPED_TRACE(public_positions[k]);
        reset_search_state();
        ASSERT_TRUE(search_root(public_positions[k]));
        const std::vector<uint32_t> legal = legal_moves_here();
        build_root_queue(1);
        EXPECT_EQ(root_move_count, expected[k]);
        EXPECT_EQ(root_done_count, 0);
        const std::vector<uint32_t> queue = queued_moves();
        for (int i = 0; i < root_move_count; ++i) {
            EXPECT_EQ(root_moves[i].status, i == 0 ? RM_FIRST : RM_WAIT);
            EXPECT_EQ(root_moves[i].score, SEARCH_STOPPED);
            EXPECT_TRUE(has_move(legal, root_moves[i].move)) << std::hex << root_moves[i].move;
            for (int j = 0; j < i; ++j) EXPECT_FALSE(same_move(queue[i], queue[j])) << i << " repeats " << j;
        }
        for (uint32_t m : legal) {
            if (!has_move(queue, m)) {
                EXPECT_TRUE(is_under_promotion(m)) << std::hex << m;
            }
        }
    }
}

TEST_F(RootSearch, QueueHandsOutInOrderAndExchangesTheWindow) {
    ASSERT_TRUE(search_root(START));
    build_root_queue(1);
    ASSERT_EQ(root_move_count, 20);
    root_alpha = -100;
    root_beta = 100;

    const uint32_t first = root_next_move(-100, 100);
    EXPECT_EQ(first, root_moves[0].move);
    EXPECT_EQ(root_moves[0].status, RM_BUSY);
    int alpha = 50, beta = 80;
    root_store_result(60, first, &alpha, &beta);
    EXPECT_EQ(root_moves[0].status, RM_DONE);
    EXPECT_EQ(root_moves[0].score, 60);
    EXPECT_EQ(root_alpha, 50);
    EXPECT_EQ(root_beta, 80);

    // A caller behind the shared window gets it back.
    const uint32_t second = root_next_move(20, 90);
    EXPECT_EQ(second, root_moves[1].move);
    EXPECT_EQ(root_moves[1].alpha, 20);
    EXPECT_EQ(root_moves[1].beta, 90);
    alpha = 20;
    beta = 90;
    root_store_result(10, second, &alpha, &beta);
    EXPECT_EQ(alpha, 50);
    EXPECT_EQ(beta, 80);

    // The move word must match in all 32 bits; without pointers no exchange.
    const int done = root_done_count;
    root_store_result(0, root_moves[2].move ^ MV_GOOD, &alpha, &beta);
    EXPECT_EQ(root_done_count, done);
    EXPECT_EQ(root_moves[2].status, RM_WAIT);
    root_store_result(-40, root_moves[2].move, nullptr, nullptr);
    EXPECT_EQ(root_moves[2].status, RM_DONE);
    EXPECT_EQ(root_alpha, 50);

    // Handed out in queue order, 0 when none is left.
    int handed = 2;
    while (const uint32_t m = root_next_move(0, 2)) {
        ASSERT_LT(handed, 20);
        if (handed == 2) ++handed;  // the stored one is not handed out again
        EXPECT_EQ(m, root_moves[handed].move);
        ++handed;
    }
    EXPECT_EQ(handed, 20);
}

// ---- search_top's rules ----------------------------------------------------------

TEST_F(RootSearch, RootWithoutMovesAndWithOne) {
    struct root_case {
        const char* what;
        const char* fen;
        int result;
    };
    const root_case cases[] = {
        {"checkmated", "R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1", -31998},
        {"stalemated", "k7/8/1Q6/8/8/8/8/7K b - - 0 1", 0},
    };
    for (const root_case& c : cases) {
        SCOPED_TRACE(c.what);
        reset_search_state();
        ASSERT_TRUE(search_root(c.fen));
        EXPECT_EQ(root_result(4), c.result);
        EXPECT_EQ(root_move_count, 0);
        EXPECT_EQ(pos.moves_searched[1], 0);
    }

    // With one legal move no later move is searched, yet the root counts
    // one as searched.
    reset_search_state();
    ASSERT_TRUE(search_root(ONE_MOVE));
    const uint32_t only = legal_move("h1g1");
    root_result(4);
    EXPECT_EQ(pos.moves_searched[1], 1);
    EXPECT_TRUE(same_move(static_cast<uint32_t>(pv[1][0]), only));
}

// A repetition (or fifty-move count) is a draw at plies 2 and 3, before the
// table or the stop flag is looked at, but not at the root, which still
// searches its moves.
TEST_F(RootSearch, RuleDrawsBelowTheRootOnly) {
    for (int ply : {2, 3}) {
        SCOPED_TRACE(::testing::Message() << "ply " << ply);
        reset_search_state();
        ASSERT_TRUE(node_at(PIECE_UP, ply, 5));
        pos.flags |= F_rep;
        pos.below_root_visited = 0;
        pv_mark(ply, 1, 1);
        pos.node_type[ply] = 7;
        ctl_stopnow = 1;
        EXPECT_EQ(search_top(-100, 100, 0, 0, NODE_SCOUT), 0);
        ctl_stopnow = 0;
        EXPECT_TRUE(row_starts(ply, PV_DRAW, 0, 0));
        EXPECT_EQ(pos.below_root_visited, 1);
        EXPECT_EQ(pos.node_type[ply], 0);
        EXPECT_EQ(stats.ht_probes, 0u);
    }

    reset_search_state();
    ASSERT_TRUE(search_root(PIECE_UP));
    pos.flags |= F_rep;  // every position below inherits it
    EXPECT_EQ(root_result(4), 0);
    EXPECT_GT(root_move_count, 0);
    EXPECT_TRUE(has_move(legal_moves_here(), static_cast<uint32_t>(pv[1][0])));
    EXPECT_TRUE(row_starts(2, PV_DRAW, 0, 0));
    EXPECT_EQ(pos.below_root_visited, 1);
}

TEST_F(RootSearch, StopFlagAtNodeEntry) {
    ASSERT_TRUE(node_at(PIECE_UP, 2, 5));
    ctl_time_elapsed = 1;
    EXPECT_EQ(search_top(-100, 100, 0, 0, NODE_SCOUT), SEARCH_STOPPED);
    EXPECT_EQ(stats.ht_probes, 0u);
    ctl_time_elapsed = 0;
}

// Reads the test clock and moves it on 250 ms: every reading may let the
// caller look at the input.
int64_t quarter_second_steps() {
    const int64_t now = test_clock_ms;
    test_clock_ms += 250;
    return now;
}

// The input a command that stops the search would give, once a node has
// been entered (the iteration's start looks at the input before any).
void stop_command() {
    if (stats.top_nodes != 0) ctl_stopnow = 1;
}

// The clock poll answers at every reading, and the first input it lets in
// stops the search.
void stop_at_first_input() {
    speed_index = 0;
    search_clock_ms = quarter_second_steps;
    check_input_hook = stop_command;
    check_time(1);
}

// A node at ply 2 whose internal iterative deepening runs a command that
// stops the search gets no move from its picker: it is stopped, not
// stalemated, and keeps its slot held like any stopped node.
TEST_F(RootSearch, NodeLeftWithoutMovesByAStopIsStopped) {
    ASSERT_TRUE(node_at(PIECE_UP, 2, 6));
    stop_at_first_input();
    EXPECT_EQ(search_top(-100, 100, 0, 0, NODE_SCOUT), SEARCH_STOPPED);
    EXPECT_EQ(ctl_stopnow, 1);
    EXPECT_GT(ht_held_slots(), 0);
}

// An exact mate score stored at the root by a scout node narrows the root's
// window to (s - 35, s + 35) (with four plies left or more); beta is then
// capped at 31998, so the only child searched before the stop gets alpha
// -31998, not below.
TEST_F(RootSearch, NarrowedRootBetaIsCapped) {
    ASSERT_TRUE(search_root("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1"));
    const uint32_t mate = legal_move("a1a8");
    store_home(HT_EXACT | NODE_SCOUT, 31996, mate, 1);
    stop_at_first_input();
    EXPECT_EQ(root_result(5), SEARCH_STOPPED);
    EXPECT_TRUE(same_move(root_moves[0].move, mate));
    EXPECT_EQ(pos.movlist[2].node_alpha, -ROOT_WINDOW);
}

// ---- root effort -----------------------------------------------------------------

// Every later root move that did not cut off is timed into the bank the
// iteration fills; the first root move never is.
TEST_F(RootSearch, FirstRootMoveNeverTimed) {
    ASSERT_TRUE(search_root(START));
    root_result(4);
    const root_effort_bank& bank = root_effort[effort_bank];
    EXPECT_EQ(bank.stored, root_move_count - 1);
    EXPECT_EQ(bank.left, bank.stored);
    for (int i = 0; i < bank.stored; ++i) {
        EXPECT_NE(bank.move[i], root_moves[0].move);
        EXPECT_GT(bank.ticks[i], 0u);
    }
    EXPECT_EQ(previous_effort_bank().stored, 0);
}

// 217 later root moves: each bank keeps the first 128.
TEST_F(RootSearch, EffortBanksHoldAtMost128) {
    ASSERT_TRUE(search_root(MOST_MOVES));
    uint32_t nodes = 0;
    start_move_search();
    for (int depth = 1; depth <= 2; ++depth) {
        search_iteration(depth, 0, nodes);
        EXPECT_EQ(root_move_count, 218);
        EXPECT_EQ(root_effort[effort_bank].stored, EFFORT_BANK_SIZE);
        EXPECT_EQ(root_effort[effort_bank].left, EFFORT_BANK_SIZE);
    }
    EXPECT_EQ(previous_effort_bank().stored, EFFORT_BANK_SIZE);
}

// With the node counter as ticks, the quiet root move that cost iteration 7
// most is the first move of the quiet stage at iteration 8: it comes before
// every other quiet move, the hash move and the killers aside.
TEST_F(RootSearch, CostliestMoveLeadsTheQuietsNextIteration) {
    ASSERT_TRUE(search_root(START));
    deepen(7);
    const root_effort_bank seven = root_effort[effort_bank];
    ASSERT_GT(seven.stored, 0);

    int result = 0;
    unsigned char* entry = ht_probe(NODE_PV, result);
    const uint32_t hash = (result & HTR_MOVE) ? ht_hash_move(entry) : 0;
    ht_release(entry, result);
    auto hash_or_killer = [&](uint32_t m) {
        return same_move(m, hash) || same_move(m, killers[1][0]) || same_move(m, killers[1][1]) ||
               same_move(m, killers[1][2]);
    };
    uint32_t costliest = 0;
    uint64_t most = 0;
    for (int i = 0; i < seven.stored; ++i) {
        if (seven.ticks[i] > most && !hash_or_killer(seven.move[i])) {
            most = seven.ticks[i];
            costliest = seven.move[i];
        }
    }
    ASSERT_NE(costliest, 0u);

    effort_bank ^= 1;
    empty_effort_bank(effort_bank);
    build_root_queue(8);
    const std::vector<uint32_t> queue = queued_moves();
    size_t at = queue.size();
    for (size_t i = 0; i < queue.size(); ++i)
        if (same_move(queue[i], costliest)) at = i;
    ASSERT_LT(at, queue.size());
    for (size_t i = 0; i < at; ++i)
        EXPECT_TRUE((queue[i] & MV_CAPT) || hash_or_killer(queue[i])) << i;
    EXPECT_NE(logs.read("flow.1").find("        Ruch wybrany na podstawie czasu\n"), std::string::npos);
}

// ---- late-move reductions ----------------------------------------------------------

TEST_F(RootSearch, LateMoveReductionsAtPliesOneAndThree) {
    struct lmr_case {
        int iteration;
        int ply;
        int n;
        int root_reduction;  // reduction[1], read at ply 3
        int reduction;
    };
    const lmr_case cases[] = {
        {7, 1, 20, 0, 0},     {8, 1, 20, 0, -32},     {8, 1, 39, 0, -121}, {8, 1, 40, 0, -128},
        {12, 1, 90, 0, -128}, {8, 2, 30, 0, 0},       {7, 3, 30, 0, 0},    {8, 3, 10, 0, -6},
        {8, 3, 10, -64, -3},  {8, 3, 100, -118, -48}, {8, 3, 100, -128, 0},
    };
    ASSERT_TRUE(search_root(START));
    for (const lmr_case& c : cases) {
        iter_depth = c.iteration;
        pos.reduction[1] = c.root_reduction;
        EXPECT_EQ(top_reduction(c.ply, c.n), c.reduction)
            << "iteration " << c.iteration << ", ply " << c.ply << ", n " << c.n << ", reduction[1] "
            << c.root_reduction;
    }
}

// ---- the time extension -------------------------------------------------------------

TEST_F(RootSearch, TimeExtensionCases) {
    struct extension_case {
        const char* what;
        bool pondering;
        int iteration;
        int clock;  // ctl_clock
        int engine_clock_cs;
        int prev;   // prev_score_neg
        int prev2;  // prev_score_neg2
        int v;
        bool endgame;
        int bonus_done;
        int ext_done;
        int budget_after;  // from 1000
        bool restarted;    // move_start_cs set from the clock
    };
    const extension_case cases[] = {
        {"thinking, drop of 60", false, 9, 1, 30000, 10, 10, -70, false, 0, 0, 1500, false},
        {"after the time bonus", false, 9, 1, 30000, 10, 10, -70, false, 1, 0, 1400, false},
        {"drop of 90 from the iteration before", false, 9, 1, 30000, 20, -30, -60, false, 0, 0, 1500, false},
        {"drop of 50 only", false, 9, 1, 30000, 0, 0, -50, false, 0, 0, 1000, false},
        {"iteration 8", false, 8, 1, 30000, 10, 10, -70, false, 0, 0, 1000, false},
        {"no clock", false, 9, 0, 30000, 10, 10, -70, false, 0, 0, 1000, false},
        {"short clock", false, 9, 1, 24000, 10, 10, -70, false, 0, 0, 1000, false},
        {"given once already", false, 9, 1, 30000, 10, 10, -70, false, 0, 1, 1000, false},
        {"decided score", false, 9, 1, 30000, -200, -200, -300, false, 0, 0, 1000, false},
        {"endgame, 400 is undecided", false, 9, 1, 30000, -300, -300, -400, true, 0, 0, 1500, false},
        {"pondering restarts the clock", true, 9, 1, 30000, 10, 10, -70, false, 0, 0, 1000, true},
    };
    ASSERT_TRUE(search_root(START));
    const uint32_t flags = pos.flags;
    for (const extension_case& c : cases) {
        SCOPED_TRACE(c.what);
        ctl_pondering = c.pondering ? 1 : 0;
        ctl_thinking = c.pondering ? 0 : 1;
        iter_depth = c.iteration;
        ctl_clock = c.clock;
        clock_cs = c.engine_clock_cs;
        prev_score_neg = c.prev;
        prev_score_neg2 = c.prev2;
        pos.flags = c.endgame ? (flags & ~F_PHASE) | F_endgame : flags;
        time_bonus_done = c.bonus_done;
        time_ext_done = c.ext_done;
        time_budget = 1000;
        move_start_cs = 5;
        test_clock_ms = 123450;
        root_time_extension(c.v);
        EXPECT_EQ(time_budget, c.budget_after);
        EXPECT_EQ(move_start_cs, c.restarted ? 12345 : 5);
        EXPECT_EQ(time_ext_done, c.ext_done || c.budget_after != 1000 ? 1 : 0);
    }
    pos.flags = flags;

    // Pondering restarts the clock every time the condition holds; thinking
    // extends once.
    ctl_pondering = 1;
    ctl_thinking = 0;
    time_ext_done = 0;
    test_clock_ms = 200000;
    root_time_extension(-70);
    EXPECT_EQ(move_start_cs, 20000);
    EXPECT_EQ(time_ext_done, 0);
    ctl_pondering = 0;
    ctl_thinking = 1;
    root_time_extension(-70);
    root_time_extension(-70);
    EXPECT_EQ(time_budget, 1500);
    const std::string flow = logs.read("flow.1");
    EXPECT_NE(flow.find("     Pogorszenie pozycji (pondering)\n"), std::string::npos);
    EXPECT_NE(flow.find("     Pogorszenie pozycji (thinking) - przedluzenie czasu szukania dla biezacej sytuacji\n"),
              std::string::npos);
}

// ---- what the root reports and logs -------------------------------------------------

struct report {
    int score;
    int full;
    uint32_t move;
};
std::vector<report> reports;

void record_report(int score, int full, uint32_t move, int* counter, int flip) {
    EXPECT_EQ(flip, 0);
    reports.push_back({score, full, move});
    *counter = full ? 0 : *counter + 1;
}

// Each root move is reported before it is searched, in queue order; the
// last full line carries the iteration's score.
TEST_F(RootSearch, ReportsEveryRootMoveAndEachNewBestLine) {
    reports.clear();
    print_pv_hook = record_report;
    ASSERT_TRUE(search_root(START));
    const int v = root_result(4);
    std::vector<uint32_t> progress;
    const report* last_full = nullptr;
    for (const report& r : reports) {
        if (r.full)
            last_full = &r;
        else
            progress.push_back(r.move);
    }
    EXPECT_EQ(progress, queued_moves());
    ASSERT_NE(last_full, nullptr);
    EXPECT_EQ(last_full->score, v);
}

// Console mode writes the iteration's start line with the minutes and
// seconds of the move so far, to standard output, or to stdout.1 only
// while pondering; xboard mode writes nothing. The first root move's score
// against the last iteration's goes to flow.1.
TEST_F(RootSearch, IterationLineAndFirstMoveScore) {
    ASSERT_TRUE(search_root("4k3/8/8/8/8/8/8/R3K3 w - - 0 1"));
    const std::string line = "\n\n==> New iteration (2:5).";
    test_clock_ms = 1000000;
    think_start_ms = test_clock_ms - 125400;
    for (int mode = 0; mode < 3; ++mode) {
        SCOPED_TRACE(mode == 0 ? "console" : mode == 1 ? "console, pondering" : "xboard");
        ctl_xboard = mode == 2 ? 1 : 0;
        ctl_pondering = mode == 1 ? 1 : 0;
        const size_t logged = logs.read("stdout.1").size();
        ::testing::internal::CaptureStdout();
        const int v = root_result(1, 10);
        const std::string out = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(out, mode == 0 ? line : "");
        EXPECT_EQ(logs.read("stdout.1").substr(logged), mode == 1 ? line : "");
        (void)v;
    }
    // The root's only move searched first with the full window is the
    // first in the queue; its score was stored before any later move.
    const std::string flow = logs.read("flow.1");
    char expected[96];
    std::snprintf(expected, sizeof expected, "     srchval=%d,prevscore=%d,diff=%d\n", root_moves[0].score, -10,
                  root_moves[0].score + 10);
    EXPECT_NE(flow.find(expected), std::string::npos) << flow;
}

// ---- the clock poll ------------------------------------------------------------------

struct poll_case {
    const char* what;
    int xboard;
    int clock;  // ctl_clock
    int clock_cs;
    int after;  // clock_moves_after
    int thinking;
    int last;   // last_depth
    int elapsed_cs;
    bool stops;
};

// The budget (or "st") from depth 5 on; at any depth the hard limit: three
// budgets (or "st" periods), and no more than half the clock less a reserve
// of 10 cs and 5 cs for each later move to the control (20 at most); never
// while pondering, nor in xboard mode before a "time" command.
TEST_F(RootSearch, ClockPollStopsOnlyWhenTheMoveTimeIsUsed) {
    const poll_case cases[] = {
        {"console, st 10, depth 5 done, 1000 cs", 0, 0, 0, 0, 1, 5, 1000, false},
        {"console, st 10, depth 5 done, 1001 cs", 0, 0, 0, 0, 1, 5, 1001, true},
        {"console, depth 4 done, 3000 cs", 0, 0, 0, 0, 1, 4, 3000, false},
        {"console, depth 4 done, 3001 cs (3 x st)", 0, 0, 0, 0, 1, 4, 3001, true},
        {"console, no depth done, 3001 cs", 0, 0, 0, 0, 1, 0, 3001, true},
        {"console, pondering", 0, 0, 0, 0, 0, 9, 100000, false},
        {"xboard, budget 1000, depth 5 done, 950 cs", 1, 1, 100000, 0, 1, 5, 950, false},
        {"xboard, budget 1000, depth 5 done, 951 cs", 1, 1, 100000, 0, 1, 5, 951, true},
        {"xboard, depth 4 done, 3000 cs", 1, 1, 100000, 0, 1, 4, 3000, false},
        {"xboard, depth 4 done, 3001 cs (3 x budget)", 1, 1, 100000, 0, 1, 4, 3001, true},
        {"xboard, no depth done, 3001 cs", 1, 1, 100000, 0, 1, 0, 3001, true},
        {"xboard, clock 2000, 995 cs", 1, 1, 2000, 0, 1, 4, 995, false},
        {"xboard, clock 2000, 996 cs (half the clock less 10)", 1, 1, 2000, 0, 1, 4, 996, true},
        {"xboard, clock 2000, depth 5 done, 996 cs", 1, 1, 2000, 0, 1, 5, 996, true},
        {"xboard, clock 2000, 10 moves after, 970 cs", 1, 1, 2000, 10, 1, 4, 970, false},
        {"xboard, clock 2000, 10 moves after, 971 cs", 1, 1, 2000, 10, 1, 4, 971, true},
        {"xboard, clock 2000, 39 moves after, 945 cs", 1, 1, 2000, 39, 1, 4, 945, false},
        {"xboard, clock 2000, 39 moves after, 946 cs (20 counted)", 1, 1, 2000, 39, 1, 4, 946, true},
        {"xboard, clock 8, at once", 1, 1, 8, 0, 1, 0, 0, false},
        {"xboard, clock 8, 1 cs", 1, 1, 8, 0, 1, 0, 1, true},
        {"xboard, pondering", 1, 1, 2000, 0, 0, 0, 100000, false},
        {"xboard before a time command", 1, 0, 0, 0, 1, 9, 100000, false},
    };
    st_seconds = 10;
    time_budget = 1000;
    for (const poll_case& c : cases) {
        SCOPED_TRACE(c.what);
        ctl_xboard = c.xboard;
        ctl_clock = c.clock;
        clock_cs = c.clock_cs;
        clock_moves_after = c.after;
        ctl_thinking = c.thinking;
        last_depth = c.last;
        ctl_time_elapsed = 0;
        test_clock_ms = 5000000;
        move_start_cs = test_clock_ms / 10 - c.elapsed_cs;
        EXPECT_EQ(check_time(1), c.stops ? 0 : 1);
        EXPECT_EQ(ctl_time_elapsed, c.stops ? 1 : 0);
    }
    st_seconds = 600;
    time_budget = 0;
    clock_cs = 0;
    clock_moves_after = 0;
}

int clock_reads = 0;
int64_t counted_clock() {
    ++clock_reads;
    return test_clock_ms;
}

// The clock is read once 4096 nodes of any kind (or a tenth of the speed
// index of quiescence nodes, when that is fewer) have passed; the input is
// let in at most every 200 ms, counted from the last reading that let it in.
TEST_F(RootSearch, ClockPollPacesItsReadings) {
    search_clock_ms = counted_clock;
    clock_reads = 0;
    speed_index = 250000;
    test_clock_ms = 1000;
    EXPECT_EQ(check_time(1), 1);
    EXPECT_EQ(clock_reads, 1);

    stats.mid_nodes += 4095;
    test_clock_ms += 500;
    EXPECT_EQ(check_time(0), 0);
    EXPECT_EQ(clock_reads, 1) << "4095 nodes since the reading";
    // Once the input has ended, every call lets the input in.
    input_closed.store(1);
    EXPECT_EQ(check_time(0), 1);
    EXPECT_EQ(check_time(0), 1);
    input_closed.store(0);
    EXPECT_EQ(check_time(0), 0);

    struct step {
        int64_t ms;  // after the reset's reading
        int answer;
    };
    const step steps[] = {{150, 0}, {250, 1}, {300, 0}, {449, 0}, {450, 1}};
    uint32_t* const kinds[] = {&stats.top_nodes, &stats.mid_nodes, &stats.qsce_nodes};
    int k = 0;
    for (const step& s : steps) {
        *kinds[k++ % 3] += 4096;
        test_clock_ms = 1000 + s.ms;
        EXPECT_EQ(check_time(0), s.answer) << s.ms << " ms";
    }
    EXPECT_EQ(clock_reads, 6);

    // The node clocks count in unsigned arithmetic across the wrap.
    stats.top_nodes = stats.mid_nodes = 0;
    stats.qsce_nodes = 0xFFFFFF00u;
    check_time(1);
    stats.qsce_nodes = 0x100u;
    test_clock_ms += 1000;
    EXPECT_EQ(check_time(0), 0) << "512 nodes are not 4096";
}

// A slow machine's speed index makes the quiescence nodes between readings
// fewer than the 4096 nodes of any kind.
TEST_F(RootSearch, ClockPollIntervalFollowsASlowSpeedIndex) {
    search_clock_ms = counted_clock;
    const struct {
        int index;
        uint32_t interval;
    } cases[] = {{8400000, 4096}, {250000, 4096}, {30000, 3000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        speed_index = c.index;
        test_clock_ms = 1000;
        check_time(1);
        clock_reads = 0;
        stats.qsce_nodes += c.interval - 1;
        test_clock_ms += 300;
        EXPECT_EQ(check_time(0), 0);
        EXPECT_EQ(clock_reads, 0);
        stats.qsce_nodes += 1;
        EXPECT_EQ(check_time(0), 1);
        EXPECT_EQ(clock_reads, 1);
    }
}

int input_looks = 0;
void count_input_look() {
    ++input_looks;
}
void stop_at_once() {
    ctl_stopnow = 1;
}

// The start of every iteration looks at the input, so a command that came
// during the last one acts before this one searches a node.
TEST_F(RootSearch, IterationStartLooksAtTheInput) {
    ASSERT_TRUE(search_root(START));  // the test clock stands still
    check_input_hook = count_input_look;
    input_looks = 0;
    root_result(4);
    EXPECT_EQ(input_looks, 1) << "the clock stands still: only the start lets the input in";

    check_input_hook = stop_at_once;
    EXPECT_EQ(root_result(5), SEARCH_STOPPED);
    EXPECT_EQ(stats.top_nodes, 0u);
    EXPECT_EQ(pos.moves_searched[1], 0);
    EXPECT_EQ(pos.below_root_visited, 0);
}

int64_t tenth_second_steps() {
    const int64_t now = test_clock_ms;
    test_clock_ms += 100;
    return now;
}

// The move's time runs out in the middle of an iteration: the root returns
// the stop value, the board is as it was, and no slot stays held once the
// iteration's upkeep has run.
TEST_F(RootSearch, SearchStoppedByTheClock) {
    ASSERT_TRUE(search_root(public_positions[1]));
    static position before;
    std::memcpy(&before, &pos, sizeof pos);
    ctl_clock = 1;
    ctl_thinking = 1;
    last_depth = 5;
    time_budget = 1000;
    speed_index = 10;
    test_clock_ms = 0;
    move_start_cs = 0;
    search_clock_ms = tenth_second_steps;
    EXPECT_EQ(root_result(5), SEARCH_STOPPED);
    EXPECT_EQ(ctl_time_elapsed, 1);
    EXPECT_LT(root_done_count, root_move_count);
    EXPECT_EQ(ht_held_slots(), 0);
    EXPECT_EQ(compare_board_state(before, pos), "");
}

}  // namespace

}  // namespace test_root_search
