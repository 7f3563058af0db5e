// Input lines of any length through the real program: a line is one line
// however long it is, and gives at most one command; a command keeps what it
// needs of a long line, and a line no command can use gets the error line.

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/threads.h"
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

struct command_run {
    int64_t ms;        // when it ran, in milliseconds from the first stamp's midnight
    std::string rest;  // the line after the command word
};

constexpr int64_t DAY_MS = 24 * 60 * 60 * 1000;

// The commands run from `from` on in stdout.1 whose text begins with
// `word`, with the times stdout.1 logged them at. The stamps are times of
// day: one far below the one before it is on the next day.
std::vector<command_run> runs_of(const engine_session& s, size_t from, const std::string& word) {
    const std::string text = read_file(s.dir() + "/stdout.1").substr(from);
    const std::regex entry("===> ([0-9]+):([0-9]+):([0-9]+)\\.([0-9]+) <===\nXboard : " + word + "([^\n]*)\n");
    std::vector<command_run> runs;
    int64_t days = 0;
    for (std::sregex_iterator it(text.begin(), text.end(), entry), end; it != end; ++it) {
        const auto& m = *it;
        const int64_t of_day =
            ((std::stoll(m[1]) * 60 + std::stoll(m[2])) * 60 + std::stoll(m[3])) * 1000 + std::stoll(m[4]);
        if (!runs.empty() && of_day + days < runs.back().ms - DAY_MS / 2) days += DAY_MS;
        runs.push_back({of_day + days, m[5]});
    }
    return runs;
}

// The look at the input while the engine searches: a look that finds a line
// takes lines for at most LOOK_BOUND_MS while more are on their way, and
// looks begin LOOK_PERIOD_MS apart.
constexpr int64_t LOOK_BOUND_MS = 100;
constexpr int64_t LOOK_PERIOD_MS = 200;
// Within a look the lines run back to back; after a look that ran to its
// bound the search runs for LOOK_PERIOD_MS - LOOK_BOUND_MS before the next.
// A pause of half that between two lines is the search's. (A new iteration
// looks at once, perhaps right after a look: two looks with less than this
// between them count as one.)
constexpr int64_t LOOK_SPLIT_MS = (LOOK_PERIOD_MS - LOOK_BOUND_MS) / 2;

struct look {
    int64_t first, last;  // when its first and last line ran
    int lines;
};

// The runs, in the order they ran, split into looks.
std::vector<look> looks_of(const std::vector<command_run>& runs) {
    std::vector<look> looks;
    for (const auto& r : runs) {
        if (looks.empty() || r.ms - looks.back().last >= LOOK_SPLIT_MS) {
            looks.push_back({r.ms, r.ms, 1});
        } else {
            looks.back().last = r.ms;
            ++looks.back().lines;
        }
    }
    return looks;
}

// The looks but the last that ended early: in less than half their bound.
// With lines still on their way, as here, a look that ends early leaves
// them to the next look, LOOK_PERIOD_MS later.
int early_looks(const std::vector<look>& looks) {
    int early = 0;
    for (size_t i = 0; i + 1 < looks.size(); ++i) {
        if (looks[i].last - looks[i].first < LOOK_BOUND_MS / 2) ++early;
    }
    return early;
}

std::string describe(const std::vector<look>& looks) {
    std::string text;
    for (const auto& l : looks)
        text += "[" + std::to_string(l.last - l.first) + " ms, " + std::to_string(l.lines) + " lines] ";
    return text;
}

void handshake(engine_session& s) {
    for (const char* line : {"xboard", "protover 2"}) s.send(line);
    ASSERT_TRUE(s.expect_line("feature .*"));
}

// Sends the lines and waits until flow.1 shows that the search they start
// runs.
void start_search(engine_session& s, const std::vector<const char*>& lines, const char* started) {
    // wait_for_log hands over the log without its time stamps.
    const size_t flow_from = s.log("flow.1").size();
    for (const char* line : lines) s.send(line);
    ASSERT_TRUE(s.wait_for_log("flow.1", [&](const std::string& flow) {
        return flow.find(started, flow_from) != std::string::npos;
    }));
}

