// The small diagnostic routines of the 1.47 build: stopwatch, trace and mark
// prints, the bell-curve weight, the clock test, the x-ray steps and the
// path tempo penalty.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <string>

#include "board/move.h"
#include "board/position.h"
#include "board/tables.h"
#include "diag/gauss_weight.h"
#include "diag/path_tempo.h"
#include "diag/stopwatch.h"
#include "diag/trace_prints.h"
#include "diag/xray_steps.h"
#include "search/history.h"
#include "search/search_control.h"
#include "tests/support.h"

namespace test_diag_routines {

TEST(Stopwatch, StartStopAndTheirGuards) {
    timer_reset();
    timer_start_time = 0;
    timer_stop_time = 0;
    const int64_t before = static_cast<int64_t>(time(nullptr));
    timer_start();
    EXPECT_EQ(timer_running, 1);
    EXPECT_GE(timer_start_time, before);
    EXPECT_LE(timer_start_time, static_cast<int64_t>(time(nullptr)));

    // A second start while running keeps the first start time.
    timer_start_time = 100;
    timer_start();
    EXPECT_EQ(timer_start_time, 100);
    EXPECT_EQ(timer_running, 1);
    EXPECT_GE(timer_seconds(), before - 100);

    timer_stop();
    EXPECT_EQ(timer_running, 0);
    EXPECT_GE(timer_stop_time, before);

    // A stop without a running stopwatch changes nothing.
    timer_stop_time = 130;
    timer_stop();
    EXPECT_EQ(timer_stop_time, 130);
    EXPECT_EQ(timer_running, 0);
    EXPECT_EQ(timer_seconds(), 30);

    // Reset only stops it.
    timer_running = 1;
    timer_reset();
    EXPECT_EQ(timer_running, 0);
    EXPECT_EQ(timer_start_time, 100);
    EXPECT_EQ(timer_stop_time, 130);
}

TEST(GaussWeight, CentreAndOtherPointsAgainstTheFormula) {
    EXPECT_EQ(const_one(), 1);
    const struct {
        double b, c, d, e;
    } curves[] = {{1, 0, 1, 0}, {0.7, 1, 3, 2}, {12.5, -40, 250, -3}, {2, 3, 0, 5}};
    const double root = std::sqrt(6.283184);
    for (const auto& k : curves) {
        EXPECT_DOUBLE_EQ(gauss_weight(k.c, k.b, k.c, k.d, k.e), k.e + k.d / (2 * k.b * root));
        for (double x : {-3.0, -1.0, -0.25, 0.5, 2.0, 7.0}) {
            const double a = k.c + x * k.b;  // x widths from the centre
            const double want = k.e + k.d * std::exp(-0.5 * x * x) / (2 * k.b * root);
            EXPECT_NEAR(gauss_weight(a, k.b, k.c, k.d, k.e), want, 1e-12 * (1 + std::fabs(want))) << a;
        }
    }
    // One standard width from the centre of the unit curve.
    EXPECT_NEAR(gauss_weight(1, 1, 0, 1, 0), 0.1209853748447186, 1e-15);
    EXPECT_NEAR(gauss_weight(2.5, 0.7, 1, 3, 2), 2.086059467039732, 1e-14);
}

TEST(PrintMarks, OneLinePerEntryAboveThirtyTwoBits) {
    const struct {
        std::vector<uint64_t> entries;
        int n;
        const char* out;
    } cases[] = {
        {{0, 1, 0xFFFFFFFFull}, 3, ""},
        {{0x100000000ull}, 1, "@\n"},
        {{0x100000000ull, 7, 0xFFFFFFFF00000000ull, 0xFFFFFFFFull}, 4, "@\n@\n"},
        {{1, 0x100000000ull}, 1, ""},
        {{0x100000000ull}, 0, ""},
    };
    for (const auto& c : cases) {
        testing::internal::CaptureStdout();
        print_marks(c.entries.data(), c.n);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.out);
    }
}

