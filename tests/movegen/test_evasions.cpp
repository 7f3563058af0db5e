// Check evasions: which moves, in which order, with which scores.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "board/move.h"
#include "board/position.h"
#include "board/tables.h"
#include "movegen/attacks.h"
#include "movegen/evasions.h"
#include "tests/movegen/move_lists.h"
#include "tests/support.h"

namespace test_evasions {

namespace {

class Evasions : public ::testing::Test {
protected:
    void SetUp() override { init_test_tables(); }

    // Sets the position up and generates its evasions at ply 1.
    void generate(const char* fen, int underpromote) {
        ASSERT_TRUE(set_fen(fen));
        ASSERT_EQ(prepare_ply(), 1) << "not in check: " << fen;
        gen_evasions(underpromote);
    }

    std::vector<uint32_t> cp1() const {
        return move_words(pos.movlist[1].CP1, pos.movlist[1].cp1_cnt);
    }
    std::vector<uint32_t> cp2() const {
        return move_words(pos.movlist[1].CP2, pos.movlist[1].cp2_cnt);
    }
};

uint32_t mv(uint32_t kind, int from, int to, int side = WHT) {
    return make_move_word(kind, from, to, side);
}

uint32_t score(uint32_t m) {
    return mv_score(m);
}

// Double check by a rook and a pawn: the king may not step onto the rook's
// file behind it (e3), but may step straight away from the pawn (f3).
TEST_F(Evasions, DoubleCheckKeepsTheRetreatFromAPawn) {
    generate("4r2k/8/8/3p4/4K3/8/8/8 w - - 0 1", 0);
    ASSERT_NE(pos.incheck[1] & IC_DOUBLE, 0u);
    const uint32_t bits = MV_GOOD;
    const uint32_t quiet = bits | (32u << MV_SCORE_SHIFT);
    const std::vector<uint32_t> expected = {
        mv(MK_KxP, SQ_E4, SQ_D5) | MV_CAPT | bits,  // score 0, ascending to-squares
        mv(MK_K, SQ_E4, SQ_F5) | quiet,
        mv(MK_K, SQ_E4, SQ_D4) | quiet,
        mv(MK_K, SQ_E4, SQ_F4) | quiet,
        mv(MK_K, SQ_E4, SQ_D3) | quiet,
        mv(MK_K, SQ_E4, SQ_F3) | quiet,
    };
    EXPECT_EQ(cp1(), expected);
    EXPECT_EQ(pos.movlist[1].cp2_cnt, 0);
}

// Double check by a bishop and a knight: king moves only, unscored.
TEST_F(Evasions, DoubleCheckGivesOnlyKingMoves) {
    generate("4k3/8/8/8/1b6/5n2/3R4/4K3 w - - 0 1", 0);
    ASSERT_EQ(pos.incheck[1] & IC_DOUBLE, 0u) << "the rook on d2 blocks the bishop";
    generate("4k3/8/8/8/1b6/5n2/8/4K3 w - - 0 1", 0);
    ASSERT_NE(pos.incheck[1] & IC_DOUBLE, 0u);
    const uint32_t quiet = MV_GOOD | (32u << MV_SCORE_SHIFT);
    const std::vector<uint32_t> expected = {
        mv(MK_K, SQ_E1, SQ_E2) | quiet,
        mv(MK_K, SQ_E1, SQ_F2) | quiet,
        mv(MK_K, SQ_E1, SQ_D1) | quiet,
        mv(MK_K, SQ_E1, SQ_F1) | quiet,
    };
    EXPECT_EQ(cp1(), expected);
}

TEST_F(Evasions, KingDoesNotRetreatAlongTheCheckingRank) {
    generate("8/8/8/r3K3/8/8/8/7k w - - 0 1", 0);
    const std::vector<uint32_t> list = cp1();
    EXPECT_EQ(list.size(), 6u);
    EXPECT_FALSE(has_move(list, mv(MK_K, SQ_E5, SQ_F5)));  // not attacked now, but on the line
    EXPECT_FALSE(has_move(list, mv(MK_K, SQ_E5, SQ_D5)));
    for (uint32_t m : list) EXPECT_EQ(score(m), 64u) << "king moves score 64 + 0";
}

TEST_F(Evasions, PinnedPieceDoesNotTakeTheChecker) {
    // The knight on d2 is pinned by the bishop on b4 and could take on f3.
    generate("4k3/8/8/8/1b6/5n2/3N4/4K3 w - - 0 1", 0);
    for (uint32_t m : cp1()) EXPECT_NE(mv_from(m), static_cast<uint32_t>(SQ_D2));
    EXPECT_EQ(cp1().size(), 4u);
}

TEST_F(Evasions, EnPassantTakesTheCheckingPawn) {
    struct {
        const char* fen;
        uint32_t ep;
    } cases[] = {
        {"4k3/8/8/3pP3/4K3/8/8/8 w - d6 0 1", mv(MK_EP, SQ_E5, SQ_D6, WHT)},
        {"8/8/8/2k5/3Pp3/8/8/4K3 b - d3 0 1", mv(MK_EP, SQ_E4, SQ_D3, BLK)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fen);
        generate(c.fen, 0);
        const std::vector<uint32_t> list = cp1();
        auto it = std::find_if(list.begin(), list.end(),
                               [&](uint32_t x) { return same_move(x, c.ep); });
        ASSERT_NE(it, list.end());
        EXPECT_NE(*it & MV_CAPT, 0u);
        EXPECT_NE(*it & MV_GOOD, 0u);
    }
    // Without the double step the same capture is not offered.
    generate("4k3/8/8/3pP3/4K3/8/8/8 w - - 0 1", 0);
    EXPECT_FALSE(has_move(cp1(), mv(MK_EP, SQ_E5, SQ_D6)));
}

// Taking the checking pawn en passant would open the bishop's diagonal onto
// the king: not an evasion.
TEST_F(Evasions, EnPassantThatOpensALineIsLeftOut) {
    generate("8/8/8/2Pp4/4K3/8/8/7k w - d6 0 1", 0);
    EXPECT_TRUE(has_move(cp1(), mv(MK_EP, SQ_C5, SQ_D6)));
    generate("8/1b6/8/2Pp4/4K3/8/8/7k w - d6 0 1", 0);
    EXPECT_FALSE(has_move(cp1(), mv(MK_EP, SQ_C5, SQ_D6)));
    for (uint32_t m : cp1()) EXPECT_EQ(kind_class[m & MV_KIND], KING);
}

TEST_F(Evasions, PromotionsOutOfCheck) {
    // Blocking e8 or taking on f8: the queen only in the search's lists...
    generate("2K2r2/4P3/8/8/8/8/8/3k4 w - - 0 1", 0);
    std::vector<uint32_t> list = cp1();
    EXPECT_EQ(list.size(), 5u);
    EXPECT_TRUE(has_move(list, mv(MK_PH, SQ_E7, SQ_E8)));
    EXPECT_TRUE(has_move(list, mv(MK_PHxW, SQ_E7, SQ_F8)));
    for (uint32_t m : list) {
        if (kind_flags[m & MV_KIND] & KF_PROMO) {
            EXPECT_NE(m & MV_CAPT, 0u);
        }
    }
    EXPECT_EQ(pos.movlist[1].cp2_cnt, 0);

    // ...and every under-promotion with the switch: knights in CP1, rooks
    // and bishops in CP2.
    generate("2K2r2/4P3/8/8/8/8/8/3k4 w - - 0 1", 1);
    list = cp1();
    EXPECT_EQ(list.size(), 7u);
    EXPECT_TRUE(has_move(list, mv(MK_PS, SQ_E7, SQ_E8)));
    EXPECT_TRUE(has_move(list, mv(MK_PSxW, SQ_E7, SQ_F8)));
    const std::vector<uint32_t> bad = cp2();
    ASSERT_EQ(bad.size(), 4u);
    for (uint32_t k : {MK_PW, MK_PG}) EXPECT_TRUE(has_move(bad, mv(k, SQ_E7, SQ_E8)));
    for (uint32_t k : {MK_PWxW, MK_PGxW}) EXPECT_TRUE(has_move(bad, mv(k, SQ_E7, SQ_F8)));
    for (uint32_t m : bad) EXPECT_NE(m & MV_BAD, 0u);
}

// After the exchange pass: knight takes the free checking queen (64 + 9)
// first, king moves 64, the rook interposition that loses the rook last.
TEST_F(Evasions, ExchangeScoresOrderTheList) {
    generate("k7/8/8/4q3/R7/5N2/8/4K3 w - - 0 1", 0);
    const std::vector<uint32_t> list = cp1();
    ASSERT_EQ(list.size(), 6u);
    EXPECT_TRUE(same_move(list.front(), mv(MK_SxH, SQ_F3, SQ_E5)));
    EXPECT_EQ(score(list.front()), 73u);
    EXPECT_TRUE(same_move(list.back(), mv(MK_W, SQ_A4, SQ_E4)));
    EXPECT_EQ(score(list.back()), 60u);  // 64 - 900 / 200
    for (size_t i = 1; i + 1 < list.size(); ++i) {
        EXPECT_EQ(kind_class[list[i] & MV_KIND], KING);
        EXPECT_EQ(score(list[i]), 64u);
    }
    EXPECT_TRUE(std::is_sorted(list.rbegin(), list.rend()));
    for (int i = 0; i < pos.movlist[1].cp1_cnt; ++i) EXPECT_EQ(pos.movlist[1].CP1[i].key, 0u);
}

// Pushes and double pushes block, pawns take the checker; a pinned pawn
// does neither.
TEST_F(Evasions, PawnMovesOntoTheCheckLine) {
    // The bishop on a5 checks over b4, c3 and d2: c2-c3 and b2-b4 block,
    // b2-b3 does not.
    generate("4k3/8/8/b7/8/8/1PP5/4K3 w - - 0 1", 0);
    std::vector<uint32_t> list = cp1();
    EXPECT_TRUE(has_move(list, mv(MK_PUSH, SQ_C2, SQ_C3)));
    EXPECT_TRUE(has_move(list, mv(MK_PUSH, SQ_B2, SQ_B4)));
    EXPECT_FALSE(has_move(list, mv(MK_PUSH, SQ_B2, SQ_B3)));
    // c2 takes the checking knight; e2, pinned on its file, may not.
    generate("k3r3/8/8/8/8/3n4/2P1P3/4K3 w - - 0 1", 0);
    list = cp1();
    EXPECT_TRUE(has_move(list, mv(MK_PxS, SQ_C2, SQ_D3)));
    EXPECT_FALSE(has_move(list, mv(MK_PxS, SQ_E2, SQ_D3)));
}

}  // namespace

}  // namespace test_evasions
