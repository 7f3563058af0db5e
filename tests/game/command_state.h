#pragma once
// Every control flag, the edit state, the mailbox and the time control at
// their start values, release 1.58: the state a test of the pre-parser and
// the executor (or a fuzzed protocol session) starts from.

#include <cstring>

#include "board/release.h"
#include "board/tables.h"
#include "game/command_executor.h"
#include "game/command_mailbox.h"
#include "game/command_parser.h"
#include "game/time_allocation.h"
#include "platform/clock.h"
#include "search/search_control.h"

// The time control, the clock and what earlier allocations left, as a
// fresh process has them.
inline void reset_time_allocation() {
    level_moves = level_seconds = level_increment = 0;
    prev_budget = 0;
    type1_refit = 1;
    type1_line[0] = type1_line[1] = 0;
    time_model = {24, 0, 0, 0, 0};
    model_clock_s = 3600;
    ctl_clock = 0;
    clock_cs = 0;
    clock_moves_after = 0;
}

inline void reset_command_state() {
    set_release(REL_158);
    command_pending.store(0);
    command_run = 0;
    command_code = 0;
    std::memset(command_args, 0, sizeof command_args);
    command_move = 0;
    std::memset(command_text, 0, sizeof command_text);
    ctl_xboard.store(0);
    ctl_accept_moves.store(0);
    ctl_edit.store(0);
    ctl_ics.store(0);
    ctl_pondering.store(0);
    ctl_thinking = ctl_waiting = ctl_stopnow = ctl_exit_to_main = ctl_time_elapsed = 0;
    ctl_force = 0;
    ctl_ponder = ctl_post = ctl_book = 1;
    edit_colour = 0;
    engine_colour = 0;
    engine_plays = BLK;
    st_seconds = 600;
    time_budget = 0;
    move_start_cs = ponder_stop_cs = 0;
    command_clock_ms = time_ms;
    reset_time_allocation();
}