TEST(TraceAt, PrintsOnlyAtTheGivenIterationAndPly) {
    init_test_tables();
    const int32_t saved_depth = iter_depth;
    const int32_t saved_ply = pos.ply;
    iter_depth = 3;
    pos.ply = 2;
    const struct {
        int depth, ply;
        const char* out;
    } cases[] = {{3, 2, "node 3/2\n"}, {3, 1, ""}, {4, 2, ""}, {2, 3, ""}};
    for (const auto& c : cases) {
        testing::internal::CaptureStdout();
        trace_at("node 3/2\n", c.depth, c.ply);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.out);
    }
    iter_depth = saved_depth;
    pos.ply = saved_ply;
}

TEST(ClockAbove, StrictUnsignedComparisonWithMinutes) {
    const int saved_clock = clock_cs;
    const struct {
        int clock, factor, want;
    } cases[] = {
        {24000, 4, 0}, {24001, 4, 1}, {0, 0, 0}, {1, 0, 1}, {6000, 1, 0}, {-1, 4, 1}, {-24000, 100, 1},
    };
    for (const auto& c : cases) {
        clock_cs = c.clock;
        EXPECT_EQ(clock_above(c.factor), c.want) << c.clock << " " << c.factor;
    }
    clock_cs = 24001;
    EXPECT_EQ(clock_above(4), clock_is_long());
    clock_cs = saved_clock;
}

namespace {

// The first occupied square beyond s, seen from t, walking the board square
// by square; -1 when t and s share no line or nothing stands beyond s.
// `straight` tells whether the line is a rank or file.
int first_beyond(int t, int s, bool* straight) {
    const int dr = sq_row(s) - sq_row(t);
    const int df = sq_file(s) - sq_file(t);
    if (t == s || (dr != 0 && df != 0 && std::abs(dr) != std::abs(df))) return -1;
    *straight = dr == 0 || df == 0;
    const int sr = (dr > 0) - (dr < 0);
    const int sf = (df > 0) - (df < 0);
    for (int r = sq_row(s) + sr, f = sq_file(s) + sf; r >= 0 && r < 8 && f >= 0 && f < 8; r += sr, f += sf)
        if (pos.brd & (1ull << make_sq(r, f))) return make_sq(r, f);
    return -1;
}

xray_record fresh_record() {
    xray_record rec{};
    rec.next[WHT] = KING;
    rec.next[BLK] = KNIGHT;  // already below every slider: stays
    return rec;
}

// What the step must do: the piece found by the walk, when the routine looks
// along that kind of line and the masks let it through, joins its side.
// Returns the class it joins as (-1: none).
int expect_join(int t, int s, uint64_t hidden, uint64_t mask_straight, uint64_t mask_diagonal,
                 bool looks_straight, bool looks_diagonal, bool tests_bishop, bool tests_rook,
                 const xray_record& got, uint64_t got_hidden) {
    xray_record want = fresh_record();
    uint64_t want_hidden = hidden;
    int joined = -1;
    bool straight = false;
    const int q = first_beyond(t, s, &straight);
    if (q >= 0 && (straight ? looks_straight : looks_diagonal)) {
        const uint64_t bit = 1ull << q;
        if ((hidden & bit) && ((straight ? mask_straight : mask_diagonal) & bit)) {
            const int side = (pos.brdBC[WHT] & bit) ? WHT : BLK;
            int cls = QUEEN;
            if (tests_bishop && (pos.brdG[side] & bit)) cls = BISHOP;
            if (tests_rook && (pos.brdW[side] & bit)) cls = ROOK;
            want.atk[side][cls] |= bit;
            want.atk[side][XRAY_UNION] |= bit;
            if (want.next[side] > cls) want.next[side] = cls;
            want_hidden &= ~bit;
            joined = cls;
        }
    }
    EXPECT_EQ(got_hidden, want_hidden) << sqname[t] << " " << sqname[s];
    for (int side = WHT; side <= BLK; ++side) {
        for (int i = 0; i < 7; ++i) EXPECT_EQ(got.atk[side][i], want.atk[side][i]) << sqname[t] << sqname[s] << i;
        EXPECT_EQ(got.next[side], want.next[side]) << sqname[t] << " " << sqname[s];
    }
    return joined;
}

}  // namespace

