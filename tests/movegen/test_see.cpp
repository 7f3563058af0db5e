// Static exchange evaluation: a table of exchanges with their balances from
// White's side.

#include <gtest/gtest.h>

#include "board/move.h"
#include "board/position.h"
#include "board/tables.h"
#include "movegen/attacks.h"
#include "movegen/legal_moves.h"
#include "movegen/see.h"
#include "tests/movegen/perft.h"
#include "tests/movegen/see_reference.h"
#include "tests/support.h"

namespace test_see {

namespace {

struct exchange_case {
    const char* what;
    const char* fen;
    uint32_t kind;
    const char* from;   // nullptr for castling
    const char* to;
    int expected;
};

const exchange_case exchange_cases[] = {
    {"pawn takes an undefended knight", "4k3/8/8/3n4/4P3/8/8/4K3 w - - 0 1",
     MK_PxS, "e4", "d5", 600},
    {"the same capture by Black", "4k3/8/8/4p3/3N4/8/8/4K3 b - - 0 1",
     MK_PxS, "e5", "d4", -600},
    {"queen takes a pawn defended by a pawn", "4k3/8/2p5/3p4/8/8/8/3QK3 w - - 0 1",
     MK_HxP, "d1", "d5", -1600},
    {"the defending queen does not recapture into a bishop",
     "3qk3/8/8/3p4/8/4N3/6B1/4K3 w - - 0 1", MK_SxP, "e3", "d5", 200},
    {"a rook behind the bishop on a diagonal does not count",
     "4k3/8/5p2/4n3/3B4/2R5/8/4K3 w - - 0 1", MK_GxS, "d4", "e5", 0},
    {"a queen behind the bishop recaptures",
     "4k3/8/5p2/4n3/3B4/2Q5/8/4K3 w - - 0 1", MK_GxS, "d4", "e5", 200},
    // A pawn capture uncovers a bishop behind it; a queen on a file uncovers
    // a rook behind it.
    {"a bishop behind the capturing pawn joins",
     "4k3/8/1n6/3r4/4P3/5B2/8/4K3 w - - 0 1", MK_PxW, "e4", "d5", 900},
    {"a rook behind the capturing queen joins",
     "4k3/4r3/8/4p3/8/8/4Q3/4R1K1 w - - 0 1", MK_HxP, "e2", "e5", -700},
    {"a rook behind a rook on the file joins",
     "4r1k1/8/8/4p3/8/8/4R3/4R1K1 w - - 0 1", MK_WxP, "e2", "e5", 200},
    {"a pinned knight wins a queen", "4r1k1/8/8/8/3q4/8/4N3/4K3 w - - 0 1",
     MK_SxH, "e2", "d4", -3600},
    {"a pinned Black knight wins a queen", "4k3/4n3/8/3Q4/8/8/8/4RK2 b - - 0 1",
     MK_SxH, "e7", "d5", 3600},
    {"a pinned rook steps toward its king", "4r1k1/8/8/8/4R3/8/8/4K3 w - - 0 1",
     MK_W, "e4", "e2", -3600},
    {"a pinned rook takes its pinner", "4r1k1/8/8/8/4R3/8/8/4K3 w - - 0 1",
     MK_WxW, "e4", "e8", 900},
    {"the mover's pinned defender is skipped",
     "3rk3/4n3/8/3P4/2P5/8/8/4RK2 b - - 0 1", MK_WxP, "d8", "d5", 700},
    {"the opponent's pinned piece recaptures",
     "4k3/4n3/8/3p4/8/8/8/3RRK2 w - - 0 1", MK_WxP, "d1", "d5", -700},
    {"king takes a defended knight", "4k3/8/8/8/1b6/8/3n4/4K3 w - - 0 1",
     MK_KxS, "e1", "d2", 600},
    {"Black king takes a defended knight", "4k3/3N4/8/8/8/8/8/3RK3 b - - 0 1",
     MK_KxS, "e8", "d7", -600},
    {"a quiet king move is not answered", "4k3/8/8/8/8/8/3p4/5K2 w - - 0 1",
     MK_K, "f1", "e1", 0},
    {"castling", "4k3/8/8/8/8/8/8/4K2R w K - 0 1", MK_OO, nullptr, nullptr, 0},
    {"the enemy king takes on an undefended square",
     "8/8/8/8/8/3k4/8/6NK w - - 0 1", MK_S, "g1", "e2", -600},
    {"the enemy king does not take a defended piece",
     "8/8/8/8/8/3k4/8/5KN1 w - - 0 1", MK_S, "g1", "e2", 0},
    {"promotion on a safe square", "4k3/P7/8/8/8/8/8/4K3 w - - 0 1",
     MK_PH, "a7", "a8", 0},
    {"promotion on an attacked square", "1r2k3/P7/8/8/8/8/8/4K3 w - - 0 1",
     MK_PH, "a7", "a8", -200},
    {"a pushed pawn uncovers the rook behind it",
     "4k3/8/8/3r4/8/8/3P4/3RK3 w - - 0 1", MK_PUSH, "d2", "d4", 0},
    {"en passant: the taken pawn still blocks the file",
     "3rk3/8/8/3pP3/8/8/8/3RK3 w - d6 0 1", MK_EP, "e5", "d6", 0},
    {"rook takes an undefended pawn", "1k1r4/1pp4p/p7/4p3/8/P5P1/1PP4P/2K1R3 w - -",
     MK_WxP, "e1", "e5", 200},
    {"knight takes a pawn, five recaptures",
     "1k1r3q/1ppn3p/p4b2/4p3/8/P2N2P1/1PP1R1BP/2K1Q3 w - -", MK_SxP, "d3", "e5", -400},
    // Where minimax would give 0: each side's best stop is taken, and the
    // earlier of the two decides.
    {"pawn push, six captures", "6k1/1b6/1n3n2/8/2PP4/8/8/3R2K1 w - - 0 1",
     MK_PUSH, "d4", "d5", 200},
    {"the same, Black pushing", "3r2k1/8/8/2pp4/8/1N3N2/1B6/6K1 b - - 0 1",
     MK_PUSH, "d5", "d4", -200},
    // Every line through d4 and every knight square around it is occupied:
    // 34 recaptures follow the move.
    {"the longest exchange a board can hold",
     "3R3b/B2R2b1/kBNRNb2/1NBRbN2/rrrqRRRR/1nBrbn1K/1Bnrnb2/B2r2b1 w - - 0 1",
     MK_SxH, "f5", "d4", 1500},
};

class SeeTest : public ::testing::Test {
protected:
    void SetUp() override { init_test_tables(); }
};

TEST_F(SeeTest, ExchangeTable) {
    for (const exchange_case& c : exchange_cases) {
        SCOPED_TRACE(c.what);
        SET_FEN(c.fen);
        check_info(1);
        const uint32_t m = stm_move(c.kind, c.from, c.to);
        const uint32_t calls = see_calls;
        EXPECT_EQ(see(m), c.expected);
        EXPECT_EQ(see_calls, calls + 1);
    }
}

// The same exchange seen with either side moving: the sign follows White.
TEST_F(SeeTest, ResultIsFromWhitesSide) {
    SET_FEN("4k3/8/8/3q4/4P3/8/8/4K3 w - - 0 1");
    check_info(1);
    EXPECT_EQ(see(stm_move(MK_PxH, "e4", "d5")), 1800);
    SET_FEN("4k3/8/8/3p4/4Q3/8/8/4K3 b - - 0 1");
    check_info(1);
    EXPECT_EQ(see(stm_move(MK_PxH, "d5", "e4")), -1800);
}

// A plain promotion carries the capture bit but takes nothing, with and
// without the bit.
TEST_F(SeeTest, PlainPromotionTakesNothing) {
    SET_FEN("4k3/8/8/8/8/8/p7/4K3 b - - 0 1");
    check_info(1);
    for (uint32_t kind = MK_PH; kind <= MK_PS; ++kind) {
        const uint32_t m = stm_move(kind, "a2", "a1");
        EXPECT_EQ(see(m), 0);
        EXPECT_EQ(see(m & ~MV_CAPT), 0);
    }
}

// ---- the same results as the evaluation first written ----

struct reference_walk {
    uint32_t rng = 2463534242u;
    uint64_t words = 0;
    uint64_t differences = 0;
    uint32_t first_difference = 0;
    std::string first_fen;

