// Castling and development terms and king safety: the start position,
// undeveloped pieces, blocked centre pawns, rights kept, lost at the root or
// lost below it (the root side paying more), the shelter of the one wing left
// to castle to; the danger indices with their castling states, levers and
// material branches, the king-table shares, the a- and h-file shift of
// king_sq, and the endgame, where nothing of it is computed.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "board/make_unmake.h"
#include "board/move.h"
#include "board/position.h"
#include "eval/eval_tables.h"
#include "eval/evaluate.h"
#include "eval/king_safety.h"
#include "eval/pawn_hash.h"
#include "tests/eval/eval_positions.h"
#include "tests/movegen/perft.h"
#include "tests/support.h"

namespace test_king_safety {

namespace {

constexpr int FULL = 32000;

struct step {
    uint32_t kind;
    const char* from;  // nullptr for castling
    const char* to;
};

class KingSafety : public ::testing::Test {
protected:
    void SetUp() override { reset_evaluation(1021); }

    // The root, then the moves made from it, pht_slot on the entry of the
    // position reached.
    static ::testing::AssertionResult at(const std::string& fen, const std::vector<step>& moves = {}) {
        const std::string failed = perft_setup(fen.c_str());
        if (!failed.empty()) return ::testing::AssertionFailure() << failed;
        for (const step& m : moves) make_tab[m.kind](stm_move(m.kind, m.from, m.to));
        clear_pht();
        pht_probe();
        return ::testing::AssertionSuccess();
    }

    static pht_entry entry() { return pht_read(pos.pht_slot); }