// Every destination and every square left, on positions with batteries on
// every kind of line, against a square-by-square walk; with everything
// hidden and with a hidden mask and line masks that hold some pieces back.
TEST(XrayHelpers, AgreeWithANaiveRayWalk) {
    const char* const fens[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "1q2r1k1/1b3ppp/8/2B5/1Q2R3/8/1B3PPP/3R2K1 w - - 0 1",
        "3r3k/3r4/b7/1Q6/8/3R2B1/3q4/4K2B b - - 0 1",
    };
    // How often each routine saw a piece join as a bishop, rook or queen.
    int joins[3][6] = {};
    for (const char* fen : fens) {
        SET_FEN(fen);
        const uint64_t sliders_straight = pos.brdW[WHT] | pos.brdW[BLK] | pos.brdH[WHT] | pos.brdH[BLK];
        const uint64_t sliders_diagonal = pos.brdG[WHT] | pos.brdG[BLK] | pos.brdH[WHT] | pos.brdH[BLK];
        const uint64_t masks[][3] = {
            {~0ull, sliders_straight, sliders_diagonal},
            {0x5555AAAA5555AAAAull, sliders_straight & ~pos.brdH[BLK], sliders_diagonal & ~pos.brdG[WHT]},
        };
        for (const auto& m : masks) {
            for (int t = 0; t < 64; ++t) {
                for (int s = 0; s < 64; ++s) {
                    xray_record rec = fresh_record();
                    uint64_t hidden = m[0];
                    xray_line_attackers(t, s, &hidden, m[1], m[2], &rec);
                    const int line = expect_join(t, s, m[0], m[1], m[2], true, true, true, true, rec, hidden);

                    rec = fresh_record();
                    hidden = m[0];
                    xray_rook_attackers(t, s, &hidden, m[1], &rec);
                    const int rook = expect_join(t, s, m[0], m[1], 0, true, false, false, true, rec, hidden);

                    rec = fresh_record();
                    hidden = m[0];
                    xray_bishop_attackers(t, s, &hidden, m[2], &rec);
                    const int bishop = expect_join(t, s, m[0], 0, m[2], false, true, true, false, rec, hidden);
                    if (line >= 0) ++joins[0][line];
                    if (rook >= 0) ++joins[1][rook];
                    if (bishop >= 0) ++joins[2][bishop];
                }
            }
        }
    }
    EXPECT_GT(joins[0][BISHOP], 0);
    EXPECT_GT(joins[0][ROOK], 0);
    EXPECT_GT(joins[0][QUEEN], 0);
    EXPECT_GT(joins[1][ROOK], 0);
    EXPECT_GT(joins[1][QUEEN], 0);
    EXPECT_GT(joins[2][BISHOP], 0);
    EXPECT_GT(joins[2][QUEEN], 0);
}

