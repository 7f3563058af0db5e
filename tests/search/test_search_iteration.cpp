// Whole searches, deepened from depth 4 as the per-move driver runs them
// through start_move_search and search_iteration, each iteration leaving
// the board and the table as it found them: tactics found in both colours,
// again on the table a first search left; the public positions with a
// table of four entries; the same counters on every run; and the golden
// counters of the public positions and two endgames, which pin down what
// the search does.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "board/move.h"
#include "board/position.h"
#include "search/hash_tables.h"
#include "search/pv_table.h"
#include "search/search_control.h"
#include "search/search_stats.h"
#include "tests/movegen/move_lists.h"
#include "tests/movegen/perft.h"
#include "tests/search/search_nodes.h"
#include "tests/support.h"

namespace test_search_iteration {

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
        // Mates whose lines pass nodes where a pruning mode left moves
        // untried that lose to the mate as well.
        {"knight takes h8, mate in four", "2rq1rk1/pp4p1/2pb1pN1/n2p3Q/3P4/2N1B3/PPP2PP1/2K4R w - - 1 1",
         "g6h8", 4, 31984, false},
        {"knight to e7 check, mate in four (scored a ply later)", "rq3rk1/1p1bpp1p/3p2pQ/p2N3n/2BnP1P1/5P2/PPP5/2KR3R w - - 1 1",
         "d5e7", 4, 31982, false},
        {"rook to e8 check, mate in four", "5k2/ppqrRB2/3r1p2/2p2p2/7P/P1PP2P1/1P2QP2/6K1 w - - 1 1", "e7e8",
         5, 31984, false},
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

// 1.Rh8+ Bxh8 2.Qxg5+ and Black holds with 2...Bg7: after 3.Bxf6 the blocks
// of the mate on g7 lose a piece, and the frontier prunes them. Depth 5
// once scored 1.Rh8+ as a mate, which ends the move's search at once; in
// both colours, and again on the table the first search left, it reports
// no mate.
TEST_F(SearchIteration, NoMateWhereTheDefenceWasPruned) {
    const char* const fen = "r3rnk1/1pq2bb1/p4p2/3p1Pp1/3B2P1/1NP4R/P1PQB3/2K4R w - - 0 1";
    for (bool flipped : {false, true}) {
        SCOPED_TRACE(flipped ? "colour-flipped" : "as given");
        reset_search_state();
        ASSERT_TRUE(search_root(flipped ? colour_flipped(fen).c_str() : fen));
        for (const char* run : {"cleared table", "the table the first search left"}) {
            SCOPED_TRACE(run);
            const int v = deepen(5);
            EXPECT_LT(std::abs(v), -MATED_FROM) << "best " << std::hex << pv[1][0];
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
    {122, 1608, 2220, 314, 0, 1408, 797, 37, 0, 1579, 6394, 486},
    {220, 10104, 15335, 1257, 0, 8575, 5925, 565, 0, 9468, 34360, 4995},
    {148, 58487, 102665, 6970, 871, 46374, 44766, 3595, 1894, 55170, 243137, 42647},
    {60, 38507, 77914, 3416, 960, 27862, 39506, 2171, 1837, 35417, 225507, 40501},
    {61, 118988, 251029, 9734, 6685, 84096, 127196, 6157, 9097, 106046, 630068, 123254},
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
     {{122, 1608, 2220, 314, 0, 1408, 797, 37, 0, 1579, 6394, 486},
      {220, 10104, 15335, 1257, 0, 8575, 5925, 565, 0, 9468, 34360, 4995}}},
    {nullptr, 1,
     {{266, 30912, 70795, 1999, 0, 22130, 46456, 686, 0, 21953, 255515, 41972},
      {136, 46517, 47824, 2598, 0, 29325, 29458, 80, 0, 32189, 468315, 31321}}},
    {nullptr, 2,
     {{67, 929, 2640, 126, 0, 734, 1319, 73, 0, 854, 2240, 717},
      {30, 1375, 2991, 170, 0, 969, 1617, 65, 0, 1147, 4349, 631}}},
    {nullptr, 3,
     {{290, 28385, 108397, 1660, 0, 22754, 78020, 579, 0, 5730, 97829, 101769},
      {61, 8271, 17235, 357, 0, 5778, 12034, 18, 0, 2148, 52034, 18854}}},
    {nullptr, 4,
     {{227, 9119, 21274, 1079, 0, 6598, 12189, 330, 0, 5061, 55045, 8247},
      {113, 9027, 12427, 803, 0, 5529, 7112, 18, 0, 6072, 88720, 2203}}},
    {nullptr, 5,
     {{548, 18466, 23083, 1394, 0, 12512, 12186, 548, 0, 16453, 171964, 12643},
      {817, 136223, 165088, 11174, 0, 82408, 87064, 3169, 0, 119699, 1353410, 88817}}},
    {"8/8/8/5k2/8/8/1Q6/K7 w - - 0 1", 0,
     {{104, 5056, 10966, 0, 0, 4534, 6882, 145, 0, 2251, 3034, 0},
      {61, 35677, 68541, 0, 0, 31198, 41583, 472, 0, 15115, 37166, 0}}},
    {"8/k7/3p4/p2P1p2/P2P1P2/8/8/K7 w - - 0 1", 0,
     {{22, 48, 62, 32, 0, 42, 26, 5, 0, 48, 25, 0},
      {21, 84, 73, 74, 0, 71, 18, 8, 0, 75, 20, 0}}},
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

// ---- the imbalance extension ----------------------------------------------------

// The imbalance extension is first given at depth 6, at a ply-4 node whose
// null move failed and whose material stands away from the root's; below it
// the deficit mode's margins are one less. Counters of iterations 4 to 6,
// golden like those above, of three positions that reach its conditions:
// after 4.Bxc6 White is a knight up at the root and level again after the
// recapture (material 0 at ply 4: no extension); in the rook ending of the
// public positions many ply-4 nodes stand exactly a pawn (200) from the root
// (no extension); after Bxa8 Rxa8 White has won the exchange, 300, with
// the piece counts level (the extension given).
constexpr int IMBALANCE_DEPTH = 6;
constexpr int IMBALANCE_ITERATIONS = IMBALANCE_DEPTH - FIRST_DEPTH + 1;

struct imbalance_case {
    const char* fen;
    counter_vector counts[IMBALANCE_ITERATIONS];
};

// clang-format off
const imbalance_case IMBALANCE[] = {
    {"r1bqkb1r/pppp1ppp/2B2n2/4p3/4P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 0 4",
     {{147, 7345, 9193, 433, 0, 5393, 4158, 132, 0, 6989, 50551, 5129},
      {73, 3744, 4094, 201, 0, 2636, 2032, 38, 0, 3512, 28959, 1851},
      {73, 23452, 32709, 1636, 849, 16881, 14891, 573, 1016, 20950, 145215, 19408}}},
    {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
     {{67, 929, 2640, 126, 0, 734, 1319, 73, 0, 854, 2240, 717},
      {30, 1375, 2991, 170, 0, 969, 1617, 65, 0, 1147, 4349, 631},
      {30, 4057, 8554, 528, 415, 2564, 4557, 180, 528, 3186, 10188, 1966}}},
    {"r4rk1/p3bppp/8/8/8/6P1/PPPB1PBP/5RK1 w - - 0 1",
     {{179, 3573, 6695, 839, 0, 2944, 3745, 188, 0, 3497, 15460, 906},
      {90, 3228, 3703, 530, 0, 2293, 2242, 6, 0, 3140, 23742, 423},
      {92, 8260, 11405, 961, 1260, 4728, 6380, 361, 1403, 7052, 50842, 1867}}},
};
// clang-format on

TEST_F(SearchIteration, ImbalanceExtensionCounters) {
    for (const imbalance_case& g : IMBALANCE) {
        SCOPED_TRACE(g.fen);
        reset_search_state();
        ASSERT_TRUE(search_root(g.fen));
        std::vector<counter_vector> counts;
        deepen(IMBALANCE_DEPTH, &counts);
        const std::vector<counter_vector> golden(g.counts, g.counts + IMBALANCE_ITERATIONS);
        EXPECT_EQ(counts, golden) << "now: " << counts_row(counts);
    }
}

}  // namespace

}  // namespace test_search_iteration
