// Endgame knowledge of the evaluation: the draw recognisers and their
// clamps, the pawnless guide, the heavy-piece ending and the
// opposite-coloured-bishop scaling.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "board/position.h"
#include "board/release.h"
#include "eval/eval_hash.h"
#include "eval/eval_stats.h"
#include "eval/evaluate.h"
#include "eval/pawn_structure.h"
#include "eval/recognizers.h"
#include "tests/eval/eval_positions.h"
#include "tests/movegen/perft.h"
#include "tests/support.h"

namespace test_recognizers {

namespace {

constexpr int FULL = 32000;

class Endgames : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = release();
        reset_evaluation(1021);
    }
    void TearDown() override {
        set_release(saved_);
        speed_test = 0;
    }

    static void root(const std::string& fen) { ASSERT_EQ(perft_setup(fen.c_str()), "") << fen; }

    release_t saved_ = REL_158;
};

// Pawnless positions return material plus the guide, doubled; the colour
// flip (colours, board and side to move exchanged) gives the same value.
TEST_F(Endgames, PawnlessGuide) {
    struct row {
        const char* fen;
        int value;  // White to move
        const char* what;
    };
    const row rows[] = {
        {"8/8/8/8/8/8/8/k1K4R w - - 0 1", 1132, "rook: 450 + edge 101 + 15"},
        {"k7/8/1K6/8/8/8/8/5BN1 w - - 0 1", 1470, "light bishop and knight, corner a8: 120"},
        {"k7/8/1K6/8/8/8/8/4BN2 w - - 0 1", 1300, "dark bishop and knight: 35"},
        {"k7/8/1K6/8/8/8/8/5NN1 w - - 0 1", 1432, "two knights: the edge table"},
        {"k7/8/8/8/8/8/8/K6R w - - 0 1", 2 * (450 + 101 - 60), "kings seven apart"},
        {"8/8/8/8/8/8/7r/K1k5 w - - 0 1", -1132, "Black's rook: the White king's edge"},
    };
    for (const row& r : rows) {
        std::string black = r.fen;
        black.replace(black.find(" w "), 3, " b ");
        for (const std::string& fen : {std::string(r.fen), black, colour_flipped(r.fen), colour_flipped(black)}) {
            clear_eht();
            root(fen);
            const int expected = fen == r.fen || fen == colour_flipped(r.fen) ? r.value : -r.value;
            EXPECT_EQ(evaluate(-FULL, FULL), expected) << r.what << ": " << fen;
        }
    }
}

TEST_F(Endgames, Recognisers) {
    struct row {
        const char* fen;
        int rc;         // eval_recognizers
        int flip_rc;    // of the colour flip
        const char* what;
    };
    const row rows[] = {
        {"k7/8/1K6/8/8/8/8/5B2 w - - 0 1", 1, 1, "bishop alone"},
        {"kn6/n7/1K6/8/8/8/8/5NN1 w - - 0 1", 1, 1, "two knights each"},
        {"k7/8/8/8/8/8/P7/2K5 w - - 0 1", 1, 1, "a-pawn, king in the corner"},
        {"k7/8/8/8/8/8/P7/2K1B3 w - - 0 1", 1, 1, "a-pawn and the wrong bishop"},
        {"1k6/8/8/8/8/8/P7/2K1B3 w - - 0 1", 1, 1, "the wrong bishop, king on the b-file"},
        {"3k4/8/8/8/8/8/P7/2K1B3 w - - 0 1", 0, 0, "the wrong bishop, king too far"},
        {"8/8/Pk6/8/8/8/8/2K1B3 w - - 0 1", 1, 1, "king on the pawn's rank"},
        {"8/k7/P7/8/8/8/8/2K1B3 w - - 0 1", 1, 1, "king one rank ahead"},
        {"8/8/8/8/k7/8/1P6/2K1B3 w - - 0 1", -2, -1, "a b-pawn is no rook pawn"},
        {"8/8/8/8/8/P7/k7/2K5 w - - 0 1", 0, 0, "king behind the pawn"},
        {"k7/8/8/8/8/8/P6P/2K5 w - - 0 1", 0, 0, "pawns on both rook files"},
        {"kn6/n7/1K6/8/8/8/7P/5NN1 w - - 0 1", 0, 0, "knights each and a pawn"},
        {"k7/8/8/8/8/8/P7/2K2B2 w - - 0 1", 0, 0, "a-pawn and the right bishop"},
        {"7k/8/8/8/8/8/7P/2K2N2 w - - 0 1", 0, 0, "h-pawn and a knight"},
        {"k7/p7/8/8/8/8/8/2K2N2 w - - 0 1", -1, -2, "knight against a pawn"},
        {"8/8/8/4k3/8/8/4P3/4K3 w - - 0 1", -2, -1, "a centre pawn"},
    };
    for (const row& r : rows) {
        root(r.fen);
        EXPECT_EQ(eval_recognizers(), r.rc) << r.what;
        root(colour_flipped(r.fen));
        EXPECT_EQ(eval_recognizers(), r.flip_rc) << r.what << " (flipped)";
    }
}

