// The tablebase glue against the kit's in-memory backend: start-up and its
// failures, the gates of the search's probe and its counters, the piece
// lists and their accessors, the class and side in the table's terms, the
// en-passant square, the part arithmetic, the scores of both modes, and the
// evaluation's probe beside the board's.

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "board/move.h"
#include "board/position.h"
#include "board/release.h"
#include "eval/egtb_eval.h"
#include "game/command_line.h"
#include "game/egtb_init.h"
#include "platform/tb_kit.h"
#include "platform/tb_memory.h"
#include "search/egtb_probe.h"
#include "search/egtb_verify.h"
#include "search/history.h"
#include "search/search_control.h"
#include "search/search_stats.h"
#include "tests/game/err_log.h"
#include "tests/search/search_nodes.h"
#include "tests/support.h"
#include "tests/temp_files.h"

namespace test_egtb_probe {

namespace {

const char ENV_MISSING[] = "====>Environment variable EGTB4VARNOTH not found!\n";

// counts[] of a material written as "KRKP": White's pieces after the first
// K, Black's after the second.
tb_mem_class mem_class(const char* name) {
    tb_mem_class spec{};
    int side = -1;
    for (const char* p = name; *p; ++p) {
        if (*p == 'K') {
            ++side;
            continue;
        }
        ++spec.counts[side * 5 + static_cast<int>(std::string("PNBRQ").find(*p))];
    }
    spec.size[0] = spec.size[1] = 1000;
    spec.part_available[0][0] = spec.part_available[1][0] = 1;
    spec.value_fn = [](int, uint64_t) { return 0; };
    return spec;
}

// The code every registered class answers through value_code.
int kit_code = 0;
int value_code(int, uint64_t) { return kit_code; }

// A win in n (n > 0) or a loss with the opponent mating with its n-th move.
int win_code(int n) { return 32767 - n; }
int loss_code(int n) { return -32766 + n; }

int32_t king_entry(int kit_sq) { return static_cast<int32_t>((static_cast<uint32_t>(kit_sq) << 16) | 0xfffa); }
int32_t piece_entry(int kit_sq, int type) {
    return static_cast<int32_t>((static_cast<uint32_t>(kit_sq) << 16) | static_cast<uint32_t>(0x10000 - type));
}

class EgtbGlue : public ::testing::Test {
protected:
    void SetUp() override {
        reset_search_state();
        tb_mem_clear();
        tb_test_refuse_cache(0);
        kit_code = 0;
        egtb_cache_mb = 1;
        tables = make_temp_dir("egtb-empty");
        setenv("EGTB4VARNOTH", tables.c_str(), 1);
    }
    void TearDown() override {
        egtb_cache_alloc = saved_alloc;
        tb_test_refuse_cache(0);
        tb_mem_clear();
        setenv("EGTB4VARNOTH", tables.c_str(), 1);
        egtb_init();  // no classes: tables off, the cache freed
        unsetenv("EGTB4VARNOTH");
        egtb_enabled = 0;
        egtb_exact_mode = 0;
        set_egtb_kp_probe(nullptr);
        egtb_cache_mb = 0;
        set_release(REL_158);
        std::filesystem::remove_all(tables);
    }
    // Registers the classes and starts the tables as main does.
    int start(const std::vector<tb_mem_class>& classes) {
        for (const tb_mem_class& c : classes) EXPECT_NE(tb_mem_add_class(c), 0);
        return egtb_init();
    }

