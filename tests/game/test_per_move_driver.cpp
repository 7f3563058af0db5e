// The per-move driver in process: the ponder decision, and whole moves on
// small positions whose searches end by a mate score, the one-move rule or
// the clock (a clock of the test's own), with the commands that reach the
// driver posted before it runs or right after its move (the searches do not
// poll the input here unless a test says so; the end of the deepening and
// the wait loops do).

#include <algorithm>
#include <atomic>
#include <cstring>
#include <initializer_list>
#include <regex>
#include <string>
#include <thread>
#include <utility>

#include "board/move.h"
#include "board/move_notation.h"
#include "board/position.h"
#include "board/repetition.h"
#include "board/tables.h"
#include "game/command_line.h"
#include "game/per_move_driver.h"
#include "game/speed_index.h"
#include "platform/threads.h"
#include "search/clock_poll.h"
#include "search/history.h"
#include "search/one_ply_choice.h"
#include "movegen/root_lists.h"
#include "search/search_control.h"
#include "tests/game/command_fixture.h"

namespace test_per_move_driver {

namespace {

// Posts `line` through the pre-parser, waiting for the slot as the input
// thread does.
void post_line(const std::string& line) {
    post_command(
        [](void* c) {
            std::memset(command_text, 0, sizeof command_text);
            std::strncpy(command_text, static_cast<const std::string*>(c)->c_str(), sizeof command_text - 1);
            return parse_command();
        },
        const_cast<std::string*>(&line), POST_WAIT);
}

// A command that comes after the driver's last look at the input before its
// move: the driver's clock posts it at its first reading once the engine's
// move is on the board, and reads the time from late_line_clock.
std::string late_line;
int late_after_ply = 0;
int64_t (*late_line_clock)() = time_ms;

int64_t clock_posting_late_line() {
    if (!late_line.empty() && game_ply > late_after_ply) {
        post_line(late_line);
        late_line.clear();
    }
    return late_line_clock();
}

// A clock of the test's own: the searches' readings move it on by
// fake_step_ms each, the driver's readings do not.
int64_t fake_ms = 0;
int64_t fake_step_ms = 0;
int64_t fake_search_clock() {
    return fake_ms += fake_step_ms;
}
int64_t fake_clock_now() {
    return fake_ms;
}

class Driver : public CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        reset_driver_state();
        ctl_xboard.store(1);
        ctl_accept_moves.store(1);
    }
    void TearDown() override {
        reset_driver_state();
        speed_index = saved_speed_index;
        CommandTest::TearDown();
    }

    static void reset_driver_state() {
        clock_cs = 0;
        ctl_clock = 0;
        keep_book_count = 0;
        std::memset(best_pv, 0, sizeof best_pv);
        driver_clock_ms = time_ms;
        check_input_hook = nullptr;
        search_clock_ms = time_ms;
        late_line.clear();
        late_line_clock = time_ms;
        clear_after_move = 1;
        resign_allowed = 1;
        kibitz_on_ics = 0;
    }

    // The position becomes the game's root, as at the end of edit mode.
    void set_up(const char* fen) {
        free_game_history();
        ASSERT_TRUE(set_fen(fen));
        initialize_edited_pos();
        rep_add();
        ctl_book = 0;
        ctl_game_start = 0;
    }

    // `line` comes right after the engine's move (the driver's clock posts
    // it).
    static void post_after_own_move(const std::string& line) {
        late_line = line;
        late_after_ply = game_ply;
        driver_clock_ms = clock_posting_late_line;
    }

    // The searches read a clock that moves on `step_ms` at each reading and
    // the driver reads it as it stands; it starts at 1000 s.
    static void use_fake_clock(int64_t step_ms) {
        fake_ms = 1000000;
        fake_step_ms = step_ms;
        search_clock_ms = fake_search_clock;
        driver_clock_ms = fake_clock_now;
        late_line_clock = fake_clock_now;
    }

    // Runs the driver as the main loop does and returns what it sent.
    std::string think() {
        ctl_thinking = 1;
        testing::internal::CaptureStdout();
        think_or_ponder();
        return testing::internal::GetCapturedStdout();
    }

    const int saved_speed_index = speed_index;

