// The executor: commands by the driver's state, with the flags set by hand
// and the clock fixed, and the entry's end (done, kept, "go").

#include <regex>
#include <string>

#include "board/position.h"
#include "board/release.h"
#include "board/tables.h"
#include "game/edit_position.h"
#include "movegen/root_lists.h"
#include "search/search_stats.h"
#include "tests/game/command_fixture.h"

namespace test_command_executor {

namespace {

int64_t fixed_ms = 0;
int64_t fixed_clock() {
    return fixed_ms;
}

int root_moves() {
    return root_list.cp1_cnt + root_list.cp2_cnt + root_list.ncp_cnt;
}

int xboard_lines(const std::string& log) {
    int n = 0;
    for (size_t at = log.find("Xboard : "); at != std::string::npos; at = log.find("Xboard : ", at + 1)) ++n;
    return n;
}

class Executor : public CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        ctl_accept_moves.store(1);
        command_clock_ms = fixed_clock;
    }

    // Plays the moves in force mode and leaves force mode again.
    void play(std::initializer_list<const char*> moves) {
        ctl_force = 1;
        for (const char* m : moves) {
            run(m);
            ASSERT_EQ(command_is_pending(), 0) << m;
        }
        ctl_force = 0;
    }

    // The entry's end: 'd' done, 'k' kept, 'g' a "go" for the main loop.
    char entry_end() {
        if (command_is_pending() == 0) return 'd';
        return command_code == CMD_GO ? 'g' : 'k';
    }

    // The driver has dealt with a kept entry.
    void leave() {
        ASSERT_EQ(kept_command_pending(), 1);
        end_command();
        ctl_thinking = ctl_waiting = ctl_stopnow = ctl_exit_to_main = 0;
        ctl_pondering.store(0);
    }
};

}  // namespace

TEST_F(Executor, PonderHitShiftsTheClockOfTheRunningSearch) {
    const struct {
        int budget;
        int elapsed_cs;
        int new_budget;
        int start_shift;
    } cases[] = {
        {1000, 200, 1150, 120},   // a short head start also raises the budget
        {1000, 500, 1000, 300},
        {1000, 1200, 1000, 400},  // past the budget: 40 % of it
        {1000, 1500, 1000, 400},
        {1000, 1600, 1000, 0},    // past 1.5 budgets: nothing changes
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.elapsed_cs);
        play({"e2e4"});
        ctl_pondering.store(1);  // e2e4 stands for the guessed reply
        ctl_thinking = 0;
        ctl_stopnow = 1;
        time_budget = c.budget;
        move_start_cs = 50000;
        fixed_ms = (50000 + c.elapsed_cs) * 10 + 7;
        clear_log("flow.1");
        ASSERT_EQ(find_move_by_text("e2e4"), pos.crntmv[0] & MV_IDENT);
        run("e2e4");
        EXPECT_EQ(entry_end(), 'd');
        EXPECT_EQ(time_budget, c.new_budget);
        EXPECT_EQ(move_start_cs, 50000 + c.start_shift);
        EXPECT_EQ(ctl_thinking, 1);
        EXPECT_EQ(ctl_pondering.load(), 0);
        EXPECT_EQ(ctl_stopnow, 0);
        EXPECT_EQ(game_ply, 1);  // the search goes on: nothing played
        EXPECT_NE(log("flow.1").find("      wykonano przewidzany ruch - kontynuacja szukania a)\n"),
                  std::string::npos);
        ctl_thinking = 0;
        new_game();
    }
}

TEST_F(Executor, PonderMissRaisesTheBudgetAndKeepsTheMove) {
    const struct {
        int budget;
        int grown;
    } cases[] = {{2000, 3000}, {4000, 4600}, {3000, 3000}, {1000, 1000}, {1001, 1501}, {2999, 4498}};
    play({"e2e4"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.budget);
        ctl_pondering.store(1);
        time_budget = c.budget;
        fixed_ms = 123456;
        run("d2d4");  // not the guess
        EXPECT_EQ(entry_end(), 'k');
        EXPECT_EQ(time_budget, c.grown);
        EXPECT_EQ(move_start_cs, 12345);
        EXPECT_EQ(ponder_stop_cs, 12345);
        EXPECT_EQ(ctl_stopnow, 1);
        EXPECT_EQ(ctl_exit_to_main, 0);
        EXPECT_EQ(game_ply, 1);
        leave();
    }
    // The guess itself once the ponder search has ended counts as a miss.
    ctl_pondering.store(1);
    ctl_waiting = 1;
    time_budget = 2000;
    run("e2e4");
    EXPECT_EQ(entry_end(), 'k');
    EXPECT_EQ(time_budget, 3000);
    leave();
    // The largest budget does not wrap round.
    ctl_pondering.store(1);
    time_budget = 2147483647;
    run("d2d4");
    EXPECT_EQ(time_budget, 2147483647);
    leave();
}

