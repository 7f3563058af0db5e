// Time allocation: the budget of "time" under the three kinds of clock, from
// the state each case names, with "level" and "time" run through the
// executor; the model's refit lines; the log lines of both commands; the
// move's clock while pondering and thinking.

#include <climits>
#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include "game/time_allocation.h"
#include "tests/game/command_fixture.h"

namespace test_time_allocation {

namespace {

int64_t fixed_ms = 0;
int64_t fixed_clock() {
    return fixed_ms;
}

const std::regex stamp_line("===> [0-9]{2}:[0-9]{2}:[0-9]{2}\\.[0-9]{1,3} <===\n");

class TimeAllocation : public CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        command_clock_ms = fixed_clock;
        fixed_ms = 0;
        reset_time_values();
    }
    void TearDown() override {
        reset_time_values();
        CommandTest::TearDown();
    }

    // The values a fresh process starts with, at the start of a game.
    static void reset_time_values() {
        reset_time_allocation();
        ctl_game_start = 1;
        moves_out_of_book = 0;
        game_ply = 0;
    }

    // A log with every time-stamp line shown as '@'.
    std::string stamped(const char* name) const { return std::regex_replace(log(name), stamp_line, "@"); }
};

}  // namespace

TEST_F(TimeAllocation, BudgetFromTheStateEachCaseNames) {
    struct budget_case {
        const char* state;
        std::vector<const char*> commands;  // run before the values below are set
        int game_ply;
        int m;       // moves_out_of_book
        int refit;   // type1_refit before and ...
        int prev;    // prev_budget before
        const char* time;
        int budget;
        int refit_after;  // ... after
        const char* fit;  // the refit's line in flow.1, or nullptr for none
    };
    // state, commands, game_ply, m, type1_refit, prev_budget, "time", budget, type1_refit after, fit
    const budget_case cases[] = {
        // type 1: the boosted bands, half the clock before the control, the line
        {"first move", {"level 40 5 0"}, 0, 0, 0, 0, "time 30000", 1012, 1, nullptr},
        {"togo 1", {"level 40 5 0"}, 78, 39, 0, 0, "time 5000", 2500, 0, nullptr},
        {"r 4 = 0.1 L", {"level 40 5 0"}, 8, 20, 0, 0, "time 36000", 1350, 1, nullptr},
        {"r 5: second band", {"level 40 5 0"}, 10, 20, 0, 0, "time 36000", 1028 + 514, 1, nullptr},
        {"r 30, m 4: first band", {"level 40 5 0"}, 60, 4, 0, 0, "time 10000", 1350, 1, nullptr},
        {"r 24 = 0.6 L", {"level 40 5 0"}, 48, 30, 0, 0, "time 16000", 1300, 1, nullptr},
        {"second period, r 2", {"level 40 5 0"}, 84, 42, 0, 0, "time 30000", 789 + 276, 1, nullptr},
        {"linear, refit", {"level 40 5 0"}, 60, 30, 1, 3000, "time 20000", 1863, 0, nullptr},
        {"linear, flat line 1000/11", {"level 40 5 0"}, 60, 30, 0, 3000, "time 10000", 909, 0, nullptr},
        // the floor of 350 only while the clock holds it for each move to the control
        {"linear, floor 350", {"level 40 5 0"}, 60, 30, 0, 3000, "time 3800", 350, 0, nullptr},
        {"linear, floor cut to 1000/10", {"level 40 5 0"}, 60, 30, 0, 3000, "time 1000", 100, 0, nullptr},
        {"linear, clock 1", {"level 40 5 0"}, 60, 30, 1, 3000, "time 1", 0, 0, nullptr},
        {"1000 moves", {"level 1000 5 0"}, 0, 0, 0, 0, "time 30000", 40, 1, nullptr},
        {"huge level, base 0", {"level 2147483647 35791395 0"}, 0, 0, 0, 0, "time 30000", 0, 1, nullptr},
        // type 2: the first matching row, divisions in double
        {"first moves", {"level 0 2 12"}, 0, 0, 0, 777, "time 12000", 827, 0, nullptr},
        {"m 5, full moves 30", {"level 0 2 2"}, 60, 5, 0, 777, "time 10000", 600, 0, nullptr},
        {"m 25", {"level 0 2 2"}, 0, 25, 0, 777, "time 10000", 685, 0, nullptr},
        {"m 35", {"level 0 2 2"}, 0, 35, 0, 777, "time 10000", 880, 0, nullptr},
        {"m 50", {"level 0 2 2"}, 100, 50, 0, 777, "time 3000", 400, 0, nullptr},
        // each row's ends in m and in full moves, with C + 10 I = 12000
        {"m 10: second row", {"level 0 2 2"}, 0, 10, 0, 777, "time 10000", 600, 0, nullptr},
        {"full moves 29: first row", {"level 0 2 2"}, 58, 5, 0, 777, "time 10000", 500, 0, nullptr},
        {"m 19: second row", {"level 0 2 2"}, 0, 19, 0, 777, "time 10000", 600, 0, nullptr},
        {"full moves 39: second row", {"level 0 2 2"}, 78, 15, 0, 777, "time 10000", 600, 0, nullptr},
        {"full moves 40: third row", {"level 0 2 2"}, 80, 15, 0, 777, "time 10000", 533, 0, nullptr},
        {"m 29: third row", {"level 0 2 2"}, 0, 29, 0, 777, "time 10000", 774, 0, nullptr},
        {"full moves 49: third row", {"level 0 2 2"}, 98, 25, 0, 777, "time 10000", 685, 0, nullptr},
        {"full moves 50: fourth row", {"level 0 2 2"}, 100, 25, 0, 777, "time 10000", 742, 0, nullptr},
        {"m 39: fourth row", {"level 0 2 2"}, 0, 39, 0, 777, "time 10000", 971, 0, nullptr},
        // the two rows meet at m 40 but for the last row's cut: 300 to 225
        {"m 40: last row", {"level 0 2 100"}, 0, 40, 0, 777, "time 3000", 225, 0, nullptr},
        {"full moves 59: fourth row", {"level 0 2 2"}, 118, 35, 0, 777, "time 10000", 880, 0, nullptr},
        {"full moves 60: last row", {"level 0 2 2"}, 120, 35, 0, 777, "time 10000", 888, 0, nullptr},
        {"floor 200", {"level 0 2 2"}, 0, 0, 0, 777, "time 3000", 200, 0, nullptr},
        {"C 0: floor cut to half the increment", {"level 0 2 2"}, 0, 0, 0, 777, "time 0", 100, 0, nullptr},
        {"floor cut to a thirtieth and half the increment", {"level 0 2 1"}, 100, 50, 0, 777, "time 300", 60, 0, nullptr},
        {"cut to 250 or less", {"level 0 2 40"}, 120, 60, 0, 777, "time 2000", 225, 0, nullptr},
        {"cut until half an increment is left", {"level 0 2 40"}, 120, 60, 0, 777, "time 2400", 360, 0, nullptr},
        {"negative clock (12000 / 29)", {"level 0 2 12"}, 0, 0, 0, 777, "time -150", 413, 0, nullptr},
        {"huge increment", {"level 0 0 2147483647"}, 0, 0, 0, 777, "time 30000", INT_MAX, 0, nullptr},
        // type 3: the model, refitted at the start of a game
        {"5 minutes after new", {"new", "level 0 5 0"}, 0, 0, 1, 777, "time 30000", 1000, 1, "M=24, c=0.04, p=0.78, q=7.06, w=8.68\n"},
        {"refit at 90100", {"level 0 15 0"}, 0, 0, 1, 777, "time 90100", 1874, 1, "M=24, c=0.09, p=1.86, q=16.97, w=20.86\n"},
        {"refit at 180000", {"level 0 30 0"}, 0, 0, 1, 777, "time 180000", 4212, 1, "M=24, c=0.21, p=4.19, q=38.14, w=46.87\n"},
        {"refit at 360000", {"level 0 60 0"}, 0, 0, 1, 777, "time 360000", 8892, 1, "M=24, c=0.43, p=8.84, q=80.51, w=98.95\n"},
        {"negative clock", {"level 0 5 0"}, 0, 0, 1, 777, "time -150", 0, 1, "M=60, c=-0.00, p=-0.00, q=0.00, w=0.00\n"},
        {"floor 200 at 6000", {"level 0 5 0"}, 0, 70, 0, 777, "time 6000", 200, 0, "M=24, c=0.01, p=0.16, q=1.41, w=1.74\n"},
        {"floor cut to a thirtieth", {"level 0 5 0"}, 0, 70, 0, 777, "time 3000", 100, 0, "M=24, c=0.00, p=0.08, q=0.71, w=0.87\n"},
        {"negative moves", {"new", "level -40 5 0"}, 0, 0, 1, 777, "time 30000", 1000, 1, "M=24, c=0.04, p=0.78, q=7.06, w=8.68\n"},
    };
    for (const budget_case& c : cases) {
        SCOPED_TRACE(std::string(c.state) + ", " + c.time);
        reset_time_values();
        for (const char* line : c.commands) run(line);
        game_ply = c.game_ply;
        moves_out_of_book = c.m;
        type1_refit = c.refit;
        prev_budget = c.prev;
        const int type = level_moves != 0 ? 1 : level_increment != 0 ? 2 : 3;
        clear_log("flow.1");
        run(c.time);
        EXPECT_EQ(time_budget, c.budget);
        EXPECT_EQ(command_is_pending(), 0);
        EXPECT_EQ(type1_refit, c.refit_after);
        // Every type-1 allocation, and only those, leaves its budget for the next.
        EXPECT_EQ(prev_budget, type == 1 ? c.budget : c.prev);
        EXPECT_EQ(stamped("flow.1"), c.fit != nullptr ? std::string("@Parametry naliczania czasu wyznaczone\n") + c.fit
                                                      : std::string());
    }
}