    static void expect_idle() {
        EXPECT_EQ(ctl_thinking, 0);
        EXPECT_EQ(ctl_pondering.load(), 0);
        EXPECT_EQ(ctl_waiting, 0);
        EXPECT_EQ(ctl_stopnow, 0);
        EXPECT_EQ(ctl_exit_to_main, 0);
        // The input thread can look a move up again.
        bool free = false;
        std::thread([&free] {
            free = root_lists_mutex.try_lock();
            if (free) root_lists_mutex.unlock();
        }).join();
        EXPECT_TRUE(free);
    }
};

bool has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

int count(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

}  // namespace

TEST_F(Driver, PondersOnlyOnALegalOrdinaryReplyWithTime) {
    const uint32_t other_position = find_move_by_text("d2d4");
    playmove(find_move_by_text("e2e4"), 0, 0);  // the engine's move
    const uint32_t reply = find_move_by_text("e7e5");
    ASSERT_NE(reply, 0u);
    ASSERT_NE(other_position, 0u);
    const uint32_t scored = reply | MV_GOOD | 0x35000000u;  // ordering bits as a search leaves them
    const auto with_kind = [&](uint32_t kind) { return (reply & ~MV_KIND) | kind; };
    const struct {
        const char* what;
        uint32_t word;
        int ponder;
        int clock;
        int expected;
    } cases[] = {
        {"reply", reply, 1, 24001, 1},
        {"reply with ordering bits", scored, 1, 24001, 1},
        {"move of another position", other_position, 1, 24001, 0},
        {"kind 0", with_kind(0), 1, 24001, 0},
        {"null move", with_kind(60), 1, 24001, 0},
        {"end code 61", with_kind(61), 1, 24001, 0},
        {"end code 62", with_kind(62), 1, 24001, 0},
        {"end code 63", with_kind(63), 1, 24001, 0},
        {"easy", reply, 0, 24001, 0},
        {"short clock", reply, 1, 24000, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ctl_ponder = c.ponder;
        clock_cs = c.clock;
        EXPECT_EQ(ponder_on_reply(c.word), c.expected);
    }
}

TEST_F(Driver, MateInOneLeavesALaterCommandForTheMainLoop) {
    set_up("7k/8/6K1/8/8/8/8/R7 w - - 0 1");
    // Posted after the move went out, never polled by the driver.
    post_after_own_move("new");
    EXPECT_EQ(think(), "move a1a8\n1-0 {White mates}\n\n");
    expect_idle();
    EXPECT_EQ(command_is_pending(), 1);
    EXPECT_EQ(kept_command_pending(), 0);
    EXPECT_EQ(command_code, CMD_NEW);
    EXPECT_EQ(game_ply, 1);
    const std::string flow = log("flow.1");
    EXPECT_TRUE(has(flow, "       zapisano PV  4 (mat)\n")) << flow;
    EXPECT_TRUE(has(flow, "Mat 1-0\n"));
    EXPECT_FALSE(has(flow, "move a1a8\n"));
    // The main loop runs it.
    check_input();
    EXPECT_EQ(command_is_pending(), 0);
    EXPECT_EQ(game_ply, 0);
}

TEST_F(Driver, CommandKeptInTheWaitIsEndedOnLeaving) {
    set_up("8/8/8/8/8/5k1p/7P/7K w - - 0 1");
    post_after_own_move("force");
    EXPECT_EQ(think(), "move h1g1\n");
    expect_idle();
    EXPECT_EQ(command_is_pending(), 0);
    EXPECT_EQ(ctl_force, 1);
    EXPECT_EQ(game_ply, 1);
    const std::string flow = log("flow.1");
    EXPECT_TRUE(has(flow, "       one_move_avail\n")) << flow;
    EXPECT_TRUE(has(flow, "       zapisano PV  8\n"));
    EXPECT_FALSE(has(flow, "       zapisano PV  9\n"));
    EXPECT_TRUE(has(flow, "       nie rozpoczynam pondering'u - czekam na ruch przeciwnika\n"));
    EXPECT_TRUE(has(flow, "       wyjscie do glownej petli\n"));
}

TEST_F(Driver, MatedByTheAwaitedReplyLeavesWithoutALine) {
    set_up("1r6/8/8/8/8/8/2k5/K7 w - - 0 1");
    post_after_own_move("b8a8");
    EXPECT_EQ(think(), "move a1a2\n");
    expect_idle();
    EXPECT_EQ(command_is_pending(), 0);
    EXPECT_EQ(game_ply, 2);
    EXPECT_EQ(root_list.cp1_cnt + root_list.cp2_cnt + root_list.ncp_cnt, 0);
    const std::string flow = log("flow.1");
    // No line was expected after a mate score: the reply counts as missed.
    EXPECT_TRUE(has(flow, "think_or_ponder() : missed PV move\n")) << flow;
    EXPECT_TRUE(has(flow, "Marker_"));
}

// A command that waits when the move is due acts before it, so no move goes
// out: read at the start of the next iteration when the searches look at
// the input, else at the end of the deepening, before the move is sent.
TEST_F(Driver, CommandWaitingWhenTheMoveIsDueSendsNoMove) {
    const struct {
        const char* line;
        bool searches_look;
        bool iteration_done;
    } cases[] = {
        {"force", false, true},
        {"force", true, false},
        {"new", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.line) + (c.searches_look ? ", searches look at the input" : ""));
        reset_flags();
        ctl_xboard.store(1);
        set_up("7k/8/6K1/8/8/8/8/R7 w - - 0 1");
        clear_log("flow.1");
        check_input_hook = c.searches_look ? check_input : nullptr;
        post(c.line);
        EXPECT_EQ(think(), "");
        expect_idle();
        EXPECT_EQ(command_is_pending(), 0);
        EXPECT_EQ(game_ply, 0);
        EXPECT_EQ(root_list.cp1_cnt + root_list.cp2_cnt + root_list.ncp_cnt, 20);  // the set-up, or a new game
        EXPECT_EQ(ctl_force, c.line == std::string("force") ? 1 : 0);
        const std::string flow = log("flow.1");
        EXPECT_EQ(has(flow, "       zapisano PV  4 (mat)\n"), c.iteration_done) << flow;
        EXPECT_TRUE(has(flow, "       wyjscie do glownej petli\n"));
    }
}

