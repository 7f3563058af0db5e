// The command executor.
//
// Commands and what they do while the driver is active:
//   "new", "." (end of edit), "remove"   kept, game changed by finish_kept_command
//   "force", "drawclaim", "undo"         kept, the driver returns to the main loop
//   a move while pondering or waiting    kept, the driver plays it (a ponder hit runs at once)
//   a move while thinking                dropped
//   "go"                                 dropped
//   "load"                               only in force mode with the driver idle
//   everything else                      runs at once, whatever the state

#include "game/command_executor.h"

#include <climits>
#include <cstdio>
#include <cstring>

#include "board/move.h"
#include "board/position.h"
#include "board/repetition.h"
#include "board/stored_positions.h"
#include "board/tables.h"
#include "book/book_files.h"
#include "book/book_probe.h"
#include "game/command_mailbox.h"
#include "game/command_parser.h"
#include "game/edit_position.h"
#include "game/game_record.h"
#include "game/root_setup.h"
#include "game/self_test_scripts.h"
#include "game/time_allocation.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/exit_codes.h"
#include "platform/log_files.h"
#include "platform/output.h"
#include "search/search_control.h"
#include "search/search_stats.h"

int ctl_force = 0;
std::atomic<int> ctl_accept_moves{0};
int ctl_ponder = 1;
int ctl_post = 1;
int ctl_book = 1;
int go_after_opponents_move = 0;
int engine_colour = 0;
int engine_plays = BLK;

int64_t (*command_clock_ms)() = time_ms;

