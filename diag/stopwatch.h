#pragma once
// A stopwatch in whole seconds of the time of day, and a test of the
// engine's clock against a multiple of 6000 centiseconds (a minute), for a
// developer timing stretches of the program at a debugger.
// Main thread only; nothing in the engine calls these routines.
#include <cstdint>

extern int32_t timer_running;     // 1 while running
extern int64_t timer_start_time;  // seconds of the time of day at the start
extern int64_t timer_stop_time;   // seconds of the time of day at the stop

// Starts a stopped stopwatch; a running one keeps its start time.
void timer_start();
// Stops a running stopwatch; a stopped one keeps its stop time.
void timer_stop();
// Marks the stopwatch stopped, keeping both times.
void timer_reset();
// Seconds from the start to now while running, to the stop time otherwise.
int64_t timer_seconds();

// 1 when the engine's clock (clock_cs) is above factor
// minutes, compared unsigned: a negative clock counts as long.
int clock_above(int factor);
