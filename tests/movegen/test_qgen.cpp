// Quiescence generators: their scores and bits, the exchange mode, the
// quiet checks, and agreement with the main capture generator over the
// positions of perft trees.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "board/move.h"
#include "board/position.h"
#include "board/tables.h"
#include "movegen/attacks.h"
#include "movegen/captures.h"
#include "movegen/qgen.h"
#include "movegen/see.h"
#include "tests/movegen/move_lists.h"
#include "tests/movegen/perft.h"
#include "tests/support.h"

namespace test_qgen {

namespace {

std::vector<uint32_t> cp1() {
    return move_words(pos.movlist[pos.ply].CP1, pos.movlist[pos.ply].cp1_cnt);
}

uint32_t mv(uint32_t kind, int from, int to, int side = WHT) {
    return make_move_word(kind, from, to, side);
}

class QGen : public ::testing::Test {
protected:
    void SetUp() override { init_test_tables(); }

    void qcaptures(const char* fen) {
        ASSERT_TRUE(prepare_fen(fen));
        pos.movlist[1].qs_see_mode = 7;  // must be cleared on entry
        gen_qcaptures();
    }
    void qchecks(const char* fen) {
        ASSERT_TRUE(prepare_fen(fen));
        gen_qchecks();
    }
};

TEST_F(QGen, CaptureScoresBitsAndExchangeMode) {
    struct {
        const char* fen;
        uint32_t move;
        uint32_t bits;   // besides MV_CAPT and MV_GOOD
        uint32_t score;
        int see_mode;
    } cases[] = {
        // a rook takes a defended pawn: doubtful
        {"4k3/8/2p5/3p4/8/8/8/3RK3 w - - 0 1", mv(MK_WxP, SQ_D1, SQ_D5), MV_DOUBT, 2, 0},
        // a queen takes an undefended knight / pawn
        {"4k3/8/8/3n4/8/8/8/3QK3 w - - 0 1", mv(MK_HxS, SQ_D1, SQ_D5), 0, 6, 1},
        {"4k3/8/8/3p4/8/8/8/3QK3 w - - 0 1", mv(MK_HxP, SQ_D1, SQ_D5), 0, 5, 0},
        // a knight takes a queen, defended or not
        {"4k3/8/4p3/3q4/8/4N3/8/4K3 w - - 0 1", mv(MK_SxH, SQ_E3, SQ_D5), 0, 8, 0},
        {"4k3/8/8/3q4/8/4N3/8/4K3 w - - 0 1", mv(MK_SxH, SQ_E3, SQ_D5), 0, 8, 0},
        // a bishop takes a knight: lower class by number
        {"4k3/8/2p5/3n4/8/8/6B1/4K3 w - - 0 1", mv(MK_GxS, SQ_G2, SQ_D5), MV_DOUBT, 3, 0},
        // a pawn takes a knight; a pawn takes a pawn
        {"4k3/8/8/3n4/4P3/8/8/4K3 w - - 0 1", mv(MK_PxS, SQ_E4, SQ_D5), 0, 4, 1},
        {"4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1", mv(MK_PxP, SQ_E4, SQ_D5), 0, 4, 0},
        // the king takes an undefended knight
        {"4k3/8/8/8/8/8/3n4/4K3 w - - 0 1", mv(MK_KxS, SQ_E1, SQ_D2), 0, 6, 1},
        // Black: a pawn takes a rook
        {"4k3/8/8/8/3p4/4R3/8/4K3 b - - 0 1", mv(MK_PxW, SQ_D4, SQ_E3, BLK), MV_BLACK, 4, 1},
        // en passant
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", mv(MK_EP, SQ_E5, SQ_D6), 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fen);
        qcaptures(c.fen);
        const uint32_t m = find_move(cp1(), c.move);
        ASSERT_NE(m, 0u);
        EXPECT_EQ(m & ~MV_SCORE & ~MV_IDENT, MV_CAPT | MV_GOOD | (c.bits & ~MV_BLACK));
        EXPECT_EQ(mv_score(m), c.score);
        EXPECT_EQ(pos.movlist[1].qs_see_mode, c.see_mode);
        EXPECT_EQ(pos.movlist[1].CP1[0].key, 0u);
    }
}

TEST_F(QGen, QueenPromotionsOnlyAndNoCaptureOfADefendedPiece) {
    qcaptures("4k3/P7/8/8/8/8/8/4K3 w - - 0 1");
    EXPECT_EQ(cp1(), std::vector<uint32_t>{mv(MK_PH, SQ_A7, SQ_A8) | MV_CAPT | MV_GOOD |
                                           (9u << MV_SCORE_SHIFT)});
    qcaptures("1r2k3/P7/8/8/8/8/8/4K3 w - - 0 1");
    std::vector<uint32_t> list = cp1();
    std::sort(list.begin(), list.end());
    const std::vector<uint32_t> expected = {
        mv(MK_PH, SQ_A7, SQ_A8) | MV_CAPT | MV_GOOD | (9u << MV_SCORE_SHIFT),
        mv(MK_PHxW, SQ_A7, SQ_B8) | MV_CAPT | MV_GOOD | (10u << MV_SCORE_SHIFT),
    };
    EXPECT_EQ(list, expected);
    EXPECT_EQ(pos.movlist[1].qs_see_mode, 1);

    // The knight on d2 is defended by the pawn on e3: the king leaves it.
    qcaptures("4k3/8/8/8/8/4p3/3n4/4K3 w - - 0 1");
    EXPECT_TRUE(cp1().empty());
}

TEST_F(QGen, AtMostTwoQuietChecksThatDoNotLose) {
    // Queen check squares in the order generated: d8 and d7 lose the queen
    // to the king, h5 and a4 are safe; e2 would be the third.
    qchecks("4k3/8/8/8/8/8/8/3QK3 w - - 0 1");
    const uint32_t bits = MV_CHECK | MV_GOOD | (32u << MV_SCORE_SHIFT);
    EXPECT_EQ(cp1(), (std::vector<uint32_t>{mv(MK_H, SQ_D1, SQ_H5) | bits,
                                             mv(MK_H, SQ_D1, SQ_A4) | bits}));

    // Knights: both safe checks; with a queen beside them the queen's two
    // come first and end the list.
    qchecks("4k3/8/8/8/4N3/8/8/4K3 w - - 0 1");
    EXPECT_EQ(cp1(), (std::vector<uint32_t>{mv(MK_S, SQ_E4, SQ_D6) | bits,
                                             mv(MK_S, SQ_E4, SQ_F6) | bits}));
    qchecks("4k3/8/8/8/4N3/8/8/3QK3 w - - 0 1");
    EXPECT_EQ(cp1(), (std::vector<uint32_t>{mv(MK_H, SQ_D1, SQ_H5) | bits,
                                             mv(MK_H, SQ_D1, SQ_A4) | bits}));

    // Black: a6 and f3 check; g2 would lose the queen to the king.
    qchecks("q3k3/8/8/8/8/8/8/5K2 b - - 0 1");
    EXPECT_EQ(cp1(), (std::vector<uint32_t>{mv(MK_H, SQ_A8, SQ_A6, BLK) | bits,
                                             mv(MK_H, SQ_A8, SQ_F3, BLK) | bits}));
}

// Checks made at every node of a perft walk.
struct tree_check {
    std::string failure;
    uint64_t nodes = 0;
    uint64_t checks = 0;
};

std::set<uint32_t> identities(const movlist_t& ml, bool with_cp2) {
    std::set<uint32_t> s;
    for (int i = 0; i < ml.cp1_cnt; ++i) s.insert(ml.CP1[i].mv & MV_IDENT);
    if (with_cp2)
        for (int i = 0; i < ml.cp2_cnt; ++i) s.insert(ml.CP2[i].mv & MV_IDENT);
    return s;
}

// Does the piece of class cls on `to` attack `target` once it has left
// `from`? Worked out from scratch on the board after the move.
bool attacks_after(int cls, int from, int to, int target) {
    const uint64_t occ = (pos.brd & ~sqbit[from]) | sqbit[to];
    switch (cls) {
        case KNIGHT: return (knight_atk[to] & sqbit[target]) != 0;
        case BISHOP:
            return (bishop_attacks(to, make_brd45r(occ), make_brd45l(occ)) & sqbit[target]) != 0;
        case ROOK: return (rook_attacks(to, occ, make_brd90l(occ)) & sqbit[target]) != 0;
        case QUEEN:
            return (queen_attacks(to, occ, make_brd90l(occ), make_brd45r(occ), make_brd45l(occ)) &
                    sqbit[target]) != 0;
        default: return false;
    }
}

bool visit_node(void* ctx) {
    tree_check& t = *static_cast<tree_check*>(ctx);
    ++t.nodes;
    if (pos.incheck[pos.ply] != 0) return true;
    movlist_t& ml = pos.movlist[pos.ply];
    const int s = pos.stm;

    ml.cp1_cnt = ml.cp2_cnt = 0;
    gen_captures(0, 0);
    const std::set<uint32_t> main_set = identities(ml, true);
    ml.cp1_cnt = ml.cp2_cnt = 0;
    gen_qcaptures();
    const std::set<uint32_t> q_set = identities(ml, false);
    if (main_set != q_set || static_cast<size_t>(ml.cp1_cnt) != q_set.size()) {
        t.failure = "gen_qcaptures and gen_captures(0, 0) differ";
        return false;
    }

    ml.cp1_cnt = 0;
    gen_qchecks();
    if (ml.cp1_cnt > 2) {
        t.failure = "more than two quiet checks";
        return false;
    }
    for (int i = 0; i < ml.cp1_cnt; ++i) {
        const uint32_t m = ml.CP1[i].mv;
        const uint32_t kind = m & MV_KIND;
        const int from = mv_from(m), to = mv_to(m);
        const int balance = see(m);
        if (kind < MK_S || kind > MK_H || (m & MV_CAPT) || (pos.brd & sqbit[to]) ||
            !(class_boards(pos, kind_class[kind])[s] & sqbit[from]) ||
            (m & (MV_CHECK | MV_GOOD)) != (MV_CHECK | MV_GOOD) ||
            ((m & MV_BLACK) != 0) != (s == BLK)) {
            t.failure = "a quiet check that is no quiet move of the side to move";
            return false;
        }
        if (!attacks_after(kind_class[kind], from, to, pos.ksq[s ^ 1])) {
            t.failure = "a quiet check that gives no direct check";
            return false;
        }
        if (s == WHT ? balance < 0 : balance > 0) {
            t.failure = "a quiet check that loses by exchange";
            return false;
        }
        ++t.checks;
    }
    return true;
}

TEST_F(QGen, AgreesWithTheMainGeneratorOverPerftTrees) {
    struct {
        const char* fen;
        int depth;
    } trees[] = {
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", 2},
        {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", 4},
        {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 3},
        {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 2},
        {"r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", 2},
        {"3k4/3p4/8/K1P4r/8/8/8/8 b - - 0 1", 4},
    };
    uint64_t checks = 0;
    for (const auto& tr : trees) {
        SCOPED_TRACE(tr.fen);
        ASSERT_EQ(perft_setup(tr.fen), "");
        tree_check t;
        perft_visit(tr.depth, visit_node, &t);
        EXPECT_EQ(t.failure, "");
        EXPECT_GT(t.nodes, 100u);
        checks += t.checks;
    }
    EXPECT_GT(checks, 1000u);
}

}  // namespace

}  // namespace test_qgen
