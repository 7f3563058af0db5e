#include "search/clock_poll.h"

#include "platform/clock.h"
#include "search/search_control.h"
#include "search/search_stats.h"

int64_t (*search_clock_ms)() = time_ms;
void (*check_input_hook)() = nullptr;

namespace {

// The depth an iteration of the move must have completed before the budget
// may end the move (the hard limit does not wait for it).
constexpr int STOP_FROM_DEPTH = 5;
// The input is looked at no more often than this.
constexpr int64_t INPUT_PERIOD_MS = 200;
// The most nodes of any kind between two readings, besides a tenth of the
// speed index of quiescence nodes. The speed index counts evaluations of the
// start position, which run many times faster than the search's nodes on a
// current machine (an index of 8 million against half a million nodes a
// second once the horizon pruning takes the cheap ones): a tenth of it
// spaced the readings seconds apart, so a 40 cs move took seconds; and the
// quiescence nodes alone leave the clock unread while the search runs on few
// of them. No node costs more than some microseconds, so this bounds the
// time between readings to a few milliseconds (tens in the sanitized
// build), which a move of a few centiseconds needs, at the price of one
// clock reading per 4096 nodes.
constexpr uint32_t READ_STRIDE_NODES = 4096;

// The hard limit: this many budgets (or "st" periods), and at most as much
// as would stay on the clock after the move, less a reserve: 10 cs for this
// move's unwinding, upkeep and way to the interface and for the clock's
// reading interval, and 5 cs for each later move the clock must pay for
// before the control refills it, at most 20 of them. A move that the clock
// ends at once still costs its upkeep, 1 cs here and 3 to 6 cs in the
// sanitized build on a loaded machine: without that reserve, moves that
// each took half the clock left too little for the last moves of the
// period. Further ahead the budgets, a share of the clock per move to the
// control, keep the moves short enough.
constexpr int64_t HARD_LIMIT_BUDGETS = 3;
constexpr int64_t CLOCK_RESERVE_CS = 10;
constexpr int64_t LATER_MOVE_RESERVE_CS = 5;
constexpr int LATER_MOVES_RESERVED = 20;

uint32_t poll_interval = 0;  // quiescence nodes between readings
uint32_t poll_nodes = 0;     // qsce-nodes at the last reading
uint32_t poll_all_nodes = 0; // nodes of every kind at the last reading
int64_t poll_time = 0;       // the last reading that answered 1

uint32_t all_nodes() {
    return stats.top_nodes + stats.mid_nodes + stats.qsce_nodes;
}

// The most the move may use, in centiseconds from move_start_cs, whatever
// depth it has reached; -1: no limit (xboard mode before a "time" command).
int64_t hard_limit_cs() {
    if (!ctl_xboard) return HARD_LIMIT_BUDGETS * st_seconds * 100;
    if (!ctl_clock) return -1;
    const int64_t budgets = HARD_LIMIT_BUDGETS * time_budget;
    const int later = clock_moves_after < LATER_MOVES_RESERVED ? clock_moves_after : LATER_MOVES_RESERVED;
    const int64_t reserve = CLOCK_RESERVE_CS + LATER_MOVE_RESERVE_CS * later;
    const int64_t payable = (clock_cs - reserve) / 2;
    const int64_t limit = budgets < payable ? budgets : payable;
    return limit > 0 ? limit : 0;
}

// The move's time is used up at `now_ms`.
bool move_time_used(int64_t now_ms) {
    if (!ctl_thinking) return false;
    if (ctl_xboard && !ctl_clock) return false;
    const int64_t elapsed = now_ms / 10 - move_start_cs;
    if (elapsed > hard_limit_cs()) return true;
    if (last_depth < STOP_FROM_DEPTH) return false;
    if (ctl_xboard) {
        const int64_t limit = static_cast<int64_t>(static_cast<uint64_t>(static_cast<uint32_t>(time_budget)) * 95 / 100);
        return elapsed > limit;
    }
    return elapsed > st_seconds * 100;
}

}  // namespace

int check_time(int reset) {
    // The engine is to end: the entry waits for the next check_input.
    if (input_closed.load(std::memory_order_relaxed) != 0) return 1;
    if (reset) {
        poll_interval = static_cast<uint32_t>(speed_index) / 10;
    } else if (stats.qsce_nodes - poll_nodes < poll_interval && all_nodes() - poll_all_nodes < READ_STRIDE_NODES) {
        return 0;
    }
    poll_nodes = stats.qsce_nodes;
    poll_all_nodes = all_nodes();
    const int64_t now = search_clock_ms();
    if (move_time_used(now)) {
        ctl_time_elapsed = 1;
        return 0;
    }
    if (reset || now - poll_time >= INPUT_PERIOD_MS) {
        poll_time = now;
        return 1;
    }
    return 0;
}
