// Input lines of any length through the real program: a line is one line
// however long it is, and gives at most one command; a command keeps what it
// needs of a long line, and a line no command can use gets the error line.

#include <regex>
#include <string>
#include <vector>

#include "tests/sessions/session.h"
#include "tests/temp_files.h"

namespace test_input_lines {

namespace {

// What the engine keeps of a line longer than its room.
constexpr size_t KEPT = 254;

std::string error_line(const std::string& what, const std::string& line) {
    return "telluser <<*>> Error (" + what + "): " + line + " <<*>>";
}

// Reads the output up to the line that ends in `last` (the console's
// thinking output may leave a line open in front of it); no line on the way
// may be an error line or a refused move.
::testing::AssertionResult expect_clean_until(engine_session& s, const std::string& last) {
    std::string line;
    while (s.next_line(&line)) {
        if (line.size() >= last.size() && line.compare(line.size() - last.size(), last.size(), last) == 0)
            return ::testing::AssertionSuccess();
        if (line.find("<<*>> Error") != std::string::npos || line.find("Illegal move") != std::string::npos)
            return ::testing::AssertionFailure() << "unexpected [" << line << "]";
    }
    return ::testing::AssertionFailure() << "no line ending in [" << last << "]";
}

}  // namespace

TEST(Session, ALongLineIsOneLineAndGivesAtMostOneCommand) {
    engine_session s(VARNOTH_BIN);
    ASSERT_TRUE(s.started());
    for (const char* line : {"xboard", "new", "force"}) s.send(line);

    const std::string x97(97, 'x');
    const std::string huge(1 << 20, 'x');
    const std::string long_time = "time 100" + std::string(300, ' ') + "5";
    // Each line and its reply; "" for none.
    const struct {
        std::string line;
        std::string reply;
    } cases[] = {
        // A game-end comment passed on by the interface, its tail a command word.
        {"result 1-0 {" + std::string(85, 'x') + "quit}", ""},
        {x97 + "e2e4", error_line("unknown command", x97 + "e2e4")},
        {huge, error_line("unknown command", huge.substr(0, KEPT))},
        // The score is at the front: a comment of any length keeps it.
        {"result 0-1 {" + huge + "}", ""},
        // A number could lie in the part dropped.
        {long_time, error_line("bad parameters in command", long_time.substr(0, KEPT))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line.substr(0, 20));
        s.send(c.line);
        if (!c.reply.empty()) {
            EXPECT_TRUE(s.expect_exact(c.reply));
        }
        EXPECT_TRUE(s.expect_quiet());
    }
    // Both results reached the book; e2e4 was never played.
    EXPECT_EQ(count_in(s.log("flow.1"), "Dolaczam gre do ksiazki otwarc.\n"), 2);
    EXPECT_TRUE(s.expect_played("e2e4"));

    // The log keeps a line whole, a huge one as far as it was kept.
    const std::string in = s.log("stdin.1", "@");
    EXPECT_EQ(count_in(in, "@" + x97 + "e2e4\n\n\n"), 1);
    EXPECT_EQ(count_in(in, "@" + huge.substr(0, KEPT) + "\n\n\n"), 1);

    s.close_input();
    EXPECT_EQ(s.wait_exit(2000), 0);
    EXPECT_EQ(s.error_output(), "");
}

TEST(Session, LoadTakesAFenWithEveryFieldWhole) {
    engine_session s(VARNOTH_BIN);
    ASSERT_TRUE(s.started());
    // Black to move after e2e4, every rank as long as it gets; with its move
    // number the line runs past 97 characters.
    const std::string fen = "r1b1k1n1/1p1p1p1p/p1p1p1p1/b1n1q1r1/P1P1P1P1/1P1P1P1P/1N1B1Q1N/1R1B1K1R b - e3 0 100000";
    const std::string load = "load \"FEN:" + fen + "\"";
    ASSERT_GT(load.size(), 97u);
    for (const char* line : {"nopost", "new", "force"}) s.send(line);
    s.send(load);
    // The engine thinks on the position; "force" ends that without a move.
    s.send("force");
    s.send("e5e4");  // the queen takes the pawn: a move of this position only
    s.send("hint");
    EXPECT_TRUE(expect_clean_until(s, "telluser I can't tell you!"));
    s.send("e5e4");
    EXPECT_TRUE(expect_clean_until(s, "Illegal move:e5e4"));
    EXPECT_EQ(count_in(s.log("stdin.1", "@"), "@" + load + "\n\n\n"), 1);

    s.close_input();
    EXPECT_EQ(s.wait_exit(2000), 0);
    EXPECT_EQ(s.error_output(), "");
}

// The input's last line may end without a line end (a script's input that
// ends in the move alone): the move is read whole and played, not cut by a
// character and refused.
TEST(Session, TheLastLineWithoutALineEndIsReadWhole) {
    engine_session s(VARNOTH_BIN);
    ASSERT_TRUE(s.started());
    s.send_raw("new\nforce\ne2e4");
    s.close_input();
    std::string out, line;
    while (s.next_line(&line)) out += line + "\n";
    EXPECT_EQ(out, "");
    EXPECT_EQ(s.wait_exit(5000), 0);
    EXPECT_EQ(count_in(s.log("stdin.1", "@"), "@e2e4\n\n\n"), 1);
    EXPECT_EQ(count_in(s.log("stdout.1"), "Xboard : e2e4\n"), 1);
}

namespace {

// The times of day, in milliseconds, at which stdout.1 logs the commands
// run from `from` on whose text begins with `word`.
std::vector<int64_t> run_times(const engine_session& s, size_t from, const std::string& word) {
    const std::string text = read_file(s.dir() + "/stdout.1").substr(from);
    const std::regex entry("===> ([0-9]+):([0-9]+):([0-9]+)\\.([0-9]+) <===\nXboard : " + word);
    std::vector<int64_t> times;
    for (std::sregex_iterator it(text.begin(), text.end(), entry), end; it != end; ++it) {
        const auto& m = *it;
        times.push_back(((std::stoll(m[1]) * 60 + std::stoll(m[2])) * 60 + std::stoll(m[3])) * 1000 +
                        std::stoll(m[4]));
    }
    return times;
}

}  // namespace

// Lines sent together while a search runs are all taken at the search's
// next look at the input, not one a look 200 ms apart: 20 lines and "force"
// reach a thinking and a pondering engine at once, and "force" stops it. On
// one core the input thread, woken as an entry is done, posts its next line
// before the main thread looks at the slot again; the look must go on all
// the same.
TEST(Session, LinesBehindOthersAreTakenAtOneLook) {
    engine_session s(VARNOTH_BIN, {}, ONE_CORE);
    ASSERT_TRUE(s.started());
    for (const char* line : {"xboard", "protover 2"}) s.send(line);
    ASSERT_TRUE(s.expect_line("feature .*"));
    std::string burst;
    for (int i = 0; i < 20; ++i) burst += "otim " + std::to_string(30000 - i) + "\n";
    burst += "force\n";
    const struct {
        const char* state;
        std::vector<const char*> lines;
        const char* started;  // flow.1 says the search runs
    } states[] = {
        {"thinking", {"new", "nopost", "level 40 60 0", "time 360000", "go"}, "       zapisano PV  5\n"},
        {"pondering", {"new", "nopost", "level 400 5 0", "time 30000", "go"}, "       rozpoczynam pondering ("},
    };
    for (const auto& st : states) {
        SCOPED_TRACE(st.state);
        const size_t stdout_from = read_file(s.dir() + "/stdout.1").size();
        const size_t flow_from = read_file(s.dir() + "/flow.1").size();
        for (const char* line : st.lines) s.send(line);
        ASSERT_TRUE(s.wait_for_log("flow.1", [&](const std::string& flow) {
            return flow.find(st.started, flow_from) != std::string::npos;
        }));
        if (std::string(st.state) == "pondering") {
            ASSERT_TRUE(s.expect_line("move .*"));
        }
        s.send_raw(burst);
        ASSERT_TRUE(s.wait_for_log("stdout.1", [&](const std::string&) {
            return run_times(s, stdout_from, "force").size() == 1;
        }));
        const std::vector<int64_t> otim = run_times(s, stdout_from, "otim");
        const std::vector<int64_t> force = run_times(s, stdout_from, "force");
        ASSERT_EQ(otim.size(), 20u);
        ASSERT_EQ(force.size(), 1u);
        // One look, or a few in a slow build; one a look would take 4 s.
        EXPECT_LT(force[0] - otim[0], 1500);
        ASSERT_TRUE(s.expect_quiet());
    }
    s.close_input();
    EXPECT_EQ(s.wait_exit(2000), 0);
    EXPECT_EQ(s.error_output(), "");
}

}  // namespace test_input_lines