namespace {

enum command_end { END_DONE, END_KEEP, END_GO };

// The game change a kept command leaves for finish_kept_command: its code,
// or 0.
int kept_change = 0;

bool driver_active() {
    return ctl_thinking != 0 || ctl_pondering.load() != 0 || ctl_waiting != 0;
}

int64_t now_cs() {
    return command_clock_ms() / 10;
}

// The budget grown by trunc(budget × factor), kept within an int.
int grown_budget(double factor) {
    const int64_t grown = time_budget + static_cast<int64_t>(time_budget * factor);
    return grown > INT_MAX ? INT_MAX : static_cast<int>(grown);
}

// Ends the driver's run: it leaves for the main loop and frees the entry.
command_end stop_driver() {
    ctl_stopnow = 1;
    ctl_exit_to_main = 1;
    return END_KEEP;
}

command_end keep_change(int code) {
    kept_change = code;
    return stop_driver();
}

// ---- game changes, run only with no search on pos ----

void new_game_reset() {
    new_game();
    ctl_time_elapsed = 0;
    game_ply = 0;
    engine_colour = 0;
    engine_plays = BLK;
    ctl_force = 0;
    ctl_edit.store(0);
    ctl_pondering.store(0);
    ctl_thinking = 0;
    ctl_book = 1;
    ctl_accept_moves.store(1);
}

// A position the engine must not play on: the error line and a new game.
void refuse_position() {
    tell_error("Loaded position is incorrect. ", "Using new game.");
    new_game_reset();
}

// The edited position becomes the game's root, or a new game starts when it
// cannot be played.
void end_edit_mode() {
    ctl_game_start = 0;
    free_game_history();
    setup_position();
    if (check_edited_pos() == 0) {
        refuse_position();
        return;
    }
    ctl_book = 1;
    set_castling_flags();
    initialize_edited_pos();
    opening_request(OPN_SET_POSITION, &pos);
    rep_add();
}

// Back to the user's previous turn; fewer than two moves are left alone.
void take_back_two() {
    if (game_history == nullptr || game_history->next == nullptr) return;
    backmove();
    backmove();
}

// ---- one handler per command ----

command_end cmd_new() {
    if (driver_active()) return keep_change(CMD_NEW);
    new_game_reset();
    return END_DONE;
}

command_end cmd_force() {
    ctl_force = 1;
    if (driver_active()) return stop_driver();
    ctl_pondering.store(0);
    ctl_thinking = 0;
    ctl_accept_moves.store(1);
    return END_DONE;
}

command_end cmd_drawclaim() {
    log_flow("        drawclaim\n", 1);
    return cmd_force();
}

command_end cmd_colour(int colour) {
    engine_colour = colour;
    engine_plays = colour;
    ctl_accept_moves.store(1);
    return END_DONE;
}

// A second "go" for a running driver would block the input for ever.
command_end cmd_go() {
    ctl_force = 0;
    if (driver_active()) return END_DONE;
    go_after_opponents_move = 0;
    return END_GO;
}

command_end cmd_undo() {
    if (driver_active()) return stop_driver();
    if (ctl_force != 0) backmove();
    return END_DONE;
}

command_end cmd_remove() {
    if (driver_active()) return keep_change(CMD_REMOVE);
    take_back_two();
    return END_DONE;
}

command_end cmd_st() {
    if (ctl_xboard.load() != 0) return END_DONE;
    char line[64];
    snprintf(line, sizeof line, "Current set - %ds/move\n", static_cast<int>(st_seconds));
    send_line(line);
    st_seconds = command_args[0];
    snprintf(line, sizeof line, "New set - %ds/move\n", static_cast<int>(st_seconds));
    send_line(line);
    return END_DONE;
}

command_end cmd_result() {
    log_flow("Dolaczam gre do ksiazki otwarc.\n", 1);
    opening_request(OPN_RECEIVE_RESULT, &command_args[0]);
    return END_DONE;
}

command_end cmd_alive() {
    char line[32];
    snprintf(line, sizeof line, "alive %u\n", stats.top_nodes + stats.mid_nodes + stats.qsce_nodes);
    send_line(line);
    return END_DONE;
}

// A loaded position starts a game of its own, thought on at once.
command_end cmd_load() {
    if (ctl_force == 0 || driver_active()) return END_DONE;
    const int slot = command_args[0];
    ctl_game_start = slot == POS_START ? 1 : 0;
    ctl_book = 0;
    moves_out_of_book = 0;
    if (load_position(slot) == 0) {
        refuse_position();
        return END_DONE;
    }
    // "undo" must not lead back into the previous game.
    free_game_history();
    game_ply = 0;
    clear_game_tables();
    // The book follows the loaded position, not the previous game's.
    opening_request(OPN_SET_POSITION, &pos);
    ctl_force = 0;
    rep_add();
    go_after_opponents_move = 0;
    return END_GO;
}

// The expected reply while the ponder search runs: that search goes on as the
// search for the engine's move. The time it has already spent counts in part
// only: its start moves up, and a short head start also raises the budget.
command_end ponder_hit() {
    const int64_t elapsed = now_cs() - move_start_cs;
    if (elapsed <= 1.5 * time_budget) {
        if (now_cs() - move_start_cs > time_budget) {
            move_start_cs += static_cast<int64_t>(time_budget * 0.4);
        } else {
            const int64_t growth = static_cast<int64_t>((now_cs() - move_start_cs) * 0.6);
            move_start_cs += growth;
            if (growth < 200) time_budget = grown_budget(0.15);
        }
    }
    ctl_thinking = 1;
    ctl_pondering.store(0);
    ctl_stopnow = 0;
    log_flow("      wykonano przewidzany ruch - kontynuacja szukania a)\n", 1);
    return END_DONE;
}

// Another reply, or any reply once the ponder search has ended: the driver
// takes its guess back, plays this move and thinks with a larger budget.
command_end ponder_miss() {
    if (time_budget > 1000 && time_budget < 3000)
        time_budget += time_budget / 2;
    else if (time_budget > 3000)
        time_budget = grown_budget(0.15);
    move_start_cs = ponder_stop_cs = now_cs();
    ctl_stopnow = 1;
    return END_KEEP;
}

command_end cmd_move() {
    if (ctl_pondering.load() != 0) {
        if (same_move(command_move, pos.crntmv[0]) && ctl_waiting == 0) return ponder_hit();
        return ponder_miss();
    }
    if (ctl_waiting != 0) {
        ctl_stopnow = 1;
        return END_KEEP;
    }
    if (ctl_force != 0) {
        playmove(command_move, 1, 1);
        return END_DONE;
    }
    if (ctl_thinking != 0) return END_DONE;
    playmove(command_move, 1, 1);
    go_after_opponents_move = 1;
    return END_GO;
}

command_end cmd_edit_done() {
    if (driver_active()) return keep_change(CMD_EDIT_DONE);
    end_edit_mode();
    return END_DONE;
}

command_end run_command(int code) {
    switch (code) {
    case CMD_XBOARD: ctl_xboard.store(1); return END_DONE;
    case CMD_NEW: return cmd_new();
    case CMD_VARIANT: tell_error("Command is not supported! :", "variant"); return END_DONE;
    case CMD_QUIT:
        // A search it ends has not reached the move's end.
        log_repeated_errors();
        close_opening();
        end_process(EXIT_DONE);
    case CMD_FORCE: return cmd_force();
    case CMD_WHITE: return cmd_colour(1);
    case CMD_BLACK: return cmd_colour(0);
    case CMD_LEVEL: level_handler(command_args); return END_DONE;
    case CMD_ST: return cmd_st();
    case CMD_TIME: time_handler(command_args[0]); return END_DONE;
    case CMD_GO: return cmd_go();
    case CMD_MOVE: return cmd_move();
    case CMD_DRAWCLAIM: return cmd_drawclaim();
    case CMD_RESULT: return cmd_result();
    case CMD_HINT: tell_user("I can't tell you!"); return END_DONE;
    case CMD_UNDO: return cmd_undo();
    case CMD_REMOVE: return cmd_remove();
    case CMD_HARD: ctl_ponder = 1; return END_DONE;
    case CMD_EASY: ctl_ponder = 0; return END_DONE;
    case CMD_POST: ctl_post = 1; return END_DONE;
    case CMD_NOPOST: ctl_post = 0; return END_DONE;
    case CMD_LOAD: return cmd_load();
    case CMD_AUTOTUNE:
    case CMD_LAPUCE2: start_script(code); return END_DONE;
    case CMD_ALIVE: return cmd_alive();
    case CMD_QUESTION: tell_user("Don't press me to do poor move!!"); return END_DONE;
    case CMD_EDIT_DONE: return cmd_edit_done();
    default: return END_DONE;
    }
}

// Runs the entry and ends it as its command says.
command_end execute_entry() {
    int code = command_code;
    if (code == CMD_ALIVE && !release_has_alive()) code = CMD_QUESTION;
    const command_end end = run_command(code);
    switch (end) {
    case END_DONE: end_command(); break;
    case END_KEEP: break;
    case END_GO: command_code = CMD_GO; break;
    }
    return end;
}

// The longest one look at the input goes on taking lines that keep coming:
// a flood of them must not hold a search, and its clock, for long.
constexpr int64_t DRAIN_LIMIT_MS = 100;

enum look_step { NOTHING_WAITED, ENTRY_DONE, ENTRY_HELD };

// Runs the entry that waits, if one does and has not run yet. What the
// executor did with it decides the look, never the slot's state afterwards:
// the input thread, woken as the slot is freed, may already have posted its
// next line there.
look_step run_waiting_entry() {
    if (command_is_pending() == 0) return NOTHING_WAITED;
    if (command_run != 0) return ENTRY_HELD;
    command_run = 1;
    kept_change = 0;
    log_stdout("Xboard : ", 1);
    command_text[COMMAND_TEXT_SIZE - 1] = '\0';
    const size_t n = strlen(command_text);
    if (n + 1 < COMMAND_TEXT_SIZE) {
        command_text[n] = '\n';
        command_text[n + 1] = '\0';
    }
    log_stdout(command_text, 0);
    return execute_entry() == END_DONE ? ENTRY_DONE : ENTRY_HELD;
}

}  // namespace

// Every line already on its way is taken at this look, not one a look: the
// searches look only every 200 ms, and "time", "otim" and the move that
// xboard sends together must reach a pondering engine at once. An entry
// that stays in the slot (a command that stops the driver, a "go") ends
// the look.
void check_input() {
    const int64_t start = time_ms();
    // A look that finds the slot empty does not wait for the input.
    if (run_waiting_entry() != ENTRY_DONE) return;
    for (;;) {
        if (!fresh_entry_pending() && !line_on_its_way()) return;
        const int64_t left = DRAIN_LIMIT_MS - (time_ms() - start);
        if (left <= 0) return;
        wait_for_next_line(static_cast<int>(left));
        if (run_waiting_entry() == ENTRY_HELD) return;
    }
}

void execute_command() {
    execute_entry();
}

void finish_kept_command() {
    const int change = kept_change;
    kept_change = 0;
    switch (change) {
    case CMD_NEW: new_game_reset(); break;
    case CMD_EDIT_DONE: end_edit_mode(); break;
    case CMD_REMOVE: take_back_two(); break;
    default: break;
    }
}
