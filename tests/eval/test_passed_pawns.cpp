// The passed-pawn step of the evaluation: single passers (free, blocked,
// escorted), connected pairs on the sixth and seventh ranks for both colours
// and both sides to move, the rook ending with one pawn, the outside,
// candidate and widely-split bonuses with their material index cut at the
// tables' end, and the pawn-ending race through a fake tablebase probe.
// Most cases run on the position and on its colour flip.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "board/position.h"
#include "board/release.h"
#include "board/tables.h"
#include "eval/egtb_eval.h"
#include "eval/eval_hash.h"
#include "eval/eval_stats.h"
#include "eval/evaluate.h"
#include "eval/passed_pawns.h"
#include "eval/pawn_hash.h"
#include "tests/eval/eval_positions.h"
#include "tests/movegen/perft.h"
#include "tests/support.h"

namespace test_passed_pawns {

namespace {

// A position and what eval_passed_pawns gives for it; its colour flip gives
// the negation.
struct mirrored_case {
    const char* what;
    const char* fen;
    int value;
};

class PassedPawns : public ::testing::Test {
protected:
    void SetUp() override {
        reset_evaluation(1021);
        saved_release_ = release();
    }
    void TearDown() override {
        egtb_enabled = 0;
        set_egtb_kp_probe(nullptr);
        set_release(saved_release_);
    }

    // Sets the root up and leaves pht_slot on its entry, made afresh.
    static ::testing::AssertionResult at(const std::string& fen) {
        const std::string failed = perft_setup(fen.c_str());
        if (!failed.empty()) return ::testing::AssertionFailure() << failed;
        clear_pht();
        pht_probe();
        return ::testing::AssertionSuccess();
    }

    static pht_entry entry() { return pht_read(pos.pht_slot); }

    // Rewrites the passer flags of the entry at pht_slot.
    static void plant_flags(uint8_t flags) {
        pht_entry e = entry();
        e.passer_flags = flags;
        pht_write(pos.pht_slot, e);
    }

