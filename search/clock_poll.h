#pragma once
// The search's clock poll. Every node type that may react to time or to
// input calls check_time; when it answers 1 the caller runs the input poll,
// which may set the stop flags (search/search_control.h) the nodes test
// right afterwards. Main thread only; the input poll runs nested inside the
// search.
//
// The poll is cheap: it reads the clock only once a tenth of speed_index
// quiescence nodes, or 4096 nodes of any kind, have passed since its last
// reading, so readings come a few milliseconds apart however the nodes
// divide. A reading may end the move, only while the engine thinks
// on its own move (in xboard mode only once a "time" command has come; never
// while it ponders), counted from move_start_cs:
//   - after an iteration of depth 5 or more, when the move has used more
//     than 95 % of time_budget (xboard mode) or more than st_seconds
//     (console mode);
//   - at any depth, when it has passed its hard limit: 3 times its budget
//     (3 times the "st" seconds in console mode), and in xboard mode never
//     more than the clock can pay: as much as would stay on the clock after
//     it, less a reserve of 10 cs and 5 cs for each later move before the
//     control (clock_moves_after, at most 20 of them), that is
//     (clock - reserve) / 2.
// Otherwise it lets the caller look at the input at most every 200 ms.
#include <cstdint>

#include "search/search_control.h"

// 1 when the caller may look at the input now, else 0. With reset 1 (once
// per iteration, from the root) the poll restarts its node clocks, reads the
// clock and answers 1 unless the move's time is up.
int check_time(int reset);

// Where the search reads the time, in milliseconds: the poll, and the root's
// restart of the move's clock while pondering. time_ms unless a test puts a
// clock of its own here.
extern int64_t (*search_clock_ms)();

// The input poll the searches run when check_time answers 1. Game control
// points it at check_input at start-up (the search cannot reach game/
// itself); it is empty until then.
extern void (*check_input_hook)();

// The nodes' poll: the clock, then the input when the clock allows it.
inline void poll_clock_and_input() {
    if (check_time(0) != 0 && check_input_hook != nullptr) check_input_hook();
}

// The poll of a node that may go on: false when a stop flag is set, before
// the poll (no input is let in then) or after it (the input may set one).
inline bool poll_unless_stopped() {
    if (stop_requested()) return false;
    poll_clock_and_input();
    return !stop_requested();
}
