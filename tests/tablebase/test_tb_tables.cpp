// The generated tables against published facts: the longest wins of the
// small endings, their longest losses read through the glue's distance
// mapping, and the lone minor pieces that never win.

#include <gtest/gtest.h>

#include "platform/tb_files.h"
#include "platform/tb_kit.h"
#include "tests/support.h"
#include "tests/tablebase/tb_fixture.h"
#include "tests/search/tb_lists.h"

namespace {

class TablebaseTables : public ::testing::Test {
protected:
    void SetUp() override {
        init_test_tables();
        ASSERT_EQ(tb_fixture_open(), 4) << "no tables in " VARNOTH_TB_FIXTURE_DIR;
    }
};

// The longest win and the longest loss (in moves) stored for a side to move;
// -1 when there is none.
struct extremes {
    int win = -1, loss = -1;
};

extremes scan(int cls, int side) {
    extremes e;
    for (uint64_t i = 0; i < tb_file_class(cls)->size; ++i) {
        const int code = tb_probe(cls, side, i);
        if (code == 0 || code == TB_CODE_NONE) continue;
        const int d = tb_distance_of_code(code);
        if (d > e.win) e.win = d;
        if (d < 0 && -d - 1 > e.loss) e.loss = -d - 1;
    }
    return e;
}

int distance_of(const char* fen) {
    EXPECT_TRUE(set_fen(fen));
    int d = 12345;
    EXPECT_TRUE(tb_test_distance(&d)) << fen;
    return d;
}

}  // namespace

TEST_F(TablebaseTables, LongestWinsAndLossesAreThePublishedOnes) {
    const struct {
        const char* name;
        int moves;
        const char* longest_win;   // White to move
        const char* longest_loss;  // Black to move
    } rows[] = {
        {"KQK", 10, "8/8/8/5k2/8/8/1Q6/K7 w - - 0 1", "8/8/8/8/4k3/8/1Q6/K7 b - - 0 1"},
        {"KRK", 16, "8/8/8/8/8/2k5/1R6/K7 w - - 0 1", "8/8/8/8/8/8/1Rk5/K7 b - - 0 1"},
        {"KPK", 28, "8/8/8/1k6/8/8/K5P1/8 w - - 0 1", "8/8/8/k7/8/K7/6P1/8 b - - 0 1"},
        {"KBNK", 33, nullptr, nullptr},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        const int cls = tb_fixture_class(r.name);
        const extremes first = scan(cls, 0), second = scan(cls, 1);
        EXPECT_EQ(first.win, r.moves);
        EXPECT_EQ(first.loss, -1);   // the lone king never mates
        EXPECT_EQ(second.win, -1);
        EXPECT_EQ(second.loss, r.moves);
        if (r.longest_win == nullptr) continue;
        EXPECT_EQ(distance_of(r.longest_win), r.moves);
        EXPECT_EQ(distance_of(r.longest_loss), -(r.moves + 1));
        // The same positions with the colours exchanged reach the class
        // through its negative number.
        EXPECT_EQ(distance_of(colour_flipped(r.longest_win).c_str()), r.moves);
        EXPECT_EQ(distance_of(colour_flipped(r.longest_loss).c_str()), -(r.moves + 1));
    }
}

TEST_F(TablebaseTables, ALoneBishopOrKnightOnlyDraws) {
    for (const char* name : {"KBK", "KNK"}) {
        const int cls = tb_fixture_class(name);
        for (int side = 0; side < 2; ++side) {
            uint64_t draws = 0;
            for (uint64_t i = 0; i < tb_file_class(cls)->size; ++i) {
                const int code = tb_probe(cls, side, i);
                ASSERT_TRUE(code == 0 || code == TB_CODE_NONE) << name << " side " << side << " entry " << i;
                draws += code == 0;
            }
            EXPECT_GT(draws, 0u) << name;
        }
    }
}

TEST_F(TablebaseTables, MateAndStalemateCodes) {
    // Checkmated now: the lowest loss code, d = -1; stalemate: a draw.
    EXPECT_EQ(distance_of("k7/1Q6/1K6/8/8/8/8/8 b - - 0 1"), -1);
    EXPECT_EQ(distance_of("k7/2Q5/1K6/8/8/8/8/8 b - - 0 1"), 0);
    // Mate in one, and a capture that leaves two kings.
    EXPECT_EQ(distance_of("k7/8/1K6/8/8/8/7Q/8 w - - 0 1"), 1);
    EXPECT_EQ(distance_of("k7/1Q6/8/8/8/8/8/6K1 b - - 0 1"), 0);
}
