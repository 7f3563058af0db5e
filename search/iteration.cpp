#include "search/iteration.h"

#include <cassert>

#include "board/position.h"
#include "movegen/movlist.h"
#include "search/extensions.h"
#include "search/history.h"
#include "search/root_effort.h"
#include "search/search_control.h"
#include "search/search_stats.h"
#include "search/search_top.h"
#include "search/table_upkeep.h"
#include "search/transposition_table.h"

namespace {

constexpr int ROOT_WINDOW = 31998;
// Quiescence runs at most this many plies beyond the nominal depth.
constexpr int ITERATION_PLY_LIMIT = 35;
// Plies 1 .. TOP_PLIES + 1 are search_top nodes.
constexpr int TOP_PLIES = 2;

// The bank the new iteration fills becomes the other one, emptied; the one
// it fills now is read by the next iteration.
void swap_effort_banks() {
    effort_bank ^= 1;
    empty_effort_bank(effort_bank);
}

}  // namespace

void start_move_search() {
    swap_effort_banks();
    time_ext_done = 0;
    time_bonus_done = 0;
}

int search_iteration(int depth, int score, uint32_t& all_nodes) {
    assert(pos.ply == 1);
    swap_effort_banks();
    select_extension_scale(depth);
    iter_depth = depth;
    ply_limit = ITERATION_PLY_LIMIT;
    top_plies = TOP_PLIES;
    prev_score_neg2 = prev_score_neg;
    prev_score_neg = score;

    const int result = search_top(-ROOT_WINDOW, ROOT_WINDOW, 0, 0, NODE_PV);
    // Every node of a finished iteration has stored into or released the
    // slot it held; a stopped one keeps its mark for age_ht to clear. The
    // check walks the whole table, so only unoptimised builds make it.
#ifndef __OPTIMIZE__
    assert(result == SEARCH_STOPPED || ht_held_slots() == 0);
#endif

    age_history();
    age_ht();
    stale_aux_table();
    clear_killers();
    all_nodes += stats.top_nodes + stats.mid_nodes + stats.qsce_nodes;
    return -result;
}
