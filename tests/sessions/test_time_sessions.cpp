// Sessions through the real program for the time control: the lines that
// "level" and "time" leave in stdout.1 and the model's refit in flow.1.

#include <string>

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

}  // namespace test_time_sessions