// "time" tells the clock poll how many moves the clock must still pay for
// before the control refills it: with moves per period those left after
// this one (counted as the budget counts them), else none. The engine is to
// move at each ply.
TEST_F(TimeAllocation, TimeCountsTheMovesLeftToTheControl) {
    const struct {
        const char* level;
        int game_ply;
        int after;
    } cases[] = {
        {"level 40 5 0", 0, 39}, {"level 40 5 0", 1, 39}, {"level 40 5 0", 78, 0},
        {"level 40 5 0", 84, 37}, {"level 0 2 12", 10, 0}, {"level 0 5 0", 10, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.level) + ", ply " + std::to_string(c.game_ply));
        reset_time_values();
        clock_moves_after = -1;
        run(c.level);
        game_ply = c.game_ply;
        pos.root_stm = engine_plays = c.game_ply % 2;
        run("time 30000");
        EXPECT_EQ(clock_moves_after, c.after);
    }
}

// Under xboard "time" comes before the opponent's move while the engine
// waits for it, before "go" on the engine's own turn, and during a ponder
// search with the guessed reply already on the board. Each time the budget
// and the moves left to the control are those of the move to come, the same
// for White and Black: the last move of a period gets half the clock, the
// first of the next a share of the fresh one.
TEST_F(TimeAllocation, BudgetIsForTheMoveToComeWhateverTheDriverDoes) {
    enum { OWN_TURN, WAITING, PONDERING, PONDER_ENDED };
    const char* const state_names[] = {"own turn", "waiting", "pondering", "ponder ended"};
    const struct {
        const char* level;
        int move;  // the engine's move number, counted from 1
        int m;     // moves_out_of_book
        const char* time;
        int budget;
        int after;  // clock_moves_after
    } moves[] = {
        // two to go: the line, fitted anew to 2 (C - 1500) / 3 - 1500
        {"level 40 5 0", 39, 39, "time 30000", 17500, 1},
        {"level 40 5 0", 40, 40, "time 30000", 15000, 0},
        {"level 40 5 0", 41, 41, "time 30000", 1012, 39},
        {"level 40 5 0", 42, 42, "time 30000", 1038, 38},
        // the increment's rows change at 30 full moves made
        {"level 0 2 2", 30, 5, "time 10000", 12000 / 24, 0},
        {"level 0 2 2", 31, 5, "time 10000", 12000 / 20, 0},
    };
    for (const auto& mv : moves) {
        for (const int white : {1, 0}) {
            for (const int state : {OWN_TURN, WAITING, PONDERING, PONDER_ENDED}) {
                SCOPED_TRACE(std::string(mv.level) + (white != 0 ? ", White's move " : ", Black's move ") +
                             std::to_string(mv.move) + ", " + state_names[state]);
                reset_time_values();
                ctl_game_start = 0;
                // As xboard names the engine's colour before "time".
                run(white != 0 ? "black" : "white");
                run(mv.level);
                const int plies_before = 2 * (mv.move - 1) + (white != 0 ? 0 : 1);
                game_ply = state == WAITING ? plies_before - 1 : plies_before;
                const int engine = white != 0 ? WHT : BLK;
                pos.root_stm = state == WAITING ? 1 - engine : engine;
                moves_out_of_book = mv.m;
                type1_refit = 1;
                prev_budget = 3000;
                ctl_waiting = state == WAITING || state == PONDER_ENDED ? 1 : 0;
                ctl_pondering.store(state == PONDERING || state == PONDER_ENDED ? 1 : 0);
                run(mv.time);
                EXPECT_EQ(time_budget, mv.budget);
                EXPECT_EQ(clock_moves_after, mv.after);
                ctl_waiting = 0;
                ctl_pondering.store(0);
            }
        }
    }
}

