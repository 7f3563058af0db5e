/*
 * Holds the one shared instance of the evaluation's counters.
 */
#include "eval/eval_stats.h"

eval_counters_t eval_stats;