// The time the move took by the flow log's " Czas szukania" line, in
// centiseconds; -1 without one.
int search_time_cs(const std::string& flow) {
    static const std::regex line(" Czas szukania: ([0-9]+)\\.([0-9]{2})s");
    std::smatch m;
    if (!std::regex_search(flow, m, line)) return -1;
    return std::stoi(m[1].str()) * 100 + std::stoi(m[2].str());
}

// The last "move ..." the flow log shows before the move's time line: the
// best move of the last iteration the driver accepted.
std::string last_logged_move(const std::string& flow) {
    const size_t end = flow.find(" Czas szukania");
    const size_t at = flow.rfind("move ", end);
    if (at == std::string::npos) return "";
    return flow.substr(at, flow.find('\n', at) - at);
}

// Seven queens a side: the first root move of depth 4 alone runs for
// seconds. With "st 1" the move ends at the hard limit, three seconds, with
// nothing searched: the one-ply choice goes out, and the iteration's report
// in stdout.1 gives its value as the score.
TEST_F(Driver, HardLimitEndsAMoveBeforeAnyRootMoveIsScored) {
    set_up("QQQ1QQQQ/8/3K4/8/8/3k4/8/qqq1qqqq w - - 0 1");
    ctl_xboard.store(0);
    st_seconds = 1;
    char expected[MOVE_TEXT_SIZE];
    int value = 0;
    move2coord(one_ply_choice(root_list, &value), expected, sizeof expected);
    use_fake_clock(50);
    post_after_own_move("force");
    const std::string out = think();
    EXPECT_TRUE(has(out, std::string("\nmove ") + expected + "\n")) << out;
    expect_idle();
    EXPECT_EQ(game_ply, 1);
    const std::string flow = log("flow.1");
    EXPECT_TRUE(has(flow, "       ctl_time_elapsed\n")) << flow;
    EXPECT_FALSE(has(flow, "zapisano PV"));
    const int took = search_time_cs(flow);
    EXPECT_GT(took, 300) << flow;
    EXPECT_LE(took, 310);
    const std::string report = log("stdout.1");
    EXPECT_TRUE(has(report, "\nScore : " + std::to_string(value) + "\n")) << report;
}