const std::vector<const char*> THINK = {"new", "nopost", "level 40 60 0", "time 360000", "go"};
const char* const THINKING = "       zapisano PV  5\n";

}  // namespace

// Where the program runs, a parameter of the tests of the look at the
// input. Pinned to one core, the input thread, woken as an entry is done,
// posts its next line before the main thread looks at the slot again; on
// several cores the line is still on its way then. A look must take it
// either way, and neither way may it wait for a line for long.
class LookAtTheInput : public testing::TestWithParam<session_cores> {};

// Lines sent together while a search runs are all taken at the search's
// next look at the input, not one a look 200 ms apart: 200 lines and
// "force" reach a thinking and a pondering engine at once, and "force"
// stops it.
TEST_P(LookAtTheInput, LinesBehindOthersAreTakenAtOneLook) {
    engine_session s(VARNOTH_BIN, {}, GetParam());
    ASSERT_TRUE(s.started());
    ASSERT_NO_FATAL_FAILURE(handshake(s));
    std::string burst;
    for (int i = 0; i < 200; ++i) burst += "otim " + std::to_string(30000 - i) + "\n";
    burst += "force\n";
    const struct {
        const char* state;
        std::vector<const char*> lines;
        const char* started;  // flow.1 says the search runs
    } states[] = {
        {"thinking", THINK, THINKING},
        {"pondering", {"new", "nopost", "level 400 5 0", "time 30000", "go"}, "       rozpoczynam pondering ("},
    };
    for (const auto& st : states) {
        SCOPED_TRACE(st.state);
        const size_t stdout_from = read_file(s.dir() + "/stdout.1").size();
        ASSERT_NO_FATAL_FAILURE(start_search(s, st.lines, st.started));
        if (std::string(st.state) == "pondering") {
            ASSERT_TRUE(s.expect_line("move .*"));
        }
        s.send_raw(burst);
        ASSERT_TRUE(s.wait_for_log("stdout.1", [&](const std::string&) {
            return runs_of(s, stdout_from, "force").size() == 1;
        }));
        std::vector<command_run> runs = runs_of(s, stdout_from, "otim");
        const std::vector<command_run> force = runs_of(s, stdout_from, "force");
        ASSERT_EQ(runs.size(), 200u);
        ASSERT_EQ(force.size(), 1u);
        runs.push_back(force[0]);
        // One look, or in a slow build a few that each ran to their bound:
        // the whole burst is in the pipe from the start.
        const std::vector<look> looks = looks_of(runs);
        EXPECT_EQ(early_looks(looks), 0) << describe(looks);
        ASSERT_TRUE(s.expect_quiet());
    }
    s.close_input();
    EXPECT_EQ(s.wait_exit(2000), 0);
    EXPECT_EQ(s.error_output(), "");
}

// A line whose end has not come yet holds no search: a look that has run
// an entry waits a little for the line behind it, not for good. The move
// comes with the line still half written, and the line runs once its end
// comes.
TEST_P(LookAtTheInput, AHalfWrittenLineHoldsNoSearch) {
    engine_session s(VARNOTH_BIN, {}, GetParam());
    ASSERT_TRUE(s.started());
    ASSERT_NO_FATAL_FAILURE(handshake(s));
    // A budget of a few tenths of a second; "otim" comes while the engine
    // thinks, the next line begun behind it.
    for (const char* line : {"new", "nopost", "level 40 5 0", "time 1000", "otim 1000"}) s.send(line);
    s.send_raw("go\notim 999\nhin");
    EXPECT_TRUE(s.expect_line("move .*"));
    EXPECT_EQ(count_in(s.log("stdout.1"), "Xboard : otim 999\n"), 1);
    s.send_raw("t\n");
    EXPECT_TRUE(s.expect_exact("telluser I can't tell you!"));
    EXPECT_EQ(count_in(s.log("stdout.1"), "Xboard : hint\n"), 1);
    s.close_input();
    EXPECT_EQ(s.wait_exit(2000), 0);
    EXPECT_EQ(s.error_output(), "");
}