TEST_F(Executor, MovesByTheDriversState) {
    // Waiting: kept for the driver.
    ctl_waiting = 1;
    run("e2e4");
    EXPECT_EQ(entry_end(), 'k');
    EXPECT_EQ(ctl_stopnow, 1);
    EXPECT_EQ(game_ply, 0);
    leave();
    // Thinking: dropped.
    ctl_thinking = 1;
    run("e2e4");
    EXPECT_EQ(entry_end(), 'd');
    EXPECT_EQ(game_ply, 0);
    ctl_thinking = 0;
    // Force mode: played, nothing more.
    ctl_force = 1;
    run("e2e4");
    EXPECT_EQ(entry_end(), 'd');
    EXPECT_EQ(game_ply, 1);
    // Idle: played, then the engine thinks.
    ctl_force = 0;
    run("e7e5");
    EXPECT_EQ(entry_end(), 'g');
    EXPECT_EQ(game_ply, 2);
    EXPECT_EQ(take_go_command(), 1);
    EXPECT_EQ(command_is_pending(), 0);
    EXPECT_EQ(take_go_command(), 0);
}

TEST_F(Executor, NewWhileActiveWaitsForTheDriver) {
    play({"e2e4"});
    const uint64_t key = pos.hk1;
    clear_log("stdout.1");
    ctl_thinking = 1;
    ctl_force = 1;
    run("new");
    EXPECT_EQ(entry_end(), 'k');
    EXPECT_EQ(ctl_stopnow, 1);
    EXPECT_EQ(ctl_exit_to_main, 1);
    EXPECT_EQ(pos.hk1, key);
    EXPECT_EQ(game_ply, 1);
    EXPECT_EQ(ctl_force, 1);
    // Later polls leave the kept entry alone: one log line, one "\n".
    check_input();
    check_input();
    EXPECT_EQ(xboard_lines(log("stdout.1")), 1);
    EXPECT_EQ(std::string(command_text), "new\n");
    EXPECT_EQ(game_ply, 1);

    finish_kept_command();
    EXPECT_EQ(game_ply, 0);
    EXPECT_EQ(root_moves(), 20);
    EXPECT_EQ(ctl_force, 0);
    EXPECT_EQ(ctl_thinking, 0);
    EXPECT_EQ(ctl_book, 1);
    finish_kept_command();  // once only
    EXPECT_EQ(kept_command_pending(), 1);
    leave();
    EXPECT_EQ(kept_command_pending(), 0);

    // Idle, "new" resets at once.
    play({"e2e4"});
    engine_colour = 1;
    run("new");
    EXPECT_EQ(entry_end(), 'd');
    EXPECT_EQ(game_ply, 0);
    EXPECT_EQ(engine_colour, 0);
}

TEST_F(Executor, GoStartsTheDriverOnlyWhenIdle) {
    ctl_force = 1;
    run("go");
    EXPECT_EQ(entry_end(), 'g');
    EXPECT_EQ(ctl_force, 0);
    EXPECT_EQ(take_go_command(), 1);
    // A "go" the driver could never take would block the input.
    for (int state = 0; state < 3; ++state) {
        ctl_thinking = state == 0;
        ctl_pondering.store(state == 1);
        ctl_waiting = state == 2;
        ctl_force = 1;
        run("go");
        EXPECT_EQ(entry_end(), 'd') << state;
        EXPECT_EQ(ctl_force, 0);
    }
    // A "go" posted but not run yet is not the main loop's.
    reset_flags();
    post("go");
    EXPECT_EQ(take_go_command(), 0);
    check_input();
    EXPECT_EQ(take_go_command(), 1);
}

