// Quiet move generation: ordering of whole lists, the threat answers, the
// exchange branches, pawn pushes, castling, king moves, gives_check, the
// preference masks and the key sort.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "board/move.h"
#include "board/position.h"
#include "board/tables.h"
#include "movegen/attacks.h"
#include "movegen/captures.h"
#include "movegen/legality.h"
#include "movegen/move_sort.h"
#include "movegen/quiets.h"
#include "search/history.h"
#include "tests/movegen/move_lists.h"
#include "tests/movegen/perft.h"
#include "tests/support.h"

namespace test_quiets {

namespace {

uint32_t mw(uint32_t kind, int from, int to) {
    return kind | (static_cast<uint32_t>(from) << MV_FROM_SHIFT) |
           (static_cast<uint32_t>(to) << MV_TO_SHIFT);
}
// Score as the generator stores it: offset by 32.
uint32_t sc(int score) { return static_cast<uint32_t>(score + 32) << MV_SCORE_SHIFT; }
constexpr uint32_t ORDER_BITS = MV_BAD | MV_DOUBT | MV_GOOD | MV_CHECK;

std::string name(uint32_t m) {
    if ((m & MV_KIND) == MK_OO) return "O-O";
    if ((m & MV_KIND) == MK_OOO) return "O-O-O";
    return std::string(sqname[mv_from(m)]) + sqname[mv_to(m)];
}

// One generated move of a position and its expected ordering bits and score.
struct grade_case {
    const char* what;
    const char* fen;
    uint32_t kind;
    int from, to;
    uint32_t grade;
};

class Quiets : public ::testing::Test {
protected:
    void SetUp() override {
        init_test_tables();
        std::memset(history, 0, sizeof history);
        iter_depth = 0;
    }

    movlist_t& ml() { return pos.movlist[pos.ply]; }