    std::string tables;
    scoped_log_dir logs;
    void* (*saved_alloc)(uint64_t) = egtb_cache_alloc;
};

// ---- start-up ---------------------------------------------------------------------

TEST_F(EgtbGlue, MissingVariableWritesBothTextsAndLeavesTablesOff) {
    unsetenv("EGTB4VARNOTH");
    tb_mem_add_class(mem_class("KRKP"));
    testing::internal::CaptureStderr();
    EXPECT_EQ(egtb_init(), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string("\n") + ENV_MISSING);
    EXPECT_EQ(logged_traces(logs.path()), std::vector<std::string>{ENV_MISSING});
    EXPECT_EQ(egtb_enabled, 0);
    EXPECT_EQ(egtb_cache, nullptr);
}

TEST_F(EgtbGlue, ThreeMenTablesAloneAreNoTables) {
    kit_code = win_code(3);
    tb_mem_class krk = mem_class("KRK");
    krk.value_fn = value_code;
    EXPECT_EQ(start({krk}), 0);
    EXPECT_EQ(egtb_enabled, 0);
    EXPECT_EQ(egtb_max_men, 0);
    EXPECT_EQ(egtb_cache, nullptr);
    ASSERT_TRUE(search_root("4k3/8/8/8/8/8/3n4/R3K3 w - - 0 1", {"e1d2"}));
    int score = 0;
    EXPECT_EQ(egtb_probe_search(score, 1, -100, 100), 0);
    EXPECT_EQ(stats.egtb_tries, 0u);
    EXPECT_EQ(tb_mem_probe_calls(), 0);
}

TEST_F(EgtbGlue, TablesOnWithTheMenCountAtMostWhatTheListsHold) {
    EXPECT_EQ(start({mem_class("KRK"), mem_class("KRKP")}), 4);
    EXPECT_EQ(egtb_enabled, 1);
    EXPECT_EQ(egtb_max_men, 4);
    EXPECT_NE(egtb_cache, nullptr);
    // Seven men found: the lists hold six, so six it is.
    EXPECT_EQ(start({mem_class("KQRRKPP")}), EGTB_LIST_MEN);
    EXPECT_EQ(egtb_max_men, EGTB_LIST_MEN);
    ASSERT_TRUE(search_root("4k3/1p1p4/8/8/8/8/3n4/QRR1K3 w - - 0 1", {"e1d2"}));
    int score = 0;
    EXPECT_EQ(egtb_probe_search(score, 1, -100, 100), 0);
    EXPECT_EQ(stats.egtb_tries, 0u);
}

TEST_F(EgtbGlue, RefusedOrFailedCacheIsFreedAndLeavesTablesOff) {
    EXPECT_EQ(egtb_cache_bytes(1), 1ull << 20);
    EXPECT_EQ(egtb_cache_bytes(2048), 1ull << 31);  // past an int
    EXPECT_EQ(egtb_cache_bytes(INT_MAX), static_cast<uint64_t>(INT_MAX) << 20);

    // The refused buffer is freed (a leak would fail the sanitizer build).
    static bool allocated = false;
    egtb_cache_alloc = [](uint64_t bytes) {
        allocated = true;
        return std::malloc(static_cast<size_t>(bytes));
    };
    tb_test_refuse_cache(1);
    EXPECT_EQ(start({mem_class("KRKP")}), 0);
    EXPECT_TRUE(allocated);
    EXPECT_EQ(egtb_cache, nullptr);
    EXPECT_EQ(egtb_enabled, 0);
    EXPECT_EQ(egtb_max_men, 0);

    tb_test_refuse_cache(0);
    egtb_cache_alloc = [](uint64_t) -> void* { return nullptr; };
    EXPECT_EQ(egtb_init(), 0);
    EXPECT_EQ(egtb_enabled, 0);

#ifndef VARNOTH_SANITIZED
    // The real allocation of the largest size the option takes fails.
    egtb_cache_alloc = saved_alloc;
    egtb_cache_mb = INT_MAX;
    EXPECT_EQ(egtb_init(), 0);
    EXPECT_EQ(egtb_enabled, 0);
#endif
}

// ---- gates and counters -------------------------------------------------------------

TEST_F(EgtbGlue, GatesComeBeforeTheCountedTry) {
    tb_mem_class krk = mem_class("KRK");
    krk.value_fn = value_code;
    ASSERT_EQ(start({krk, mem_class("KRKP")}), 4);
    kit_code = win_code(5);
    egtb_exact_mode = 1;
    int score = 0;

    // Five men when the tables reach four: nothing counted.
    ASSERT_TRUE(search_root("4k3/8/2p5/8/8/5p2/3n4/R3K3 w - - 0 1", {"e1d2"}));
    EXPECT_EQ(egtb_probe_search(score, 1, -100, 100), 0);
    EXPECT_EQ(stats.egtb_tries, 0u);

    ASSERT_TRUE(search_root("4k3/8/8/8/8/8/3n4/R3K3 w - - 0 1", {"e1d2"}));
    ctl_stopnow = 1;
    EXPECT_EQ(egtb_probe_search(score, 1, -100, 100), 0);
    ctl_stopnow = 0;
    ctl_time_elapsed = 1;
    EXPECT_EQ(egtb_probe_search(score, 1, -100, 100), 0);
    ctl_time_elapsed = 0;
    EXPECT_EQ(stats.egtb_tries, 0u);

    // Not forced: the move that led here must capture, and outside exact
    // mode the ply must lie below the iteration's depth.
    ASSERT_TRUE(search_root("4k3/8/8/8/8/8/8/R3K3 w - - 0 1", {"e1d2"}));
    egtb_exact_mode = 0;
    EXPECT_EQ(egtb_probe_search(score, 0, -100, 100), 0);
    ASSERT_TRUE(search_root("4k3/8/8/8/8/8/3n4/R3K3 w - - 0 1", {"e1d2"}));
    iter_depth = 2;
    EXPECT_EQ(egtb_probe_search(score, 0, -100, 100), 0);
    EXPECT_EQ(stats.egtb_tries, 0u);

    egtb_exact_mode = 1;
    EXPECT_EQ(egtb_probe_search(score, 0, -100, 100), 1);
    EXPECT_EQ(stats.egtb_tries, 1u);
    EXPECT_EQ(stats.egtb_probes, 1u);
    EXPECT_EQ(stats.egtb_exact, 1u);
    EXPECT_EQ(stats.egtb_search, 0u);

    // A class the kit does not know: tried, not probed.
    ASSERT_TRUE(search_root("4k3/8/8/8/8/8/3n4/B3K3 w - - 0 1", {"e1d2"}));
    EXPECT_EQ(egtb_probe_search(score, 1, -100, 100), 0);
    EXPECT_EQ(stats.egtb_tries, 2u);
    EXPECT_EQ(stats.egtb_probes, 1u);
}

// ---- lists ------------------------------------------------------------------------

TEST_F(EgtbGlue, BoardListsKingFirstThenTypesHighestSquareFirst) {
    // Engine squares: a8 = 0; kit squares: a1 = 0.
    SET_FEN("4k3/8/8/2n5/8/8/P1P5/R3K2R w - - 0 1");
    tb_lists_board();
    const std::vector<int32_t> white = {king_entry(4), piece_entry(10, 1), piece_entry(8, 1),
                                        piece_entry(7, 4), piece_entry(0, 4), -1};
    const std::vector<int32_t> black = {king_entry(60), piece_entry(34, 2), -1};
    EXPECT_EQ(std::vector<int32_t>(tb_piece_list[WHT], tb_piece_list[WHT] + white.size()), white);
    EXPECT_EQ(std::vector<int32_t>(tb_piece_list[BLK], tb_piece_list[BLK] + black.size()), black);
    const int counts[10] = {2, 0, 0, 2, 0, 0, 1, 0, 0, 0};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(egtb_counts[i], counts[i]) << i;

    int32_t kp[2][EGTB_LIST_SIZE];
    int kp_counts[10];
    tb_lists_kp(kp, kp_counts, 1ull << sq("g1"), 1ull << sq("b8"), 1ull << sq("c4"), 1ull << sq("f6"));
    EXPECT_EQ(kp[WHT][0], king_entry(6));
    EXPECT_EQ(kp[WHT][1], piece_entry(26, 1));
    EXPECT_EQ(kp[WHT][2], -1);
    EXPECT_EQ(kp[BLK][0], king_entry(57));
    EXPECT_EQ(kp[BLK][1], piece_entry(45, 1));
    EXPECT_EQ(kp_counts[0], 1);
    EXPECT_EQ(kp_counts[5], 1);
}

TEST_F(EgtbGlue, TakePieceStopsAtTheEndMark) {
    // The end mark's low half is the pawn's code; what lies past it is
    // never read or cleared.
    int32_t list[5] = {king_entry(4), piece_entry(0, 4), -1, piece_entry(9, 1), 0x7fff};
    EXPECT_EQ(tb_take_piece(list, 1), 0);
    EXPECT_EQ(list[2], -1);
    EXPECT_EQ(list[3], piece_entry(9, 1));
    EXPECT_EQ(tb_take_piece(list, 4), 0);
    EXPECT_EQ(list[1], 0);
    EXPECT_EQ(tb_take_piece(list, 4), 0);  // taken once only
    EXPECT_EQ(tb_take_king(list), 4);
    EXPECT_EQ(list[0], 0);
    EXPECT_EQ(int_abs(-7), 7);
    EXPECT_EQ(int_abs(7), 7);
}

// ---- class, side and en passant --------------------------------------------------

TEST_F(EgtbGlue, ColourSwappedClassPutsBlacksListFirst) {
    tb_mem_class krk = mem_class("KRK");
    krk.value_fn = value_code;
    ASSERT_EQ(start({krk, mem_class("KRKP")}), 4);
    kit_code = loss_code(7);
    SET_FEN("8/8/8/8/3k4/8/6r1/K7 w - - 0 1");  // Black holds the rook: White to move loses
    int d = 0;
    ASSERT_EQ(egtb_probe(d, EGTB_EXAMINE), -1);
    ASSERT_EQ(egtb_probe(d, EGTB_LOOKUP), 1);
    EXPECT_EQ(d, -8);
    const tb_mem_call* call = tb_mem_last_call();
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(call->first, tb_piece_list[BLK]);
    EXPECT_EQ(call->second, tb_piece_list[WHT]);
    EXPECT_EQ(call->side, 1);
    EXPECT_EQ(call->invert, 1);
    EXPECT_EQ(call->ep, TB_NO_EP);
    // Kit squares d4 27, a1 0, g2 14, seen mirrored.
    EXPECT_EQ(std::vector<int>(call->squares, call->squares + call->men), (std::vector<int>{27 ^ 56, 0 ^ 56, 14 ^ 56}));

    SET_FEN("8/8/8/8/3k4/8/6R1/K7 b - - 0 1");
    ASSERT_EQ(egtb_probe(d, EGTB_EXAMINE), -1);
    ASSERT_EQ(egtb_probe(d, EGTB_LOOKUP), 1);
    call = tb_mem_last_call();
    EXPECT_EQ(call->first, tb_piece_list[WHT]);
    EXPECT_EQ(call->side, 1);
    EXPECT_EQ(call->invert, 0);
}

TEST_F(EgtbGlue, EnPassantSquareOnlyForALegalCaptureOutOfCheck) {
    ASSERT_EQ(start({mem_class("KPKP"), mem_class("KRPKP")}), 5);
    const struct {
        const char* what;
        const char* fen;
        const char* move;
        int ep;
    } cases[] = {
        {"legal capture", "4k3/8/8/8/3p4/8/4P3/4K3 w - - 0 1", "e2e4", 20},
        {"single step", "4k3/8/8/8/8/3p4/4P3/4K3 w - - 0 1", "e2e3", TB_NO_EP},
        {"no pawn beside", "4k3/8/8/8/2p5/8/4P3/4K3 w - - 0 1", "e2e4", TB_NO_EP},
        {"capture opens the rank", "8/8/8/8/k2p3R/8/4P3/4K3 w - - 0 1", "e2e4", TB_NO_EP},
        {"checked by the pushed pawn", "8/8/8/5k2/3p4/8/4P3/4K3 w - - 0 1", "e2e4", TB_NO_EP},
        {"Black's push", "4k3/3p4/8/4P3/8/8/8/4K3 b - - 0 1", "d7d5", 43},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(search_root(c.fen, {c.move}));
        const int ply = pos.ply;
        int d = 0;
        ASSERT_EQ(egtb_probe(d, EGTB_EXAMINE), -1);
        ASSERT_EQ(egtb_probe(d, EGTB_LOOKUP), 1);
        EXPECT_EQ(tb_mem_last_call()->ep, c.ep);
        // What the search for the legal capture used is cleared again.
        if (!(pos.flags & F_Pawn2)) continue;
        EXPECT_EQ(pos.movlist[ply].ncp_cnt, 0);
        EXPECT_EQ(pos.movlist[ply].ncp_next, 0);
        EXPECT_EQ(pos.incheck[ply], 0u);
        EXPECT_EQ(pos.btbat[ply].done, 0);
    }
}

TEST_F(EgtbGlue, PartsOfSplitAndSharedTables) {
    const uint64_t two_g = 1ull << 31;
    const struct {
        const char* what;
        int flags;
        uint64_t size;
        int side0_part, side1_part;  // the one marker set (-1 none)
        int expected;
    } cases[] = {
        {"one part", 0, 1000, -1, 0, -1},
        {"split above 2^31: the second part", TB_FLAG_SPLIT, two_g + 5, -1, 1, -1},
        {"split above 2^31: the third part is not one of them", TB_FLAG_SPLIT, two_g + 5, -1, 2, 0},
        {"two-byte entries double the size", TB_FLAG_SPLIT | TB_FLAG_TWO_BYTE, two_g / 2 + 1, -1, 1, -1},
        {"one-byte entries of that size", TB_FLAG_SPLIT, two_g / 2 + 1, -1, 1, 0},
        {"one set serves both sides", TB_FLAG_ONE_SET, 1000, 0, -1, -1},
        {"without the flag each side has its own", 0, 1000, 0, -1, 0},
        {"missing part", 0, 1000, -1, -1, 0},
        {"more parts than markers", TB_FLAG_SPLIT, 100 * two_g, -1, TB_MAX_PARTS - 1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        tb_mem_clear();
        tb_mem_class krpkp = mem_class("KRPKP");
        krpkp.flags = c.flags;
        krpkp.size[0] = krpkp.size[1] = c.size;
        krpkp.part_available[0][0] = krpkp.part_available[1][0] = 0;
        if (c.side0_part >= 0) krpkp.part_available[0][c.side0_part] = 1;
        if (c.side1_part >= 0) krpkp.part_available[1][c.side1_part] = 1;
        ASSERT_NE(tb_mem_add_class(krpkp), 0);
        tb_init(tables.c_str());
        SET_FEN("4k3/3p4/8/8/8/8/4P3/R3K3 b - - 0 1");  // side 1 of the table to move
        int d = 0;
        EXPECT_EQ(egtb_probe(d, EGTB_EXAMINE), c.expected);
    }
}

// ---- scores -------------------------------------------------------------------------

TEST_F(EgtbGlue, ExactModeScoresByDistanceAlone) {
    tb_mem_class krk = mem_class("KRK");
    krk.value_fn = value_code;
    ASSERT_EQ(start({krk, mem_class("KRKP")}), 4);
    ASSERT_TRUE(search_root("4k3/8/8/8/8/8/3n4/R3K3 w - - 0 1", {"e1d2", "e8d8"}));
    ASSERT_EQ(pos.ply, 3);
    egtb_exact_mode = 1;
    const struct {
        int code;
        int score;
    } cases[] = {{win_code(10), 31977}, {loss_code(9), -31977}, {0, 0}, {win_code(1), 31995}, {loss_code(0), -31995}};
    for (const auto& c : cases) {
        kit_code = c.code;
        int score = 1;
        ASSERT_EQ(egtb_probe_search(score, 1, -100, 100), 1) << c.code;
        EXPECT_EQ(score, c.score) << c.code;
    }
    kit_code = TB_CODE_NONE;
    int score = 0;
    EXPECT_EQ(egtb_probe_search(score, 1, -100, 100), 0);
    EXPECT_EQ(stats.egtb_exact, 6u);
    EXPECT_EQ(stats.egtb_search, 0u);
}

TEST(EgtbScores, VerifiedValueMovedByTheDistance) {
    const struct {
        release_t rel;
        int v, d, ply, score;
    } cases[] = {
        {REL_158, 150, 1, 3, 751},     // 150 + 601.6
        {REL_158, 150, -30, 3, -235},  // 150 - 385.518...
        {REL_158, -150, 30, 3, 235},
        {REL_158, 0, 25, 3, 400},
        {REL_158, 0, 55, 3, 213},
        {REL_158, 0, 56, 3, 213},  // flat from 55 on
        {REL_158, 0, 120, 3, 213},
        {REL_158, 600, 0, 4, 104},  // a draw pulls toward 0
        {REL_158, -600, 0, 4, -104},
        {REL_158, 3, 0, 4, 3},
        {REL_158, -5, 0, 4, -4},
        {REL_158, 0, 0, 4, 0},
        {REL_147, 150, 1, 3, 5370},  // 150 + 5220
        {REL_147, 150, -30, 3, 149},  // the bare bell factor
        {REL_147, 0, 26, 3, 0},
    };
    for (const auto& c : cases) {
        set_release(c.rel);
        EXPECT_EQ(egtb_verified_score(c.v, c.d, c.ply), c.score) << c.rel << " v " << c.v << " d " << c.d;
    }
    set_release(REL_158);
    EXPECT_EQ(egtb_exact_score(10, 3), 31977);
    EXPECT_EQ(egtb_exact_score(-10, 3), -31977);
}

TEST_F(EgtbGlue, VerificationValueOnTheWidenedWindowsEdgeGivesNoScore) {
    tb_mem_class krk = mem_class("KRK");
    krk.value_fn = value_code;
    ASSERT_EQ(start({krk, mem_class("KRKP")}), 4);
    kit_code = loss_code(4);  // Black to move, mated with White's 4th move
    ASSERT_TRUE(search_root("4k3/8/8/8/8/8/3n4/R3K3 w - - 0 1", {"e1d2"}));
    set_iteration(6);
    const int depth = iter_depth - pos.ply;
    const int whole = egtb_verify_search(-32000, 32000, depth);
    const int v = egtb_verify_search(whole - 700, whole + 700, depth);
    ASSERT_GT(v, whole - 700);
    ASSERT_LT(v, whole + 700);

    int score = 0;
    EXPECT_EQ(egtb_probe_search(score, 0, whole - 100, whole + 100), 1);
    EXPECT_EQ(score, egtb_verified_score(v, -5, pos.ply));
    // Fail-hard: a window wholly above or below the value returns its edge.
    EXPECT_EQ(egtb_probe_search(score, 0, whole + 650, whole + 700), 0);
    EXPECT_EQ(egtb_probe_search(score, 0, whole - 700, whole - 650), 0);
    EXPECT_EQ(stats.egtb_search, 3u);
    EXPECT_EQ(tb_mem_probe_calls(), 1);  // the tables are read after a value inside only
    // The window grows by 600 on each side: a value 600 beyond the probe's
    // window lies on the widened edge, one 599 beyond it inside.
    EXPECT_EQ(egtb_probe_search(score, 0, whole + 600, whole + 700), 0);
    EXPECT_EQ(egtb_probe_search(score, 0, whole - 700, whole - 600), 0);
    EXPECT_EQ(egtb_probe_search(score, 0, whole + 599, whole + 700), 1);
    EXPECT_EQ(egtb_probe_search(score, 0, whole - 700, whole - 599), 1);
    EXPECT_EQ(tb_mem_probe_calls(), 3);
}

// ---- the evaluation's probe ---------------------------------------------------------

TEST_F(EgtbGlue, EvaluationProbeKeepsTheBoardProbesState) {
    tb_mem_class krk = mem_class("KRK");
    krk.value_fn = value_code;
    tb_mem_class kpkp = mem_class("KPKP");
    kpkp.value_fn = [](int side, uint64_t) { return side == 0 ? win_code(9) : loss_code(3); };
    ASSERT_EQ(start({krk, kpkp}), 4);
    kit_code = win_code(2);

    SET_FEN("8/8/8/8/3k4/8/6R1/K7 w - - 0 1");
    int d = 0;
    ASSERT_EQ(egtb_probe(d, EGTB_EXAMINE), -1);
    // The evaluation probes in between (Black to move in its position).
    int kp = 0;
    ASSERT_EQ(egtb_probe_eval(&kp, BLK, 1ull << sq("e1"), 1ull << sq("e8"), 1ull << sq("e2"), 1ull << sq("d7"), 1), 1);
    EXPECT_EQ(kp, -4);
    EXPECT_EQ(tb_mem_last_call()->ep, TB_NO_EP);
    ASSERT_EQ(egtb_probe(d, EGTB_LOOKUP), 1);
    EXPECT_EQ(d, 2);
    const tb_mem_call* call = tb_mem_last_call();
    EXPECT_EQ(call->first, tb_piece_list[WHT]);
    EXPECT_EQ(call->side, 0);
    EXPECT_EQ(std::vector<int>(call->squares, call->squares + call->men), (std::vector<int>{0, 27, 14}));

    // Release 1.47 has no evaluation-side probe.
    set_release(REL_147);
    ASSERT_EQ(start({}), 4);
    EXPECT_EQ(egtb_probe_eval(&kp, BLK, 1ull << sq("e1"), 1ull << sq("e8"), 1ull << sq("e2"), 1ull << sq("d7"), 1), 0);
}

}  // namespace

}  // namespace test_egtb_probe
