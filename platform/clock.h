#pragma once
// Clocks over the operating system. Every millisecond value is only ever used
// as a difference, so a monotonic clock serves where the engine measures time.
#include <cstdint>

// Monotonic milliseconds (never jumps when the wall clock is changed).
int64_t time_ms();

// A fast tick counter for timing short stretches (the time-stamp counter where
// the processor has one, else steady nanoseconds).
uint64_t cpu_ticks();

// Seconds of the wall clock, for seeding random generators.
uint32_t seconds_now();

// Local time of day with the milliseconds of the same reading.
struct wall_time {
    int hour;
    int minute;
    int second;
    unsigned millisecond;
};
wall_time local_time_now();