    // The generated entry of the move, or a zero entry when it is absent.
    movent find(uint32_t kind, int from, int to) {
        const uint32_t want = mw(kind, from, to) | (pos.stm ? MV_BLACK : 0);
        for (int i = 0; i < ml().ncp_cnt; ++i)
            if (same_move(ml().NCP[i].mv, want)) return ml().NCP[i];
        return {0, 0};
    }
    // Ordering bits and score of a generated move (0 when absent).
    uint32_t grade(uint32_t kind, int from, int to) {
        return find(kind, from, to).mv & (ORDER_BITS | MV_SCORE);
    }
    template <size_t N>
    void check_grades(const grade_case (&cases)[N]) {
        for (const grade_case& c : cases) {
            SCOPED_TRACE(c.what);
            ASSERT_TRUE(prepare_fen(c.fen));
            gen_quiets();
            const movent e = find(c.kind, c.from, c.to);
            ASSERT_NE(e.mv, 0u);
            EXPECT_EQ(e.mv & (ORDER_BITS | MV_SCORE), c.grade);
        }
    }
    std::vector<std::string> names() {
        std::vector<std::string> v;
        for (int i = 0; i < ml().ncp_cnt; ++i) v.push_back(name(ml().NCP[i].mv));
        return v;
    }
};

TEST_F(Quiets, StartPositionOrder) {
    ASSERT_TRUE(prepare_fen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"));
    ASSERT_TRUE(pos.flags & F_opening);
    gen_quiets();
    const std::vector<std::string> order{
        "e2e3", "d2d3", "b1c3", "g1f3", "e2e4", "d2d4", "c2c4", "h2h4", "g2g4", "f2f4",
        "b2b4", "a2a4", "h2h3", "g2g3", "f2f3", "c2c3", "b2b3", "a2a3", "b1a3", "g1h3"};
    EXPECT_EQ(names(), order);
    const int scores[20] = {47, 47, 37, 37, 35, 35, 35, 29, 29, 29,
                            29, 29, 29, 29, 29, 29, 29, 29, 27, 27};
    ASSERT_EQ(ml().ncp_cnt, 20);
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE(order[i]);
        const uint32_t m = ml().NCP[i].mv;
        EXPECT_EQ(mv_score(m), static_cast<uint32_t>(scores[i]));
        EXPECT_EQ(m & ORDER_BITS, MV_GOOD);
        EXPECT_EQ(m & (MV_CAPT | MV_BLACK), 0u);
        EXPECT_EQ(ml().NCP[i].key, 0u);
    }
}

// The generator orders its own moves as they go in; moves already in the
// list when it is called take part in the order as sort_by_key would place
// them: first among equals.
TEST_F(Quiets, MovesAlreadyInTheListAreSortedWithTheNewOnes) {
    for (int i = 0; i < 4096; ++i) history[WHT][0][i] = static_cast<uint32_t>(i % 3);
    ASSERT_TRUE(prepare_fen("r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10"));
    gen_quiets();
    const std::vector<movent> alone(ml().NCP, ml().NCP + ml().ncp_cnt);
    ASSERT_GT(alone.size(), 10u);
    // One entry above every quiet score, one tying with a generated move.
    const movent before[2] = {{0xC8000000u | 7u, 0u}, {alone[5].mv ^ MV_CAPT, alone[5].key}};
    std::vector<movent> want(before, before + 2);
    want.insert(want.end(), alone.begin(), alone.end());
    sort_by_key(want.data(), static_cast<int>(want.size()));

    ml().NCP[0] = before[0];
    ml().NCP[1] = before[1];
    ml().ncp_cnt = 2;
    gen_quiets();
    ASSERT_EQ(ml().ncp_cnt, static_cast<int>(want.size()));
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(ml().NCP[i].mv, want[i].mv) << i;
        EXPECT_EQ(ml().NCP[i].key, want[i].key) << i;
    }
}

TEST_F(Quiets, BlackStartPositionMirrorsTheScores) {
    ASSERT_TRUE(prepare_fen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1"));
    gen_quiets();
    // Black's opening pawn mask prefers d6-e6, c5-e5 and c4-e4. Black's
    // knights are listed from the lowest square up, so g8 moves first; pawn
    // destinations still run from the highest square down.
    EXPECT_EQ(names(), (std::vector<std::string>{
                           "e7e6", "d7d6", "g8f6", "b8c6", "e7e5", "d7d5", "c7c5", "h7h5",
                           "g7g5", "f7f5", "b7b5", "a7a5", "h7h6", "g7g6", "f7f6", "c7c6",
                           "b7b6", "a7a6", "g8h6", "b8a6"}));
    for (int i = 0; i < ml().ncp_cnt; ++i) EXPECT_TRUE(ml().NCP[i].mv & MV_BLACK);
}

TEST_F(Quiets, HistoryKeyOrdersEqualScoresAndPicksTheBank) {
    // a2-a3 and h2-h3 score alike; their history keys decide. At ply 1 the
    // bank is 1 while iter_depth / 2 is 0, bank 0 from iter_depth 2 on.
    const char* fen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
    history[WHT][1][SQ_A2 + 64 * SQ_A3] = 5;
    history[WHT][0][SQ_H2 + 64 * SQ_H3] = 9;
    ASSERT_TRUE(prepare_fen(fen));
    gen_quiets();
    EXPECT_EQ(find(MK_PUSH, SQ_A2, SQ_A3).key, 5u);
    EXPECT_EQ(names()[7], "a2a3");  // first of the score-29 group

    iter_depth = 2;
    ASSERT_TRUE(prepare_fen(fen));
    gen_quiets();
    EXPECT_EQ(find(MK_PUSH, SQ_H2, SQ_H3).key, 9u);
    EXPECT_EQ(find(MK_PUSH, SQ_A2, SQ_A3).key, 0u);
    EXPECT_EQ(names()[7], "h2h3");
}

TEST_F(Quiets, QueenAttackedByAPawn) {
    // The queen on d4 is defended by c3 and attacked by e5: V 1600. The c4
    // knight stands attacked by the b5 pawn (A adjustment), b1 does not.
    ASSERT_TRUE(prepare_fen("6k1/8/8/1p2p3/2NQ4/2P5/8/1N4K1 w - - 0 1"));
    gen_quiets();
    EXPECT_EQ(grade(MK_S, SQ_B1, SQ_A3), MV_BAD | sc(-3));
    EXPECT_EQ(grade(MK_S, SQ_B1, SQ_D2), MV_BAD | sc(-3));
    EXPECT_EQ(grade(MK_S, SQ_C4, SQ_B6), MV_BAD | sc(-2));
    EXPECT_EQ(grade(MK_S, SQ_C4, SQ_D6), MV_BAD | sc(-2));
    // The queen's own moves to safe squares are good (half is 0 for a queen).
    EXPECT_EQ(grade(MK_H, SQ_D4, SQ_D8), MV_GOOD | sc(0));
    EXPECT_EQ(grade(MK_H, SQ_D4, SQ_A7), MV_GOOD | sc(0));
    // Into the e5 pawn's other square, with nothing else covering it.
    EXPECT_EQ(grade(MK_H, SQ_D4, SQ_F4), MV_BAD | sc(-4 - 15));
    // King moves and pawn pushes ignore the threat.
    EXPECT_EQ(grade(MK_K, SQ_G1, SQ_G2) & ORDER_BITS, MV_GOOD);
}

TEST_F(Quiets, UndefendedQueenAndOtherThreatRows) {
    const grade_case rows[] = {
        // An undefended attacked queen (V 1800): a safe knight move is bad.
        {"queen attacked and undefended", "6k1/8/8/3r4/3Q4/8/8/1N4K1 w - - 0 1", MK_S, SQ_B1,
         SQ_A3, MV_BAD | sc(-3)},
        // The threatened piece itself moves freely (endgame: every rook
        // square is preferred, +3).
        {"the threatened rook moves", "6k1/8/8/8/2p5/1R6/8/1N4K1 w - - 0 1", MK_W, SQ_B3, SQ_B2,
         MV_GOOD | sc(3)},
        {"another piece while the rook is threatened", "6k1/8/8/8/2p5/1R6/8/1N4K1 w - - 0 1",
         MK_S, SQ_B1, SQ_A3, MV_BAD | sc(-3)},
        // No threat: a knight to a non-preferred square.
        {"no threat", "6k1/8/8/8/8/1R6/8/1N4K1 w - - 0 1", MK_S, SQ_B1, SQ_A3, MV_GOOD | sc(-5)},
        // A rook attacked by a knight only (V 300) still counts.
        {"rook attacked by a knight", "6k1/8/8/8/8/1R6/3n4/1N4K1 w - - 0 1", MK_S, SQ_B1, SQ_A3,
         MV_BAD | sc(-3)},
        // A bishop attacked by a pawn (V 400); the bishop's own move is good.
        {"bishop attacked by a pawn, other piece", "6k1/8/8/8/2p5/1B6/8/1N4K1 w - - 0 1", MK_S,
         SQ_B1, SQ_A3, MV_BAD | sc(-3)},
        {"bishop attacked by a pawn, the bishop", "6k1/8/8/8/2p5/1B6/8/1N4K1 w - - 0 1", MK_G,
         SQ_B3, SQ_A2, MV_GOOD | sc(-5)},
    };
    check_grades(rows);
}

TEST_F(Quiets, RookIntoAttackWithAndWithoutSupportBehind) {
    // a5 is attacked by the c6 knight and covered by nothing White has.
    ASSERT_TRUE(prepare_fen("6k1/8/2n5/8/8/R7/8/6K1 w - - 0 1"));
    gen_quiets();
    EXPECT_EQ(grade(MK_W, SQ_A3, SQ_A5), MV_BAD | sc(-11));

    // A second rook on a1 behind a3 sees through it: the exchange decides.
    // NxR, RxN loses 300 for White: d = -1, score 4 * -1.
    ASSERT_TRUE(prepare_fen("6k1/8/2n5/8/8/R7/8/R5K1 w - - 0 1"));
    gen_quiets();
    EXPECT_EQ(grade(MK_W, SQ_A3, SQ_A5), MV_BAD | sc(-4));

    // A rook behind, but along another line (b3 does not attack a3 through a
    // line beyond a3 as seen from a5): no exchange test.
    ASSERT_TRUE(prepare_fen("6k1/8/2n5/8/8/RR6/8/6K1 w - - 0 1"));
    gen_quiets();
    EXPECT_EQ(grade(MK_W, SQ_A3, SQ_A5), MV_BAD | sc(-11));
}

TEST_F(Quiets, ExchangeBranches) {
    const grade_case rows[] = {
        // Knight to a square the enemy pawn attacks and an own pawn covers: N
        // for P loses 400, d = -2, score -8, no threat.
        {"losing knight move", "6k1/8/8/8/3p4/8/1P6/1N4K1 w - - 0 1", MK_S, SQ_B1, SQ_C3,
         MV_BAD | sc(-8)},
        // Knight to a square attacked by the enemy king only and covered by an
        // own pawn: the king cannot take, balance 0, no threat; endgame mask:
        // c3 preferred, d + quarter = 2; a3 not, d - half = -5. No ordering bit.
        {"even exchange, preferred", "8/8/8/8/8/1k6/3P4/1N4K1 w - - 0 1", MK_S, SQ_B1, SQ_C3,
         sc(2)},
        {"even exchange, not preferred", "8/8/8/8/1k6/8/1P6/1N4K1 w - - 0 1", MK_S, SQ_B1, SQ_A3,
         sc(-5)},
        // Black: the same losing knight move, the sign turned to the mover.
        {"losing knight move, Black", "1n4k1/3p4/8/3P4/8/8/8/6K1 b - - 0 1", MK_S, SQ_B8, SQ_C6,
         MV_BAD | sc(-8)},
    };
    check_grades(rows);
}

TEST_F(Quiets, ThreatAnsweredByCheckOrByAttackingABiggerPiece) {
    // The a4 rook is attacked by the b5 pawn and undefended (V 900). Nf3-g5
    // goes where the g8 rook attacks and the h4 pawn covers: RxN, PxR would
    // cost Black, so the balance is 0; the knight checks the f7 king: good,
    // d + 5.
    ASSERT_TRUE(prepare_fen("6r1/5k2/8/1p6/R6P/5N2/8/7K w - - 0 1"));
    gen_quiets();
    EXPECT_EQ(grade(MK_S, SQ_F3, SQ_G5), MV_GOOD | sc(5));
    // Nf3-e5 is attacked by nobody: a safe move while another piece hangs,
    // bad, -ov.
    EXPECT_EQ(grade(MK_S, SQ_F3, SQ_E5), MV_BAD | sc(-3));

    // X test: Nf3-e5 (the f6 king attacks e5, the d4 pawn covers it) with an
    // enemy rook on d2 a knight's move from f3: good, d + 5.
    ASSERT_TRUE(prepare_fen("8/8/5k2/1p6/R2P4/5N2/3r4/6K1 w - - 0 1"));
    gen_quiets();
    EXPECT_EQ(grade(MK_S, SQ_F3, SQ_E5), MV_GOOD | sc(5));
    // Without the rook: bad, d - ov - pen = -9.
    ASSERT_TRUE(prepare_fen("8/8/5k2/1p6/R2P4/5N2/8/6K1 w - - 0 1"));
    gen_quiets();
    EXPECT_EQ(grade(MK_S, SQ_F3, SQ_E5), MV_BAD | sc(-9));
}

TEST_F(Quiets, LosingQueenMoveUnderThreatIsClamped) {
    // The a4 rook is attacked by a pawn (V 700). Qd1-d4: PxQ, NxP loses 1600
    // for White: 4 * -5 - 4 - 15 = -39, brought up to -31 (MV_SCORE 1), so
    // it still sorts last instead of wrapping to the top of the list.
    ASSERT_TRUE(prepare_fen("6k1/8/8/1p2p3/R7/1N6/8/3Q2K1 w - - 0 1"));
    gen_quiets();
    EXPECT_EQ(grade(MK_H, SQ_D1, SQ_D4), MV_BAD | sc(-31));
    EXPECT_EQ(mv_score(ml().NCP[ml().ncp_cnt - 1].mv), 1u);
    for (int i = 0; i < ml().ncp_cnt; ++i) EXPECT_GE(mv_score(ml().NCP[i].mv), 1u) << i;
}

TEST_F(Quiets, PawnPushes) {
    // A pawn on the seventh rank gives no quiet move (its promotions come
    // from gen_captures); a blocked pawn gives none either.
    ASSERT_TRUE(prepare_fen("6k1/1P6/8/8/8/4p3/4P3/6K1 w - - 0 1"));
    gen_quiets();
    for (int i = 0; i < ml().ncp_cnt; ++i)
        EXPECT_NE(ml().NCP[i].mv & MV_KIND, static_cast<uint32_t>(MK_PUSH)) << name(ml().NCP[i].mv);

    struct row {
        const char* what;
        const char* fen;
        int from, to;
        uint32_t grade;
    };
    const row rows[] = {
        // Opening: c4 preferred, attacked by the b5 pawn, covered by nothing:
        // m 1, n 1, not Pd, not Od; the d1 queen attacks c2 (Xr).
        {"preferred, one enemy pawn, rook or queen behind",
         "rnbqkbnr/p1pppppp/8/1p6/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", SQ_C2, SQ_C4,
         MV_DOUBT | sc(-3)},
        // Opening: c3 not preferred, covered by b2 and d2, nobody attacks it.
        {"not preferred, free, covered", "rnbqkbnr/p1pppppp/8/1p6/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
         SQ_C2, SQ_C3, MV_GOOD | sc(-3)},
        // Opening: h3 not preferred, attacked by the g4 pawn, covered by the g2
        // pawn and the g1 knight.
        {"not preferred, one enemy pawn, covered",
         "rnbqkbnr/pppppp1p/8/8/6p1/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", SQ_H2, SQ_H3,
         MV_DOUBT | sc(-3)},
        // Endgame (every square from rank 3 preferred), nothing behind.
        {"preferred, one enemy pawn, no Xr", "6k1/8/8/1p6/8/8/2P5/6K1 w - - 0 1", SQ_C2, SQ_C4,
         MV_BAD | sc(-4)},
        {"preferred, free, uncovered", "6k1/8/8/1p6/8/8/2P5/6K1 w - - 0 1", SQ_C2, SQ_C3,
         MV_GOOD | sc(3)},
        {"preferred, two enemy pawns", "6k1/8/8/8/p1p5/8/1P6/6K1 w - - 0 1", SQ_B2, SQ_B3,
         MV_BAD | sc(-7)},
        {"preferred, two enemy pawns, covered", "6k1/8/8/8/p1p5/8/PP6/6K1 w - - 0 1", SQ_B2,
         SQ_B3, MV_DOUBT | sc(-4)},
        // Black, endgame: pawn double step onto a square two White pawns hit.
        {"Black, two enemy pawns on the double step", "6k1/3p4/8/8/2P1P3/8/8/6K1 b - - 0 1",
         SQ_D7, SQ_D5, MV_BAD | sc(-7)},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        ASSERT_TRUE(prepare_fen(r.fen));
        gen_quiets();
        EXPECT_EQ(grade(MK_PUSH, r.from, r.to), r.grade);
    }
}

TEST_F(Quiets, CastlingConditions) {
    struct row {
        const char* what;
        const char* fen;
        bool oo, ooo;
    };
    const row rows[] = {
        {"both", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", true, true},
        {"f1 attacked", "r3k2r/8/8/8/8/8/5r2/R3K2R w KQkq - 0 1", false, true},
        {"g1 attacked", "r3k2r/8/8/8/8/8/7b/R3K2R w KQkq - 0 1", false, true},
        {"b1 attacked only", "1r2k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", true, true},
        {"c1 attacked", "r3k2r/8/8/8/8/b7/8/R3K2R w KQkq - 0 1", true, false},
        {"d1 attacked", "3rk2r/8/8/8/8/8/8/R3K2R w KQk - 0 1", true, false},
        {"b1 occupied", "r3k2r/8/8/8/8/8/8/RN2K2R w KQkq - 0 1", true, false},
        {"g1 occupied", "r3k2r/8/8/8/8/8/8/R3K1NR w KQkq - 0 1", false, true},
        {"rook gone from h1", "r3k2r/8/8/8/8/8/8/R3K3 w KQkq - 0 1", false, true},
        {"king side right lost", "r3k2r/8/8/8/8/8/8/R3K2R w Qkq - 0 1", false, true},
        {"no rights", "r3k2r/8/8/8/8/8/8/R3K2R w kq - 0 1", false, false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        ASSERT_TRUE(prepare_fen(r.fen));
        gen_quiets();
        EXPECT_EQ(find(MK_OO, 0, 0).mv, r.oo ? MV_W_OO : 0u);
        EXPECT_EQ(find(MK_OOO, 0, 0).mv, r.ooo ? MV_W_OOO : 0u);
        // The same with the colours exchanged.
        const std::string black = colour_flipped(r.fen);
        ASSERT_TRUE(prepare_fen(black.c_str()));
        gen_quiets();
        EXPECT_EQ(find(MK_OO, 0, 0).mv, r.oo ? MV_B_OO : 0u) << black;
        EXPECT_EQ(find(MK_OOO, 0, 0).mv, r.ooo ? MV_B_OOO : 0u) << black;
    }

    // Black, both sides.
    ASSERT_TRUE(prepare_fen("r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1"));
    gen_quiets();
    EXPECT_EQ(find(MK_OO, 0, 0).mv, MV_B_OO);
    EXPECT_EQ(find(MK_OOO, 0, 0).mv, MV_B_OOO);
    // Castling leads the list with its fixed scores 42 and 37.
    EXPECT_EQ(ml().NCP[0].mv, MV_B_OO);
}

TEST_F(Quiets, KingMovesByPhaseAndNeverIntoAttack) {
    struct row {
        const char* fen;
        int score;
    };
    // Opening (undeveloped), middlegame (developed, heavy material), endgame.
    const row rows[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPP1PPP/RNBQK1NR w KQkq - 0 1", -20},
        {"r1bq1rk1/pppp1ppp/2n2n2/2b1p3/2PPPP2/2NBBN2/PP4PP/R2Q1RK1 w - - 0 1", -9},
        {"4k3/8/8/8/8/8/3r4/4K3 w - - 0 1", 5},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.fen);
        ASSERT_TRUE(prepare_fen(r.fen));
        gen_quiets();
        int kings = 0;
        for (int i = 0; i < ml().ncp_cnt; ++i) {
            const uint32_t m = ml().NCP[i].mv;
            if ((m & MV_KIND) != MK_K) continue;
            ++kings;
            EXPECT_EQ(m & (ORDER_BITS | MV_SCORE), MV_GOOD | sc(r.score)) << name(m);
            EXPECT_FALSE(pos.btbat[1].atkAll[BLK] & sqbit[mv_to(m)]) << name(m);
        }
        EXPECT_GT(kings, 0);
    }
}

TEST_F(Quiets, GivesCheckByKind) {
    // Black king on e8; the record names the squares from which White attacks it.
    ASSERT_TRUE(prepare_fen("4k3/8/8/8/8/8/8/4K3 w - - 0 1"));
    trgtk_t rec{};
    fill_trgtk(&rec, SQ_E8, BLK);
    struct row {
        uint32_t move;
        bool check;
    };
    const row rows[] = {
        {mw(MK_S, SQ_B5, SQ_D6), true},
        {mw(MK_S, SQ_B5, SQ_C7), true},
        {mw(MK_S, SQ_C5, SQ_E6), false},
        {mw(MK_SxP, SQ_B5, SQ_D6) | MV_CAPT, true},  // captures count alike
        {mw(MK_PUSH, SQ_D6, SQ_D7), true},
        {mw(MK_PUSH, SQ_E6, SQ_E7), false},
        {mw(MK_PH, SQ_D7, SQ_D8), false},             // a promotion is a pawn move
        {mw(MK_PSxG, SQ_E7, SQ_D8), false},
        {mw(MK_G, SQ_A1, SQ_B5), true},
        {mw(MK_G, SQ_A1, SQ_E5), false},
        {mw(MK_W, SQ_A1, SQ_E1), true},
        {mw(MK_W, SQ_A1, SQ_A8), true},
        {mw(MK_W, SQ_A1, SQ_B5), false},
        {mw(MK_H, SQ_A1, SQ_B5), true},
        {mw(MK_H, SQ_A1, SQ_E4), true},
        {mw(MK_H, SQ_A1, SQ_C7), false},
        {mw(MK_K, SQ_E6, SQ_E7), false},              // kings give no check
        {MV_W_OO, false},                             // castling is a king move
        {MK_NULL, false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(name(r.move));
        EXPECT_EQ(gives_check(r.move, &rec), r.check ? MV_CHECK : 0u);
    }
}

// Every kind checks from the set of its mover's class (kind_class), the
// kinds without a mover from none.
TEST_F(Quiets, GivesCheckFollowsTheMoverOfEveryKind) {
    trgtk_t rec{};
    rec.brdchkP = sqbit[SQ_A1];
    rec.brdchkS = sqbit[SQ_B1];
    rec.brdchkG = sqbit[SQ_C1];
    rec.brdchkW = sqbit[SQ_D1];
    const int squares[4] = {SQ_A1, SQ_B1, SQ_C1, SQ_D1};  // P, S, G, W
    for (uint32_t kind = 0; kind < NUM_KINDS; ++kind) {
        const int cls = kind_class[kind];
        for (int k = 0; k < 4; ++k) {
            const bool checks = cls == k || (cls == QUEEN && (k == BISHOP || k == ROOK));
            EXPECT_EQ(gives_check(mw(kind, SQ_H8, squares[k]), &rec), checks ? MV_CHECK : 0u)
                << "kind " << kind << " to " << sqname[squares[k]];
        }
    }
}

TEST_F(Quiets, MasksAreTypedNotMirrored) {
    // Black's middlegame knight mask is not White's mirrored; the Black opening
    // queen mask is empty; the pawn masks pick by the king's file.
    EXPECT_EQ(pref_knight_w[SQ_C6], 1);
    EXPECT_EQ(pref_knight_b[SQ_C3], 1);
    EXPECT_EQ(pref_knight_w[SQ_D2], 1);
    EXPECT_EQ(pref_knight_b[SQ_D7], 1);
    EXPECT_EQ(pref_knight_w[SQ_C6] + pref_knight_w[SQ_F6], 2);
    EXPECT_EQ(pref_bishop_w[SQ_B2], 1);
    EXPECT_EQ(pref_bishop_b[SQ_B7], 1);
    EXPECT_EQ(pref_bishop_b[SQ_D2], 1);   // not the mirror of White's d7 (absent)
    EXPECT_EQ(pref_bishop_w[SQ_D7], 0);
    EXPECT_EQ(pref_queen_w[SQ_H6], 1);
    EXPECT_EQ(pref_queen_b[SQ_H3], 1);
    EXPECT_EQ(pref_queen_b[SQ_A5], 0);    // White has a5-h5, Black only c5-f5
    int sum = 0;
    for (int sq = 0; sq < 64; ++sq) sum += pref_queen_b_open[sq];
    EXPECT_EQ(sum, 0);
    int rook_end = 0;
    for (int sq = 0; sq < 64; ++sq) rook_end += pref_rook_w_end[sq] + pref_rook_b_end[sq];
    EXPECT_EQ(rook_end, 128);
    EXPECT_EQ(pref_pawn_w_end[SQ_A3], 1);
    EXPECT_EQ(pref_pawn_w_end[SQ_A2], 0);
    EXPECT_EQ(pref_pawn_b_end[SQ_H6], 1);
    EXPECT_EQ(pref_pawn_b_end[SQ_H7], 0);

    EXPECT_EQ(pref_pawn_mask(WHT, F_middlegame, SQ_G1), pref_pawn_w_mid_keh);
    EXPECT_EQ(pref_pawn_mask(WHT, F_middlegame, SQ_C1), pref_pawn_w_mid_kad);
    EXPECT_EQ(pref_pawn_mask(BLK, 0, SQ_G8), pref_pawn_b_open);
    EXPECT_EQ(pref_piece_mask(ROOK, BLK, F_endgame), pref_rook_b_end);
    EXPECT_EQ(pref_piece_mask(ROOK, WHT, F_middlegame), pref_rook_w_mid);
    EXPECT_EQ(pref_piece_mask(QUEEN, BLK, 0), pref_queen_b_open);
}

TEST_F(Quiets, EveryCallRestoresTheMasks) {
    for (int m = 0; m < PREF_MASKS; ++m)
        EXPECT_EQ(std::memcmp(pref_masks[m], pref_backup[m], 64), 0) << m;
    pref_knight_w_open[SQ_C3] = 0;
    pref_pawn_w_open[SQ_A3] = 1;
    ASSERT_TRUE(prepare_fen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"));
    gen_quiets();
    EXPECT_EQ(pref_knight_w_open[SQ_C3], 1);
    EXPECT_EQ(pref_pawn_w_open[SQ_A3], 0);
    EXPECT_EQ(grade(MK_S, SQ_B1, SQ_C3), MV_GOOD | sc(5));
}

// With captures and quiet moves generated and each tested for legality, the
// number of legal moves matches the published counts.
TEST_F(Quiets, LegalMoveCountsOfPublicPositions) {
    struct row {
        const char* fen;
        int moves;
    };
    const row rows[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 20},
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 48},
        {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 14},
        {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 6},
        {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 44},
        {"r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", 46},
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b KQkq - 0 1", 43},
        {"R6R/3Q4/1Q4Q1/4Q3/2Q4Q/Q4Q2/pp1Q4/kBNN1KB1 w - - 0 1", 218},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.fen);
        ASSERT_TRUE(prepare_fen(r.fen));
        if (pos.incheck[pos.ply]) continue;  // evasions are another generator's
        gen_captures(1, 0);
        gen_quiets();
        int legal = 0;
        for (uint32_t m : all_moves(ml())) legal += is_move_legal(m);
        EXPECT_EQ(legal, r.moves);
        EXPECT_LE(ml().ncp_cnt, NCP_CAP);
    }
}

// Notes whether a node above the leaves of the walk is in check: there the
// walk would use the evasion generator instead of the two under test.
struct inner_check_watch {
    int leaf_ply;
    bool met_check;
};

bool watch_inner_checks(void* ctx) {
    inner_check_watch& w = *static_cast<inner_check_watch*>(ctx);
    if (pos.ply < w.leaf_ply && pos.incheck[pos.ply] != 0) w.met_check = true;
    return true;
}

// Published perft totals of positions whose inner nodes are never in check.
TEST_F(Quiets, PerftWithoutChecksAtInnerNodes) {
    struct row {
        const char* fen;
        int depth;
        int64_t nodes;
    };
    const row rows[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 3, 8902},
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 2, 2039},
        {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 2, 1486},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.fen);
        ASSERT_TRUE(prepare_fen(r.fen));
        inner_check_watch watch{pos.ply + r.depth, false};
        EXPECT_EQ(perft_visit(r.depth, watch_inner_checks, &watch), r.nodes);
        EXPECT_FALSE(watch.met_check);
        EXPECT_FALSE(perft_detail::stopped) << perft_detail::failure;
        EXPECT_EQ(pos.ply, 1);
    }
}

