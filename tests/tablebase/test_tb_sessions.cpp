// The program with "-egtb" and the fixture's tables in EGTB4VARNOTH, in
// xboard mode without a clock: it mates from KQK's longest win in the
// tables' ten moves against the tables' longest defence; with files that
// disagree with their class it starts without tables and plays on; a named
// pipe in the place of a table file is passed over.

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>

#include "board/move.h"
#include "board/move_notation.h"
#include "board/position.h"
#include "tests/search/search_nodes.h"
#include "tests/search/tb_lists.h"
#include "tests/sessions/session.h"
#include "tests/support.h"
#include "tests/tablebase/tb_fixture.h"
#include "tests/temp_files.h"

namespace {

const char SKIPPED[] =
    "\n====> EGTB usage skipped! TB files not found, or at least 4 piece tables weren't found. \n";

// The position set up the way xboard does for White to move.
void set_up(engine_session& s, std::initializer_list<const char*> white, std::initializer_list<const char*> black) {
    for (const char* line : {"xboard", "new", "force", "edit", "#"}) s.send(line);
    for (const char* piece : white) s.send(piece);
    s.send("c");
    for (const char* piece : black) s.send(piece);
    s.send(".");
}

// The engine's next "move" line, played on the test's own board.
::testing::AssertionResult take_engine_move(engine_session& s) {
    std::string line;
    ::testing::AssertionResult got = s.expect_line("move [a-h][1-8][a-h][1-8]", SESSION_LINE_MS, &line);
    if (!got) return got;
    const uint32_t m = legal_move(line.c_str() + 5);
    if (m == 0) return ::testing::AssertionFailure() << line << " is not legal in " << pos_fen();
    make_tab[mv_kind(m)](m);
    return ::testing::AssertionSuccess();
}

class TablebaseSession : public ::testing::Test {
protected:
    void SetUp() override { init_test_tables(); }
    void TearDown() override { unsetenv("EGTB4VARNOTH"); }
};

}  // namespace

TEST_F(TablebaseSession, MatesFromTheLongestQueenWinInTenMoves) {
    // The test's board, which also works out the longest defence.
    ASSERT_EQ(tb_fixture_open(), 4);
    ASSERT_TRUE(search_root("8/8/8/5k2/8/8/1Q6/K7 w - - 0 1"));
    int d = 0;
    ASSERT_TRUE(tb_test_distance(&d));
    ASSERT_EQ(d, 10);

    setenv("EGTB4VARNOTH", VARNOTH_TB_FIXTURE_DIR, 1);
    engine_session s(VARNOTH_BIN, {"-egtb", "4"});
    ASSERT_TRUE(s.started());
    set_up(s, {"Ka1", "Qb2"}, {"Kf5"});
    s.send("go");
    int moves = 0;
    for (;;) {
        ASSERT_TRUE(take_engine_move(s)) << "after " << moves << " moves";
        ++moves;
        if (tb_is_checkmate()) break;
        ASSERT_LT(moves, 10);
        const uint32_t defence = tb_longest_defence();
        ASSERT_NE(defence, 0u);
        char text[16];
        move2coord(defence, text, sizeof text);
        make_tab[mv_kind(defence)](defence);
        s.send(text);
    }
    EXPECT_EQ(moves, 10);
    EXPECT_TRUE(s.expect_line("1-0 \\{White mates\\}"));
    // Every move came from the first iteration, ended by the tables' mate score.
    const std::string flow = s.log("flow.1");
    size_t mates = 0;
    for (size_t at = flow.find("zapisano PV  4 (mat)"); at != std::string::npos;
         at = flow.find("zapisano PV  4 (mat)", at + 1))
        ++mates;
    EXPECT_EQ(mates, 10u) << flow;
    EXPECT_EQ(flow.find("zapisano PV  5"), std::string::npos);
    s.close_input();
    EXPECT_EQ(s.wait_exit(5000), 0);
    EXPECT_EQ(s.error_output(), "");
}

TEST_F(TablebaseSession, RefusedFilesLeaveTablesOffAndTheEnginePlaysOn) {
    namespace fs = std::filesystem;
    const std::string dir = make_temp_dir("tb-refused");
    ASSERT_FALSE(dir.empty());
    const fs::path fixture(VARNOTH_TB_FIXTURE_DIR);
    // KBNK's files under KRK's names, and KBNK's own cut short.
    fs::copy_file(fixture / "kbnk.w.vtb", fs::path(dir) / "krk.w.vtb");
    fs::copy_file(fixture / "kbnk.b.vtb", fs::path(dir) / "krk.b.vtb");
    const std::string kbnk = read_file((fixture / "kbnk.w.vtb").string());
    std::ofstream(dir + "/kbnk.w.vtb", std::ios::binary) << kbnk.substr(0, kbnk.size() / 2);

    setenv("EGTB4VARNOTH", dir.c_str(), 1);
    engine_session s(VARNOTH_BIN, {"-egtb", "4"});
    ASSERT_TRUE(s.started());
    set_up(s, {"Kg6", "Ra1"}, {"Kh8"});
    s.send("go");
    EXPECT_TRUE(s.expect_line("move a1a8"));
    EXPECT_TRUE(s.expect_line("1-0 \\{White mates\\}"));
    s.close_input();
    EXPECT_EQ(s.wait_exit(5000), 0);
    EXPECT_EQ(s.error_output(), SKIPPED);
    fs::remove_all(dir);
}

// A named pipe nobody writes to, named like a table file, never opens for
// reading: start-up passes it over at once and uses the other tables.
TEST_F(TablebaseSession, APipeNamedLikeATableIsPassedOver) {
    namespace fs = std::filesystem;
    const std::string dir = make_temp_dir("tb-fifo");
    ASSERT_FALSE(dir.empty());
    for (const char* name : {"kqk.b.vtb", "krk.w.vtb", "krk.b.vtb", "kbnk.w.vtb", "kbnk.b.vtb"})
        fs::copy_file(fs::path(VARNOTH_TB_FIXTURE_DIR) / name, fs::path(dir) / name);
    ASSERT_EQ(mkfifo((dir + "/kqk.w.vtb").c_str(), 0600), 0);

    setenv("EGTB4VARNOTH", dir.c_str(), 1);
    engine_session s(VARNOTH_BIN, {"-egtb", "4"});
    ASSERT_TRUE(s.started());
    set_up(s, {"Kg6", "Ra1"}, {"Kh8"});
    s.send("go");
    EXPECT_TRUE(s.expect_line("move a1a8"));
    EXPECT_TRUE(s.expect_line("1-0 \\{White mates\\}"));
    s.close_input();
    EXPECT_EQ(s.wait_exit(5000), 0);
    EXPECT_EQ(s.error_output(), "") << "the other tables are in use";
    struct stat st;
    ASSERT_EQ(stat((dir + "/kqk.w.vtb").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    fs::remove_all(dir);
}