// A recognised draw stores and returns 0 whatever the material; the other
// answers cap the final score from the side that cannot win.
TEST_F(Endgames, RecogniserResultsInTheDriver) {
    for (const char* fen : {"k7/8/1K6/8/8/8/8/5B2 w - - 0 1", "kn6/n7/1K6/8/8/8/8/5NN1 w - - 0 1",
                            "k7/8/8/8/8/8/P7/2K5 w - - 0 1", "k7/8/8/8/8/8/P7/2K1B3 b - - 0 1"}) {
        root(fen);
        const uint32_t full_before = eval_stats.ev_true;
        EXPECT_EQ(evaluate(-FULL, FULL), 0) << fen;
        EXPECT_EQ(eval_stats.ev_true, full_before + 1) << fen;
        unsigned char* slot;
        EXPECT_EQ(eht_probe(&slot), 1) << fen;
        EXPECT_EQ(eht_read(slot).value, 0) << fen;
        EXPECT_EQ(evaluate(-FULL, FULL), 0) << fen;  // the hit
    }
    // White cannot win: at most 0 for White, whichever side is to move.
    root("k7/p7/8/8/8/8/8/2K2N2 w - - 0 1");
    EXPECT_EQ(evaluate(-FULL, FULL), 0);
    root("k7/p7/8/8/8/8/8/2K2N2 b - - 0 1");
    EXPECT_GE(evaluate(-FULL, FULL), 0);
    // Black cannot win: at least 0 for White, and White's own edge kept.
    root("2k2n2/8/8/8/8/8/P7/K7 w - - 0 1");
    EXPECT_EQ(evaluate(-FULL, FULL), 0);
    root("8/8/8/4k3/8/8/4P3/4K3 w - - 0 1");
    EXPECT_GT(evaluate(-FULL, FULL), 0);
    root("8/8/8/4k3/8/8/4p3/4K3 w - - 0 1");
    EXPECT_LT(evaluate(-FULL, FULL), 0);
}

TEST_F(Endgames, HeavyPiecesTwoPawnsAgainstOne) {
    const char* white = "7r/8/4k3/4P3/5P2/8/1p6/1R4K1 w - - 0 1";
    const char* black = "1r4k1/1P6/8/5p2/4p3/4K3/8/7R b - - 0 1";
    struct row {
        const char* fen;
        int value;
    };
    const row rows[] = {
        {white, -66},
        {black, 66},
        {"7r/3k4/8/4P3/5P2/8/1p6/1R4K1 w - - 0 1", -66},   // beside p, p past the White king
        {"7r/5k2/8/4P3/5P2/8/1p6/1R4K1 w - - 0 1", -66},
        {"7r/8/2k5/4P3/5P2/8/1p6/1R4K1 w - - 0 1", 0},     // two files away
        {"7r/8/4k3/4P3/5P2/8/1p6/1RK5 w - - 0 1", 0},      // White king next to Black's pawn
        {"7r/8/4k3/4P3/5P2/1p6/8/1R4K1 w - - 0 1", 0},     // Black's pawn not on rank 2
        {"7r/4P3/4k3/8/5P2/8/1p6/1R4K1 w - - 0 1", 0},     // a White pawn on rank 7
        {"7r/8/4k3/4P3/5P2/8/1p6/1R1N2K1 w - - 0 1", 0},   // a minor piece
        {"7q/8/4k3/4P3/5P2/8/1p6/1R4K1 w - - 0 1", -66},   // queen against rook
    };
    for (const row& r : rows) {
        root(r.fen);
        EXPECT_EQ(eval_heavy_pawns_special(), r.value) << r.fen;
    }
    // In the driver, at its end, and absent from release 1.47.
    for (const char* fen : {white, black}) {
        root(fen);
        ASSERT_NE(pos.flags & F_endgame, 0u);
        speed_test = 1;
        const int with = evaluate(-FULL, FULL);
        set_release(REL_147);
        EXPECT_EQ(eval_heavy_pawns_special(), 0) << fen;
        const int without = evaluate(-FULL, FULL);
        set_release(REL_158);
        const int special = fen == white ? -66 : 66;
        EXPECT_EQ(with - without, pos.stm == WHT ? 2 * special : -2 * special) << fen;
    }
}

