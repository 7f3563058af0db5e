#pragma once
// The evaluation's share of the search statistics: counted by evaluate and
// its terms, zeroed with the search's counters at the start of every
// iteration (clear_search_stats, search/search_stats.h) and printed by the
// iteration report. Main thread only.

#include <cstdint>

struct eval_counters_t {
    uint32_t ev_true;            // full evaluations
    uint32_t ev_fast;            // lazy exits
    uint32_t et_hits;            // evaluation-hash hits
    uint32_t eht_probes;         // evaluation-hash probes
    uint32_t pht_hit;            // pawn-hash hits
    uint32_t egtb_eval_tries;    // pawn endings offered to the tablebases
    uint32_t egtb_eval_hits;     // ... answered by them
    uint32_t eval_static_promo;  // pawn endings valued by the static race
};

extern eval_counters_t eval_stats;