// A take-back does not change whose move "time" budgets: after "remove"
// (the engine idle) or two "undo" in force mode the opponent is to move, and
// the budget is that of the engine's next move, as when the engine waits for
// the opponent's move in the same position. The moves are knights' moves
// to and fro, played in force mode as the interface replays a game.
TEST_F(TimeAllocation, BudgetAfterATakeBackIsForTheEnginesNextMove) {
    const char* const shuffle[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
    const struct {
        int move;  // the engine's next move, counted from 1
        int budget;
        int after;  // clock_moves_after
    } moves[] = {{39, 17500, 1}, {40, 15000, 0}, {41, 1012, 39}, {42, 1038, 38}};
    for (const auto& mv : moves) {
        for (const int white : {1, 0}) {
            for (const char* take_back : {"remove", "undo"}) {
                SCOPED_TRACE(std::string(white != 0 ? "White's move " : "Black's move ") + std::to_string(mv.move) +
                             ", " + take_back);
                reset_flags();
                new_game();
                reset_time_values();
                ctl_game_start = 0;
                ctl_xboard.store(1);
                run("new");
                run(white != 0 ? "black" : "white");
                run("level 40 5 0");
                run("force");
                // Up to and with the engine's move `move`.
                const int engine_ply = 2 * (mv.move - 1) + (white != 0 ? 0 : 1);
                for (int ply = 0; ply <= engine_ply; ++ply) run(shuffle[ply % 4]);
                ASSERT_EQ(game_ply, engine_ply + 1);
                if (std::string(take_back) == "remove") {
                    ctl_force = 0;  // the engine played its moves itself and idles
                    run("remove");
                } else {
                    run("undo");
                    run("undo");
                }
                // Back before the opponent's move that the engine answers with `move`.
                ASSERT_EQ(game_ply, engine_ply - 1);
                moves_out_of_book = mv.move;
                type1_refit = 1;
                prev_budget = 3000;
                run("time 30000");
                EXPECT_EQ(time_budget, mv.budget);
                EXPECT_EQ(clock_moves_after, mv.after);
            }
        }
    }
}

// Between refits the model plans the rest of the game: a move gets the
// model's value, scaled down when the moves before it used more than
// planned; from move 60 a thirtieth of the clock. "force" refits again;
// "new" alone changes none of what earlier allocations left.
TEST_F(TimeAllocation, ModelAndType1LinePersist) {
    run("level 0 60 0");
    run("time 360000");
    ASSERT_EQ(time_budget, 8892);
    ctl_game_start = 0;
    const struct {
        int m;
        const char* time;
        int budget;
    } moves[] = {
        {10, "time 300000", 12524},  // 60000 used of 112426 planned: the model's value
        {10, "time 200000", 8800},   // 160000 used: scaled by planned / used
        {59, "time 100000", 3333},   // the move limit
        {58, "time 18000", 600},     // the minimum clock
    };
    clear_log("flow.1");
    for (const auto& mv : moves) {
        SCOPED_TRACE(mv.time);
        moves_out_of_book = mv.m;
        run(mv.time);
        EXPECT_EQ(time_budget, mv.budget);
    }
    EXPECT_EQ(model_clock_s, 3600);
    EXPECT_EQ(log("flow.1"), "");
    // A game of 15 minutes or less: always a thirtieth.
    run("force");
    moves_out_of_book = 0;
    run("time 90000");
    EXPECT_EQ(model_clock_s, 900);
    EXPECT_EQ(time_budget, 3000);
    EXPECT_EQ(stamped("flow.1"), "@Parametry naliczania czasu wyznaczone\nM=24, c=0.11, p=2.33, q=21.19, w=26.04\n");

    // A new game keeps the model, the type-1 line and the last type-1 budget.
    type1_line[0] = -10;
    type1_line[1] = 2000;
    prev_budget = 1234;
    type1_refit = 0;
    run("new");
    EXPECT_EQ(model_clock_s, 900);
    EXPECT_EQ(time_model.w, 0.013 * 900 * std::exp(24 / 30.0));
    EXPECT_EQ(type1_line[0], -10);
    EXPECT_EQ(type1_line[1], 2000);
    EXPECT_EQ(prev_budget, 1234);
    EXPECT_EQ(type1_refit, 0);
    // ... and the stored line goes on while the clock allows more than the even share.
    run("level 40 5 0");
    game_ply = 60;
    moves_out_of_book = 30;
    run("time 20000");
    EXPECT_EQ(time_budget, 2000 - 300);
}

TEST_F(TimeAllocation, LevelAndTimeLines) {
    const struct {
        const char* level;
        const char* line;
    } levels[] = {
        {"level 40 5 0", "Timing type 1: 5 minut na kazde 40 ruchow do wykonania\n"},
        {"level 40 5:30 0", "Timing type 1: 6 minut na kazde 40 ruchow do wykonania\n"},  // 5.5 rounded
        {"level 40 5 7", "Timing type 1: 5 minut na kazde 40 ruchow do wykonania\n"},
        {"level 0 2:30 12", "Timing type 2: 2 minut na gre plus 12 sekund za kazdy wykonany ruch\n"},
        {"level 0 5 0", "Timing type 3: 5 minut na cala gre\n"},
        {"level 0 -5 -12", "Timing type 3: 0 minut na cala gre\n"},
        {"level 2147483647 35791395 0", "Timing type 1: 35791394 minut na kazde 2147483647 ruchow do wykonania\n"},
    };
    for (const auto& l : levels) {
        SCOPED_TRACE(l.level);
        clear_log("stdout.1");
        run(l.level);
        EXPECT_EQ(stamped("stdout.1"), std::string("@Xboard : ") + l.level + "\n@" + l.line);
    }
    EXPECT_EQ(level_seconds, INT_MAX);
    run("level 40 5 7");
    EXPECT_EQ(level_increment, 0);  // a period has no increment
    EXPECT_EQ(level_seconds, 300);
    run("level 0 2:30 12");
    EXPECT_EQ(level_seconds, 150);
    EXPECT_EQ(level_increment, 12);

    run("level 40 5 0");
    game_ply = 3;
    moves_out_of_book = 2;
    clear_log("stdout.1");
    run("time 30000");
    EXPECT_EQ(stamped("stdout.1"), "@Xboard : time 30000\n@Liczba sekund na kolejny ruch: 10 40 3 2 ");
    run("level 0 0 2147483647");
    clear_log("stdout.1");
    run("time 30000");
    EXPECT_EQ(stamped("stdout.1"), "@Xboard : time 30000\n@Liczba sekund na kolejny ruch: 21474836 0 3 2 ");
}

// The clock is the last "time" whatever colour command came before it (a
// negative one as 0) and counts from then on; a ponder search keeps its start, a search on the engine's
// own move restarts it.
TEST_F(TimeAllocation, TimeSetsTheClockAndTheMoveStart) {
    run("level 0 5 0");
    const struct {
        const char* colour;
        int pondering;
        int thinking;
        const char* time;
        int clock;
        int64_t start;
    } cases[] = {
        {"white", 0, 0, "time 30000", 30000, 12345},
        {"black", 0, 0, "time 29000", 29000, 12345},
        {"black", 1, 0, "time 28000", 28000, 500},
        {"white", 0, 1, "time 27000", 27000, 12345},
        {"white", 0, 0, "time -150", 0, 12345},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time);
        run(c.colour);
        clock_cs = 7;
        ctl_clock = 0;
        move_start_cs = 500;
        fixed_ms = 123459;
        ctl_pondering.store(c.pondering);
        ctl_thinking = c.thinking;
        run(c.time);
        EXPECT_EQ(command_is_pending(), 0);
        EXPECT_EQ(clock_cs, c.clock);
        EXPECT_EQ(clock_is_long(), c.clock > 24000 ? 1 : 0);
        EXPECT_EQ(ctl_clock, 1);
        EXPECT_EQ(move_start_cs, c.start);
        // The floor of 200, cut to a thirtieth of an empty clock.
        if (c.clock == 0)
            EXPECT_EQ(time_budget, 0);
        else
            EXPECT_GE(time_budget, 200);
        ctl_pondering.store(0);
        ctl_thinking = 0;
    }
}

}  // namespace test_time_allocation