TEST(KeySort, SortByKeyAndSortPass) {
    const auto e = [](int score, uint32_t key, uint32_t tag) {
        return movent{(static_cast<uint32_t>(score) << MV_SCORE_SHIFT) | tag, key};
    };
    movent list[6] = {e(10, 0, 1), e(20, 0, 2), e(10, 5, 3), e(10, 0, 4), e(20, 0, 5), e(0, 9, 6)};
    movent copy[6];
    std::memcpy(copy, list, sizeof list);
    sort_by_key(list, 6);
    // Score first, key second; equal entries keep their order (tags ascend).
    const uint32_t tags[6] = {2, 5, 3, 1, 4, 6};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(list[i].mv & 0xFF, tags[i]) << i;
    // The low bits of the word do not count: tag 4 stays behind tag 1.

    // Passes until nothing moves give the same order.
    int passes = 0;
    while (sort_pass(copy, 6)) ++passes;
    EXPECT_GT(passes, 0);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(copy[i].mv, list[i].mv) << i;
    EXPECT_EQ(sort_pass(copy, 6), 0);
    EXPECT_EQ(sort_pass(copy, 1), 0);
}

// The lazy order the quiet lists were designed around, one pass over the
// unread entries before each pick until a pass moves nothing, hands out the
// entries of one stable sort: lists full of ties, of every length up to the
// longest, sorted whole and picked lazily give the same sequence.
TEST(KeySort, LazyPicksAreTheStableSort) {
    uint32_t seed = 12345;
    const auto next_random = [&seed](uint32_t range) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % range;
    };
    for (int round = 0; round < 400; ++round) {
        const int count = round < 257 ? round : static_cast<int>(next_random(NCP_CAP + 1));
        std::vector<movent> list(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            const uint32_t score = next_random(round % 2 == 0 ? 3 : 256);
            // Small keys; keys just below the ranked sort's limit of 2^18
            // (even rounds) or on both sides of it; any keys.
            const uint32_t key = round % 3 == 0   ? next_random(3)
                                 : round % 5 == 1 ? (1u << 18) - 2 + next_random(round % 2 == 0 ? 2 : 4)
                                                  : next_random(1u << 31) << 1;
            list[static_cast<size_t>(i)] = {(score << MV_SCORE_SHIFT) | static_cast<uint32_t>(i), key};
        }
        std::vector<movent> lazy = list;
        std::vector<uint32_t> picked;
        bool unsorted = true;
        for (int next = 0; next < count; ++next) {
            if (unsorted) unsorted = sort_pass(lazy.data() + next, count - next) != 0;
            picked.push_back(lazy[static_cast<size_t>(next)].mv);
        }
        sort_by_key(list.data(), count);
        for (int i = 0; i < count; ++i)
            ASSERT_EQ(list[static_cast<size_t>(i)].mv, picked[static_cast<size_t>(i)]) << "round " << round << ", " << i;
    }
}

}  // namespace

}  // namespace test_quiets
