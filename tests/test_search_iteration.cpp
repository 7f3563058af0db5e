// Whole searches, deepened from depth 4 as the per-move driver runs them
// through start_move_search and search_iteration, each iteration leaving
// the board and the table as it found them: tactics found in both colours,
// again on the table a first search left; the public positions with a
// table of four entries; the same counters on every run; and the golden
// counters of the public positions and two endgames, which pin down what
// the search does.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "board/move.h"
#include "board/position.h"
#include "search/hash_tables.h"
#include "search/pv_table.h"
#include "search/search_control.h"
#include "search/search_stats.h"
#include "tests/move_lists.h"
#include "tests/perft.h"
#include "tests/search_nodes.h"
#include "tests/support.h"

namespace {

constexpr int ROOT_WINDOW = 31998;

// The whole searches print nothing (the console's "New iteration" line is
// not written in xboard mode) and log into a directory of their own.
class SearchIteration : public ::testing::Test {
protected:
    void SetUp() override {
        reset_search_state();
        ctl_xboard = 1;
    }
    void TearDown() override { ctl_xboard = 0; }
    scoped_log_dir logs;
};

uint32_t best_move() { return static_cast<uint32_t>(pv[1][0]); }

// ---- tactics --------------------------------------------------------------------

// Each position has one first move that mates in N (scored 32000 - 4N: the
// mated side is to move at ply 2N) or wins the material, found by the depth
// recorded here in both colours; a second search of the same position on
// the table the first one left finds the same move and score.
TEST_F(SearchIteration, TacticsInBothColours) {
    struct tactic {
        const char* what;
        const char* fen;
        const char* best;
        int depth;
        int score;      // exact for a mate
        bool at_least;  // score is a floor: the material win
    };
    const tactic cases[] = {
        {"back rank, rook", "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", "a1a8", 4, 31996, false},
        {"back rank past the queen", "6k1/5ppp/8/8/8/8/1q3PPP/3R2K1 w - - 0 1", "d1d8", 4, 31996, false},
        {"mate in two with the knights",
         "r2qkb1r/pp2nppp/3p4/2pNN1B1/2BnP3/3P4/PPP2PPP/R2bK2R w KQkq - 1 1", "d5f6", 4, 31992, false},
        {"queen sacrifice, mate in two", "r1b2k1r/ppp1bppp/8/1B1Q4/5q2/2P5/PPP2PPP/R3R1K1 w - - 1 1", "d5d8",
         4, 31992, false},
        {"king and rook, mate in three", "k7/8/8/3K4/8/8/8/7R w - - 0 1", "d5c6", 6, 31988, false},
        {"knight fork", "6k1/5ppp/2q5/3N4/8/8/5PPP/6K1 w - - 0 1", "d5e7", 4, 300, true},
        {"loose queen", "4k3/pp6/8/3q4/8/8/PP1R4/4K3 w - - 0 1", "d2d5", 4, 600, true},
        {"skewer", "3k3q/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1", "a1a8", 4, 600, true},
    };
    for (const tactic& t : cases) {
        for (bool flipped : {false, true}) {
            const std::string fen = flipped ? colour_flipped(t.fen) : std::string(t.fen);
            const std::string best = flipped ? colour_flipped_move(t.best) : std::string(t.best);
            SCOPED_TRACE(std::string(t.what) + (flipped ? ", colour-flipped" : ""));
            reset_search_state();
            ASSERT_TRUE(search_root(fen.c_str()));
            const uint32_t expected = legal_move(best.c_str());
            ASSERT_NE(expected, 0u);
            for (const char* run : {"cleared table", "the table the first search left"}) {
                SCOPED_TRACE(run);
                const int v = deepen(t.depth);
                EXPECT_TRUE(same_move(best_move(), expected));
                if (t.at_least) {
                    EXPECT_GT(v, t.score);
                } else {
                    EXPECT_EQ(v, t.score);
                }
            }
        }
    }
}

// ---- a table of a few entries ---------------------------------------------------

#ifdef VARNOTH_SANITIZED
constexpr int SMALL_TABLE_DEPTH = 4;
#else
constexpr int SMALL_TABLE_DEPTH = 5;
#endif

// With four entries nearly every probe meets another position's entry or a
// held slot: the public positions still get a legal best move and a score
// inside the window, and deepen checks the board and the table after every
// iteration.
TEST_F(SearchIteration, FourTableEntries) {
    for (int k = 0; k < 6; ++k) {
        const char* fen = public_positions[k];
        SCOPED_TRACE(fen);
        reset_search_state();
        ht_entries = 4;
        ASSERT_TRUE(search_root(fen));
        const std::vector<uint32_t> legal = legal_moves_here();
        const int v = deepen(SMALL_TABLE_DEPTH);
        EXPECT_GT(v, -ROOT_WINDOW);
        EXPECT_LT(v, ROOT_WINDOW);
        EXPECT_TRUE(has_move(legal, best_move())) << std::hex << pv[1][0];
    }
}

// ---- the same search twice ------------------------------------------------------

// What the start position's search to depth 8 counts (the rows are golden
// counters as below): by then the null move, the late-move reductions and
// the root moves taken by effort have all come in.
// clang-format off
const counter_vector START_TO_DEPTH_8[] = {
    {120, 1254, 3617, 265, 0, 1254, 1977, 85, 0, 0, 0, 537},
    {302, 11349, 39422, 1535, 0, 10317, 26359, 541, 0, 0, 0, 5739},
    {63, 22959, 128158, 2326, 330, 18313, 104060, 818, 729, 0, 0, 16387},
    {155, 178559, 981820, 16229, 1672, 145635, 787740, 8882, 3878, 0, 0, 108467},
    {63, 228743, 1090177, 16871, 4998, 187819, 843995, 10990, 8639, 0, 0, 150239},
};
// clang-format on

std::string counts_row(const std::vector<counter_vector>& counts);

// From the same cleared state (tables, history, killers, preference masks,
// the node counter as the root's ticks) a search counts the same at every
// iteration, with root moves taken by effort at iteration 8. The sanitizer
// build stops at depth 7 (the same rows, one fewer); RootSearch's
// CostliestMoveLeadsTheQuietsNextIteration builds an iteration-8 queue there.
#ifdef VARNOTH_SANITIZED
constexpr int REPEAT_DEPTH = 7;
#else
constexpr int REPEAT_DEPTH = 8;
#endif

TEST_F(SearchIteration, SameStateSameCounters) {
    const int depth = REPEAT_DEPTH;
    std::vector<counter_vector> runs[2];
    int scores[2] = {0, 0};
    uint32_t moves[2] = {0, 0};
    for (int r = 0; r < 2; ++r) {
        reset_search_state();
        ASSERT_TRUE(search_root(public_positions[0]));
        scores[r] = deepen(depth, &runs[r]);
        moves[r] = best_move();
    }
    ASSERT_EQ(runs[0].size(), static_cast<size_t>(depth - FIRST_DEPTH + 1));
    for (size_t i = 0; i < runs[0].size(); ++i)
        EXPECT_EQ(runs[0][i], runs[1][i]) << "iteration " << i + FIRST_DEPTH;
    EXPECT_EQ(scores[0], scores[1]);
    EXPECT_EQ(moves[0], moves[1]);
    const std::vector<counter_vector> golden(START_TO_DEPTH_8, START_TO_DEPTH_8 + (depth - FIRST_DEPTH + 1));
    EXPECT_EQ(runs[0], golden) << "now: " << counts_row(runs[0]);
}

// ---- golden counters ------------------------------------------------------------

// The counters of every iteration (iteration_counters: top, mid and qsce
// nodes; cut-ht, cut-null, cut-mid&top, cut-qsce; re-search; null moves
// offered; fut-pos, fut-moves, fut-qsce-moves) of eight positions searched
// from a cleared state to depth 5, the same in the optimised and the
// sanitizer builds. They are no outside fact: they catch a change of what
// the search does that nobody meant. A change that alters them on purpose
// records them anew (the failure prints the new rows) and says why.
constexpr int GOLDEN_DEPTH = 5;
constexpr int GOLDEN_ITERATIONS = GOLDEN_DEPTH - FIRST_DEPTH + 1;

struct golden_case {
    const char* fen;  // nullptr: public position `index`
    int index;
    counter_vector counts[GOLDEN_ITERATIONS];
};

// clang-format off
const golden_case GOLDEN[] = {
    {nullptr, 0,
     {{120, 1254, 3617, 265, 0, 1254, 1977, 85, 0, 0, 0, 537},
      {302, 11349, 39422, 1535, 0, 10317, 26359, 541, 0, 0, 0, 5739}}},
    {nullptr, 1,
     {{266, 69891, 576665, 7218, 0, 53533, 517996, 840, 0, 0, 0, 85178},
      {139, 117830, 876736, 9585, 0, 91751, 791938, 349, 0, 0, 0, 107884}}},
    {nullptr, 2,
     {{70, 1009, 4645, 99, 0, 805, 3313, 64, 0, 0, 0, 724},
      {30, 1302, 6347, 270, 0, 884, 5162, 65, 0, 0, 0, 349}}},
    {nullptr, 3,
     {{326, 69918, 436425, 9375, 0, 55443, 378873, 713, 0, 0, 0, 177443},
      {49, 16896, 96455, 1484, 0, 13723, 81645, 129, 0, 0, 0, 45526}}},
    {nullptr, 4,
     {{227, 13487, 87788, 2055, 0, 10857, 72664, 355, 0, 0, 0, 9682},
      {113, 15299, 112666, 1869, 0, 11834, 99829, 67, 0, 0, 0, 5412}}},
    {nullptr, 5,
     {{549, 76874, 478862, 11173, 0, 61859, 412213, 1806, 0, 0, 0, 47752},
      {736, 477166, 2716976, 34423, 0, 380865, 2303111, 6004, 0, 0, 0, 228430}}},
    {"8/8/8/5k2/8/8/1Q6/K7 w - - 0 1", 0,
     {{104, 3579, 17666, 0, 0, 2795, 12596, 102, 0, 0, 0, 0},
      {61, 27023, 134092, 0, 0, 20430, 98449, 372, 0, 0, 0, 0}}},
    {"8/k7/3p4/p2P1p2/P2P1P2/8/8/K7 w - - 0 1", 0,
     {{22, 48, 87, 32, 0, 42, 51, 5, 0, 0, 0, 0},
      {21, 84, 89, 76, 0, 71, 35, 7, 0, 0, 0, 0}}},
};
// clang-format on

std::string counts_row(const std::vector<counter_vector>& counts) {
    std::string row = "{";
    for (size_t i = 0; i < counts.size(); ++i) {
        row += i ? ", {" : "{";
        for (size_t k = 0; k < counts[i].size(); ++k) row += (k ? ", " : "") + std::to_string(counts[i][k]);
        row += "}";
    }
    return row + "}";
}

TEST_F(SearchIteration, GoldenCounters) {
    for (const golden_case& g : GOLDEN) {
        const char* fen = g.fen != nullptr ? g.fen : public_positions[g.index];
        SCOPED_TRACE(fen);
        reset_search_state();
        ASSERT_TRUE(search_root(fen));
        const std::vector<uint32_t> legal = legal_moves_here();
        std::vector<counter_vector> counts;
        const int v = deepen(GOLDEN_DEPTH, &counts);
        EXPECT_GT(v, -ROOT_WINDOW);
        EXPECT_LT(v, ROOT_WINDOW);
        EXPECT_TRUE(has_move(legal, best_move())) << std::hex << pv[1][0];
        ASSERT_EQ(counts.size(), static_cast<size_t>(GOLDEN_ITERATIONS));
        const std::vector<counter_vector> golden(g.counts, g.counts + GOLDEN_ITERATIONS);
        EXPECT_EQ(counts, golden) << "now: " << counts_row(counts);
    }
}

}  // namespace
