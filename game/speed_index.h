#pragma once
// The machine speed index: evaluations per 1.2 s on the start position. It
// paces the search's clock poll and is shown in the usage box.

#include <cstdint>

#include "search/search_control.h"  // speed_index, which the clock poll reads

// The clock the measurement reads (time_ms); tests set their own.
extern int64_t (*speed_clock_ms)();

// Counts batches of 100 evaluations of the start position for at least
// 1200 ms and returns speed_index_of(batches * 100).
int machine_speed_index();

// The index for a count of evaluations: the count itself, at most
// SPEED_INDEX_MAX.
constexpr int SPEED_INDEX_MAX = 2147483600;  // the largest multiple of 100 in an int
int speed_index_of(long long evaluations);