namespace {

class PathTempo : public ::testing::Test {
protected:
    void SetUp() override {
        SET_FEN("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
        tempo_cache = {0, 0};
    }
    // Moves of the search path from ply 1 on, the first by the root side.
    void path(int root, std::initializer_list<std::pair<uint32_t, const char*>> moves) {
        pos.root_stm = root;
        int side = root;
        int i = 1;
        for (const auto& m : moves) {
            pos.crntmv[i] = named_move(m.first, m.second, side);
            pos.undo_stack[i].flags = 0;
            ++i;
            side ^= 1;
        }
    }
    int at_ply(int ply) {
        pos.ply = ply;
        return path_tempo_penalty();
    }
};

}  // namespace

TEST_F(PathTempo, NothingToScanAtPlyOne) {
    path(WHT, {{MK_S, "g1f3"}});
    EXPECT_EQ(at_ply(1), 0);
    EXPECT_EQ(tempo_cache.ply, 1);
    EXPECT_EQ(tempo_cache.result, 0);
}

// g1-f3, a reply, f3-g1: the second move leaves a touched square for a
// touched one, weight 1 + 2 for the root side, twice.
TEST_F(PathTempo, KnightThereAndBack) {
    path(WHT, {{MK_S, "g1f3"}, {MK_S, "g8f6"}, {MK_S, "f3g1"}});
    EXPECT_EQ(at_ply(4), -6);
    EXPECT_EQ(at_ply(3), 0);  // the return not yet on the path

    // The same for a Black root is positive; the opponent's moves cost the
    // root side nothing.
    path(BLK, {{MK_S, "g8f6"}, {MK_S, "g1f3"}, {MK_S, "f6g8"}, {MK_S, "f3g1"}});
    EXPECT_EQ(at_ply(5), 6);

    // Bit 0 of the ply's undo flags weighs the move 3 (+ 2).
    path(WHT, {{MK_S, "g1f3"}, {MK_S, "g8f6"}, {MK_S, "f3g1"}});
    pos.undo_stack[3].flags = 1;
    EXPECT_EQ(at_ply(4), -10);
}

// A knight (rook, queen) pays only when leaving a touched square; a bishop
// pays for either square touched. The sets are per class.
TEST_F(PathTempo, ClassesAndSquaresThatCount) {
    const struct {
        uint32_t first;
        const char* first_sq;
        uint32_t second;
        const char* second_sq;
        int want;
    } cases[] = {
        {MK_S, "g1f3", MK_S, "b1f3", 0},    // lands on a touched square only
        {MK_S, "g1f3", MK_S, "f3e5", -3},   // leaves one, lands elsewhere
        {MK_G, "c1d2", MK_G, "f1d2", -3},   // bishop lands on a touched square
        {MK_G, "c1d2", MK_G, "d2c1", -6},   // and back
        {MK_W, "a1a3", MK_W, "a3a1", -6},
        {MK_H, "d1d3", MK_H, "d3h7", -3},
        {MK_S, "g1f3", MK_G, "f3g1", 0},    // another class's set
        {MK_K, "e1e2", MK_K, "e2e1", 0},    // kings and pawns are not counted
        {MK_PUSH, "e2e3", MK_PUSH, "e3e4", 0},
    };
    for (const auto& c : cases) {
        path(WHT, {{c.first, c.first_sq}, {MK_PUSH, "a7a6"}, {c.second, c.second_sq}});
        tempo_cache = {0, 0};
        EXPECT_EQ(at_ply(4), c.want) << c.first_sq << " " << c.second_sq;
    }
}

// At most the moves of plies 1 to 4 are scanned, and above ply 5 a result
// computed at a lower ply is given back as it is; the cache is never reset.
TEST_F(PathTempo, ScanDepthAndCache) {
    path(WHT, {{MK_S, "g1f3"}, {MK_PUSH, "a7a6"}, {MK_S, "f3g1"}, {MK_PUSH, "a6a5"}, {MK_S, "g1f3"}});
    EXPECT_EQ(at_ply(5), -6);
    EXPECT_EQ(tempo_cache.ply, 5);
    pos.crntmv[3] = 0;
    EXPECT_EQ(at_ply(6), -6);   // cached: ply 5 is below 6
    EXPECT_EQ(at_ply(47), -6);
    EXPECT_EQ(at_ply(5), 0);    // not above 5: computed again
    tempo_cache.ply = 9;
    pos.crntmv[3] = named_move(MK_S, "f3g1", WHT);
    EXPECT_EQ(at_ply(7), -6);   // cache ply not below: computed, move 5 not scanned
    EXPECT_EQ(tempo_cache.ply, 7);
}

}  // namespace test_diag_routines
