/*
 * Defines the global search counters and zeroes them together with the evaluation's counters and
 * see_calls.
 */
#include "search/search_stats.h"

#include <cstring>

search_counters_t stats;

void clear_search_stats() {
    std::memset(&stats, 0, sizeof stats);
    std::memset(&eval_stats, 0, sizeof eval_stats);
    see_calls = 0;
}
