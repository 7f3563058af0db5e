// The piece terms and the king attack: hand-worked totals of small positions
// (each row names the rule it pins), the phase-dependent rules by difference,
// the trapped bishops, the king attack's rounding and its curve cut, and
// the lazy-exit margin the driver takes from the piece terms.
//
// The terms are called directly on a position set up from FEN, with the
// phase bits, the danger indices and the pawn-hash fields they read set by
// hand, so that each row depends on this file's rules alone.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "board/position.h"
#include "board/tables.h"
#include "eval/eval_tables.h"
#include "eval/evaluate.h"
#include "eval/king_safety.h"
#include "eval/pawn_hash.h"
#include "eval/piece_terms.h"
#include "eval/recognizers.h"
#include "tests/eval/eval_positions.h"
#include "tests/support.h"

namespace test_piece_terms {

namespace {

constexpr int FULL = 32000;

// What the terms read besides the board.
struct inputs {
    uint32_t phase;
    int danger_w, danger_b;      // as king safety leaves them
    uint8_t passers_w, passers_b;
    uint8_t shelter_w_ks, shelter_w_qs;
};

constexpr inputs MIDDLEGAME = {F_middlegame, 0, 0, 0, 0, 0, 0};

struct outcome {
    int score;
    int tropism[2];
    int danger[2];
};

class PieceTerms : public ::testing::Test {
protected:
    void SetUp() override { reset_evaluation(1021); }

    unsigned char entry_[PHT_ENTRY_SIZE] = {};

    // Sets pos up from the FEN, its phase tables built and its phase bits
    // replaced by in.phase.
    void board(const std::string& fen, uint32_t phase) {
        ASSERT_TRUE(set_fen(fen.c_str()));
        init_phase_tables();
        pos.flags = (pos.flags & ~F_PHASE) | phase;
    }

    // The piece terms of pos from a score of 0, with king_sq = ksq unless
    // Black's is given.
    outcome terms(const inputs& in, int black_king_sq = -1) {
        pht_entry e{};
        e.key = pos.phk;
        e.passers[WHT] = in.passers_w;
        e.passers[BLK] = in.passers_b;
        e.shelter[WHT][KING_SIDE] = in.shelter_w_ks;
        e.shelter[WHT][QUEEN_SIDE] = in.shelter_w_qs;
        pht_write(entry_, e);
        pos.pht_slot = entry_;
        for (int side = 0; side < 2; ++side) pos.eval_kings.king_sq[side] = pos.ksq[side];
        if (black_king_sq >= 0) pos.eval_kings.king_sq[BLK] = black_king_sq;
        pos.eval_kings.danger[WHT] = in.danger_w;
        pos.eval_kings.danger[BLK] = in.danger_b;
        outcome o;
        o.score = eval_piece_terms(0, o.tropism);
        o.danger[WHT] = pos.eval_kings.danger[WHT];
        o.danger[BLK] = pos.eval_kings.danger[BLK];
        return o;
    }