TEST_F(Executor, ForceUndoAndRemove) {
    ctl_accept_moves.store(0);
    run("force");
    EXPECT_EQ(ctl_force, 1);
    EXPECT_EQ(ctl_accept_moves.load(), 1);
    run("e2e4");
    run("e7e5");
    run("undo");
    EXPECT_EQ(game_ply, 1);
    run("e7e5");
    run("g1f3");
    // "remove" takes back the last two moves, in force mode or not.
    ctl_force = 0;
    run("remove");
    EXPECT_EQ(entry_end(), 'd');
    EXPECT_EQ(game_ply, 1);
    EXPECT_EQ(find_move_by_text("e7e5") != 0, true);
    run("remove");  // one move only: nothing
    EXPECT_EQ(game_ply, 1);
    run("undo");  // not in force mode: nothing
    EXPECT_EQ(game_ply, 1);

    // While active: the driver is stopped, the game waits.
    play({"e7e5", "g1f3"});
    ctl_pondering.store(1);
    run("remove");
    EXPECT_EQ(entry_end(), 'k');
    EXPECT_EQ(ctl_exit_to_main, 1);
    EXPECT_EQ(game_ply, 3);
    finish_kept_command();
    EXPECT_EQ(game_ply, 1);
    leave();

    ctl_waiting = 1;
    ctl_force = 1;
    run("undo");
    EXPECT_EQ(entry_end(), 'k');
    EXPECT_EQ(ctl_stopnow + ctl_exit_to_main, 2);
    finish_kept_command();
    EXPECT_EQ(game_ply, 1);
    leave();

    ctl_thinking = 1;
    ctl_force = 0;
    clear_log("flow.1");
    run("drawclaim");
    EXPECT_EQ(entry_end(), 'k');
    EXPECT_EQ(ctl_force, 1);
    EXPECT_NE(log("flow.1").find("        drawclaim\n"), std::string::npos);
    leave();
}

TEST_F(Executor, EndOfEditModeBuildsTheEditedPosition) {
    // Black to move after a2a3: the edited position keeps the side to move.
    play({"a2a3"});
    std::memset(edit_board, 0, sizeof edit_board);
    edit_board[EDIT_KING][0] = sqbit[sq("e1")];
    edit_board[EDIT_KING][1] = sqbit[sq("e8")];
    edit_board[EDIT_ROOK][0] = sqbit[sq("h1")];
    ctl_pondering.store(1);
    command_text[0] = '\0';
    post_command([](void*) { command_code = CMD_EDIT_DONE; return 1; }, nullptr, POST_TRY);
    check_input();
    EXPECT_EQ(entry_end(), 'k');
    EXPECT_EQ(game_ply, 1);
    finish_kept_command();
    leave();
    EXPECT_EQ(game_history, nullptr);
    EXPECT_EQ(pos.stm, BLK);
    EXPECT_EQ(pos.brdW[0], sqbit[sq("h1")]);
    EXPECT_EQ(root_moves(), 5);
    ctl_force = 1;
    run("e8d8");
    EXPECT_EQ(game_ply, 1);

    // Without a Black king: the error line and a new game.
    std::memset(edit_board, 0, sizeof edit_board);
    edit_board[EDIT_KING][0] = sqbit[sq("e1")];
    post_command([](void*) { command_code = CMD_EDIT_DONE; return 1; }, nullptr, POST_TRY);
    testing::internal::CaptureStdout();
    check_input();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "telluser <<*>> Error (Loaded position is incorrect. ): Using new game. <<*>>\n");
    EXPECT_EQ(entry_end(), 'd');
    EXPECT_EQ(root_moves(), 20);
    EXPECT_EQ(ctl_force, 0);
}

