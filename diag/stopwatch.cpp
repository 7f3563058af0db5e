/*
 * Keeps one stopwatch in three globals read from time(), plus a minute test on the engine's
 * centisecond clock.
 */
#include "diag/stopwatch.h"

#include <ctime>

#include "search/search_control.h"

int32_t timer_running;
int64_t timer_start_time;
int64_t timer_stop_time;

void timer_start() {
    if (timer_running != 0) return;
    timer_running = 1;
    timer_start_time = static_cast<int64_t>(time(nullptr));
}

void timer_stop() {
    if (timer_running != 1) return;
    timer_stop_time = static_cast<int64_t>(time(nullptr));
    timer_running = 0;
}

void timer_reset() {
    timer_running = 0;
}

int64_t timer_seconds() {
    // Once stopped, the stop time freezes the reading: a start at 100 and a stop at 130 read 30
    // until the next start.
    const int64_t end = timer_running ? static_cast<int64_t>(time(nullptr)) : timer_stop_time;
    return end - timer_start_time;
}

int clock_above(int factor) {
    constexpr uint32_t CS_PER_MINUTE = 6000;
    return static_cast<uint32_t>(clock_cs) > static_cast<uint32_t>(factor) * CS_PER_MINUTE ? 1 : 0;
}
