// Sessions through the real program for the time control: the lines that
// "level" and "time" leave in stdout.1 and the model's refit in flow.1.

#include <regex>
#include <string>
#include <vector>

#include "tests/sessions/session.h"

namespace test_time_sessions {

TEST(Session, TimeControlLogLines) {
    engine_session s(VARNOTH_BIN);
    ASSERT_TRUE(s.started());
    for (const char* line : {"xboard", "new", "level 40 5 0", "time 30000", "level 0 2 12", "time 12000", "level 0 5 0",
                             "time 30000", "time -150"})
        s.send(line);
    EXPECT_TRUE(s.expect_quiet());

    const std::string stdout_log = s.log("stdout.1", "@");
    const std::string expected_stdout =
        "@Xboard : level 40 5 0\n"
        "@Timing type 1: 5 minut na kazde 40 ruchow do wykonania\n"
        "@Xboard : time 30000\n"
        "@Liczba sekund na kolejny ruch: 10 40 0 0 "
        "@Xboard : level 0 2 12\n"
        "@Timing type 2: 2 minut na gre plus 12 sekund za kazdy wykonany ruch\n"
        "@Xboard : time 12000\n"
        "@Liczba sekund na kolejny ruch: 8 0 0 0 "
        "@Xboard : level 0 5 0\n"
        "@Timing type 3: 5 minut na cala gre\n"
        "@Xboard : time 30000\n"
        "@Liczba sekund na kolejny ruch: 10 0 0 0 "
        "@Xboard : time -150\n"
        "@Liczba sekund na kolejny ruch: 0 0 0 0 "
        "@Xboard : hint\n";
    EXPECT_NE(stdout_log.find(expected_stdout), std::string::npos) << stdout_log;

    // Right after "new" every "time" of the whole-game clock refits the model.
    const std::string flow_log = s.log("flow.1", "@");
    const std::string expected_flow =
        "@Parametry naliczania czasu wyznaczone\n"
        "M=24, c=0.04, p=0.78, q=7.06, w=8.68\n"
        "@Parametry naliczania czasu wyznaczone\n"
        "M=60, c=-0.00, p=-0.00, q=0.00, w=0.00\n";
    EXPECT_NE(flow_log.find(expected_flow), std::string::npos) << flow_log;

    s.close_input();
    EXPECT_EQ(s.wait_exit(2000), 0);
    EXPECT_EQ(s.error_output(), "");
}

// Two moves a period, so that each side's third move is the first of a
// new period. A "time" of 30000 comes while the engine waits for the
// opponent's move, after its first and its second move, as xboard sends it
// before that move; "force" then ends the wait, the opponent's move is
// played and a short "time" and "go" have the engine play its next move.
// White gets what Black gets: half the clock for its second move, the last
// of the period, and a boosted half for its third.
TEST(Session, TimeWhileWaitingBudgetsTheMoveToCome) {
    engine_session s(VARNOTH_BIN);
    ASSERT_TRUE(s.started());
    for (const char* line : {"xboard", "nopost", "easy"}) s.send(line);
    const struct {
        const char* side;
        std::vector<const char*> first;  // after "new" and the level: to the engine's first move
        const char* reply;               // the opponent's move after it, legal whatever it was
    } games[] = {
        {"White", {"time 60", "go"}, "g8f6"},
        {"Black", {"time 60", "e2e4"}, "g1f3"},
    };
    for (const auto& g : games) {
        SCOPED_TRACE(g.side);
        for (const char* line : {"new", "level 2 5 0"}) s.send(line);
        for (const char* line : g.first) s.send(line);
        ASSERT_TRUE(s.expect_line("move .*"));
        s.send("time 30000");
        s.send("force");
        ASSERT_TRUE(s.expect_quiet());
        for (const char* line : {g.reply, "time 60", "go"}) s.send(line);
        ASSERT_TRUE(s.expect_line("move .*"));
        s.send("time 30000");
        s.send("force");
        ASSERT_TRUE(s.expect_quiet());
    }

    // The budget in seconds, the level's moves and game_ply of every "time 30000".
    const std::string stdout_log = s.log("stdout.1", "@");
    const std::regex waited("@Xboard : time 30000\n@Liczba sekund na kolejny ruch: ([0-9]+ [0-9]+ [0-9]+) ");
    std::vector<std::string> budgets;
    for (std::sregex_iterator it(stdout_log.begin(), stdout_log.end(), waited), end; it != end; ++it)
        budgets.push_back((*it)[1]);
    const std::vector<std::string> expected = {"150 2 1", "202 2 3", "150 2 2", "202 2 4"};
    EXPECT_EQ(budgets, expected) << stdout_log;

    s.close_input();
    EXPECT_EQ(s.wait_exit(2000), 0);
    EXPECT_EQ(s.error_output(), "");
}

// xboard names the engine's colour around "time" as it pleases: to start an
// engine on White it sends "black", "time", "otim", "white", "go". Whatever
// the order, the move gets the clock's budget (1 s of 300 at 400 moves a
// period), runs past depth 4 (the hard limit reads the clock "time" gave,
// not an empty one) and ponders after the move (the clock is long): in a
// fresh process and in the game after.
TEST(Session, ClockIsTheLastTimeWhateverTheColourCommandsAround) {
    const struct {
        const char* order;
        std::vector<const char*> lines;
    } orders[] = {
        {"colour after time", {"computer", "black", "time 30000", "otim 30000", "white", "go"}},
        {"colour before time", {"computer", "black", "white", "time 30000", "otim 30000", "go"}},
    };
    for (const auto& o : orders) {
        SCOPED_TRACE(o.order);
        engine_session s(VARNOTH_BIN);
        ASSERT_TRUE(s.started());
        for (const char* line : {"xboard", "protover 2"}) s.send(line);
        ASSERT_TRUE(s.expect_line("feature .*"));
        for (const int game : {1, 2}) {
            SCOPED_TRACE(game);
            const size_t flow_before = s.log("flow.1").size();
            const size_t stdout_before = s.log("stdout.1").size();
            for (const char* line : {"new", "nopost", "level 400 5 0"}) s.send(line);
            for (const char* line : o.lines) s.send(line);
            ASSERT_TRUE(s.expect_line("move .*"));
            ASSERT_TRUE(s.wait_for_log("flow.1", [&](const std::string& flow) {
                return flow.find("pondering", flow_before) != std::string::npos;
            }));
            // The move's search, up to where the ponder search would start.
            std::string flow = s.log("flow.1").substr(flow_before);
            flow = flow.substr(0, flow.find('\n', flow.find("pondering")) + 1);
            EXPECT_EQ(count_in(flow, "       zapisano PV  5\n"), 1) << flow;
            EXPECT_EQ(count_in(flow, "       rozpoczynam pondering ("), 1) << flow;
            const std::string out = s.log("stdout.1").substr(stdout_before);
            EXPECT_EQ(count_in(out, "Liczba sekund na kolejny ruch: 1 400 0 0 "), 1) << out;
            s.send("force");
            ASSERT_TRUE(s.expect_quiet());
        }
        s.close_input();
        EXPECT_EQ(s.wait_exit(2000), 0);
        EXPECT_EQ(s.error_output(), "");
    }
}

}  // namespace test_time_sessions