// In xboard mode with a clock the hard limit is three budgets, and no more
// than half the clock less 10 cs; it ends the move in iteration 5, before
// the budget may, and the move is the best one found so far.
TEST_F(Driver, HardLimitEndsTheMoveBeforeDepthFive) {
    const struct {
        const char* what;
        int budget;
        int clock;
        int limit;
    } cases[] = {
        {"three budgets", 20, 100000, 60},
        {"half the clock less 10 cs", 100, 130, 60},
    };
    const int saved_choice = time_move_choice;
    time_move_choice = 0;  // the root's order by nodes alone, as with -nts
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        reset_flags();
        reset_driver_state();
        ctl_xboard.store(1);
        ctl_accept_moves.store(1);
        ctl_ponder = 0;
        set_up("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
        clear_log("flow.1");
        use_fake_clock(10);
        ctl_clock = 1;
        clock_cs = c.clock;
        time_budget = c.budget;
        move_start_cs = fake_ms / 10;
        post_after_own_move("force");
        const std::string out = think();
        const std::string flow = log("flow.1");
        EXPECT_TRUE(has(flow, "       zapisano PV  4\n")) << flow;
        EXPECT_FALSE(has(flow, "       zapisano PV  6\n"));
        EXPECT_TRUE(has(flow, "       ctl_time_elapsed\n"));
        const int took = search_time_cs(flow);
        EXPECT_GT(took, c.limit);
        EXPECT_LE(took, c.limit + 2);
        EXPECT_FALSE(last_logged_move(flow).empty());
        EXPECT_EQ(out, last_logged_move(flow) + "\n");
        expect_idle();
    }
    time_move_choice = saved_choice;
}

// The one-ply choice takes what the exchange on the square leaves it: a
// queen left unguarded, never a pawn that a pawn guards.
TEST_F(Driver, OnePlyChoiceCountsTheExchange) {
    const struct {
        const char* fen;
        const char* move;
        bool chosen;
    } cases[] = {
        {"6k1/5ppp/8/3q4/8/8/5PPP/3R2K1 w - - 0 1", "d1d5", true},
        {"6k1/5ppp/2p1p3/3p4/8/8/5PPP/3Q2K1 w - - 0 1", "d1d5", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fen);
        set_up(c.fen);
        char text[MOVE_TEXT_SIZE];
        EXPECT_EQ(move2coord(one_ply_choice(root_list), text, sizeof text) == std::string(c.move), c.chosen) << text;
    }
}

