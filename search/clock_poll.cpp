#include "search/clock_poll.h"

#include "platform/clock.h"
#include "search/search_control.h"
#include "search/search_stats.h"

int64_t (*search_clock_ms)() = time_ms;
void (*check_input_hook)() = nullptr;

namespace {

// The depth an iteration of the move must have completed before the clock
// may end the move.
constexpr int STOP_FROM_DEPTH = 5;
// The input is looked at no more often than this.
constexpr int64_t INPUT_PERIOD_MS = 200;
// The most quiescence nodes between two readings. The speed index counts
// evaluations of the start position, which run many times faster than the
// search's quiescence nodes on a current machine (an index of 8 million
// against half a million nodes a second once the horizon pruning takes the
// cheap ones): a tenth of it spaced the readings 1-3 s apart, so a 40 cs
// move took seconds and the interface's "time" and move waited as long.
// The cap is the interval of the reference index, 250000.
constexpr uint32_t POLL_NODES_MAX = 25000;

uint32_t poll_interval = 0;  // quiescence nodes between readings
uint32_t poll_nodes = 0;     // qsce-nodes at the last reading
int64_t poll_time = 0;       // the last reading that answered 1

// The move's time is used up at `now_ms`.
bool move_time_used(int64_t now_ms) {
    if (!ctl_thinking || last_depth < STOP_FROM_DEPTH) return false;
    if (ctl_xboard && !ctl_clock) return false;
    const int64_t elapsed = now_ms / 10 - move_start_cs;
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
        poll_nodes = stats.qsce_nodes;
        poll_interval = static_cast<uint32_t>(speed_index) / 10;
        if (poll_interval > POLL_NODES_MAX) poll_interval = POLL_NODES_MAX;
    } else {
        if (stats.qsce_nodes - poll_nodes < poll_interval) return 0;
        poll_nodes = stats.qsce_nodes;
    }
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