    template <size_t N>
    static void expect_mirrored_passers(const mirrored_case (&rows)[N]) {
        for (const mirrored_case& r : rows) {
            ASSERT_TRUE(at(r.fen)) << r.what;
            EXPECT_EQ(eval_passed_pawns(), r.value) << r.what;
            ASSERT_TRUE(at(colour_flipped(r.fen))) << r.what;
            EXPECT_EQ(eval_passed_pawns(), -r.value) << r.what << " (colours flipped)";
        }
    }

private:
    release_t saved_release_ = REL_158;
};

// h5 free on the fifth rank against no pieces,
// (5 - 1) x 10 = 40, outside (flag 1) 96; trunc(136 x 95 / 100) = 129. The
// colour flip truncates toward zero: -129.
TEST_F(PassedPawns, OutsidePasserScaledBy95) {
    const std::string fen = "8/2p5/8/7P/8/8/2P5/K6k w - - 0 1";
    ASSERT_TRUE(at(fen));
    ASSERT_EQ(entry().passers[WHT], 0x80);
    ASSERT_EQ(entry().passers[BLK], 0);
    ASSERT_EQ(entry().passer_flags, PF_WHITE_PASSER);
    EXPECT_EQ(eval_passed_pawns(), 40);
    EXPECT_EQ(eval_passer_terms(), 129);

    ASSERT_TRUE(at(colour_flipped(fen)));
    EXPECT_EQ(eval_passed_pawns(), -40);
    EXPECT_EQ(eval_passer_terms(), -129);
}

// One passed pawn, as eval_passed_pawns values it; the colour flip gives
// the negation.
TEST_F(PassedPawns, SinglePasser) {
    const mirrored_case rows[] = {
        {"free on the fifth rank", "7k/8/8/4P3/8/8/8/K7 w - - 0 1", 40},
        {"free on its starting rank", "7k/8/8/8/8/8/4P3/K7 w - - 0 1", 10},
        // A knight: factor 9. Blocked: -33 + floor(4 x 9 / 2).
        {"blocked by a knight", "7k/8/4n3/4P3/8/8/8/K7 w - - 0 1", -15},
        {"free against a knight", "7k/8/8/3nP3/8/8/8/K7 w - - 0 1", 36},
        // The king blockades as any other man: -33 + floor(4 x 10 / 2).
        {"blocked by the king", "8/8/4k3/4P3/8/8/8/K7 w - - 0 1", -13},
        // 4200 of pieces: no free value, the penalty stays.
        {"blocked, enemy pieces 3800 or more", "1q5k/1q6/4n3/4P3/8/8/8/K7 w - - 0 1", -33},
        {"free, enemy pieces 3800 or more", "1q5k/1q6/8/3nP3/8/8/8/K7 w - - 0 1", 0},
        // King support on an adjacent file, level with the pawn or ahead.
        {"king beside it", "7k/8/8/3KP3/8/8/8/8 w - - 0 1", 40 + 12},
        {"king ahead on an adjacent file", "7k/8/3K4/4P3/8/8/8/8 w - - 0 1", 40 + 12},
        {"king behind on an adjacent file", "7k/8/8/4P3/5K2/8/8/8 w - - 0 1", 40},
        {"king in front on its own file", "7k/8/4K3/4P3/8/8/8/8 w - - 0 1", 40},
        {"king two files away", "7k/8/8/2K1P3/8/8/8/8 w - - 0 1", 40},
        {"escorted on the seventh rank", "7k/3KP3/8/8/8/8/8/8 w - - 0 1", 60 + 100},
        {"escorted on the sixth rank", "7k/8/3KP3/8/8/8/8/8 w - - 0 1", 50 + 60},
    };
    expect_mirrored_passers(rows);
}

// Connected pairs. The White pair stands on a6 and b6 (each free 5 x the
// factor, 18 for the pair) or as noted. On the sixth and seventh ranks it
// gets 425 (enemy pieces below 901, no enemy man ahead on either file, the
// enemy king outside the squares: with White to move both, with Black to
// move one), else 125 (below 1800 and nothing ahead), else 25. The colour
// flip has a Black pair, whose rule goes by the side to move in the same
// way (White to move: outside both) rather than by the mirror, so its value
// is not always the negation.
TEST_F(PassedPawns, ConnectedPairs) {
    struct row {
        const char* what;
        const char* fen;
        int white_pair;
        int black_pair;  // of the colour flip
    };
    const row rows[] = {
        // d5 is three squares from a8 and b8: outside both with White to move,
        // inside both with Black to move. Flipped: the White king d4, Black to
        // move (squares of two moves): outside both.
        {"king outside both, White to move", "8/8/PP6/3k4/8/8/8/7K w - - 0 1", 100 + 18 + 425, -(100 + 18 + 425)},
        {"king inside both, Black to move", "8/8/PP6/3k4/8/8/8/7K b - - 0 1", 100 + 18 + 125, -(100 + 18 + 125)},
        // e7: four from a8, three from b8. Black to move: outside one (425).
        // Flipped with White to move: outside one only, and White to move
        // needs both (125).
        {"king outside one, Black to move", "8/4k3/PP6/8/8/8/8/7K b - - 0 1", 100 + 18 + 425, -(100 + 18 + 125)},
        {"king outside both again, White to move", "8/4k3/PP6/8/8/8/8/7K w - - 0 1", 100 + 18 + 425,
         -(100 + 18 + 425)},
        // d8: three from a8, two from b8. White to move: not outside both
        // (125). Flipped with Black to move: outside one suffices (425).
        {"king outside one, White to move", "3k4/8/PP6/8/8/8/8/7K w - - 0 1", 100 + 18 + 125, -(100 + 18 + 425)},
        // A man ahead on a pawn's file, the king included: 25.
        {"king ahead on the b-file", "1k6/8/PP6/8/8/8/8/7K w - - 0 1", 100 + 18 + 25, -(100 + 18 + 25)},
        // The king on b7 also blocks b6: -40 + floor(5 x 10 / 2) for it.
        {"king blocking b6", "8/1k6/PP6/8/8/8/8/7K b - - 0 1", 50 - 15 + 18 + 25, -(50 - 15 + 18 + 25)},
        {"a rook, king far", "8/7r/PP6/8/7k/8/8/4K3 w - - 0 1", 90 + 18 + 425, -(90 + 18 + 425)},
        {"a rook ahead on the a-file", "r7/8/PP6/8/7k/8/8/4K3 w - - 0 1", 90 + 18 + 25, -(90 + 18 + 25)},
        {"rook and knight", "8/7r/PP6/8/7k/8/7n/4K3 w - - 0 1", 80 + 18 + 125, -(80 + 18 + 125)},
        {"a queen", "7k/8/PP6/8/8/8/7q/4K3 w - - 0 1", 70 + 18 + 25, -(70 + 18 + 25)},
        // a7 (60) and b6 (50): the pair bonus by the more advanced pawn, 24.
        {"seventh and sixth ranks", "8/P7/1P6/8/7k/8/8/4K3 w - - 0 1", 110 + 24 + 425, -(110 + 24 + 425)},
        // a5 (40) and b6 (50): only the pair bonus.
        {"fifth and sixth ranks", "7k/8/1P6/P7/8/8/8/4K3 w - - 0 1", 90 + 18, -(90 + 18)},
        // a6, b6, c6: the pairs a-b and b-c, each with its bonuses.
        {"three files make two pairs", "7k/8/PPP5/8/8/8/8/4K3 w - - 0 1", 150 + 2 * (18 + 425),
         -(150 + 2 * (18 + 425))},
    };
    for (const row& r : rows) {
        ASSERT_TRUE(at(r.fen)) << r.what;
        EXPECT_EQ(eval_passed_pawns(), r.white_pair) << r.what;
        ASSERT_TRUE(at(colour_flipped(r.fen))) << r.what;
        EXPECT_EQ(eval_passed_pawns(), r.black_pair) << r.what << " (colours flipped)";
    }
}

// A rook each and one pawn: 0 when the defending king stands in front of
// the pawn on its file or next to it, or the pawn's own king is behind it or
// more than one file away. The outside bonus of the step still counts.
TEST_F(PassedPawns, RookEndingWithOnePawn) {
    const mirrored_case rows[] = {
        {"defending king in front", "7r/4k3/8/3KP3/8/8/8/R7 w - - 0 1", 0},
        {"defending king in front on the next file", "7r/3k4/8/3KP3/8/8/8/R7 w - - 0 1", 0},
        {"own king behind the pawn", "7r/6k1/8/4P3/3K4/8/8/R7 w - - 0 1", 0},
        {"own king two files away", "7r/6k1/2K5/4P3/8/8/8/R7 w - - 0 1", 0},
        // Rook against rook: factor 9, 4 x 9 and the king beside it, 12.
        {"escorted, the defender away", "7r/6k1/3K4/4P3/8/8/8/R7 w - - 0 1", 36 + 12},
        {"defending king behind the pawn", "7r/8/3K4/4P3/4k3/8/8/R7 w - - 0 1", 36 + 12},
        // Not a rook each: the defending king in front holds nothing.
        {"a knight against the rook", "7n/4k3/8/3KP3/8/8/8/R7 w - - 0 1", 36 + 12},
        {"a knight for the pawn's side", "7r/4k3/8/3KP3/8/8/8/N7 w - - 0 1", 36 + 12},
    };
    expect_mirrored_passers(rows);
    // With the outside flag: trunc((0 + 45) x 95 / 100).
    ASSERT_TRUE(at("7r/4k3/8/3KP3/8/8/8/R7 w - - 0 1"));
    plant_flags(PF_WHITE_PASSER);
    EXPECT_EQ(eval_passer_terms(), 42);
}

// One bishop each, White's on a dark square and Black's on a light one: a
// side with passers on one file gets 24 instead of the full outside bonus
// (49 at 600). The colour flip keeps the bishops' colours by side, so it
// mirrors the value.
TEST_F(PassedPawns, OutsideBonusWithOneBishopEach) {
    struct row {
        const char* what;
        const char* fen;
        int step;
    };
    const row rows[] = {
        // a5: 4 x 9 = 36.
        {"White dark, Black light", "2b3k1/8/8/P7/8/8/8/2B3K1 w - - 0 1", (36 + 24) * 95 / 100},
        {"White light, Black dark", "5bk1/8/8/P7/8/8/8/5BK1 w - - 0 1", (36 + 49) * 95 / 100},
        {"White dark, Black dark", "5bk1/8/8/P7/8/8/8/2B3K1 w - - 0 1", (36 + 49) * 95 / 100},
        // Passers on two files: a5 and h2 (9) get the full bonus, and being
        // split widely half of it again.
        {"two passer files", "2b3k1/8/8/P7/8/8/7P/2B3K1 w - - 0 1", (36 + 9 + 49) * 95 / 100 + 49 / 2},
    };
    for (const row& r : rows) {
        ASSERT_TRUE(at(r.fen)) << r.what;
        plant_flags(PF_WHITE_PASSER);
        EXPECT_EQ(eval_passer_terms(), r.step) << r.what;
        ASSERT_TRUE(at(colour_flipped(r.fen))) << r.what;
        plant_flags(PF_BLACK_PASSER);
        EXPECT_EQ(eval_passer_terms(), -r.step) << r.what << " (colours flipped)";
    }
}

// Candidates count without passers, unscaled, only while the side's passer
// flag is clear; the widely split bonus takes half the outside bonus.
TEST_F(PassedPawns, CandidatesAndWidelySplit) {
    const std::string candidate = "7k/8/3p4/8/2PP4/8/8/K7 w - - 0 1";
    ASSERT_TRUE(at(candidate));
    ASSERT_EQ(entry().passer_flags, PF_WHITE_CANDIDATES);
    EXPECT_EQ(eval_passer_terms(), 72);
    plant_flags(PF_WHITE_CANDIDATES | PF_WHITE_PASSER);
    EXPECT_EQ(eval_passer_terms(), 0);
    ASSERT_TRUE(at(colour_flipped(candidate)));
    EXPECT_EQ(eval_passer_terms(), -72);

    // a2 and h2: 10 each, outside 96, trunc(116 x 95 / 100) = 110; six empty
    // files between them: 96 / 2.
    const std::string split = "7k/8/8/8/8/8/P6P/1K6 w - - 0 1";
    ASSERT_TRUE(at(split));
    ASSERT_EQ(entry().passer_flags, PF_WHITE_PASSER);
    EXPECT_EQ(eval_passer_terms(), 110 + 48);
    ASSERT_TRUE(at(colour_flipped(split)));
    EXPECT_EQ(eval_passer_terms(), -(110 + 48));
}

// White's pieces come to 37200 (index 186): Black's outside and widely split
// bonuses read the last entries (11 and 11 / 2); trunc(-11 x 95 / 100) - 5.
// Under the sanitizers a read past the tables would stop the run.
TEST_F(PassedPawns, MaterialIndexStopsAtTheTablesEnd) {
    ASSERT_TRUE(at("1NNRRR2/pBNQQQN1/1BQRBRQp/1BNBkBN1/1BQRBRQ1/1BNQNQN1/1BNRRR2/K7 w - - 0 1"));
    ASSERT_EQ(pos.pcmat_w / 200, 186);
    ASSERT_EQ(entry().passers[BLK], 0x81);
    ASSERT_EQ(entry().passer_flags, PF_BLACK_PASSER);
    EXPECT_EQ(eval_passed_pawns(), 0);
    EXPECT_EQ(eval_passer_terms(), -10 - 5);
    // The candidate bonus reads through the same cut.
    plant_flags(PF_BLACK_CANDIDATES);
    EXPECT_EQ(eval_passer_terms(), -9 - 5);
}

TEST_F(PassedPawns, TablesFromTheirFillRules) {
    EXPECT_EQ(passer_outside_bonus[19], 16);
    EXPECT_EQ(passer_outside_bonus[20], 11);
    EXPECT_EQ(passer_outside_bonus[127], 11);
    EXPECT_EQ(candidate_bonus[19], 13);
    EXPECT_EQ(candidate_bonus[20], 11);
    EXPECT_EQ(candidate_bonus[31], 11);
    EXPECT_EQ(candidate_bonus[32], 9);
    EXPECT_EQ(candidate_bonus[127], 9);
    // The race values as single-precision products, truncated.
    const int race[10] = {200, 200, 200, 200, 200, 134, 100, 66, 46, 40};
    for (int n = 0; n < 10; ++n) EXPECT_EQ(static_cast<int>(race_factor[n] * 200), race[n]) << n;
}

// ---------------------------------------------------------------------------
// Pawn endings.

// What the fake tablebase was asked and answers.
struct fake_tables {
    int calls;
    int found;
    int distance;
    int side;
    uint64_t kings[2];
    uint64_t pawns[2];
};
fake_tables fake;

int fake_probe(int* result, int side, uint64_t wk, uint64_t bk, uint64_t wp, uint64_t bp) {
    ++fake.calls;
    fake.side = side;
    fake.kings[WHT] = wk;
    fake.kings[BLK] = bk;
    fake.pawns[WHT] = wp;
    fake.pawns[BLK] = bp;
    if (fake.found) *result = fake.distance;
    return fake.found;
}

void install_fake(int found, int distance) {
    fake = fake_tables{};
    fake.found = found;
    fake.distance = distance;
    set_egtb_kp_probe(fake_probe);
    egtb_enabled = 1;
}

// Six men: a4 and h5 are the passers, the d-pawns hold each other. Each
// side has the outside flag, so passers and bonuses cancel and step 7 is
// trunc(term x 95 / 100).
const char* const six_men = "6k1/3p4/8/7p/P7/8/3P4/6K1 w - - 0 1";

std::string with_black_to_move(std::string fen) {
    fen.replace(fen.find(" w "), 3, " b ");
    return fen;
}

TEST_F(PassedPawns, PawnEndingWithTablesOff) {
    ASSERT_TRUE(at(six_men));
    ASSERT_EQ(entry().passer_flags, PF_WHITE_PASSER | PF_BLACK_PASSER);
    ASSERT_EQ(eval_passed_pawns(), 0);
    set_egtb_kp_probe(fake_probe);  // installed but not enabled: never asked
    fake = fake_tables{};
    const eval_counters_t before = eval_stats;
    EXPECT_EQ(eval_passer_terms(), 0);
    EXPECT_EQ(eval_stats.egtb_eval_tries - before.egtb_eval_tries, 1u);
    EXPECT_EQ(eval_stats.eval_static_promo - before.eval_static_promo, 1u);
    EXPECT_EQ(eval_stats.egtb_eval_hits, before.egtb_eval_hits);
    EXPECT_EQ(fake.calls, 0);
}

TEST_F(PassedPawns, PawnEndingThroughTheTablebases) {
    struct row {
        const char* what;
        bool black_to_move;
        int found, distance;
        int term;
    };
    const row rows[] = {
        {"White to move wins", false, 1, 7, 100},
        {"Black to move loses", true, 1, -7, 100},
        {"White to move loses", false, 1, -3, -100},
        {"Black to move wins", true, 1, 3, -100},
        {"a draw", false, 1, 0, 0},
        {"not in the tables", false, 0, 0, 0},
    };
    for (const row& r : rows) {
        ASSERT_TRUE(at(r.black_to_move ? with_black_to_move(six_men) : std::string(six_men))) << r.what;
        install_fake(r.found, r.distance);
        eval_counters_t before = eval_stats;
        EXPECT_EQ(eval_pawn_ending(entry()), r.term) << r.what;
        EXPECT_EQ(eval_stats.egtb_eval_tries - before.egtb_eval_tries, 1u) << r.what;
        EXPECT_EQ(eval_stats.egtb_eval_hits - before.egtb_eval_hits, r.found ? 1u : 0u) << r.what;
        EXPECT_EQ(eval_stats.eval_static_promo - before.eval_static_promo, r.found ? 0u : 1u) << r.what;
        EXPECT_EQ(fake.calls, 1) << r.what;
        EXPECT_EQ(fake.side, pos.stm) << r.what;
        EXPECT_EQ(fake.kings[WHT], sqbit[sq("g1")]) << r.what;
        EXPECT_EQ(fake.kings[BLK], sqbit[sq("g8")]) << r.what;
        EXPECT_EQ(fake.pawns[WHT], sqbit[sq("a4")]) << r.what;
        EXPECT_EQ(fake.pawns[BLK], sqbit[sq("h5")]) << r.what;
        EXPECT_EQ(eval_passer_terms(), r.term * 95 / 100) << r.what;
    }
}

// The race value shrinks with the men on the board: 4 men 200, 5 134.
TEST_F(PassedPawns, PawnEndingRaceValueByMen) {
    struct row {
        const char* fen;
        int value;
    };
    const row rows[] = {
        {"6k1/8/8/7p/P7/8/8/6K1 w - - 0 1", 200},
        {"6k1/8/8/7p/P7/8/3P4/6K1 w - - 0 1", 134},
        {"6k1/3p4/8/7p/P7/8/3P4/6K1 w - - 0 1", 100},
        {"6k1/3p4/8/7p/P7/1P6/3P4/6K1 w - - 0 1", 66},
        {"6k1/3p2p1/8/7p/P7/1P6/3P4/6K1 w - - 0 1", 46},
        {"6k1/3p2p1/8/7p/P7/1P6/3P1P2/6K1 w - - 0 1", 40},
        {"6k1/2pp2p1/8/7p/P7/1P6/3P1P2/6K1 w - - 0 1", 40},
    };
    for (const row& r : rows) {
        ASSERT_TRUE(at(r.fen)) << r.fen;
        install_fake(1, 1);
        EXPECT_EQ(eval_pawn_ending(entry()), r.value) << r.fen;
    }
}

// Several passer files: the pawn gathered first from the h-file, the most
// advanced of its file (g5 before g3 and a4).
TEST_F(PassedPawns, PawnEndingOffersThePawnNearestTheHFile) {
    ASSERT_TRUE(at("6k1/8/2p5/6P1/P7/6P1/8/6K1 w - - 0 1"));
    ASSERT_EQ(entry().passers[WHT], 0x41);
    ASSERT_EQ(entry().passers[BLK], 0x04);
    install_fake(1, 0);
    eval_pawn_ending(entry());
    EXPECT_EQ(fake.pawns[WHT], sqbit[sq("g5")]);
    EXPECT_EQ(fake.pawns[BLK], sqbit[sq("c6")]);
}

// Releases 1.47 and 1.42c have no pawn-ending term: nothing is asked or
// counted.
TEST_F(PassedPawns, NoPawnEndingInOldReleases) {
    for (release_t r : {REL_147, REL_142C}) {
        set_release(r);
        ASSERT_TRUE(at(six_men));
        install_fake(1, 7);
        const eval_counters_t before = eval_stats;
        EXPECT_EQ(eval_passer_terms(), 0) << r;
        EXPECT_EQ(fake.calls, 0) << r;
        EXPECT_EQ(eval_stats.egtb_eval_tries, before.egtb_eval_tries) << r;
        EXPECT_EQ(eval_stats.egtb_eval_hits, before.egtb_eval_hits) << r;
        EXPECT_EQ(eval_stats.eval_static_promo, before.eval_static_promo) << r;
    }
    set_release(REL_156);
    ASSERT_TRUE(at(six_men));
    install_fake(1, 7);
    EXPECT_EQ(eval_passer_terms(), 95);
}

// Two pawn structures whose 32-bit pawn keys collide share an entry, whose
// passer files then need not hold a pawn of that side. Such a file is passed
// over: here d and e, planted in place of the true h- and a-file passers and
// beside them. Neither adds a value, a pair, or a pawn offered to the
// tablebases (with no real passer a side offers none and nothing is asked);
// the whole evaluation gives what the true entry gives (the planted files
// lie between a and h, so the widely-split bonus of the second row counts
// once for each side).
TEST_F(PassedPawns, PasserFilesWithoutAPawnArePassedOver) {
    const char* const fen = "4k3/p7/8/8/8/8/7P/4K3 w - - 0 1";
    ASSERT_TRUE(at(fen));
    const pht_entry truth = entry();
    ASSERT_EQ(truth.passers[WHT], 0x80);
    ASSERT_EQ(truth.passers[BLK], 0x01);
    const int passers = eval_passed_pawns();
    clear_evaluation_hashes();
    const int whole = evaluate(-32000, 32000);

    const struct {
        const char* what;
        uint8_t extra;      // added to the true files
        bool replace;       // the planted files alone
        bool offered;       // the tablebases are asked, for h2 and a7
    } rows[] = {
        {"d and e alone", 0x18, true, false},
        {"d and e beside the true files", 0x18, false, true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        ASSERT_TRUE(at(fen));
        pht_entry planted = truth;
        for (int side : {WHT, BLK})
            planted.passers[side] = static_cast<uint8_t>(r.extra | (r.replace ? 0 : truth.passers[side]));
        pht_write(pos.pht_slot, planted);
        EXPECT_EQ(eval_passed_pawns(), r.replace ? 0 : passers);

        install_fake(1, 7);
        const eval_counters_t before = eval_stats;
        EXPECT_EQ(eval_pawn_ending(planted), r.offered ? 200 : 0);
        EXPECT_EQ(fake.calls, r.offered ? 1 : 0);
        EXPECT_EQ(eval_stats.eval_static_promo - before.eval_static_promo, r.offered ? 0u : 1u);
        if (r.offered) {
            EXPECT_EQ(fake.pawns[WHT], sqbit[sq("h2")]);
            EXPECT_EQ(fake.pawns[BLK], sqbit[sq("a7")]);
        }
        egtb_enabled = 0;

        clear_eht();  // the planted entry stays for evaluate's own probe
        EXPECT_EQ(evaluate(-32000, 32000), whole);
        EXPECT_EQ(pht_read(pos.pht_slot).passers[WHT], planted.passers[WHT]) << "the planted entry was used";
    }
}

// The test's own probe answers only while enabled or forced, and finds
// nothing without an installed probe.
TEST_F(PassedPawns, ProbeGate) {
    install_fake(1, 5);
    int result = 0;
    egtb_enabled = 0;
    EXPECT_EQ(egtb_probe_eval(&result, WHT, 1, 2, 4, 8, 0), 0);
    EXPECT_EQ(fake.calls, 0);
    EXPECT_EQ(egtb_probe_eval(&result, WHT, 1, 2, 4, 8, 1), 1);
    EXPECT_EQ(result, 5);
    egtb_enabled = 1;
    EXPECT_EQ(egtb_probe_eval(&result, BLK, 1, 2, 4, 8, 0), 1);
    EXPECT_EQ(fake.side, BLK);
    set_egtb_kp_probe(nullptr);
    EXPECT_EQ(egtb_probe_eval(&result, WHT, 1, 2, 4, 8, 1), 0);
}

}  // namespace

}  // namespace test_passed_pawns