// On equal values the earlier move in the lists wins. Reversed lists make
// the latest of the tied best moves the earliest: the two orders choose
// different moves, each the one that comes first in its own order.
TEST_F(Driver, OnePlyChoiceTakesTheEarlierOfTiedMoves) {
    for (const char* fen : {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", "4k3/pppppppp/8/8/8/8/PPPPPPPP/4K3 w - - 0 1"}) {
        SCOPED_TRACE(fen);
        set_up(fen);
        movlist_t reversed = root_list;
        std::reverse(reversed.CP1, reversed.CP1 + reversed.cp1_cnt);
        std::reverse(reversed.CP2, reversed.CP2 + reversed.cp2_cnt);
        std::reverse(reversed.NCP, reversed.NCP + reversed.ncp_cnt);
        const uint32_t forward = one_ply_choice(root_list);
        const uint32_t backward = one_ply_choice(reversed);
        ASSERT_NE(forward, 0u);
        ASSERT_NE(forward, backward);
        int at = 0, forward_at = -1, backward_at = -1;
        find_listed_move(root_list, [&](uint32_t m) {
            if (m == forward) forward_at = at;
            if (m == backward) backward_at = at;
            ++at;
            return false;
        });
        EXPECT_LT(forward_at, backward_at);
        EXPECT_GE(forward_at, 0);
    }
}

bool force_posted = false;

// The ponder search is no move of the engine's: the move's clock, started
// when the engine moved, runs on far past the hard limit while it deepens.
TEST_F(Driver, PonderSearchRunsPastTheHardLimit) {
    set_up("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3");
    use_fake_clock(10);
    ctl_clock = 1;
    clock_cs = 30000;
    time_budget = 10;
    move_start_cs = fake_ms / 10;
    force_posted = false;
    check_input_hook = [] {
        if (ctl_pondering.load() != 0 && iter_depth >= 7 && !force_posted) {
            force_posted = true;
            post_line("force");
        }
        check_input();
    };
    const std::string out = think();
    EXPECT_TRUE(force_posted);
    EXPECT_EQ(count(out, "move "), 1) << out;
    expect_idle();
    const std::string flow = log("flow.1");
    const size_t ponder = flow.find("rozpoczynam pondering");
    ASSERT_NE(ponder, std::string::npos) << flow;
    const std::string pondered = flow.substr(ponder);
    EXPECT_TRUE(has(pondered, "       zapisano PV  6\n")) << pondered;
    EXPECT_FALSE(has(pondered, "ctl_time_elapsed"));
    EXPECT_GT(fake_ms / 10 - move_start_cs, 3 * time_budget);
}

// A command kept in the last iteration is carried out even when the driver
// then resigns: a "new" must not be lost.
TEST_F(Driver, CommandKeptBeforeResigningIsCarriedOut) {
    set_up("7k/8/8/1p1p1p1p/pPpPpPpP/P1P1P1P1/8/K1QR4 b - - 0 1");  // Black far behind, no mate
    ASSERT_NE(pos.stm, engine_colour);
    // The poll's clock runs fast, so the searches poll the input often; the
    // "new" comes during iteration 9.
    search_clock_ms = [] {
        static int64_t fake = 0;
        return fake += 1000;
    };
    speed_index = 10;
    static bool posted;
    posted = false;
    check_input_hook = [] {
        if (iter_depth == 9 && !posted) {
            posted = true;
            post_line("new");
        }
        check_input();
    };
    const std::string out = think();
    EXPECT_TRUE(posted);
    EXPECT_EQ(out, "resign\n");
    expect_idle();
    EXPECT_EQ(command_is_pending(), 0);
    EXPECT_EQ(pos.stm, WHT);
    EXPECT_EQ(root_list.cp1_cnt + root_list.cp2_cnt + root_list.ncp_cnt, 20);
    EXPECT_TRUE(has(log("flow.1"), "       Poddanie partii.\n"));
}

// The game-end lines after the engine's move, each with its line ends. In
// each position the engine has one legal move, which it plays at depth 8.
TEST_F(Driver, GameEndLinesAfterTheMove) {
    // A "force" right after each move ends the wait that a missed game end
    // would begin; the main loop then carries it out.
    const auto move = [this] {
        post_after_own_move("force");
        const std::string out = think();
        late_line.clear();
        expect_idle();
        check_input();
        return out;
    };
    // Kxf7 takes the checking queen and leaves Black's king no square.
    set_up("5K1k/5q1p/7P/8/8/8/8/8 w - - 0 1");
    EXPECT_EQ(move(), "move f8f7\n1/2-1/2 {Stalemate}\n\n");
    EXPECT_TRUE(has(log("flow.1"), "Pat - 1/2-1/2\n"));

    // Kg1-h1 reaches the position after it a third time.
    set_up("8/8/8/8/8/7p/4k2P/6K1 w - - 0 1");
    for (int round = 0; round < 2; ++round)
        for (const char* m : {"g1h1", "e2d2", "h1g1", "d2e2"}) {
            const uint32_t word = find_move_by_text(m);
            ASSERT_NE(word, 0u) << m;
            playmove(word, 0, 0);
        }
    EXPECT_EQ(move(), "move g1h1\n1/2-1/2 {Draw by repetition}\n");
    EXPECT_TRUE(has(log("flow.1"), "Trzykrotne powstanie pozycji 1/2-1/2\n"));

    // The hundredth move without a capture or a pawn move.
    set_up("8/8/8/8/8/5k1p/7P/7K w - - 0 1");
    pos.fifty = 99;
    EXPECT_EQ(move(), "move h1g1\n1/2-1/2 {Draw 50 move rule}\n");
    EXPECT_TRUE(has(log("flow.1"), "Regula 50 ruchow 1/2-1/2\n"));
}

// ---- the clock rules between iterations ----
//
// The driver's and the poll's clock stand, while the iteration of each
// depth runs and after it, at the time the test gives for that depth; the
// engine's clock is long and ample, every time below the poll's 95 % of
// the budget, so only the rules after an iteration end the move.

namespace {

constexpr int64_t MOVE_START_CS = 1000000;
int64_t used_cs_at_depth[32];

int64_t clock_by_depth() {
    const int d = iter_depth < 0 ? 0 : (iter_depth > 31 ? 31 : iter_depth);
    return (MOVE_START_CS + used_cs_at_depth[d]) * 10;
}

// The deepest iteration whose line was kept, from the flow log.
int deepest_saved(const std::string& flow) {
    static const std::regex line("zapisano PV +([0-9]+)");
    int deepest = 0;
    for (std::sregex_iterator it(flow.begin(), flow.end(), line), end; it != end; ++it)
        deepest = std::max(deepest, std::stoi((*it)[1].str()));
    return deepest;
}

class DriverClock : public Driver {
protected:
    void SetUp() override {
        Driver::SetUp();
        driver_clock_ms = clock_by_depth;
        search_clock_ms = clock_by_depth;
        ctl_ponder = 0;  // the engine waits after its move
        ctl_clock = 1;
    }

    // One move from a pawn ending with `budget` and the move's time used at
    // the end of each depth (the last entry holds for the deeper ones);
    // returns the flow log of the move. A "force" right after the move ends
    // the wait that follows it.
    std::string think_with(int budget, std::initializer_list<std::pair<int, int64_t>> used, int clock = 90000) {
        set_up("4k3/8/8/8/8/8/4P3/4K3 w - - 0 1");
        for (const auto& u : used)
            for (int d = u.first; d < 32; ++d) used_cs_at_depth[d] = u.second;
        clock_cs = clock;
        time_budget = budget;
        move_start_cs = MOVE_START_CS;
        clear_log("flow.1");
        post_after_own_move("force");
        late_line_clock = clock_by_depth;
        const std::string out = think();
        late_line.clear();
        EXPECT_EQ(out.rfind("move ", 0), 0u) << out;
        expect_idle();
        return log("flow.1");
    }
};

}  // namespace

// Another iteration starts while 1.7 times the time used (integer
// arithmetic) is at most the budget, from depth 5 on.
TEST_F(DriverClock, SpentTimeEndsTheMoveAtSeventeenTenths) {
    // 588 x 17 / 10 = 999: on to depth 6, whose 900 ends the move.
    EXPECT_EQ(deepest_saved(think_with(999, {{0, 588}, {6, 900}})), 6);
    // 589 x 17 / 10 = 1001: depth 5 ends it (depth 4 does not count).
    EXPECT_EQ(deepest_saved(think_with(999, {{0, 589}, {6, 900}})), 5);
}

// At depth 8, more than 40 % of a budget of at least 4000 used: a quarter
// more, once, decided after depth 8 and before depth 9. Depth 9 then uses
// 2900 (1.7 x 2900 fits 5000, not 4000) and depth 10 ends every move.
TEST_F(DriverClock, TimeBonusAtDepthEight) {
    const struct {
        const char* what;
        int budget;
        int64_t at_eight;
        int clock;
        bool bonus;
    } cases[] = {
        {"41 % of 4000", 4000, 1601, 90000, true},
        {"40 % of 4000", 4000, 1600, 90000, false},
        {"a budget of 3999", 3999, 1601, 90000, false},
        {"a clock of 24000", 4000, 1601, 24000, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string flow = think_with(c.budget, {{0, 100}, {8, c.at_eight}, {9, 2900}, {10, 3700}}, c.clock);
        const size_t bonus = flow.find("       Bonus czasowy (8)\n");
        EXPECT_EQ(bonus != std::string::npos, c.bonus) << flow;
        EXPECT_EQ(flow.find("Bonus czasowy (7)"), std::string::npos);
        EXPECT_EQ(deepest_saved(flow), c.bonus ? 10 : 9);
        if (c.bonus) {
            EXPECT_GT(bonus, flow.find("zapisano PV  8\n"));
            EXPECT_LT(bonus, flow.find("zapisano PV  9\n"));
        }
    }
}

// ---- pondering, with the opponent on a thread of its own ----
//
// The engine moves first from the start position on a short budget, then
// ponders on its expected reply (a long clock, "hard"); the opponent thread
// posts lines as the input thread would, and the searches poll the input.

namespace {

constexpr int OPPONENT_WAIT_MS = 60000;

template <typename Test>
bool wait_until(Test test) {
    const int64_t end = time_ms() + OPPONENT_WAIT_MS;
    while (!test()) {
        if (time_ms() > end) return false;
        sleep_ms(5);
    }
    return true;
}

class Pondering : public Driver {
protected:
    void SetUp() override {
        Driver::SetUp();
        check_input_hook = check_input;
        speed_index = 1000;  // the poll reads the clock every 100 quiescence nodes
        ctl_clock = 1;
        clock_cs = 30000;
        time_budget = 100;
        move_start_cs = time_ms() / 10;
    }

    // The guessed reply in coordinates, from the flow log's pondering line
    // ("" when there is none yet).
    std::string guessed_reply() const {
        static const std::regex line("rozpoczynam pondering \\(.?([a-h][1-8])[-:]([a-h][1-8])");
        const std::string flow = log("flow.1");
        std::smatch m;
        return std::regex_search(flow, m, line) ? m[1].str() + m[2].str() : "";
    }

    // Runs the driver while `opponent` plays on its thread; returns what
    // the engine sent. When pondering never starts the opponent gives up
    // with "force".
    template <typename Opponent>
    std::string ponder_with(Opponent opponent) {
        bool pondered = false;
        std::thread t([&] {
            pondered = wait_until([] { return ctl_pondering.load() != 0; });
            if (pondered) opponent();
            else post_line("force");
        });
        const std::string out = think();
        t.join();
        EXPECT_TRUE(pondered);
        return out;
    }
};

}  // namespace

// "force" while pondering: the guess is taken back, so the engine's board
// is the interface's again.
TEST_F(Pondering, ForceTakesTheGuessBack) {
    const std::string out = ponder_with([] { post_line("force"); });
    EXPECT_EQ(count(out, "move "), 1) << out;
    expect_idle();
    EXPECT_EQ(command_is_pending(), 0);
    EXPECT_EQ(ctl_force, 1);
    EXPECT_EQ(game_ply, 1);
    EXPECT_EQ(pos.stm, BLK);
    EXPECT_EQ(root_list.cp1_cnt + root_list.cp2_cnt + root_list.ncp_cnt, 20);
    const std::string flow = log("flow.1");
    EXPECT_TRUE(has(flow, "       wyjscie do glownej petli\n")) << flow;
    EXPECT_EQ(keep_book_count, 0);
}

// Another reply: found in the list of the position before the guess,
// played after the guess is taken back, and the engine thinks again.
TEST_F(Pondering, AnotherReplyIsPlayedInPlaceOfTheGuess) {
    std::string played;
    const std::string out = ponder_with([&] {
        wait_until([&] { return !guessed_reply().empty(); });
        for (const char* m : {"e7e5", "d7d5", "c7c5"})
            if (played.empty() && guessed_reply() != m) played = m;
        post_line(played);
        wait_until([] { return command_is_pending() == 0; });
        post_line("force");
    });
    EXPECT_FALSE(has(out, "Illegal move")) << out;
    EXPECT_EQ(count(out, "move "), 1) << out;
    expect_idle();
    EXPECT_EQ(game_ply, 2);
    EXPECT_EQ(pos.stm, WHT);
    char text[MOVE_TEXT_SIZE];
    EXPECT_EQ(move2coord(pos.crntmv[0], text, sizeof text), played);
    const std::string flow = log("flow.1");
    EXPECT_TRUE(has(flow, "       przerwany pondering\n")) << flow;
    EXPECT_TRUE(has(flow, "Czas wyjscia z ponderingu "));
    EXPECT_TRUE(has(flow, "       sygnal ctl_stopnow\n"));
    EXPECT_EQ(count(flow, "Marker_"), 3);
}

// The expected reply while the ponder search runs: that search becomes the
// engine's, which sends its next move in its own time.
TEST_F(Pondering, ExpectedReplyContinuesTheSearch) {
    const std::string out = ponder_with([this] {
        wait_until([this] { return !guessed_reply().empty(); });
        post_line(guessed_reply());
        wait_until([this] { return count(log("flow.1"), "       zakonczony thinking\n") == 2; });
        post_line("force");
    });
    EXPECT_FALSE(has(out, "Illegal move")) << out;
    EXPECT_EQ(count(out, "move "), 2) << out;
    expect_idle();
    EXPECT_EQ(game_ply, 3);
    const std::string flow = log("flow.1");
    EXPECT_TRUE(has(flow, "      wykonano przewidzany ruch - kontynuacja szukania a)\n")) << flow;
    EXPECT_FALSE(has(flow, "przerwany pondering"));
}

}  // namespace test_per_move_driver