    // The king safety term with eval_kings prepared as evaluate does.
    static int king_safety() {
        for (int side : {WHT, BLK}) {
            pos.eval_kings.king_sq[side] = pos.ksq[side];
            pos.eval_kings.danger[side] = 0;
        }
        return eval_king_safety();
    }
};

// ---------------------------------------------------------------------------
// Castling and development.

TEST_F(KingSafety, CastlingAndDevelopment) {
    struct row {
        const char* what;
        const char* fen;
        std::vector<step> moves;
        int white, black;
    };
    const char* lost = "r2qk2r/pppppppp/8/8/8/8/PPPPPPPP/R2QK2R w KQkq - 0 1";
    const char* lost_b = "r2qk2r/pppppppp/8/8/8/8/PPPPPPPP/R2QK2R b KQkq - 0 1";
    const char* no_queens = "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq - 0 1";
    const char* no_queens_b = "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R b KQkq - 0 1";
    const row rows[] = {
        {"start, White to move", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", {}, -24, 24},
        {"start, Black to move", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1", {}, -24, 24},
        // Four minors at home once the queen has left d1: 4 x 6.
        {"White queen on a4", "rnbqkbnr/pppppppp/8/8/Q7/8/PPPPPPPP/RNB1KBNR w KQkq - 0 1", {}, -48, 24},
        {"Black queen on a5", "rnb1kbnr/pppppppp/8/q7/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", {}, -24, 48},
        {"queen out, knights developed", "rnbqkbnr/pppppppp/8/8/Q7/2N2N2/PPPPPPPP/R1B1KB1R w KQkq - 0 1", {}, -36,
         24},
        // d4, c2 and a knight on c3 without e4: -6, White's alone.
        {"knight in front of c2", "rnbqkbnr/pppppppp/8/8/3P4/2N5/PPP1PPPP/R1BQKBNR w KQkq - 0 1", {}, -30, 24},
        {"knight in front of c2, e4 played", "rnbqkbnr/pppppppp/8/8/3PP3/2N5/PPP2PPP/R1BQKBNR w KQkq - 0 1", {}, -24,
         24},
        {"knight in front of c7", "r1bqkbnr/ppp1pppp/2n5/3p4/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", {}, -24, 24},
        // A man on d3 or e3 in front of the pawn: -12 once; Black's 12.
        {"bishops on d3 and e3", "rnbqkbnr/pppppppp/8/8/8/3BB3/PPPPPPPP/RN1QK1NR w KQkq - 0 1", {}, -36, 24},
        {"bishops on d6 and e6", "rn1qk1nr/pppppppp/3bb3/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", {}, -24, 36},
        {"a White knight in front of e7", "rnbqkbnr/pppppppp/4N3/8/8/8/PPPPPPPP/R1BQKBNR w KQkq - 0 1", {}, -24, 36},
        // No rights at the root: the development value alone.
        {"White's rights gone at the root", "rnbqkbnr/pppppppp/8/8/Q7/8/PPPPPPPP/RNB1KBNR w kq - 0 1", {}, -24, 24},
        {"White king moved before the root", "r2qk2r/pppppppp/8/8/8/8/PPPPPPPP/R2Q1K1R w kq - 0 1", {}, 0, 24},
        // Lost below the root, a queen against: 40 x 2 + 24 for the root
        // side, 20 x 2 + 24 for the other.
        {"White king moves, White the root side", lost, {{MK_K, "e1", "f1"}}, -104, 24},
        {"White king moves, Black the root side", lost_b, {{MK_P, "a7", "a6"}, {MK_K, "e1", "f1"}}, -64, 24},
        {"Black king moves, Black the root side", lost_b, {{MK_K, "e8", "f8"}}, -24, 104},
        {"Black king moves, White the root side", lost, {{MK_P, "a2", "a3"}, {MK_K, "e8", "f8"}}, -24, 64},
        {"both White rooks move", lost, {{MK_W, "h1", "g1"}, {MK_P, "a7", "a6"}, {MK_W, "a1", "b1"}}, -104, 24},
        {"one White rook moves", lost, {{MK_W, "h1", "g1"}}, -24, 24},
        // Without queens: q = 1.
        {"no queens, White the root side", no_queens, {{MK_K, "e1", "f1"}}, -64, 24},
        {"no queens, Black the root side", no_queens_b, {{MK_P, "a7", "a6"}, {MK_K, "e1", "f1"}}, -44, 24},
        // Castled: nothing for White any more.
        {"White castles", "rnbqkbnr/pppppppp/8/8/Q7/8/PPPPPPPP/RNB1K2R w KQkq - 0 1", {{MK_OO, nullptr, nullptr}}, 0,
         24},
        {"before castling", "rnbqkbnr/pppppppp/8/8/Q7/8/PPPPPPPP/RNB1K2R w KQkq - 0 1", {}, -36, 24},
    };
    for (const row& r : rows) {
        ASSERT_TRUE(at(r.fen, r.moves)) << r.what;
        EXPECT_EQ(eval_development_white(), r.white) << r.what;
        EXPECT_EQ(eval_development_black(), r.black) << r.what;
    }
}

// The rights lost below the root while the engine plays Black.
TEST_F(KingSafety, CastlingWhenTheEnginePlaysBlack) {
    EXPECT_EQ(eval_castling_white(-6, 2), -6 - 40 - 24);
    EXPECT_EQ(eval_castling_white(0, 1), -44);
    EXPECT_EQ(eval_castling_black(12, 2), 12 + 80 + 24);
    EXPECT_EQ(eval_castling_black(0, 1), 64);
}

// Only one rook left to castle with: when the wing it castles to shelters
// worse than the other (a > b), the danger curve at 2 (a - b) is charged.
// White's a- to c-files have no White pawn (queen side 9, king side 0).
TEST_F(KingSafety, OneWingLeftToCastleTo) {
    ASSERT_TRUE(at("r2qk2r/pppppppp/8/8/8/8/3PPPPP/R2QK3 w Qkq - 0 1"));
    ASSERT_EQ(entry().shelter[WHT][QUEEN_SIDE], 9);
    ASSERT_EQ(entry().shelter[WHT][KING_SIDE], 0);
    ASSERT_EQ(king_danger_w[18], 112);
    EXPECT_EQ(eval_development_white(), -112 - 24);
    // Castling to the king side is left: its shelter is the better one.
    ASSERT_TRUE(at("r2qk2r/pppppppp/8/8/8/8/3PPPPP/4K2R w Kkq - 0 1"));
    EXPECT_EQ(eval_development_white(), -24);
    // Black, with the king side open to White's pawns: Black's curve is the
    // steeper one with White the root side (112 + 11).
    ASSERT_TRUE(at("4k2r/ppppp3/8/8/8/8/PPPPPPPP/R2QK2R w KQk - 0 1"));
    ASSERT_EQ(entry().shelter[BLK][KING_SIDE], 9);
    ASSERT_EQ(entry().shelter[BLK][QUEEN_SIDE], 0);
    EXPECT_EQ(eval_development_black(), 123 + 24);
}

// ---------------------------------------------------------------------------
// King safety.

TEST_F(KingSafety, DangerIndicesAndTerm) {
    struct row {
        const char* what;
        const char* fen;
        int danger_w, danger_b;
        int term;
    };
    const row rows[] = {
        // Index 3 each; the king of the side not to move at the root has the
        // 10 % steeper curve: 27 - 25.
        {"start, White the root side", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 3, 3, 2},
        {"start, Black the root side", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1", 3, 3, -2},
        // g1: zone 0, king-side shelter 2 (g3 for g2), 3 for the bishop on f3
        // with a Black queen and no pawn on g2. Black: 3. 27 - 43.
        {"lever on f3", "r1b1k2r/ppppqppp/2n2n2/8/8/5bP1/PPPPPP1P/RNBQ1RK1 w kq - 0 1", 5, 3, 27 - 43},
        // Uncastled with the h1 rook gone: the queen-side shelter (9) and
        // zone 3; Black's queen and 3600 keep it. White's 2700 of pieces
        // bring Black's 3 down to floor(3 x 2 / 4) = 1, with a share of
        // Black's king table, trunc(-21 / 8). 5 - 94 + 2.
        {"uncastled, one rook gone", "r2qk2r/pppppppp/8/8/8/8/3PPPPP/R2QK3 w Qkq - 0 1", 12, 1, 5 - 94 + 2},
        // No queens, 3000 each (t = 6000), both e-pawns gone: 3 + 4 each.
        // White's t <= 6000: floor((7 - 1) / 2), share trunc(-21 / 8) = -2;
        // Black's t < 6000 fails: floor(7 / 2), no share.
        {"t = 6000 without queens", "r1b1k2r/pppp1ppp/2n5/8/8/2N5/PPPP1PPP/R1B1K2R w KQkq - 0 1", 3, 3, 27 - 25 - 2},
        {"t = 6000 without queens, Black the root side",
         "r1b1k2r/pppp1ppp/2n5/8/8/2N5/PPPP1PPP/R1B1K2R b KQkq - 0 1", 3, 3, 25 - 27 - 2},
        // Queens only (t = 3600): no rights, the e-file open: 3 + 4, less
        // z3 = 3; shares trunc(-21 / 4) = -5 each. 40 - 37.
        {"queens only", "3qk3/pppp1ppp/8/8/8/8/PPPP1PPP/3QK3 w - - 0 1", 4, 4, 40 - 37},
        // White: 3600, Black: 2700. White's king: floor(3 x (7 - 1) / 4) = 4,
        // share -2. Black's king unchanged at 7. 80 - 37 - 2.
        {"queen and rooks against queen and rook", "r2qk3/pppp1ppp/8/8/8/8/PPPP1PPP/R2QK2R w - - 0 1", 4, 7,
         80 - 37 - 2},
    };
    for (const row& r : rows) {
        ASSERT_TRUE(at(r.fen)) << r.what;
        EXPECT_EQ(king_safety(), r.term) << r.what;
        EXPECT_EQ(pos.eval_kings.danger[WHT], r.danger_w) << r.what;
        EXPECT_EQ(pos.eval_kings.danger[BLK], r.danger_b) << r.what;
    }
}

// A king on the a- or h-file that has castled or moved counts its distances
// from the b- or g-file; where it stands is still ksq.
TEST_F(KingSafety, EdgeKingsCountFromTheNextFile) {
    ASSERT_TRUE(at("rnbq1r1k/ppppbppp/5n2/4p3/4P3/2N5/PPPP1PPP/KRBQ1BNR w - - 0 1"));
    ASSERT_EQ(pos.flags & F_endgame, 0u);
    evaluate(-FULL, FULL);
    EXPECT_EQ(pos.eval_kings.king_sq[WHT], sq("b1"));
    EXPECT_EQ(pos.eval_kings.king_sq[BLK], sq("g8"));
    EXPECT_EQ(pos.ksq[WHT], sq("a1"));
    EXPECT_EQ(pos.ksq[BLK], sq("h8"));
}

// In the endgame evaluate computes no king safety: both indices stay 0 and
// the king squares are ksq.
TEST_F(KingSafety, NothingInTheEndgame) {
    ASSERT_TRUE(at("4k3/pppp4/8/8/8/8/PPPP4/K2R4 w - - 0 1"));
    ASSERT_NE(pos.flags & F_endgame, 0u);
    pos.eval_kings.danger[WHT] = pos.eval_kings.danger[BLK] = 9;
    pos.eval_kings.king_sq[WHT] = pos.eval_kings.king_sq[BLK] = 0;
    evaluate(-FULL, FULL);
    EXPECT_EQ(pos.eval_kings.danger[WHT], 0);
    EXPECT_EQ(pos.eval_kings.danger[BLK], 0);
    EXPECT_EQ(pos.eval_kings.king_sq[WHT], sq("a1"));
    EXPECT_EQ(pos.eval_kings.king_sq[BLK], sq("e8"));
}

}  // namespace

}  // namespace test_king_safety
