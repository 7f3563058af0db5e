// Capture generation: scores, list split, promotions, en passant, king
// captures, the sorts and the bounded append.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "board/move.h"
#include "board/position.h"
#include "board/tables.h"
#include "movegen/attacks.h"
#include "movegen/captures.h"
#include "movegen/move_sort.h"
#include "tests/movegen/move_lists.h"
#include "tests/support.h"

namespace test_captures {

namespace {

uint32_t mw(uint32_t kind, int from, int to) {
    return kind | (static_cast<uint32_t>(from) << MV_FROM_SHIFT) |
           (static_cast<uint32_t>(to) << MV_TO_SHIFT);
}
uint32_t sc(int score) { return static_cast<uint32_t>(score) << MV_SCORE_SHIFT; }

class Captures : public ::testing::Test {
protected:
    void SetUp() override { init_test_tables(); }

    // The position ready for the generator; `last_move` (when not 0) stands
    // as the move that led to it.
    ::testing::AssertionResult prepare(const char* fen, uint32_t last_move = 0) {
        ::testing::AssertionResult r = prepare_fen(fen);
        if (r && last_move) pos.crntmv[0] = last_move;
        return r;
    }
    movlist_t& ml() { return pos.movlist[pos.ply]; }
    std::vector<uint32_t> cp1() { return move_words(ml().CP1, ml().cp1_cnt); }
    std::vector<uint32_t> cp2() { return move_words(ml().CP2, ml().cp2_cnt); }
};

// One capture per position: where it lands and with which word.
struct single_case {
    const char* what;
    const char* fen;
    uint32_t last_move;  // crntmv[0]; 0 keeps what the FEN gives
    int margin;
    uint32_t word;       // expected word, list given by in_cp2
    bool in_cp2;
};

TEST_F(Captures, ScoresAndListOfSingleCaptures) {
    const uint32_t G = MV_GOOD | MV_CAPT, B = MV_BAD | MV_CAPT;
    const single_case cases[] = {
        {"knight takes a pawn defended by a pawn, margin 0", "4k3/8/4p3/3p4/8/2N5/8/4K3 w - - 0 1",
         0, 0, mw(MK_SxP, SQ_C3, SQ_D5) | B, true},
        {"the same at margin 399", "4k3/8/4p3/3p4/8/2N5/8/4K3 w - - 0 1", 0, 399,
         mw(MK_SxP, SQ_C3, SQ_D5) | B, true},
        {"the same as a recapture on the last move's square", "4k3/8/4p3/3p4/8/2N5/8/4K3 w - - 0 1",
         mw(MK_PUSH, SQ_D7, SQ_D5) | MV_BLACK, 0, mw(MK_SxP, SQ_C3, SQ_D5) | B | sc(2), true},
        {"Black knight takes a pawn defended by a pawn", "4k3/8/2n5/8/3P4/4P3/8/4K3 b - - 0 1", 0, 0,
         mw(MK_SxP, SQ_C6, SQ_D4) | B | MV_BLACK, true},
        {"rook takes an undefended bishop", "4k3/8/8/8/1b6/8/8/1R2K3 w - - 0 1", 0, 0,
         mw(MK_WxG, SQ_B1, SQ_B4) | G | sc(131), false},
        {"knight takes a defended queen", "4k3/8/4p3/3q4/8/4N3/8/4K3 w - - 0 1", 0, 0,
         mw(MK_SxH, SQ_E3, SQ_D5) | G | sc(140), false},
        {"knight takes an undefended queen", "4k3/8/8/3q4/8/4N3/8/4K3 w - - 0 1", 0, 0,
         mw(MK_SxH, SQ_E3, SQ_D5) | G | sc(143), false},
        {"rook takes a knight defended by a pawn, margin 0 (loses 300)",
         "4k3/8/2p5/1n6/8/8/8/1R2K3 w - - 0 1", 0, 0, mw(MK_WxS, SQ_B1, SQ_B5) | B, true},
        {"the same at margin 399 stays good", "4k3/8/2p5/1n6/8/8/8/1R2K3 w - - 0 1", 0, 399,
         mw(MK_WxS, SQ_B1, SQ_B5) | G, false},
        {"Black: rook takes a defended knight, margin 399", "4k3/1r6/8/1N6/P7/8/8/4K3 b - - 0 1",
         0, 399, mw(MK_WxS, SQ_B7, SQ_B5) | G | MV_BLACK, false},
        {"bishop takes a defended knight (equal, attacked)", "4k3/8/4p3/3n4/8/1B6/8/4K3 w - - 0 1",
         0, 0, mw(MK_GxS, SQ_B3, SQ_D5) | G | sc(64), false},
        {"bishop takes an undefended knight (equal, free)", "4k3/8/8/3n4/8/1B6/8/4K3 w - - 0 1", 0,
         0, mw(MK_GxS, SQ_B3, SQ_D5) | G | sc(131), false},
        {"bishop takes an undefended knight that just moved there",
         "4k3/8/8/3n4/8/1B6/8/4K3 w - - 0 1", mw(MK_S, SQ_C7, SQ_D5) | MV_BLACK, 0,
         mw(MK_GxS, SQ_B3, SQ_D5) | G | sc(133), false},
        {"knight takes a defended rook", "4k3/8/4p3/3r4/8/4N3/8/4K3 w - - 0 1", 0, 0,
         mw(MK_SxW, SQ_E3, SQ_D5) | G | sc(132), false},
        {"queen takes an undefended pawn", "4k3/8/8/3p4/8/8/8/3QK3 w - - 0 1", 0, 0,
         mw(MK_HxP, SQ_D1, SQ_D5) | G | sc(129), false},
        {"queen takes a defended queen", "4k3/8/4p3/3q4/8/8/8/3QK3 w - - 0 1", 0, 0,
         mw(MK_HxH, SQ_D1, SQ_D5) | G | sc(64), false},
        {"pawn takes a pawn", "4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1", 0, 0,
         mw(MK_PxP, SQ_E4, SQ_D5) | G | sc(64), false},
        {"pawn takes a pawn that just moved there", "4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1",
         mw(MK_PUSH, SQ_D6, SQ_D5) | MV_BLACK, 0, mw(MK_PxP, SQ_E4, SQ_D5) | G | sc(66), false},
        {"pawn takes a defended rook", "4k3/8/4p3/3r4/4P3/8/8/4K3 w - - 0 1", 0, 0,
         mw(MK_PxW, SQ_E4, SQ_D5) | G | sc(135), false},
        {"king takes an undefended knight", "4k3/8/8/8/8/8/5n2/4K3 w - - 0 1", 0, 0,
         mw(MK_KxS, SQ_E1, SQ_F2) | G | sc(128), false},
        // Castling words carry square 0 (a8) as their to-square, so a capture
        // on a8 right after Black castled counts as a recapture.
        {"knight takes a defended knight on a8 after Black castled",
         "n4rk1/8/1N6/8/8/8/8/4K3 w - - 0 1", MV_B_OO, 0, mw(MK_SxS, SQ_B6, SQ_A8) | G | sc(66),
         false},
        {"the same after a quiet move", "n4rk1/8/1N6/8/8/8/8/4K3 w - - 0 1",
         mw(MK_K, SQ_H8, SQ_G8) | MV_BLACK, 0, mw(MK_SxS, SQ_B6, SQ_A8) | G | sc(64), false},
    };
    for (const single_case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(prepare(c.fen, c.last_move));
        gen_captures(0, c.margin);
        const std::vector<uint32_t> want{c.word};
        EXPECT_EQ(c.in_cp2 ? cp2() : cp1(), want);
        EXPECT_EQ((c.in_cp2 ? ml().cp1_cnt : ml().cp2_cnt), 0);
        for (int i = 0; i < ml().cp1_cnt; ++i) EXPECT_EQ(ml().CP1[i].key, 0u);
    }
}

TEST_F(Captures, PushPromotionWithAndWithoutUnderpromotions) {
    const char* fen = "4k3/1P6/8/8/8/8/8/4K3 w - - 0 1";
    const uint32_t base = mw(0, SQ_B7, SQ_B8) | MV_CAPT;
    ASSERT_TRUE(prepare(fen));
    gen_captures(0, 0);
    EXPECT_EQ(cp1(), (std::vector<uint32_t>{base | MK_PH | MV_GOOD | sc(143)}));
    EXPECT_TRUE(cp2().empty());

    ASSERT_TRUE(prepare(fen));
    gen_captures(1, 0);
    // The knight promotion sorts before the queen promotion (higher kind).
    EXPECT_EQ(cp1(), (std::vector<uint32_t>{base | MK_PS | MV_GOOD | sc(143),
                                            base | MK_PH | MV_GOOD | sc(143)}));
    EXPECT_EQ(cp2(), (std::vector<uint32_t>{base | MK_PG | MV_BAD | sc(15),
                                            base | MK_PW | MV_BAD | sc(15)}));
}

TEST_F(Captures, CapturePromotionWithAndWithoutUnderpromotions) {
    // Black pawn on b2 takes the rook on a1; b1 is blocked.
    const char* fen = "4k3/8/8/8/8/8/1p6/RN2K3 b - - 0 1";
    const uint32_t base = mw(0, SQ_B2, SQ_A1) | MV_CAPT | MV_BLACK;
    ASSERT_TRUE(prepare(fen));
    gen_captures(0, 0);
    EXPECT_EQ(cp1(), (std::vector<uint32_t>{base | MK_PHxW | MV_GOOD | sc(150)}));
    EXPECT_TRUE(cp2().empty());

    ASSERT_TRUE(prepare(fen));
    gen_captures(1, 0);
    EXPECT_EQ(cp1(), (std::vector<uint32_t>{base | MK_PHxW | MV_GOOD | sc(150),
                                            base | MK_PSxW | MV_GOOD}));
    EXPECT_EQ(cp2(), (std::vector<uint32_t>{base | MK_PGxW | MV_BAD, base | MK_PWxW | MV_BAD}));
}

TEST_F(Captures, EnPassantOnlyAfterADoubleStep) {
    // Both neighbours of the pawn that has just moved take it.
    const char* with = "4k3/8/8/2PpP3/8/8/8/4K3 w - d6 0 1";
    ASSERT_TRUE(prepare(with));
    ASSERT_TRUE(pos.flags & F_Pawn2);
    gen_captures(0, 0);
    const uint32_t ep = MK_EP | MV_CAPT | MV_GOOD | sc(130);
    EXPECT_EQ(cp1(), (std::vector<uint32_t>{mw(0, SQ_E5, SQ_D6) | ep, mw(0, SQ_C5, SQ_D6) | ep}));

    ASSERT_TRUE(prepare("4k3/8/8/2PpP3/8/8/8/4K3 w - - 0 1", mw(MK_PUSH, SQ_D7, SQ_D5) | MV_BLACK));
    gen_captures(0, 0);
    EXPECT_TRUE(cp1().empty());

    // Black, on the a-file edge: only the b-pawn; the pawn on h5 (the square
    // before a4 in numbering) is no neighbour.
    ASSERT_TRUE(prepare("4k3/8/8/7p/Pp6/8/8/4K3 b - a3 0 1"));
    gen_captures(0, 0);
    EXPECT_EQ(cp1(), (std::vector<uint32_t>{mw(0, SQ_B4, SQ_A3) | ep | MV_BLACK}));
}

TEST_F(Captures, KingTakesOnlyUndefendedPieces) {
    // d2 is defended by the bishop on a5, f2 is not.
    ASSERT_TRUE(prepare("7k/8/8/b7/8/8/3n1n2/4K3 w - - 0 1"));
    gen_captures(0, 0);
    EXPECT_EQ(cp1(), (std::vector<uint32_t>{mw(MK_KxS, SQ_E1, SQ_F2) | MV_CAPT | MV_GOOD | sc(128)}));
    EXPECT_TRUE(cp2().empty());
}

TEST_F(Captures, KiwipeteGivesItsEightCaptures) {
    const char* fen = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
    const uint32_t G = MV_CAPT | MV_GOOD, B = MV_CAPT | MV_BAD;
    const std::vector<uint32_t> good{
        mw(MK_GxG, SQ_E2, SQ_A6) | G | sc(131),
        mw(MK_PxP, SQ_G2, SQ_H3) | G | sc(64),
        mw(MK_PxP, SQ_D5, SQ_E6) | G | sc(64),
    };
    // h3 is defended by the rook on h8 through the open file.
    const std::vector<uint32_t> bad{
        mw(MK_HxP, SQ_F3, SQ_H3) | B,
        mw(MK_SxP, SQ_E5, SQ_G6) | B,
        mw(MK_HxS, SQ_F3, SQ_F6) | B,
        mw(MK_SxP, SQ_E5, SQ_F7) | B,
        mw(MK_SxP, SQ_E5, SQ_D7) | B,
    };
    for (int margin : {0, 399}) {
        for (int under : {0, 1}) {
            ASSERT_TRUE(prepare(fen));
            gen_captures(under, margin);
            EXPECT_EQ(cp1(), good);
            EXPECT_EQ(cp2(), bad);
        }
    }
}

TEST_F(Captures, NothingToTakeLeavesTheListsAsTheyWere) {
    ASSERT_TRUE(prepare("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"));
    ml().cp1_cnt = 1;
    ml().CP1[0] = {0x12345678u, 7u};
    ml().cp2_cnt = 0;
    gen_captures(1, 0);
    EXPECT_EQ(ml().cp1_cnt, 1);
    EXPECT_EQ(ml().CP1[0].mv, 0x12345678u);
    EXPECT_EQ(ml().CP1[0].key, 7u);
    EXPECT_EQ(ml().cp2_cnt, 0);
}

TEST_F(Captures, AppendsAtTheCountAndSortsTheWholeList) {
    // An entry already in the list takes part in the sort.
    ASSERT_TRUE(prepare("4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1"));
    ml().CP1[0] = {0x01000000u, 0u};
    ml().cp1_cnt = 1;
    gen_captures(0, 0);
    EXPECT_EQ(cp1(), (std::vector<uint32_t>{mw(MK_PxP, SQ_E4, SQ_D5) | MV_CAPT | MV_GOOD | sc(64),
                                            0x01000000u}));
}

TEST_F(Captures, PawnTakesQueenAndQueenPromotionShareTheirScore) {
    // Both score 143; the rest of the word orders them, and both precede a
    // pawn taking a pawn.
    ASSERT_TRUE(prepare("4k3/1P6/8/3q1p2/4P3/8/8/4K3 w - - 0 1"));
    gen_captures(0, 0);
    EXPECT_EQ(cp1(), (std::vector<uint32_t>{
                         mw(MK_PxH, SQ_E4, SQ_D5) | MV_CAPT | MV_GOOD | sc(143),
                         mw(MK_PH, SQ_B7, SQ_B8) | MV_CAPT | MV_GOOD | sc(143),
                         mw(MK_PxP, SQ_E4, SQ_F5) | MV_CAPT | MV_GOOD | sc(64),
                     }));
}

TEST(MoveSort, SortByMoveIsStableAndDescending) {
    movent list[6] = {{5, 1}, {9, 2}, {5, 3}, {0xF0000000u, 4}, {9, 5}, {1, 6}};
    sort_by_move(list, 6);
    const movent want[6] = {{0xF0000000u, 4}, {9, 2}, {9, 5}, {5, 1}, {5, 3}, {1, 6}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(list[i].mv, want[i].mv) << i;
        EXPECT_EQ(list[i].key, want[i].key) << i;
    }
    sort_by_move(list, 0);  // empty and single lists are fine
    sort_by_move(list, 1);
}

// Lists of every length a capture list takes, full of equal words or not,
// with the top bit set or not: the same order as a stable sort descending
// by the word, keys riding along.
TEST(MoveSort, SortByMoveEqualsTheStableSortOnRandomLists) {
    uint32_t seed = 2024;
    const auto next_random = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    for (int round = 0; round < 600; ++round) {
        const int count = round % (CP1_CAP + 2);
        std::vector<movent> list(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            uint32_t word = next_random();
            if (round % 3 == 0) word %= 4;                       // many ties
            else if (round % 3 == 1) word = (word % 3) << 30;    // ties, top bits
            else word ^= next_random() << 24;                     // any word
            list[static_cast<size_t>(i)] = {word, static_cast<uint32_t>(i)};
        }
        std::vector<movent> want = list;
        std::stable_sort(want.begin(), want.end(),
                         [](const movent& a, const movent& b) { return a.mv > b.mv; });
        sort_by_move(list.data(), count);
        for (int i = 0; i < count; ++i) {
            ASSERT_EQ(list[static_cast<size_t>(i)].mv, want[static_cast<size_t>(i)].mv)
                << "round " << round << ", " << i;
            ASSERT_EQ(list[static_cast<size_t>(i)].key, want[static_cast<size_t>(i)].key)
                << "round " << round << ", " << i;
        }
    }
}

TEST(MoveSort, AppendStopsAtTheCapacity) {
    static movlist_t m;
    std::memset(&m, 0, sizeof m);
    for (int i = 0; i < CP1_CAP + 5; ++i) append_move(m.CP1, m.cp1_cnt, i + 1, 0);
    EXPECT_EQ(m.cp1_cnt, CP1_CAP);
    EXPECT_EQ(m.CP1[CP1_CAP - 1].mv, static_cast<uint32_t>(CP1_CAP));
    EXPECT_EQ(m.CP2[0].mv, 0u);  // the next list in the record is untouched
    for (int i = 0; i < NCP_CAP + 5; ++i) append_move(m.NCP, m.ncp_cnt, i + 1, 0);
    EXPECT_EQ(m.ncp_cnt, NCP_CAP);
}

}  // namespace

}  // namespace test_captures