    outcome terms_of(const std::string& fen, const inputs& in = MIDDLEGAME) {
        board(fen, in.phase);
        return terms(in);
    }
};

// ---------------------------------------------------------------------------
// Hand-worked totals. With both danger indices 0 the king attack adds
// tropism_curve[tW + 8] - tropism_curve[tB + 8]: 0, 3, 7, 13 for sums 0 to 3.

struct row {
    const char* what;
    const char* fen;
    inputs in;
    int score;
    int tropism_w, tropism_b;
};

const row rows[] = {
    // Knight d5 (outpost 10, table 6), guarded by c4 and e4, Black without
    // knights and bishops: the outpost counts twice, not three times.
    // 10 + 10 + 6, tropism 2 (distance 3 to a8): + 7.
    {"outpost twice", "k7/8/8/3N4/2P1P3/8/8/7K w - - 0 1", MIDDLEGAME, 33, 2, 0},
    // One guard and a Black bishop on g8, of d5's colour: 10 + 5 + 6; the
    // bishop: g8 table -15, mobility f7 e6 d5 h7 = 4, so +11 for White.
    {"outpost, one guard, enemy bishop of its colour", "k5b1/8/8/3N4/2P5/8/8/7K w - - 0 1", MIDDLEGAME, 39, 2, 0},
    // White bishop c4 reads c5, 4; mobility 9 (b5; d5 e6 f7 g8; b3 a2; d3
    // e2), attacked by b5: -trunc(3 * 13 / 4) = -9. Tropism 1 (distance 4): + 3.
    {"White bishop c4 attacked by a pawn", "k7/8/8/1p6/2B5/8/4K3/8 w - - 0 1", MIDDLEGAME, 7, 1, 0},
    // Black bishop c4 reads 6; mobility 9, attacked by d3: -trunc(3 * 15 / 4)
    // = -11; 6 + 9 - 11 = 4 for Black.
    {"Black bishop c4 attacked by a pawn", "k7/8/8/8/2b5/3P4/8/7K w - - 0 1", MIDDLEGAME, -4, 0, 0},
    // Queens a1 and a2 (table -10 each), no tropism, five White pawns and
    // the Black king on the h-file: the sum goes to -8 and stays there for
    // the second queen. The curve's -31 at danger 4 (weight 17): -527 >> 4 = -33.
    {"queen correction floors at -8", "7k/8/8/8/8/4K3/QPPPPP2/Q7 w - - 0 1", {F_middlegame, 0, 4, 0, 0, 0, 0}, -53, -8, 0},
    // Rook g1 on an open file beside the h8 king: 20, tropism
    // max(rook_file[1] = 3, rook[7] = 0): + 13.
    {"rook beside the king's file", "7k/8/8/8/8/8/8/K5R1 w - - 0 1", MIDDLEGAME, 33, 3, 0},
    // Knight d6 (outpost 12, table 6) before the d7 pawn: 12 + 12 + 6;
    // tropism 3 (distance 2): + 13.
    {"knight blockading d7", "3k4/3p4/3N4/8/8/8/8/K7 w - - 0 1", MIDDLEGAME, 43, 3, 0},
    // A c7 pawn can attack d6: no outpost and no blockade bonus; the pawn
    // attacks the knight: 6 - 6.
    {"knight on d6 under a pawn", "3k4/2pp4/3N4/8/8/8/8/K7 w - - 0 1", MIDDLEGAME, 13, 3, 0},
    // Rooks a7 and h7 see each other on the seventh with the Black king on
    // e8: each 20 (open) + 30 + 24 (Black not castled); tropism 1 + 2: + 13.
    {"two rooks on the seventh", "4k3/R6R/8/8/8/8/8/4K3 w - - 0 1", MIDDLEGAME, 161, 3, 0},
    // Rook a1 behind the a5 passer, a6 free.
    {"rook behind an own passer", "7k/8/8/P7/8/8/8/R6K w - - 0 1", {F_middlegame, 0, 0, 0x01, 0, 0, 0}, 16, 0, 0},
    // A Black knight on a6 stops it; the knight's table -8 counts for White.
    {"own passer blocked", "7k/8/n7/P7/8/8/8/R6K w - - 0 1", {F_middlegame, 0, 0, 0x01, 0, 0, 0}, 8, 0, 0},
    // Rook a8 behind the Black a4 passer: 5 (no White pawn on the file) + 16.
    {"rook behind an enemy passer", "R7/7k/8/8/p7/8/8/7K w - - 0 1", {F_middlegame, 0, 0, 0, 0x01, 0, 0}, 21, 0, 0},
    // King g1 behind f2 g2 h2: -2; the h1 rook in g1's corner: -40; rook
    // f1 reads f8, 3, behind its own pawn: no file bonus, no tropism.
    {"rook in the corner, full pawn rank", "7k/8/8/8/8/8/5PPP/5RKR w - - 0 1", MIDDLEGAME, -39, 0, 0},
    {"the same for Black", "5rkr/5ppp/8/8/8/8/8/7K b - - 0 1", MIDDLEGAME, 39, 0, 0},
    // Rooks h1 and h2 both in g1's corner: -40 once; h2 (table -11) breaks
    // the pawn rank; both on the open h-file: 20 each, far from a8.
    {"corner rooks count once", "k7/8/8/8/8/8/5PPR/6KR w - - 0 1", MIDDLEGAME, -11, 0, 0},
    // Black king g8, its g-pawn on g6, a Black bishop c8 (-8 + 7): a White
    // queen and no White dark-squared bishop make the hole +30.
    {"Black's hole with a White queen", "2b3k1/8/6p1/8/8/8/8/3Q2K1 w - - 0 1", MIDDLEGAME, 31, 0, 0},
    // The colour flip: White's hole costs 15 in the same case.
    {"White's hole with a Black queen", "3q2k1/8/8/8/8/6P1/8/2B3K1 b - - 0 1", MIDDLEGAME, -16, 0, 0},
    // Rook a7 with a b-file passer, the Black king on d8 and b7..g7 empty:
    // 20 (open) + 50, seeing the h7 queen + 24 (Black not castled) + 8 (the
    // c8 bishop at home). Queen h7 (table 0) on the seventh beside the rook:
    // + 10. Bishop c8: -8 + 7 for Black. Tropism 2 + 1: + 13.
    {"rook on the seventh with a passer", "2bk4/R6Q/8/1P6/8/8/8/K7 w - - 0 1", {F_middlegame, 0, 0, 0x02, 0, 0, 0}, 126, 3, 0},
    // Bishop a3 (table -4, mobility b4..f8 and b2 = 6) before its b2 pawn
    // with a Black b-pawn: -22, and -5 for the a2 pawn.
    {"a3 bishop, Black b-pawn", "k7/1p6/8/8/8/B7/PP6/7K w - - 0 1", MIDDLEGAME, -25, 0, 0},
    // With a Black a-pawn as well: -15; a7 and b7 shield the a8 king: +2.
    {"a3 bishop, Black a- and b-pawns", "k7/pp6/8/8/8/B7/PP6/7K w - - 0 1", MIDDLEGAME, -16, 0, 0},
    // Bishop d3 (table 2, mobility 11) in front of the d2 pawn: -18.
    {"bishop before the d2 pawn", "k7/8/8/8/8/3B4/3P4/7K w - - 0 1", MIDDLEGAME, -5, 0, 0},
    // King e1 unmoved, h1 rook unmoved, the g-pawn on g3: the bishop on g2
    // (table 3, mobility 9) covers the hole, + 7.
    {"e1 king, g2 hole covered", "4k3/8/8/8/8/6P1/5PBP/4K2R w K - 0 1", MIDDLEGAME, 19, 0, 0},
    // The bishop on b1 instead (table -15, mobility 7): -10; Black has
    // neither queen nor bishop, so the open g2 adds nothing more.
    {"e1 king, g2 hole open", "4k3/8/8/8/8/6P1/5P1P/1B2K2R w K - 0 1", MIDDLEGAME, -18, 0, 0},
};

TEST_F(PieceTerms, HandWorkedTotals) {
    for (const row& r : rows) {
        const outcome o = terms_of(r.fen, r.in);
        EXPECT_EQ(o.score, r.score) << r.what;
        EXPECT_EQ(o.tropism[WHT], r.tropism_w) << r.what;
        EXPECT_EQ(o.tropism[BLK], r.tropism_b) << r.what;
    }
}

// Knight e3 (table 2) attacked by the d4 pawn, the e1 king behind a full
// rank of pawns (-2) with both castlings kept, its king-side shelter 1 and
// queen-side 0; the Black king on b5 draws tropism 2 from the knight and 1
// from the a1 rook: + 13 from the curve. In the endgame: no threat, no
// danger increment, but the king tables: e1 -21 against b5 -10.
TEST_F(PieceTerms, EndgameDropsThreatsAndDangerButAddsKingTables) {
    const std::string fen = "8/8/8/1k6/3p4/4N3/PPPPPPPP/R3K2R w KQ - 0 1";
    const outcome end = terms_of(fen, {F_endgame, 0, 0, 0, 0, 1, 0});
    EXPECT_EQ(end.score, -21 + 10 - 2 + 2 + 13);
    EXPECT_EQ(end.tropism[WHT], 3);
    EXPECT_EQ(end.danger[WHT], 0);

    const outcome middle = terms_of(fen, {F_middlegame, 0, 0, 0, 0, 1, 0});
    EXPECT_EQ(middle.score, -2 + 0 + 13);
    EXPECT_EQ(middle.danger[WHT], 1);  // queen-side shelter below 2
    EXPECT_EQ(middle.danger[BLK], 0);
}

// The back rank's danger increment: with the king-side shelter 0 and no
// castling to the queen side it asks for the f2 pawn; otherwise for a
// queen-side shelter of at least 2. Only for a king that has castled or
// still can.
TEST_F(PieceTerms, BackRankDangerIncrements) {
    struct c {
        const char* fen;
        uint32_t castled;
        uint8_t ks, qs;
        int danger;
    };
    const c cases[] = {
        {"4k3/8/8/8/8/8/PPPPPPPP/R3K2R w KQ - 0 1", 0, 0, 0, 0},   // f2 stands
        {"4k3/8/8/8/8/8/PPPPP1PP/R3K2R w KQ - 0 1", 0, 0, 0, 1},   // f2 gone
        {"4k3/8/8/8/8/8/PPPPP1PP/R3K2R w KQ - 0 1", 0, 1, 1, 1},   // shelter 1: the queen side's 1 < 2
        {"4k3/8/8/8/8/8/PPPPP1PP/R3K2R w KQ - 0 1", 0, 1, 2, 0},
        {"4k3/8/8/8/8/8/PPPPP1PP/R3K2R w - - 0 1", 0, 0, 0, 0},    // cannot castle
        {"4k3/8/8/8/8/8/PPPPP1PP/2KR3R w - - 0 1", W_000, 0, 0, 1}, // castled long: shelter 0 < 2
        {"4k3/8/8/8/8/8/PPPPP1PP/2KR3R w - - 0 1", W_000, 0, 3, 0},
        {"4k3/8/8/8/8/8/PPPPP1PP/R4RK1 w - - 0 1", W_00, 0, 0, 1},
        {"4k3/8/8/8/8/8/PPPPP1PP/R4RK1 w - - 0 1", W_00, 2, 1, 1},
        {"4k3/8/8/8/8/8/PPPPPPPP/R4RK1 w - - 0 1", W_00, 2, 2, 0},
    };
    for (const c& k : cases) {
        board(k.fen, F_middlegame);
        pos.flags |= k.castled;
        const outcome o = terms({F_middlegame, 3, 0, 0, 0, k.ks, k.qs});
        EXPECT_EQ(o.danger[WHT], 3 + k.danger) << k.fen << " shelter " << int(k.ks) << "," << int(k.qs);
    }
}

// Each rule that depends on the phase or the castled state, by difference
// on one board.
TEST_F(PieceTerms, PhaseAndCastlingDependentRules) {
    // Rook a1 shut in by the b1 knight: -7 in the opening, -14 in the
    // middlegame. Rook 20 (open), knight b1 -20.
    EXPECT_EQ(terms_of("7k/8/8/8/8/8/8/RN5K w - - 0 1", {F_opening, 0, 0, 0, 0, 0, 0}).score, 20 - 7 - 20);
    EXPECT_EQ(terms_of("7k/8/8/8/8/8/8/RN5K w - - 0 1", {F_middlegame, 0, 0, 0, 0, 0, 0}).score, 20 - 14 - 20);

    // Queen d4 reads d5, 12: half in the opening; tropism 1: + 3.
    EXPECT_EQ(terms_of("7k/8/8/8/3Q4/8/8/K7 w - - 0 1", {F_opening, 0, 0, 0, 0, 0, 0}).score, 6 + 3);
    EXPECT_EQ(terms_of("7k/8/8/8/3Q4/8/8/K7 w - - 0 1", MIDDLEGAME).score, 12 + 3);
    // Queen b3 reads b6, -10: in full in either phase.
    EXPECT_EQ(terms_of("7k/8/8/8/8/1Q6/8/K7 w - - 0 1", {F_opening, 0, 0, 0, 0, 0, 0}).score, -10);
    EXPECT_EQ(terms_of("7k/8/8/8/8/1Q6/8/K7 w - - 0 1", MIDDLEGAME).score, -10);

    // Bishop c1 (table -8, mobility b2 d2 = 2) hemmed in by b2 and d2: -6
    // before castling, -12 after.
    board("7k/8/8/8/8/8/1P1P4/2B3K1 w - - 0 1", F_middlegame);
    EXPECT_EQ(terms(MIDDLEGAME).score, -8 + 2 - 6);
    board("7k/8/8/8/8/8/1P1P4/2B3K1 w - - 0 1", F_middlegame);
    pos.flags |= W_00;
    EXPECT_EQ(terms(MIDDLEGAME).score, -8 + 2 - 12);
}

// The queen's +30 when the enemy king's danger index leads by more than 4.
TEST_F(PieceTerms, QueenAgainstTheWeakerKing) {
    const std::string fen = "7k/8/8/8/8/1Q6/8/K7 w - - 0 1";  // -10, no tropism
    EXPECT_EQ(terms_of(fen, {F_middlegame, 2, 6, 0, 0, 0, 0}).score, -10);
    EXPECT_EQ(terms_of(fen, {F_middlegame, 2, 7, 0, 0, 0, 0}).score, -10 + 30);
}

// The tropism distances count from king_sq, where king safety may have moved
// a king from the h-file to the g-file; the wing and back-rank tests read
// ksq. Knight d5 against a king on h8: distance 4 (1); counted from g8: 3 (2).
TEST_F(PieceTerms, DistancesFromKingSq) {
    board("7k/8/8/3N4/8/8/8/K7 w - - 0 1", F_middlegame);
    EXPECT_EQ(terms(MIDDLEGAME).tropism[WHT], 1);
    board("7k/8/8/3N4/8/8/8/K7 w - - 0 1", F_middlegame);
    EXPECT_EQ(terms(MIDDLEGAME, SQ_G8).tropism[WHT], 2);
}

// ---------------------------------------------------------------------------
// Trapped bishops: -175 for White once, even with both; Black's +175.

TEST_F(PieceTerms, TrappedBishops) {
    struct c {
        const char* fen;
        int value;
    };
    const c cases[] = {
        {"k7/B7/1p6/8/8/8/8/7K w - - 0 1", -175},
        {"k7/B6B/1p4p1/8/8/8/8/7K w - - 0 1", -175},
        {"k7/7B/6p1/8/8/8/8/7K w - - 0 1", -175},
        {"k7/B7/8/1p6/8/8/8/7K w - - 0 1", 0},   // the pawn not on b6
        {"k7/b7/1p6/8/8/8/8/7K w - - 0 1", 0},   // Black's own bishop
        {"k7/8/8/8/8/1P6/b7/7K w - - 0 1", 175},
        {"k7/8/8/8/8/1P4P1/b6b/K7 w - - 0 1", 175},
        {"k7/B7/1p6/8/8/6P1/7b/K7 w - - 0 1", 0},
    };
    for (const c& k : cases) {
        ASSERT_TRUE(set_fen(k.fen));
        EXPECT_EQ(eval_trapped_bishops(), k.value) << k.fen;
    }
}

// ---------------------------------------------------------------------------
// The king attack.

TEST_F(PieceTerms, KingAttackRoundsDownAndCutsTheCurve) {
    ASSERT_TRUE(set_fen("4k3/8/8/8/8/8/8/4K3 w - - 0 1"));
    init_phase_tables();
    eval_kings_t& k = pos.eval_kings;
    k.danger[WHT] = 0;
    k.danger[BLK] = 4;                       // weight 17
    EXPECT_EQ(king_attack(-8, 0), -33);      // 17 * -31 = -527, floor of /16
    EXPECT_EQ(king_attack(0, 0), 0);
    k.danger[BLK] = 63;                      // weight 28
    EXPECT_EQ(king_attack(27, 0), 28 * 148 >> 4);
    k.danger[WHT] = 61;
    EXPECT_EQ(king_attack(0, -8), -(28 * -31 >> 4));
    // Sums past the curve's last entry read that entry, for either side.
    EXPECT_EQ(king_attack(124, 0), king_attack(119, 0));
    EXPECT_EQ(king_attack(0, 300), king_attack(0, 119));
}

// Nine queens, ten rooks and more: White's tropism sum is 124, past the
// curve. The whole evaluation of this position (which stops at the score
// limit) is pinned with the evaluation hash's tests.
TEST_F(PieceTerms, TropismSumPastTheCurve) {
    const char* fen = "1NNRRR2/pBNQQQN1/1BQRBRQp/1BNBkBN1/1BQRBRQ1/1BNQNQN1/1BNRRR2/K7 w - - 0 1";
    EXPECT_EQ(terms_of(fen).tropism[WHT], 124);
}

// ---------------------------------------------------------------------------
// The driver's margin: a full evaluation leaves lps at the larger of its old
// value and the size of the piece terms' change, worked out here again from
// the state evaluate leaves before its step 12.

// Neither a pawnless position nor a recognised draw gets that far.
bool reaches_piece_terms() {
    if ((pos.brdP[WHT] | pos.brdP[BLK]) == 0) return false;
    const bool few = (pos.pcmat_w < 900 && pos.pcmat_b < 900) ||
                     (pos.pcmat_w == 1200 && pos.pcmat_b == 1200 && !pos.brdG[WHT] && !pos.brdG[BLK]);
    return !(few && eval_recognizers() > 0);
}

TEST_F(PieceTerms, FullEvaluationRaisesLpsToTheSwing) {
    static const std::vector<eval_line> lines = eval_lines(2, 20, 77u);
    int raised = 0;
    for (const eval_line& line : lines) {
        ASSERT_TRUE(go_to(line));
        clear_evaluation_hashes();
        speed_test = 1;
        for (int old : {0, 400}) {
            lps = old;
            evaluate(-FULL, FULL);
            if (!reaches_piece_terms()) {
                EXPECT_EQ(lps, old) << pos_fen();
                continue;
            }
            pht_probe();
            pos.eval_kings.king_sq[WHT] = pos.ksq[WHT];
            pos.eval_kings.king_sq[BLK] = pos.ksq[BLK];
            pos.eval_kings.danger[WHT] = pos.eval_kings.danger[BLK] = 0;
            if (!(pos.flags & F_endgame)) eval_king_safety();
            const int swing = std::abs(eval_piece_terms(0));
            EXPECT_EQ(lps, swing > old ? swing : old) << pos_fen();
            if (lps > old) ++raised;
        }
        speed_test = 0;
    }
    EXPECT_GT(raised, static_cast<int>(lines.size()) / 2);
}

}  // namespace

}  // namespace test_piece_terms
