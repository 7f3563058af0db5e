// The engine with its tables on (started as main starts it, from the
// fixture's folder): from the longest wins of KRK and KQK it mates in the
// tables' number of moves against the tables' longest defence, each move
// from its real root search, the first root score that of the mate by the
// ply-3 probe; in both colours. Defending, it holds out as long as the
// tables' longest defence. Files that disagree with their class are
// refused and the engine searches on without them.

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "board/move.h"
#include "board/position.h"
#include "eval/egtb_eval.h"
#include "game/command_line.h"
#include "game/egtb_init.h"
#include "platform/tb_files.h"
#include "platform/tb_kit.h"
#include "search/pv_table.h"
#include "search/search_control.h"
#include "search/search_stats.h"
#include "tests/search/search_nodes.h"
#include "tests/support.h"
#include "tests/tablebase/tb_fixture.h"
#include "tests/search/tb_lists.h"
#include "tests/temp_files.h"

namespace {

class TablebasePlay : public ::testing::Test {
protected:
    void SetUp() override {
        reset_search_state();
        ctl_xboard = 1;  // no "New iteration" lines
        egtb_cache_mb = 4;
    }
    void TearDown() override {
        ctl_xboard = 0;
        egtb_enabled = 0;
        egtb_cache_mb = 0;
        unsetenv("EGTB4VARNOTH");
    }
    // The tables of `dir` on, as main starts them: the men count.
    int start_tables(const std::string& dir) {
        setenv("EGTB4VARNOTH", dir.c_str(), 1);
        return egtb_init();
    }
    scoped_log_dir logs;
};

int distance_here() {
    int d = 12345;
    EXPECT_TRUE(tb_test_distance(&d)) << pos_fen();
    return d;
}

// The engine's move in pos as the per-move driver gets it: the first
// iteration (its mate score ends the deepening). The root score goes to
// `score`.
uint32_t engine_move(const std::string& fen, int* score) {
    EXPECT_TRUE(search_root(fen.c_str()));
    *score = deepen(FIRST_DEPTH);
    return static_cast<uint32_t>(pv[1][0]);
}

}  // namespace

TEST_F(TablebasePlay, FastestMateAgainstTheLongestDefence) {
    ASSERT_EQ(start_tables(VARNOTH_TB_FIXTURE_DIR), 4);
    const struct {
        const char* name;
        const char* fen;
        int moves;
    } endings[] = {
        {"KRK", "8/8/8/8/8/2k5/1R6/K7 w - - 0 1", 16},
        {"KQK", "8/8/8/5k2/8/8/1Q6/K7 w - - 0 1", 10},
    };
    for (const auto& e : endings) {
        for (bool flipped : {false, true}) {
            SCOPED_TRACE(std::string(e.name) + (flipped ? ", colours exchanged" : ""));
            std::string fen = flipped ? colour_flipped(e.fen) : std::string(e.fen);
            int played = 0;
            for (int left = e.moves; left >= 1; --left) {
                SCOPED_TRACE("mate in " + std::to_string(left) + " from " + fen);
                ASSERT_TRUE(search_root(fen.c_str()));
                ASSERT_EQ(distance_here(), left);
                int score = 0;
                const uint32_t m = engine_move(fen, &score);
                // A mate score (the driver's deepening ends on it): the
                // ply-3 probe's 32000 - 2(N - 1) - 3 for a mate in N, the
                // search's own for the mate at ply 2.
                EXPECT_EQ(score, left > 1 ? 31999 - 2 * left : 31996);
                make_tab[mv_kind(m)](m);
                ++played;
                if (left == 1) {
                    EXPECT_TRUE(tb_is_checkmate());
                    break;
                }
                ASSERT_EQ(distance_here(), -left) << "the engine's move lost time";
                // The engine defends as long as the tables do.
                const uint32_t longest = tb_longest_defence();
                ASSERT_NE(longest, 0u);
                fen = pos_fen();
                int defender_score = 0;
                const uint32_t defence = engine_move(fen, &defender_score);
                make_tab[mv_kind(defence)](defence);
                const int after_engine = distance_here();
                unmake_tab[mv_kind(defence)]();
                make_tab[mv_kind(longest)](longest);
                EXPECT_EQ(after_engine, distance_here()) << "the engine's defence shortened the game";
                fen = pos_fen();
            }
            EXPECT_EQ(played, e.moves);
        }
    }
    EXPECT_GT(stats.egtb_exact, 0u);
}

TEST_F(TablebasePlay, FilesThatDisagreeAreRefusedAndTheSearchGoesOnWithoutThem) {
    const std::string dir = make_temp_dir("tb-broken");
    ASSERT_FALSE(dir.empty());
    namespace fs = std::filesystem;
    const fs::path fixture(VARNOTH_TB_FIXTURE_DIR);
    // KBNK as generated: four men, so the tables go on.
    for (const char* name : {"kbnk.w.vtb", "kbnk.b.vtb"}) fs::copy_file(fixture / name, fs::path(dir) / name);
    // KRK: one byte of the entries changed, and the other side cut short.
    std::string krk = read_file((fixture / "krk.w.vtb").string());
    ASSERT_GT(krk.size(), 1000u);
    krk[900] = static_cast<char>(krk[900] ^ 0x40);
    std::ofstream(dir + "/krk.w.vtb", std::ios::binary) << krk;
    const std::string krk_b = read_file((fixture / "krk.b.vtb").string());
    std::ofstream(dir + "/krk.b.vtb", std::ios::binary) << krk_b.substr(0, krk_b.size() - 1);
    // KQK: the files of another class and of the other side under its names.
    fs::copy_file(fixture / "krk.w.vtb", fs::path(dir) / "kqk.w.vtb");
    fs::copy_file(fixture / "kqk.w.vtb", fs::path(dir) / "kqk.b.vtb");

    ASSERT_EQ(start_tables(dir), 4);
    EXPECT_EQ(egtb_enabled, 1);
    for (const char* fen : {"8/8/8/8/8/2k5/1R6/K7 w - - 0 1", "8/8/8/5k2/8/8/1Q6/K7 w - - 0 1"}) {
        SCOPED_TRACE(fen);
        int score = 0;
        const uint32_t m = engine_move(fen, &score);
        EXPECT_NE(m, 0u);
        EXPECT_LT(score, 31800);  // no table's mate score
        EXPECT_GT(score, 0);
        EXPECT_EQ(stats.egtb_probes, 0u);
        EXPECT_GT(stats.egtb_tries, 0u);
    }
    // The class with good files still answers.
    int score = 0;
    engine_move("8/8/8/8/3k4/8/8/KBN5 w - - 0 1", &score);
    EXPECT_GT(stats.egtb_probes, 0u);
    EXPECT_GE(score, 31800);

    // Only refused files: no tables at all.
    fs::remove(fs::path(dir) / "kbnk.w.vtb");
    fs::remove(fs::path(dir) / "kbnk.b.vtb");
    EXPECT_EQ(start_tables(dir), 0);
    EXPECT_EQ(egtb_enabled, 0);
    fs::remove_all(dir);
}
