/*
 * Defines the flags, settings and clock values that game control writes and the search reads, with
 * their starting values.
 */
#include "search/search_control.h"

int ctl_stopnow = 0;
int ctl_exit_to_main = 0;
int ctl_time_elapsed = 0;
int ctl_thinking = 0;
int ctl_waiting = 0;
std::atomic<int> ctl_xboard{0};
int ctl_clock = 0;
std::atomic<int> input_closed{0};

int ply_limit = 0;
int top_plies = 0;
int time_move_choice = 1;

int prev_score_neg = 0;
int prev_score_neg2 = 0;
int last_depth = 0;

int64_t think_start_ms = 0;
int64_t move_start_cs = 0;
int time_budget = 0;
int time_bonus_done = 0;
int time_ext_done = 0;
int64_t st_seconds = 600;
int clock_cs = 0;
int clock_moves_after = 0;
int speed_index = 250000;

int clock_is_long() {
    // Example: clock_cs 24000 gives 0, and 24001 gives 1.
    return clock_cs > 24000 ? 1 : 0;
}
