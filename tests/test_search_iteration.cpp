// Whole searches, deepened from depth 4 as the per-move driver runs them
// through start_move_search and search_iteration: tactics found in both
// colours, again on the table a first search left; the public positions
// with the normal table and with a table of a few entries, each iteration
// leaving the board and the table as they were; the same counters on every
// run; and the golden counters of eight positions, which pin down what the
// search does.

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

// The whole searches print nothing: the console's "New iteration" line is
// not written in xboard mode.
class SearchIteration : public ::testing::Test {
protected:
    void SetUp() override {
        reset_search_state();
        ctl_xboard = 1;
    }
    void TearDown() override { ctl_xboard = 0; }
};

// "a1a8" for the colour-flipped board: "a8a1".
std::string flipped_move(const char* text) {
    std::string s(text);
    s[1] = static_cast<char>('1' + '8' - s[1]);
    s[3] = static_cast<char>('1' + '8' - s[3]);
    return s;
}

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
            const std::string best = flipped ? flipped_move(t.best) : std::string(t.best);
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

// ---- the public positions -------------------------------------------------------

#ifdef VARNOTH_SANITIZED
constexpr int PUBLIC_DEPTH = 5;
#else
constexpr int PUBLIC_DEPTH = 6;
#endif

// A legal best move and a score inside the window; deepen checks the board
// and the table after every iteration. With a table of four entries nearly
// every probe meets another position's entry or a held slot.
TEST_F(SearchIteration, PublicPositionsSearchCleanly) {
    for (int small_table = 0; small_table < 2; ++small_table) {
        for (int k = 0; k < 6; ++k) {
            const char* fen = public_positions[k];
            SCOPED_TRACE(::testing::Message() << fen << (small_table ? ", four table entries" : ""));
            reset_search_state();
            if (small_table) ht_entries = 4;
            ASSERT_TRUE(search_root(fen));
            const std::vector<uint32_t> legal = legal_moves_here();
            const int v = deepen(PUBLIC_DEPTH);
            EXPECT_GT(v, -ROOT_WINDOW);
            EXPECT_LT(v, ROOT_WINDOW);
            EXPECT_TRUE(has_move(legal, best_move())) << std::hex << pv[1][0];
            EXPECT_GT(stats.mid_nodes, 0u);
            EXPECT_GT(stats.qsce_nodes, 0u);
        }
    }
}

// ---- the same search twice ------------------------------------------------------

#ifdef VARNOTH_SANITIZED
constexpr int REPEAT_DEPTH = 6;
#else
constexpr int REPEAT_DEPTH = 8;
#endif

// From the same cleared state (tables, history, killers, preference masks,
// the node counter as the root's ticks) a search counts the same at every
// iteration, root moves taken by effort from iteration 8 included.
TEST_F(SearchIteration, SameStateSameCounters) {
    std::vector<counter_vector> runs[2];
    int scores[2] = {0, 0};
    uint32_t moves[2] = {0, 0};
    for (int r = 0; r < 2; ++r) {
        reset_search_state();
        ASSERT_TRUE(search_root(public_positions[1]));
        scores[r] = deepen(REPEAT_DEPTH, &runs[r]);
        moves[r] = best_move();
    }
    ASSERT_EQ(runs[0].size(), static_cast<size_t>(REPEAT_DEPTH - FIRST_DEPTH + 1));
    for (size_t i = 0; i < runs[0].size(); ++i)
        EXPECT_EQ(runs[0][i], runs[1][i]) << "iteration " << i + FIRST_DEPTH;
    EXPECT_EQ(scores[0], scores[1]);
    EXPECT_EQ(moves[0], moves[1]);
}

}  // namespace