// The scaling reads pos and the pawn-hash entry at pht_slot; the tests
// point pht_slot at an entry of their own.
class OppositeBishops : public Endgames {
protected:
    void entry(int white_passer_files, int black_passer_files, uint8_t flags) {
        std::memset(entry_, 0, sizeof entry_);
        entry_[PHT_PASSERS] = static_cast<unsigned char>(white_passer_files);
        entry_[PHT_PASSERS + 1] = static_cast<unsigned char>(black_passer_files);
        entry_[PHT_PASSER_FLAGS] = flags;
        pos.pht_slot = entry_;
    }
    unsigned char entry_[PHT_ENTRY_SIZE];
};

// Products in double with the written constants, truncated toward zero.
TEST_F(OppositeBishops, ProductsTruncateTowardZero) {
    root("4k3/1p6/8/3b4/8/8/1P1B4/4K3 w - - 0 1");  // bishops on d5 (light) and d2 (dark)
    struct row {
        int white_files, black_files;
        uint8_t flags;
        int s, expected;
    };
    const row rows[] = {
        {1, 1, PF_WHITE_PASSER, 90, 55},     // trunc(trunc(90 * 0.7) * 0.9): exact arithmetic 56
        {1, 1, PF_WHITE_PASSER, -90, -55},
        {1, 0, 0, 10, 6},                    // d = 1: trunc(7 * 0.9)
        {0, 0, 0, 10, 5},                    // no passers, one bishop each: half
        {0, 0, 0, -11, -5},
        {0x81, 0, 0, 1000, 1000},            // d = 2
    };
    for (const row& r : rows) {
        entry(r.white_files, r.black_files, r.flags);
        EXPECT_EQ(scale_opposite_bishops(r.s), r.expected) << r.s;
    }
}

TEST_F(OppositeBishops, FactorsByMaterial) {
    // White's bishop on c1 (dark), Black's on c8 (light) unless said.
    const char* rbn = "r1b1k3/1p4n1/8/8/8/8/1P4N1/R1B1K3 w - - 0 1";
    const char* rb = "r1b1k3/1p6/8/8/8/8/1P6/R1B1K3 w - - 0 1";
    struct row {
        const char* fen;
        int white_files, black_files;
        uint8_t flags;
        int s, expected;
        const char* what;
    };
    const row rows[] = {
        {rbn, 0, 0, 0, 1000, 900, "rook, bishop and knight each"},
        {rbn, 0, 0, 0, 10, 9, "rook, bishop and knight each"},
        {rb, 0, 0, 0, 1000, 800, "rook and bishop each"},
        {"2b1k3/1p4n1/8/8/8/8/1P4N1/2B1K3 w - - 0 1", 0, 0, 0, 1000, 800, "bishop and knight each"},
        {"2b1k3/1p6/8/8/8/8/1P6/2B1K3 w - - 0 1", 0, 0, 0, 1000, 500, "bishops alone"},
        {rb, 1, 1, 0, 1000, 800, "passers on one file each, no flag"},
        {rb, 1, 1, PF_BLACK_PASSER, 1000, 900, "d = 0 with a flag"},
        {rb, 3, 1, 0, 1000, 900, "d = 1"},
        {rb, 3, 1, 0, 10, 9, "d = 1"},
        {rbn, 3, 1, 0, 1000, 1000, "d = 1 above 1500"},
        {"2b1k3/1p6/8/8/8/8/1P6/4KB2 w - - 0 1", 0, 0, 0, 1000, 1000, "bishops of one colour"},
        {"q1b1k3/1p6/8/8/8/8/1P6/Q1B1K3 w - - 0 1", 0, 0, 0, 1000, 1000, "more than 2200 on a side"},
        {"r1b1k3/1p6/8/8/8/8/1P4N1/R1B1K3 w - - 0 1", 0, 0, 0, 1000, 1000, "unequal pieces"},
        {"2bbk3/1p6/8/8/8/8/1P6/2BBK3 w - - 0 1", 0, 0, 0, 1000, 1000, "two bishops each"},
    };
    for (const row& r : rows) {
        root(r.fen);
        entry(r.white_files, r.black_files, r.flags);
        EXPECT_EQ(scale_opposite_bishops(r.s), r.expected) << r.what << " from " << r.s;
    }
}

}  // namespace

}  // namespace test_recognizers
