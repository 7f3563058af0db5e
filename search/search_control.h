#pragma once
// Values game control writes and the search reads: the stop and mode flags,
// the iteration settings, the last scores and the move's clock. Game control
// (the executor, the per-move driver, the time allocation) owns their
// meaning and is their writer; they are declared here, below game/, because
// the search reads them. The search itself writes only ctl_time_elapsed (the
// clock poll), time_budget, move_start_cs and time_ext_done (the root's time
// extension).
//
// Main thread, except where a value is atomic: ctl_xboard and ctl_pondering
// are also read by the input thread, which writes input_closed.
#include <atomic>
#include <cstdint>

// ctl_pondering is kept with the root lists, which it must agree with.
#include "movegen/root_lists.h"

// ---- flags (0 or 1) ----
extern int ctl_stopnow;       // stop request: search_top and search return 32767
extern int ctl_exit_to_main;  // with ctl_stopnow: the per-move driver leaves
extern int ctl_time_elapsed;  // the move's time is used up (set by the clock poll)
extern int ctl_thinking;      // searching for the engine's own move
extern int ctl_waiting;       // the driver polls for input; no search runs
extern std::atomic<int> ctl_xboard;     // "xboard" received: protocol mode
extern int ctl_clock;         // a "time" command has arrived (never cleared)
// The input thread has met the end of its input and posted the entry that
// ends the engine (never cleared): the clock poll lets the input in at every
// call, so a running search ends the engine at once, not a poll later.
extern std::atomic<int> input_closed;

// The score a stopped search node returns; it travels up unchanged (a
// caller seeing it, in either sign, takes its move back and returns it too)
// and is never stored.
constexpr int SEARCH_STOPPED = 32767;

// A child's score, in either sign, says the search was stopped.
inline bool is_stop_value(int v) { return v == SEARCH_STOPPED || v == -SEARCH_STOPPED; }

// The score of the side to move mated at `ply`.
inline int mated_at(int ply) { return 2 * ply - 32000; }

// A score at or below this says the side to move is mated (found by the
// search, or a table's distance), as the per-move driver reads the root's.
// A node that left a move untried searches it before it answers with one.
constexpr int MATED_FROM = -31800;

// A stop flag is set: the nodes return SEARCH_STOPPED.
inline bool stop_requested() {
    return ctl_time_elapsed != 0 || ctl_stopnow != 0;
}

// ---- iteration settings ----
extern int ply_limit;  // quiescence depth limit in plies beyond depth/128 (35 per iteration)
extern int top_plies;  // plies 1 .. top_plies + 1 run as search_top nodes (2)
extern int time_move_choice;  // 1: root quiet moves that cost most last iteration go first
                              // (the command line's -nts sets 0)

// ---- scores and depths of earlier iterations ----
extern int prev_score_neg;   // the previous iteration's search_top result
extern int prev_score_neg2;  // the one before
extern int last_depth;       // depth of the last completed iteration of this move

// ---- the move's clock (milliseconds and centiseconds of time_ms) ----
extern int64_t think_start_ms;  // start of the per-move driver's deepening
extern int64_t move_start_cs;   // the move's elapsed time is measured from here
extern int time_budget;         // centiseconds allotted to the move
extern int time_bonus_done;     // the one-time bonus at depth 7 or 8 was given
extern int time_ext_done;       // the root's score-drop extension was given
extern int64_t st_seconds;      // seconds per move in console mode ("st"; 600)
// The engine's clock: what the last "time" said, in centiseconds, whatever
// colour command came before or after it (xboard sends "black", "time",
// "otim", "white", "go" when the engine is to play White).
extern int clock_cs;
// The moves the clock must still pay for after this one before the control
// refills it: with a number of moves per period the moves left in it, else
// 0. Written by "time"; the clock poll keeps a reserve for them.
extern int clock_moves_after;

// The machine speed index (evaluations per 1.2 s, measured at start-up):
// the clock poll reads the clock every speed_index / 10 quiescence nodes.
// 250000 until measured; 0 shows a blank usage line.
extern int speed_index;

// 1 when the engine's clock holds more than 24000 centiseconds (four
// minutes): the long-clock gate of pondering, the time bonus and the
// root's time extension.
int clock_is_long();
