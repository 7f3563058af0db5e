// Protocol sessions through the real programs: the handshake and the fixed
// replies, force-mode play, edit mode, console commands, the end of input,
// an interrupt at start-up, logs that never open.
// A command that has no reply is followed by a probe (expect_quiet).

#include <signal.h>
#include <sys/stat.h>

#include <filesystem>
#include <regex>
#include <string>

#include "platform/clock.h"
#include "platform/threads.h"
#include "tests/sessions/session.h"
#include "tests/temp_files.h"

namespace test_sessions {

namespace {

const char* const programs[] = {VARNOTH_BIN, VARNOTH147_BIN};

std::string unknown(const std::string& line) {
    return "telluser <<*>> Error (unknown command): " + line + " <<*>>";
}

const std::string refused_position = "telluser <<*>> Error (Loaded position is incorrect. ): Using new game. <<*>>";

// Ends the session by the end of its input: code 0 within 2 s, nothing more
// on standard output, nothing on standard error.
void end_by_closing(engine_session& s) {
    s.close_input();
    EXPECT_EQ(s.wait_exit(2000), 0);
    EXPECT_TRUE(s.expect_no_line(0));
    EXPECT_EQ(s.error_output(), "");
}

}  // namespace

TEST(Session, HandshakeAndFixedReplies) {
    for (const char* bin : programs) {
        const bool v158 = bin == programs[0];
        SCOPED_TRACE(bin);
        engine_session s(bin);
        ASSERT_TRUE(s.started());
        s.send("e2e4");
        EXPECT_TRUE(s.expect_exact(unknown("e2e4")));
        s.send("alive");
        EXPECT_TRUE(v158 ? s.expect_line("alive [0-9]+") : s.expect_exact(unknown("alive")));
        s.send("xboard");
        s.send("protover 2");
        EXPECT_TRUE(s.expect_exact(v158 ? "feature myname=\"Varnoth ver 1.58  \" ics=1"
                                        : "feature myname=\"Varnoth ver 1.47  \" ics=1"));
        // Each line and its reply; "" for none.
        const struct {
            const char* line;
            const char* reply;
        } exchanges[] = {
            {"accepted ics", ""},
            {"variant", "telluser <<*>> Error (Command is not supported! :): variant <<*>>"},
            {"?", "telluser Don't press me to do poor move!!"},
            {"foo", "telluser <<*>> Error (unknown command): foo <<*>>"},
            {"result x", "telluser <<*>> Error (bad parameters in command): result x <<*>>"},
            {"result *", ""},
            {"st 5", ""},  // xboard mode
            {"level 40 5 0", ""},
            {"time 30000", ""},
            {"new", ""},
            {"move e2e4", "Illegal move:move e2e4"},
            {"", "Illegal move:"},
        };
        for (const auto& e : exchanges) {
            s.send(e.line);
            if (*e.reply != '\0') {
                EXPECT_TRUE(s.expect_exact(e.reply)) << e.line;
            }
        }
        EXPECT_TRUE(s.expect_quiet());
        s.send("alive");
        EXPECT_TRUE(v158 ? s.expect_line("alive [0-9]+") : s.expect_exact("Illegal move:alive"));
        s.send("quit");
        EXPECT_EQ(s.wait_exit(2000), 0);
        EXPECT_TRUE(s.expect_no_line(0));
        EXPECT_EQ(s.error_output(), "");
    }
}

TEST(Session, ForceModePlayAndUndo) {
    for (const char* bin : programs) {
        SCOPED_TRACE(bin);
        engine_session s(bin);
        ASSERT_TRUE(s.started());
        for (const char* line : {"xboard", "new", "force"}) s.send(line);
        EXPECT_TRUE(s.expect_played("e2e4"));
        s.send("undo");
        s.send("e2e4");
        EXPECT_TRUE(s.expect_quiet());
        s.send_raw("e7e5\r\n");  // some interfaces end lines with CRLF
        EXPECT_TRUE(s.expect_quiet());
        s.send("e7e5");
        EXPECT_TRUE(s.expect_exact("Illegal move:e7e5"));
        end_by_closing(s);
    }
}

TEST(Session, EditMode) {
    engine_session s(VARNOTH_BIN);
    ASSERT_TRUE(s.started());
    // xboard's idiom for Black to move: a2a3 in force mode, then the pieces.
    for (const char* line : {"xboard", "new", "force", "a2a3", "edit", "#", "Ke1", "c", "Ke8", "."}) s.send(line);
    EXPECT_TRUE(s.expect_played("e8d8"));
    EXPECT_NE(s.log("stdout.1").find("Xboard (edit mode): Ke8 - put piece\n"), std::string::npos);

    // No Black king: the error line and the start position.
    for (const char* line : {"new", "force", "edit", "#", "Ke1", "."}) s.send(line);
    EXPECT_TRUE(s.expect_exact(refused_position));
    s.send("force");
    EXPECT_TRUE(s.expect_played("e2e4"));
    end_by_closing(s);
}

TEST(Session, ConsoleCommands) {
    engine_session s(VARNOTH_BIN);
    ASSERT_TRUE(s.started());
    s.send("st 5");
    EXPECT_TRUE(s.expect_exact("Current set - 600s/move"));
    EXPECT_TRUE(s.expect_exact("New set - 5s/move"));
    s.send("st 7");
    EXPECT_TRUE(s.expect_exact("Current set - 5s/move"));
    EXPECT_TRUE(s.expect_exact("New set - 7s/move"));

    // A position in FEN: White has a rook and no pawns. A loaded position is
    // thought on at once; "force" ends that without a move. The console's
    // iteration lines ("\n\n==> New iteration (0:0).") and its thinking
    // output (progress entries, the numbered line: each starts a line with a
    // blank) may end without a line end, so a reply may follow on one of them.
    const std::string fen_load = "load \"FEN:4k3/8/8/8/8/8/8/R3K3 w - - 0 1\"";
    const auto reply = [&s](const std::string& expected) -> ::testing::AssertionResult {
        const std::regex iteration_lines("(==> New iteration \\([0-9]+:[0-9]+\\)\\.)*( .*)?");
        std::string line;
        while (s.next_line(&line)) {
            const size_t at = line.size() >= expected.size() ? line.size() - expected.size() : 0;
            if (line.compare(at, std::string::npos, expected) == 0 &&
                std::regex_match(line.substr(0, at), iteration_lines))
                return ::testing::AssertionSuccess();
            if (!std::regex_match(line, iteration_lines))
                return ::testing::AssertionFailure() << "[" << line << "], expected [" << expected << "]";
        }
        return ::testing::AssertionFailure() << "no line, expected [" << expected << "]";
    };
    const auto quiet = [&s, &reply] {
        s.send("hint");
        return reply("telluser I can't tell you!");
    };
    s.send("new");
    s.send("force");
    s.send(fen_load);
    s.send("force");
    s.send("e2e4");
    EXPECT_TRUE(reply("Illegal move:e2e4"));
    s.send("a1a8");
    EXPECT_TRUE(quiet());
    // Slot 14 holds no position.
    s.send("force");
    s.send("load 14");
    EXPECT_TRUE(reply(refused_position));
    // The new game's first move makes the engine think; "force" again.
    s.send("e2e4");
    s.send("force");
    EXPECT_TRUE(quiet());

    // xboard mode: no "load", no "st".
    s.send("xboard");
    s.send("force");
    s.send(fen_load);
    s.send("st 5");
    s.send("e7e5");
    EXPECT_TRUE(s.expect_quiet());
    end_by_closing(s);
}

TEST(Session, EndOfInputAndQuitEndTheEngine) {
    engine_session closing(VARNOTH_BIN);
    engine_session quitting(VARNOTH_BIN);
    ASSERT_TRUE(closing.started());
    ASSERT_TRUE(quitting.started());
    for (engine_session* s : {&closing, &quitting}) {
        s->send("xboard");
        s->send("protover 2");
        EXPECT_TRUE(s->expect_line("feature .*"));
    }
    // xboard interrupts a pondering engine before it sends a move: with
    // standard input a pipe, SIGINT is ignored.
    closing.signal(SIGINT);
    closing.send("new");
    EXPECT_TRUE(closing.expect_quiet());
    end_by_closing(closing);

    quitting.send("new");
    quitting.send("quit");
    EXPECT_EQ(quitting.wait_exit(2000), 0);
    EXPECT_EQ(quitting.error_output(), "");
    // Each line with its stamp, then two empty lines.
    EXPECT_EQ(quitting.log("stdin.1", "@"), "@xboard\n\n\n@protover 2\n\n\n@new\n\n\n@quit\n\n\n");
}

namespace {

// SIGINT is among the signals the process ignores, by its status in /proc.
bool ignores_interrupt(pid_t pid) {
    const std::string status = read_file("/proc/" + std::to_string(pid) + "/status");
    const size_t at = status.find("\nSigIgn:");
    if (at == std::string::npos) return false;
    return ((std::stoull(status.substr(at + 8), nullptr, 16) >> (SIGINT - 1)) & 1) != 0;
}

}  // namespace

// xboard may interrupt the engine while it starts (the machine's speed is
// measured for more than a second then): with standard input a pipe, SIGINT
// is ignored from the start of the program's own code, long before it
// answers its first line, not only once the input is read. (A signal while
// the system still loads the program cannot be helped, so the test waits
// until the program ignores it.)
TEST(Session, InterruptDuringStartUpIsIgnored) {
    engine_session s(VARNOTH_BIN);
    ASSERT_TRUE(s.started());
    s.send("xboard");
    s.send("protover 2");
    const int64_t deadline = time_ms() + SESSION_LINE_MS;
    while (!ignores_interrupt(s.pid()) && time_ms() < deadline) sleep_ms(1);
    const int64_t ignored_at = time_ms();
    ASSERT_TRUE(ignores_interrupt(s.pid()));
    s.signal(SIGINT);
    ASSERT_TRUE(s.expect_line("feature .*"));
    // The speed measurement alone, at least 1.2 s, lies between the two.
    EXPECT_GT(time_ms() - ignored_at, 500);
    s.send("quit");
    EXPECT_EQ(s.wait_exit(SESSION_LINE_MS), 0);
    EXPECT_EQ(s.error_output(), "");
}

// Logs that are named pipes nobody reads never open for writing: each write
// to them is lost, and the engine answers, plays, writes its other logs and
// ends as usual. (A blocking open used to hold the log lock for good, and
// with it the input thread, which logs each line before acting on it.)
TEST(Session, LogsThatNeverOpenLoseTheirWritesAndTheEngineGoesOn) {
    const std::string logs = make_temp_dir("fifo-logs");
    ASSERT_FALSE(logs.empty());
    for (const char* name : {"stdin.1", "flow.1", "err.1"})
        ASSERT_EQ(mkfifo((logs + "/" + name).c_str(), 0600), 0) << name;
    {
        engine_session s(VARNOTH_BIN, {"-fe", logs});
        ASSERT_TRUE(s.started());
        set_up_position(s, false, {"Ra1", "Kg6"}, {"Kh8"});
        s.send("go");
        EXPECT_TRUE(s.expect_exact("move a1a8"));
        EXPECT_TRUE(s.expect_exact("1-0 {White mates}"));
        s.send("quit");
        EXPECT_EQ(s.wait_exit(5000), 0);
        EXPECT_EQ(s.error_output(), "");
    }
    const std::string out = read_file(logs + "/stdout.1");
    EXPECT_NE(out.find("Xboard : go\n"), std::string::npos) << out;
    for (const char* name : {"stdin.1", "flow.1", "err.1"}) {
        struct stat st;
        ASSERT_EQ(stat((logs + "/" + name).c_str(), &st), 0) << name;
        EXPECT_TRUE(S_ISFIFO(st.st_mode)) << name;
    }
    std::filesystem::remove_all(logs);
}

}  // namespace test_sessions
