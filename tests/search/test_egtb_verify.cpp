// The verification search and its quiescence: mate and stalemate values,
// the ply cap, which captures a node generates after a capture or below
// alpha, the early returns, the doubtful captures, the stop flags, and
// short searches of endgames that leave the board as they found it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "board/move.h"
#include "board/position.h"
#include "board/tables.h"
#include "eval/evaluate.h"
#include "movegen/legal_moves.h"
#include "search/egtb_verify.h"
#include "search/search_control.h"
#include "search/search_stats.h"
#include "tests/eval/eval_positions.h"
#include "tests/movegen/move_lists.h"
#include "tests/movegen/perft.h"
#include "tests/support.h"

namespace test_egtb_verify {

namespace {

constexpr int FULL = 32000;

class EgtbVerify : public ::testing::Test {
protected:
    void SetUp() override {
        reset_evaluation(1021);
        clear_search_stats();
        ctl_stopnow = 0;
        ctl_time_elapsed = 0;
        ply_limit = 35;
    }
    void TearDown() override {
        ctl_stopnow = 0;
        ctl_time_elapsed = 0;
        ply_limit = 0;
    }

    static void root(const char* fen) { ASSERT_EQ(perft_setup(fen), "") << fen; }

    // The static value of pos as the nodes take it.
    static int stand() {
        build_node_attacks();
        return evaluate(-FULL, FULL);
    }

    // The identities of the list the node at `ply` left, sorted.
    static std::vector<uint32_t> generated(int ply) {
        std::vector<uint32_t> v;
        for (uint32_t m : move_words(pos.movlist[ply].NCP, pos.movlist[ply].ncp_cnt))
            v.push_back(m & MV_IDENT);
        std::sort(v.begin(), v.end());
        return v;
    }