TEST_F(Executor, LoadStartsAGameOfItsOwn) {
    ctl_force = 1;
    run("e2e4");
    ctl_xboard.store(0);
    run("load \"FEN:4k3/8/8/8/8/8/8/R3K3 w - - 0 1\"");
    EXPECT_EQ(entry_end(), 'g');
    EXPECT_EQ(take_go_command(), 1);
    EXPECT_EQ(ctl_force, 0);
    EXPECT_EQ(ctl_game_start, 0);
    EXPECT_EQ(game_ply, 0);
    EXPECT_EQ(game_history, nullptr);  // "undo" cannot return to the old game
    EXPECT_NE(find_move_by_text("a1a8"), 0u);

    // Only in force mode.
    run("load 27");
    EXPECT_EQ(entry_end(), 'd');
    EXPECT_NE(find_move_by_text("a1a8"), 0u);
    ctl_force = 1;
    run("load 27");
    EXPECT_EQ(entry_end(), 'g');
    EXPECT_EQ(ctl_game_start, 1);
    take_go_command();

    // An empty slot: the error line, a new game, no thinking.
    ctl_force = 1;
    const std::string out = run("load 14");
    EXPECT_EQ(out, "telluser <<*>> Error (Loaded position is incorrect. ): Using new game. <<*>>\n");
    EXPECT_EQ(entry_end(), 'd');
    EXPECT_EQ(root_moves(), 20);
    EXPECT_EQ(ctl_force, 0);
}

TEST_F(Executor, RepliesAndSettings) {
    const struct {
        const char* line;
        const char* reply;
    } replies[] = {
        {"variant", "telluser <<*>> Error (Command is not supported! :): variant <<*>>\n"},
        {"hint", "telluser I can't tell you!\n"},
        {"?", "telluser Don't press me to do poor move!!\n"},
        {"st 5", "Current set - 600s/move\nNew set - 5s/move\n"},
        {"st 30", "Current set - 5s/move\nNew set - 30s/move\n"},
        {"random", ""}, {"sd 3", ""}, {"otim 100", ""}, {"draw", ""}, {"bk", ""},
        {"analyze", ""}, {"name x", ""}, {"rating 1 2", ""}, {"computer", ""},
        {"level 40 5 0", ""}, {"time 100", ""},
    };
    for (const auto& r : replies) {
        SCOPED_TRACE(r.line);
        EXPECT_EQ(run(r.line), r.reply);
        EXPECT_EQ(entry_end(), 'd');
    }
    EXPECT_EQ(st_seconds, 30);

    stats.top_nodes = 1;
    stats.mid_nodes = 20;
    stats.qsce_nodes = 300;
    EXPECT_EQ(run("alive"), "alive 321\n");
    clear_search_stats();

    run("easy");
    run("nopost");
    run("white");
    EXPECT_EQ(ctl_ponder + ctl_post, 0);
    EXPECT_EQ(engine_colour, 1);
    run("hard");
    run("post");
    run("black");
    EXPECT_EQ(ctl_ponder + ctl_post, 2);
    EXPECT_EQ(engine_colour, 0);

    clear_log("flow.1");
    run("result 1-0");
    EXPECT_NE(log("flow.1").find("Dolaczam gre do ksiazki otwarc.\n"), std::string::npos);

    run("xboard");
    EXPECT_EQ(ctl_xboard.load(), 1);
    EXPECT_EQ(run("st 5"), "");
    EXPECT_EQ(st_seconds, 30);

    set_release(REL_147);
    EXPECT_EQ(run("?"), "telluser Don't press me to do poor move!!\n");
}

TEST_F(Executor, PollLogsTheEntryOnceWithItsLineEnd) {
    clear_log("stdout.1");
    run("hint");
    const std::regex stamp("===> [0-9:.]+ <===\n");
    EXPECT_EQ(std::regex_replace(log("stdout.1"), stamp, "@"), "@Xboard : hint\n");
    // A script's entry keeps the last line; its "\n"s stop at the buffer's end.
    std::memset(command_text, 'a', COMMAND_TEXT_SIZE - 2);
    command_text[COMMAND_TEXT_SIZE - 2] = '\0';
    for (int i = 0; i < 3; ++i) {
        post_command([](void*) { command_code = CMD_HINT; return 1; }, nullptr, POST_TRY);
        testing::internal::CaptureStdout();
        check_input();
        testing::internal::GetCapturedStdout();
    }
    EXPECT_EQ(strlen(command_text), COMMAND_TEXT_SIZE - 1);
    EXPECT_EQ(command_text[COMMAND_TEXT_SIZE - 2], '\n');
}

}  // namespace test_command_executor
