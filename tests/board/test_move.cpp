// Move word, move kinds, the per-kind tables and the dispatch scaffolding.

#include <gtest/gtest.h>

#include "board/move.h"
#include "board/tables.h"
#include "tests/support.h"

namespace test_move {

namespace {

class MoveTest : public ::testing::Test {
protected:
    void SetUp() override { init_test_tables(); }
};

const int32_t value[5] = {200, 600, 600, 900, 1800};  // P S G W H

// Rebuilds every per-kind table from the numbering formulas and compares the
// constant tables entry by entry.
TEST_F(MoveTest, KindTablesEqualTheNumberingFormulas) {
    // see[] and gain[] start at zero; the loop below gives the other four arrays the defaults of
    // an unused kind: class 255, victim 255, no flags, legality class 0.
    uint8_t kc[64], vc[64], kf[64], lc[64], see[64] = {};
    int32_t gain[64] = {};
    for (int k = 0; k < 64; ++k) {
        kc[k] = vc[k] = 255;
        kf[k] = lc[k] = 0;
    }
    // Pawn captures take kinds 1 to 5, highest victim first: a queen victim (4) gives kind 1 and a
    // pawn victim gives kind 5.
    for (int v = 0; v <= 4; ++v) {  // pawn captures
        const int k = 1 + (4 - v);
        kc[k] = PAWN, vc[k] = v, kf[k] = 4, gain[k] = value[v];
    }
    // Kind 6 is a pawn taking a pawn, with its own flags 8 | 32 and legality class 1, gaining one
    // pawn.
    kc[6] = PAWN, vc[6] = PAWN, kf[6] = 8 | 32, lc[6] = 1, gain[6] = 200;
    for (int v = 1; v <= 4; ++v)
        for (int pr = 1; pr <= 4; ++pr) {
            // Promotion captures fill kinds 7 to 22 in groups of four per victim, queen victim
            // first. For example, taking a queen while promoting to a queen is kind 7 and gains
            // 1800 + 1800 - 200 = 3400, since the pawn itself is given up.
            const int k = 7 + 4 * (4 - v) + (4 - pr);
            kc[k] = PAWN, vc[k] = v, kf[k] = 8 | 16, gain[k] = value[v] + value[pr] - 200;
        }
    for (int m = KNIGHT; m <= KING; ++m)
        for (int v = 0; v <= 4; ++v) {
            // Piece captures fill 23 to 47, five per mover: knight takes queen is 23, and king
            // takes pawn is 23 + 5 * 4 + 4 = 47.
            const int k = 23 + 5 * (m - 1) + (4 - v);
            kc[k] = m, vc[k] = v, kf[k] = 4, gain[k] = value[v];
            // King captures get legality class 2, as does the king's quiet kind 59 set below.
            if (m == KING) lc[k] = 2;
            // a knight, bishop, rook or queen taking a lower-valued piece
            if (m <= QUEEN && value[v] < value[m]) see[k] = 1;
        }
    // Kinds 48 and 49 are king moves with flag 64 and legality class 3, with no victim and no
    // gain.
    kc[48] = kc[49] = KING, kf[48] = kf[49] = 64, lc[48] = lc[49] = 3;
    for (int pr = 1; pr <= 4; ++pr) {
        // Plain promotions take 50 to 53, queen first, and each gains the value of the promoted
        // piece.
        const int k = 50 + (4 - pr);
        kc[k] = PAWN, kf[k] = 16, gain[k] = value[pr];
    }
    // Quiet moves take 54 + class, from the pawn at 54 to the king at 59, and all carry flag 2.
    kc[54] = PAWN, kf[54] = 2;
    for (int m = KNIGHT; m <= KING; ++m) kc[54 + m] = m, kf[54 + m] = 2;
    lc[59] = 2;
    // Kind 60 keeps class 255 and gets flag 1 and legality class 4. Kinds 0 and 61 to 63 keep
    // every default.
    kf[60] = 1, lc[60] = 4;

    for (int k = 0; k < 64; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(kind_class[k], kc[k]);
        EXPECT_EQ(victim_class[k], vc[k]);
        EXPECT_EQ(kind_flags[k], kf[k]);
        EXPECT_EQ(legal_class[k], lc[k]);
        EXPECT_EQ(kind_gain[k], gain[k]);
        EXPECT_EQ(kind_needs_see[k], see[k]);
    }
}

TEST_F(MoveTest, ClassLookupsEqualTheNumberingFormulas) {
    for (int a = 0; a < 6; ++a)
        for (int v = 0; v < 6; ++v) {
            // A king victim has no capture kind, so its entry is 0; otherwise the pawn and piece
            // formulas of the previous test apply.
            const int want = v == KING ? 0 : a == PAWN ? 1 + (4 - v) : 23 + 5 * (a - 1) + (4 - v);
            EXPECT_EQ(cap_kind[a][v], want) << a << "x" << v;
            // promocap_kind is indexed victim first, then promotion piece, and is nonzero only
            // when both are knight to queen.
            const bool real = v >= KNIGHT && v <= QUEEN && a >= KNIGHT && a <= QUEEN;
            EXPECT_EQ(promocap_kind[v][a], real ? 7 + 4 * (4 - v) + (4 - a) : 0) << v << "=" << a;
        }
    // promo_kind is indexed by promotion class, and a pawn has no promotion kind.
    EXPECT_EQ(promo_kind[PAWN], 0);
    for (int p = KNIGHT; p <= QUEEN; ++p) EXPECT_EQ(promo_kind[p], 50 + (4 - p));
    for (int c = 0; c < 6; ++c) EXPECT_EQ(quiet_kind[c], 54 + c);
    // Within a promotion group the queen comes first, then rook, bishop, knight.
    EXPECT_EQ(promocap_kind[ROOK][QUEEN] + 1, promocap_kind[ROOK][ROOK]);
    EXPECT_EQ(promocap_kind[ROOK][QUEEN] + 3, promocap_kind[ROOK][KNIGHT]);
    EXPECT_EQ(promo_kind[QUEEN] + 3, promo_kind[KNIGHT]);
}

TEST_F(MoveTest, NamedKindsAndTableSpotChecks) {
    EXPECT_EQ(cap_kind[PAWN][PAWN], 5);
    EXPECT_EQ(cap_kind[KING][QUEEN], 43);
    EXPECT_EQ(cap_kind[KNIGHT][KING], 0);
    EXPECT_EQ(promocap_kind[ROOK][KNIGHT], 14);
    EXPECT_EQ(promo_kind[KNIGHT], 53);
    EXPECT_EQ(quiet_kind[PAWN], 54);
    EXPECT_EQ(kind_gain[7], 3400);
    EXPECT_EQ(kind_gain[50], 1800);
    EXPECT_EQ(kind_gain[6], 200);
    EXPECT_EQ(kind_gain[48], 0);
    // Entry i is victim 4 - i/4 with promotion piece 4 - i%4. For example, i = 5 takes a rook
    // while promoting to a rook: 900 + 900 - 200 = 1600.
    const int32_t promo_caps[16] = {3400, 2500, 2200, 2200, 2500, 1600, 1300, 1300,
                                    2200, 1300, 1000, 1000, 2200, 1300, 1000, 1000};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(kind_gain[7 + i], promo_caps[i]);
    EXPECT_EQ(kind_class[48], 5);
    EXPECT_EQ(kind_class[49], 5);
    EXPECT_EQ(kind_class[60], 255);
    EXPECT_EQ(victim_class[6], 0);
    // These are the nine captures of a lower-valued piece: knight x pawn 27, bishop x pawn 32,
    // rook x bishop, knight or pawn 35 to 37, and queen x rook down to pawn 39 to 42.
    const int see_kinds[] = {27, 32, 35, 36, 37, 39, 40, 41, 42};
    int n = 0;
    for (int k = 0; k < 64; ++k) n += kind_needs_see[k];
    EXPECT_EQ(n, 9);
    for (int k : see_kinds) EXPECT_EQ(kind_needs_see[k], 1) << k;
    EXPECT_EQ(MK_PHxH, 7u);
    EXPECT_EQ(MK_PSxH, 10u);
    EXPECT_EQ(MK_PHxW, 11u);
    EXPECT_EQ(MK_PSxS, 22u);
    EXPECT_EQ(MK_SxH, 23u);
    EXPECT_EQ(MK_SxP, 27u);
    EXPECT_EQ(MK_KxP, 47u);
    EXPECT_EQ(MK_PS, 53u);
    EXPECT_EQ(MK_K, 59u);
}

TEST_F(MoveTest, MoveWordFieldsAndIdentity) {
    // The fields read back through mv_kind, mv_from and mv_to; a White word leaves MV_BLACK clear,
    // and a Black word sets it.
    const uint32_t m = make_move_word(MK_PUSH, SQ_E2, SQ_E4, WHT);
    EXPECT_EQ(mv_kind(m), static_cast<uint32_t>(MK_PUSH));
    EXPECT_EQ(mv_from(m), static_cast<uint32_t>(SQ_E2));
    EXPECT_EQ(mv_to(m), static_cast<uint32_t>(SQ_E4));
    EXPECT_EQ(m & MV_BLACK, 0u);
    EXPECT_EQ(make_move_word(MK_PUSH, SQ_E7, SQ_E5, BLK) & MV_BLACK, MV_BLACK);

    // Capture bit, ordering bits and score are not part of the identity.
    const uint32_t cap = make_move_word(MK_SxW, SQ_C3, SQ_D5, WHT);
    // same_move compares only the identity bits: kind, squares and side.
    EXPECT_TRUE(same_move(cap, cap | MV_CAPT | MV_GOOD | MV_CHECK | (200u << 24)));
    EXPECT_TRUE(same_move(cap | MV_BAD, cap | MV_DOUBT));
    EXPECT_FALSE(same_move(cap, cap | MV_BLACK));
    EXPECT_FALSE(same_move(cap, make_move_word(MK_SxG, SQ_C3, SQ_D5, WHT)));
    // mv_score reads the top byte of the word.
    EXPECT_EQ(mv_score(0xAB000000u | cap), 0xABu);
}

TEST_F(MoveTest, CastlingAndNullWords) {
    // Each castling word carries its side, a score of 42 or 37 and the MV_GOOD bit, and has no
    // squares and no capture, bad, doubt or check bits.
    struct { uint32_t w; uint32_t kind; bool black; uint32_t score; } c[] = {
        {MV_W_OO, MK_OO, false, 42}, {MV_B_OO, MK_OO, true, 42},
        {MV_W_OOO, MK_OOO, false, 37}, {MV_B_OOO, MK_OOO, true, 37},
    };
    for (const auto& x : c) {
        EXPECT_EQ(mv_kind(x.w), x.kind);
        EXPECT_EQ((x.w & MV_BLACK) != 0, x.black);
        EXPECT_EQ(mv_score(x.w), x.score);
        EXPECT_EQ(x.w & (MV_FROM | MV_TO | MV_CAPT | MV_BAD | MV_DOUBT | MV_CHECK), 0u);
        EXPECT_NE(x.w & MV_GOOD, 0u);
    }
    EXPECT_EQ(MV_B_OO, 0x2A440030u);
    EXPECT_FALSE(same_move(MV_B_OO, MV_W_OO));
    EXPECT_FALSE(same_move(MV_B_OO, MV_B_OOO));
    // Masking with MV_IDENT keeps the identity, so the masked word still matches.
    EXPECT_TRUE(same_move(MV_B_OO, MV_B_OO & MV_IDENT));
    EXPECT_EQ(MV_NULL_B, 0x4003Cu);
    EXPECT_EQ(mv_kind(MV_NULL_B), static_cast<uint32_t>(MK_NULL));
    // The two null words differ in the side bit, so they never compare equal.
    EXPECT_FALSE(same_move(MV_NULL_B, MV_NULL_W));
    EXPECT_FALSE(same_move(MV_NULL_B, MV_B_OO));
}

TEST_F(MoveTest, DispatchTablesHaveNoEmptyEntry) {
    // Every kind below NUM_KINDS has a handler in both tables, so dispatch never calls through a
    // null pointer.
    for (int k = 0; k < NUM_KINDS; ++k) {
        EXPECT_NE(make_tab[k], nullptr) << k;
        EXPECT_NE(unmake_tab[k], nullptr) << k;
    }
    // Kinds 0, 61, 62 and 63 route to the invalid handlers.
    for (int k : {0, 61, 62, 63}) {
        EXPECT_EQ(make_tab[k], &make_invalid) << k;
        EXPECT_EQ(unmake_tab[k], &unmake_invalid) << k;
    }
}

#ifndef NDEBUG
TEST_F(MoveTest, DispatchingANeverMadeKindStopsLoudly) {
    // The threadsafe style re-runs the test binary for each death check instead of forking the
    // running process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Make handlers take a move word and unmake handlers take none. The invalid make handler must
    // abort with a message naming the kind, here 63 for PV_DRAW.
    EXPECT_DEATH(make_tab[0](0), "cannot be made");
    EXPECT_DEATH(make_tab[PV_DRAW](0x7F), "kind 63 cannot be made");
    EXPECT_DEATH(unmake_tab[61](), "never made");
}
#endif

}  // namespace

}  // namespace test_move