    static std::vector<uint32_t> identities(std::vector<uint32_t> moves) {
        for (uint32_t& m : moves) m &= MV_IDENT;
        std::sort(moves.begin(), moves.end());
        return moves;
    }
};

// ---------------------------------------------------------------------------
// Values at the ends of the tree.

TEST_F(EgtbVerify, CheckmateScoresByPlyInBothNodeTypes) {
    root("R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1");
    EXPECT_EQ(egtb_verify_search(-FULL, FULL, 2), 2 * 1 - 32000);
    EXPECT_EQ(egtb_quiesce(-FULL, FULL), 2 * 1 - 32000);

    // The mate one ply down, found by the search: 32000 - 2 x 2.
    root("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1");
    EXPECT_EQ(egtb_verify_search(-FULL, FULL, 1), 31996);
}

TEST_F(EgtbVerify, StalemateIsDrawnInTheSearchAndStandPatInQuiescence) {
    root("7k/5Q2/6K1/8/8/8/8/8 b - - 0 1");
    const int s = stand();
    ASSERT_NE(s, 0);
    EXPECT_EQ(egtb_verify_search(-FULL, FULL, 2), 0);
    EXPECT_EQ(egtb_quiesce(-FULL, FULL), s);
}

// Above ply 45 the quiescence answers with the static value and generates
// nothing; at ply 45 it still generates.
TEST_F(EgtbVerify, QuiescencePastPly45ReturnsTheStaticValue) {
    root("6k1/8/4p3/3p4/2P5/8/8/6K1 w - - 0 1");
    for (int ply : {45, 46}) {
        pos.ply = ply;
        pos.crntmv[ply - 1] = 0;
        const int s = stand();
        clear_search_stats();
        const int v = egtb_quiesce(-FULL, FULL);
        if (ply == 46) {
            EXPECT_EQ(v, s);
            EXPECT_EQ(pos.movlist[ply].ncp_cnt, 0);
            EXPECT_EQ(stats.qsce_nodes, 1u);
        } else {
            EXPECT_GT(pos.movlist[ply].ncp_cnt, 0);  // cxd5
        }
    }
    pos.ply = 1;
}

// At depth 0 the search still tries every move, each answered by one
// quiescence node here (nothing to capture below).
TEST_F(EgtbVerify, DepthZeroSearchesEveryMoveWithQuiescenceBelow) {
    root("7k/8/8/8/8/8/8/K6N w - - 0 1");  // Ka2 Kb1 Kb2 Nf2 Ng3
    egtb_verify_search(-FULL, FULL, 0);
    EXPECT_EQ(stats.mid_nodes, 1u);
    EXPECT_EQ(stats.qsce_nodes, 5u);
}

// Past the ply limit the search answers with the static value, its list
// generated all the same.
TEST_F(EgtbVerify, PastThePlyLimitTheStaticValue) {
    root("8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1");
    const int s = stand();
    ply_limit = 0;
    EXPECT_EQ(egtb_verify_search(-FULL, FULL, 3), s);
    EXPECT_EQ(stats.mid_nodes, 1u);
    EXPECT_GT(pos.movlist[1].ncp_cnt, 0);
}

// ---------------------------------------------------------------------------
// What the quiescence generates.

// After the opponent has taken a rook only rooks and queens are taken, with
// king captures, promotions and capture-promotions beside them.
//   White: Kg1 Ra4 Nc3 Bf3, pawns b7 d3 d5
//   Black: Kh8 Ra8 Qc4 Re4 Nh2, pawns a6 e6; ...Nxd1 has just taken a rook
TEST_F(EgtbVerify, AfterARookWasTakenOnlyRooksAndQueensAreTaken) {
    root("r6k/1P6/p3p3/3P4/R1q1r3/2NPnB2/7n/3R2K1 b - - 0 1");
    const uint32_t nxd1 = stm_move(MK_SxW, "e3", "d1");
    make_tab[MK_SxW](nxd1);
    egtb_quiesce(-FULL, FULL);
    EXPECT_EQ(generated(2), identities({
                                stm_move(MK_PxH, "d3", "c4"), stm_move(MK_PxW, "d3", "e4"),
                                stm_move(MK_PHxW, "b7", "a8"), stm_move(MK_PH, "b7", "b8"),
                                stm_move(MK_KxS, "g1", "h2"), stm_move(MK_SxW, "c3", "e4"),
                                stm_move(MK_GxW, "f3", "e4"), stm_move(MK_WxH, "a4", "c4"),
                            }));
    unmake_tab[MK_SxW]();
}

// A quiet node far below alpha: 2000 below gives up at once; 1200 below
// takes only queens (king captures and promotions unfiltered) and gives up
// when no queen is a target and no pawn can promote; a pawn on the seventh
// keeps the node alive unless a square behind one of the side's pawns is
// occupied. The knight on d4 can take a queen, an undefended rook, a
// bishop and an undefended pawn: more than 800 below it takes rooks and
// queens, more than 350 below minor pieces too, and from 350 on anything.
struct margin_case {
    const char* name;
    const char* fen;
    int below;                       // alpha = stand + below
    std::vector<const char*> moves;  // generated captures, from-to; empty: none
    bool returns_stand;
};

void PrintTo(const margin_case& c, std::ostream* os) {
    *os << c.name;
}

constexpr const char* KNIGHT_TAKES = "6k1/8/2q5/1b3r2/3N4/1p6/8/6K1 w - - 0 1";

const margin_case margin_cases[] = {
    {"2000_below", "r6k/1P6/p3p3/3P4/R1q1r3/2NP1B2/7n/3R2K1 w - - 0 1", 2000, {}, true},
    {"1200_below_queen_target", "r6k/1P6/p3p3/3P4/R1q1r3/2NP1B2/7n/3R2K1 w - - 0 1", 1200,
     {"d3c4", "b7a8", "b7b8", "g1h2", "a4c4"}, false},
    {"1200_below_no_queen", "7k/8/p3p3/3P4/R3r3/2NP1B2/7n/3R2K1 w - - 0 1", 1200, {}, true},
    {"1200_below_pawn_on_the_seventh", "7k/1P6/p3p3/3P4/R3r3/2NP1B2/7n/3R2K1 w - - 0 1", 1200,
     {"b7b8", "g1h2"}, false},
    {"1200_below_pawn_on_the_seventh_blocked_behind",
     "7k/1P6/p3p3/3P4/R3r3/2NP1B2/3R3n/6K1 w - - 0 1", 1200, {}, true},
    {"801_below", KNIGHT_TAKES, 801, {"d4c6", "d4f5"}, false},
    {"800_below", KNIGHT_TAKES, 800, {"d4c6", "d4f5", "d4b5"}, false},
    {"351_below", KNIGHT_TAKES, 351, {"d4c6", "d4f5", "d4b5"}, false},
    {"350_below", KNIGHT_TAKES, 350, {"d4c6", "d4f5", "d4b5", "d4b3"}, false},
};

class EgtbQuiesceMargins : public EgtbVerify, public ::testing::WithParamInterface<margin_case> {};

TEST_P(EgtbQuiesceMargins, GenerateOnlyWhatCanStillReachAlpha) {
    const margin_case& c = GetParam();
    root(c.fen);
    const int s = stand();
    clear_search_stats();
    const int v = egtb_quiesce(s + c.below, s + c.below + 1);
    EXPECT_TRUE(same_square_pairs(pos.movlist[1].NCP, pos.movlist[1].ncp_cnt, c.moves));
    if (c.returns_stand) {
        EXPECT_EQ(v, s);
        EXPECT_EQ(stats.qsce_nodes, 1u);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, EgtbQuiesceMargins, ::testing::ValuesIn(margin_cases),
                         [](const ::testing::TestParamInfo<margin_case>& info) {
                             return std::string(info.param.name);
                         });

// At or above beta a quiet node returns beta unless the opponent threatens
// something: here a pawn attacks the rook, so the node generates (nothing
// to take) and answers with its static value.
TEST_F(EgtbVerify, QuietNodeAboveBetaReturnsBetaWhenNothingIsThreatened) {
    root("7k/8/8/8/8/8/R7/6K1 w - - 0 1");
    int s = stand();
    EXPECT_EQ(egtb_quiesce(s - 10, s - 5), s - 5);

    root("7k/8/8/8/8/1p6/R7/6K1 w - - 0 1");
    s = stand();
    EXPECT_EQ(egtb_quiesce(s - 10, s - 5), s);
}

// Both captures of the pawn on d5 are doubtful (it is defended once and
// attacked twice) and lose by exchange: neither is searched, the node
// answers with its static value.
TEST_F(EgtbVerify, DoubtfulCapturesThatLoseAreSkipped) {
    root("6k1/8/4p3/3p4/1N6/8/8/3R2K1 w - - 0 1");
    const int s = stand();
    clear_search_stats();
    EXPECT_EQ(egtb_quiesce(-FULL, FULL), s);
    EXPECT_EQ(stats.qsce_nodes, 1u);
    const std::vector<uint32_t> list = move_words(pos.movlist[1].NCP, pos.movlist[1].ncp_cnt);
    ASSERT_EQ(list.size(), 2u);
    for (uint32_t m : list) EXPECT_NE(m & MV_DOUBT, 0u);
}

// A defended pawn on d5 is worth taking only when the side attacks it at
// least twice and the opponent defends it at most once. Each row attacks it
// twice by one kind of double attack, or once, or against two defenders;
// the full window lets every victim class through.
TEST_F(EgtbVerify, DoubleAttacksMakeADefendedPawnWorthTaking) {
    const struct {
        const char* what;
        const char* fen;
        std::vector<const char*> moves;
    } cases[] = {
        {"knight alone", "6k1/8/4p3/3p4/8/2N5/8/6K1 w - - 0 1", {}},
        {"knight and rook", "6k1/8/4p3/3p4/8/2N5/8/3R2K1 w - - 0 1", {"c3d5", "d1d5"}},
        {"knight and rook against two pawns", "6k1/8/2p1p3/3p4/8/2N5/8/3R2K1 w - - 0 1", {}},
        {"two knights", "6k1/8/4p3/3p4/1N6/2N5/8/6K1 w - - 0 1", {"b4d5", "c3d5"}},
        {"two rooks", "6k1/8/4p3/R2p4/8/8/8/3R2K1 w - - 0 1", {"a5d5", "d1d5"}},
        {"pawn and bishop", "6k1/8/4p3/3p4/4P3/1B6/8/6K1 w - - 0 1", {"e4d5", "b3d5"}},
        {"bishop and rook", "6k1/8/4p3/3p4/8/1B6/8/3R2K1 w - - 0 1", {"b3d5", "d1d5"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        root(c.fen);
        egtb_quiesce(-FULL, FULL);
        EXPECT_TRUE(same_square_pairs(pos.movlist[1].NCP, pos.movlist[1].ncp_cnt, c.moves));
    }
}

// The stand-pat value never raises alpha: Rxb6 is searched and loses the
// queen to the bishop, so the node answers alpha, below its static value.
TEST_F(EgtbVerify, StandPatNeverRaisesAlpha) {
    root("4k2b/8/1p6/8/8/8/1R6/Q5K1 w - - 0 1");
    const int s = stand();
    EXPECT_EQ(egtb_quiesce(s - 300, s + 300), s - 300);
}

// Out of check only captures are tried, so a node whose captures all run
// into a mate is not mated itself: its quiet moves were never tried, and
// it answers with its static value. Here Rxb2 leaves the knight loose and
// Rxd8 mates on the back rank; any quiet move holds.
TEST_F(EgtbVerify, CapturesRunningIntoAMateLeaveTheStaticValue) {
    root("1r1n2k1/5ppp/8/8/8/8/1P6/3R2K1 b - - 0 1");
    const int s = stand();
    clear_search_stats();
    EXPECT_EQ(egtb_quiesce(-FULL, FULL), s);
    EXPECT_EQ(stats.qsce_nodes, 3u) << "Rxb2, Rxd8 and the mated node";
}

// ---------------------------------------------------------------------------
// Stops and whole searches.

TEST_F(EgtbVerify, StopFlagsReturnTheStopValueAtOnce) {
    root("8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1");
    for (int* flag : {&ctl_stopnow, &ctl_time_elapsed}) {
        *flag = 1;
        clear_search_stats();
        EXPECT_EQ(egtb_verify_search(-FULL, FULL, 3), EGTB_STOPPED);
        EXPECT_EQ(egtb_quiesce(-FULL, FULL), EGTB_STOPPED);
        EXPECT_EQ(stats.mid_nodes, 1u);
        EXPECT_EQ(stats.qsce_nodes, 1u);
        *flag = 0;
    }
}

// Depth-3 searches of endgames: a value inside the window, the same on a
// second run, and the board as it was (the sanitizer build watches every
// array the nodes touch).
TEST_F(EgtbVerify, EndgameSearchesLeaveTheBoardAsTheyFoundIt) {
    const char* fens[] = {
        "8/8/8/4k3/8/8/4P3/4K3 w - - 0 1",            // king and pawn
        "8/8/8/3k4/8/8/2QK4/7r w - - 0 1",            // queen against rook
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",  // rook and pawns
        "8/5P2/8/8/2k5/8/1p4K1/8 b - - 0 1",          // promotion race
        "8/8/8/5k2/3pP3/8/8/4K3 b - e3 0 1",          // check by a double step
    };
    for (const char* fen : fens) {
        root(fen);
        const position before = pos;
        const int v = egtb_verify_search(-600, 600, 3);
        EXPECT_EQ(compare_board_state(before, pos), "") << fen;
        EXPECT_GE(v, -600) << fen;
        EXPECT_LE(v, 600) << fen;
        EXPECT_EQ(egtb_verify_search(-600, 600, 3), v) << fen;
    }
}

}  // namespace

}  // namespace test_egtb_verify