// A flood of lines while the engine thinks holds its search at most 100 ms
// a look: the lines are taken over several looks with the search running
// between them (200 ms from the start of one look to the next), every line
// once and in order, and no look takes lines for much longer than that.
// Each look goes on for as long as lines keep coming, up to its bound, so
// the flood waits on the search about as long as the search waits on it; a
// look that ends while lines are still on their way leaves the rest to the
// next look, 200 ms later.
TEST_P(LookAtTheInput, AFloodIsTakenOverSeveralLooks) {
    engine_session s(VARNOTH_BIN, {}, GetParam());
    ASSERT_TRUE(s.started());
    ASSERT_NO_FATAL_FAILURE(handshake(s));
    const size_t stdout_from = read_file(s.dir() + "/stdout.1").size();
    ASSERT_NO_FATAL_FAILURE(start_search(s, THINK, THINKING));
    // The flood keeps coming for some periods, however fast the machine
    // takes lines: the pipe is topped up to FLOOD_BACKLOG bytes whenever
    // the engine has read half of them. Half lasts the optimised build
    // about 100 ms of looking on a current machine: one many times faster
    // still finds lines on its way to the end of each look, and a slow
    // build does not take long over what is left after "force".
    constexpr int64_t FLOOD_MS = 5 * LOOK_PERIOD_MS;
    constexpr size_t FLOOD_BACKLOG = 32 << 10;
    int lines = 0;
    for (const int64_t start = time_ms(); time_ms() - start < FLOOD_MS;) {
        if (s.unread_input() >= FLOOD_BACKLOG / 2) {
            sleep_ms(1);
            continue;
        }
        std::string more;
        while (more.size() < FLOOD_BACKLOG / 2) more += "otim " + std::to_string(lines++) + "\n";
        s.send_raw(more);
    }
    s.send("force");
    // The lines run in order: the "hint" behind "force" is answered once
    // all of them have run.
    ASSERT_TRUE(s.expect_quiet());
    const std::vector<command_run> otim = runs_of(s, stdout_from, "otim");
    ASSERT_EQ(otim.size(), static_cast<size_t>(lines));
    for (int i = 0; i < lines; ++i) ASSERT_EQ(otim[i].rest, " " + std::to_string(i));

    const std::vector<look> looks = looks_of(otim);
    int64_t in_looks = 0, between = 0;
    std::vector<int64_t> lengths;
    for (size_t i = 0; i < looks.size(); ++i) {
        in_looks += looks[i].last - looks[i].first;
        if (i > 0) between += looks[i].first - looks[i - 1].last;
        lengths.push_back(looks[i].last - looks[i].first);
    }
    // No look takes lines for much longer than its bound: two looks close
    // together count as one here, and a preempted look on a loaded machine
    // may run long, so the middle one is held to two bounds and a split.
    std::nth_element(lengths.begin(), lengths.begin() + lengths.size() / 2, lengths.end());
    EXPECT_LE(lengths[lengths.size() / 2], 2 * LOOK_BOUND_MS + LOOK_SPLIT_MS) << describe(looks);
    // With lines on their way every look runs to its bound: most of them,
    // whatever a loaded machine does to the test that tops the pipe up.
    EXPECT_LT(2 * early_looks(looks), static_cast<int>(looks.size()) - 1) << describe(looks);
    // The search's pauses between the looks about as long as the looks
    // (LOOK_PERIOD_MS - LOOK_BOUND_MS against LOOK_BOUND_MS, 100 ms each
    // way), here with room for three times that and a second: looks that
    // ended at lines still on their way would leave the flood waiting
    // mostly for the next look.
    EXPECT_LE(between, 3 * in_looks + 1000) << describe(looks);
    s.close_input();
    EXPECT_EQ(s.wait_exit(2000), 0);
    EXPECT_EQ(s.error_output(), "");
}

INSTANTIATE_TEST_SUITE_P(, LookAtTheInput, testing::Values(ANY_CORE, ONE_CORE),
                         [](const testing::TestParamInfo<session_cores>& info) {
                             return std::string(info.param == ONE_CORE ? "OneCore" : "AnyCore");
                         });

}  // namespace test_input_lines
