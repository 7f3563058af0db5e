// Boards packed with pieces, which "load" and edit mode accept though no
// game reaches them: a single quiescence tree there runs for minutes
// without returning to a search node, and in check it meets its ply limit
// at node after node. The move still ends at the hard limit ("st 1": three
// seconds), commands still stop the search, and the ply limit's warning
// stands in err.1 once a move, with the count of its repeats.

#include <regex>
#include <string>
#include <vector>

#include "platform/threads.h"
#include "tests/game/err_log.h"
#include "tests/sessions/session.h"

namespace test_packed_board_sessions {

namespace {

const char* const PACKED[] = {
    "8/8/qrrbbnnk/qqqqqqqq/QQQQQQQQ/QRRBBNNK/8/8 w - - 0 1",
    "qqqqqqqk/qqrrrrrr/rrrrbbbb/bbbbbbnn/BBBBBBNN/RRRRBBBB/QQRRRRRR/QQQQQQQK w - - 0 1",
};
// The second board meets the ply limit so often that the warning comes
// again and again within the move, even in the sanitized builds.
const char* const FLOODING = PACKED[1];

const std::string WARNING = "Warning: Quiescence() - przekroczenie glebokosci.\n";

// Far beyond the hard limit, and what the move took before the mend was
// unbounded.
constexpr int MOVE_WAIT_MS = 60000;

// "st 1" (or `st`) in console mode, then the board loaded: the engine
// thinks at once.
void think_on(engine_session& s, const char* fen, const char* st = "st 1") {
    for (const char* line : {st, "new", "force"}) s.send(line);
    s.send(std::string("load FEN:") + fen);
}

// err.1 holds the warning once at most and then, when it came again, one
// line with the count of its repeats; nothing else. `count_line`: that line
// must be there. No system call failed: neither names a system reason.
void expect_bounded_warnings(const engine_session& s, bool count_line) {
    const std::vector<std::string> traces = logged_traces(s.dir());
    ASSERT_LE(traces.size(), 2u) << s.log("err.1").substr(0, 1000);
    EXPECT_EQ(count_in(s.log("err.1"), "-- perror():  -- "), static_cast<int>(traces.size())) << s.log("err.1");
    if (count_line) {
        EXPECT_EQ(traces.size(), 2u);
    }
    if (!traces.empty()) {
        EXPECT_EQ(traces[0], WARNING);
    }
    if (traces.size() == 2) {
        static const std::regex count("Repeated [1-9][0-9]* more times: ");
        std::smatch m;
        ASSERT_TRUE(std::regex_search(traces[1], m, count, std::regex_constants::match_continuous)) << traces[1];
        EXPECT_EQ(m.suffix().str(), WARNING);
    }
}

// stdout.1 ends on the move's report, whose last line gives a score, not
// the stop value.
void expect_score_logged(const engine_session& s) {
    const std::string out = s.log("stdout.1");
    static const std::regex score("\nScore : (-?[0-9]+)\n");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(out, m, score)) << out.substr(out.size() > 2000 ? out.size() - 2000 : 0);
    EXPECT_EQ(out.find("Score : 32767"), std::string::npos);
    EXPECT_EQ(out.find("Score : -32767"), std::string::npos);
}

}  // namespace

TEST(PackedBoardSession, HardLimitEndsTheMove) {
    for (const char* fen : PACKED) {
        SCOPED_TRACE(fen);
        engine_session s(VARNOTH_BIN);
        ASSERT_TRUE(s.started());
        think_on(s, fen);
        EXPECT_TRUE(s.expect_line("move [a-h][1-8][a-h][1-8]", MOVE_WAIT_MS));
        EXPECT_TRUE(s.expect_in_log("flow.1", "       ctl_time_elapsed\n"));
        expect_bounded_warnings(s, fen == FLOODING);
        // No root move was scored: the one-ply choice went out, and the
        // move's report gives its score, not the stopped search's.
        EXPECT_EQ(s.log("flow.1").find("zapisano PV"), std::string::npos);
        expect_score_logged(s);
        s.close_input();
        EXPECT_EQ(s.wait_exit(5000), 0);
    }
}

// Once the first iteration has started (its line is out and the engine
// has been silent a while), "force", "quit" and the end of the input each
// end the search: force leaves the engine idle without a move, the other
// two end it.
TEST(PackedBoardSession, CommandsStopTheSearch) {
    enum ending { FORCE, QUIT, END_OF_INPUT };
    for (ending e : {FORCE, QUIT, END_OF_INPUT}) {
        SCOPED_TRACE(e);
        engine_session s(VARNOTH_BIN);
        ASSERT_TRUE(s.started());
        think_on(s, FLOODING);
        ASSERT_TRUE(s.expect_line("==> New iteration.*"));
        ASSERT_TRUE(s.expect_no_line(300));
        if (e == FORCE) {
            s.send("force");
            s.send("hint");
            EXPECT_TRUE(s.expect_line("telluser .*"));
            EXPECT_NE(s.log("flow.1").find("       wyjscie do glownej petli\n"), std::string::npos);
            EXPECT_EQ(s.log("flow.1").find("zakonczony thinking"), std::string::npos);
            s.close_input();
        } else if (e == QUIT) {
            s.send("quit");
        } else {
            s.close_input();
        }
        EXPECT_EQ(s.wait_exit(SESSION_LINE_MS), 0);
        EXPECT_EQ(s.error_output(), "");
        expect_bounded_warnings(s, false);
    }
}

// "quit" while the search meets the ply limit again and again, long before
// the move's end: the count of the repeats stands in err.1 after the
// warning, as at the end of a move.
TEST(PackedBoardSession, QuitCountsTheRepeatedWarnings) {
    engine_session s(VARNOTH_BIN);
    ASSERT_TRUE(s.started());
    think_on(s, FLOODING, "st 60");
    ASSERT_TRUE(s.expect_in_log("err.1", WARNING));
    // The warning comes again meanwhile.
    sleep_ms(1000);
    s.send("quit");
    EXPECT_EQ(s.wait_exit(SESSION_LINE_MS), 0);
    EXPECT_EQ(s.log("flow.1").find("zakonczony thinking"), std::string::npos);
    expect_bounded_warnings(s, true);
}

}  // namespace test_packed_board_sessions