    uint32_t next() {
        rng ^= rng << 13;
        rng ^= rng >> 17;
        rng ^= rng << 5;
        return rng;
    }
    void compare(uint32_t m) {
        ++words;
        const uint32_t calls = see_calls;
        const int fast = see(m);
        if (fast != see_reference(m) || see_calls != calls + 1) {
            if (differences++ == 0) {
                first_difference = m;
                first_fen = pos_fen();
            }
        }
    }
};

// Every generated move of the node; the threat test's made-up quiet moves
// onto each occupied square (from an empty knight square, or from the
// corner square 0 whatever stands there); and random words of any kind,
// squares and capture bit.
bool compare_node(void* ctx) {
    reference_walk& w = *static_cast<reference_walk*>(ctx);
    gen_legal_moves(0);
    const movlist_t& ml = pos.movlist[pos.ply];
    for (int i = 0; i < ml.cp1_cnt; ++i) w.compare(ml.CP1[i].mv);
    for (int i = 0; i < ml.cp2_cnt; ++i) w.compare(ml.CP2[i].mv);
    for (int i = 0; i < ml.ncp_cnt; ++i) w.compare(ml.NCP[i].mv);
    for (uint64_t b = pos.brd; b; b &= b - 1) {
        const int d = __builtin_ctzll(b);
        const uint64_t empty = knight_atk[d] & ~pos.brd;
        const int origin = empty ? 63 - __builtin_clzll(empty) : 0;
        for (int cls = KNIGHT; cls <= QUEEN; ++cls) {
            const int side = static_cast<int>(w.next() & 1);
            w.compare(make_move_word(quiet_kind[cls], origin, d, side));
            w.compare(make_move_word(quiet_kind[cls], 0, d, side));
        }
    }
    for (int i = 0; i < 48; ++i) {
        const uint32_t r = w.next();
        w.compare((r & (MV_IDENT | MV_CAPT)));
    }
    return true;
}

// Two plies below every position of the table above, the public perft
// positions and a few middlegames with pins and crowded squares.
TEST_F(SeeTest, SameResultsAsTheFirstWrittenEvaluation) {
    std::vector<std::string> fens;
    for (const exchange_case& c : exchange_cases) fens.push_back(c.fen);
    for (const char* f : public_positions) fens.push_back(f);
    fens.push_back("r2q1rk1/1b2bppp/p2p1n2/1p1Pp3/4P3/1BN2N1P/PP3PP1/R1BQR1K1 b - - 0 14");
    fens.push_back("r1b1k2r/ppppnppp/2n2q2/2b5/3NP3/2P1B3/PP3PPP/RN1QKB1R w KQkq - 0 7");
    fens.push_back("r1bq1rk1/pp2ppbp/2np1np1/8/3NP3/2N1BP2/PPPQ2PP/R3KB1R w KQ - 0 9");
    fens.push_back("qn1rk3/bb6/nn6/8/8/8/8/4K2R b K - 0 1");
    reference_walk w;
    for (const std::string& fen : fens) {
        SCOPED_TRACE(fen);
        ASSERT_EQ(perft_setup(fen.c_str()), "");
        perft_visit(2, compare_node, &w);
        EXPECT_EQ(perft_detail::failure, nullptr);
    }
    EXPECT_GT(w.words, 100000u);
    EXPECT_EQ(w.differences, 0u) << "first word " << std::hex << w.first_difference << " in "
                                 << w.first_fen;
}

}  // namespace

}  // namespace test_see
