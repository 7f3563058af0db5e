#pragma once
// The search statistics: counters the searches increment, zeroed at ply 1 of
// every iteration and printed by the iteration report. The record is split by
// layer: the evaluation keeps its own counters (eval/eval_stats.h) and the
// exchange evaluator its call count (see_calls, movegen/see.h); one routine
// zeroes all three parts. Main thread only.
//
// Field names are the report's labels with '-' and '&' turned into '_'.

#include <cstdint>

#include "eval/eval_stats.h"
#include "movegen/see.h"

struct search_counters_t {
    uint32_t top_nodes;       // nodes of search_top
    uint32_t mid_nodes;       // nodes of search past the hash cutoffs
    uint32_t qsce_nodes;      // nodes of Quiescence; also the clock poll's node clock
    uint32_t re_search;       // re-searches after a fail-high or undoing a hash narrowing
    uint32_t ht_probes;       // transposition-table probes
    uint32_t ht_col0;         // key mismatches at the first slot of a probe
    uint32_t ht_col1;         // ... at the second
    uint32_t ht_col2;         // ... at the third
    uint32_t ht_score_tests;  // stored scores examined for a bound cutoff
    uint32_t cut_ht;          // cutoffs by a stored score
    uint32_t ht_move_tries;   // hash moves examined by a picker
    uint32_t ht_moves;        // hash moves found valid and handed out
    uint32_t null_tries;      // null moves offered
    uint32_t cut_null;        // null-move cutoffs
    uint32_t cut_mid_top;     // beta cutoffs by a move in search and search_top
    uint32_t cut_qsce;        // stand-pat and move cutoffs in Quiescence
    uint32_t fut_pos;         // nodes that entered a pruning mode
    uint32_t fut_candidates;  // moves examined by a pruning-mode filter
    uint32_t fut_moves;       // moves pruned by those filters
    uint32_t qsce_moves;      // quiescence moves considered, dropped ones included
    uint32_t fut_qsce_moves;  // quiescence moves dropped
    uint32_t leaf_count;      // nodes ended by a static score
    uint32_t leaf_ply_sum;    // the sum of their plies (Quiescence: ply - 1)
    uint32_t egtb_tries;      // tablebase probes from the search
    uint32_t egtb_probes;
    uint32_t egtb_exact;
    uint32_t egtb_search;
    uint32_t hist_w_max;      // history statistics of age_history ("w": the root side)
    uint32_t hist_w_avg;
    uint32_t hist_b_max;
    uint32_t hist_b_avg;
    uint32_t ht_current;      // table occupancy counted by age_ht
    uint32_t ht_old;
    uint32_t ht_older;
    uint32_t ht_oldest;
    uint32_t ht_empty;
    uint32_t pht_usage;
    uint32_t reserved;        // zeroed with the rest, never counted
};

extern search_counters_t stats;

// Zeroes every counter: the search's, the evaluation's and see_calls.
void clear_search_stats();
