// The top plies of the search, in the order a node runs: entry (the rule
// draw, the start of an iteration at the root, the stop test, the exact
// tablebase probe), internal iterative deepening, hash bounds, set-up, the
// move loop (null move, first move, later moves) and the loop's ends; then
// the root's own steps: the first root move's report and the time
// extension.

#include "search/search_top.h"

#include <algorithm>
#include <cassert>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "board/move.h"
#include "board/position.h"
#include "eval/evaluate.h"
#include "movegen/attacks.h"
#include "movegen/see.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/log_files.h"
#include "search/clock_poll.h"
#include "search/egtb_probe.h"
#include "search/ext_flags.h"
#include "search/extensions.h"
#include "search/killers.h"
#include "search/move_pickers.h"
#include "search/pv_search.h"
#include "search/pv_table.h"
#include "search/root_effort.h"
#include "search/root_queue.h"
#include "search/search_node.h"
#include "search/search_stats.h"
#include "search/thinking_hook.h"
#include "search/transposition_table.h"

uint64_t (*root_tick_source)() = cpu_ticks;

namespace {

// ---- constants ------------------------------------------------------------------

// The ply whose node asks the tablebases for an exact score.
constexpr int EXACT_PROBE_PLY = 3;

// The lazy evaluation's margin at the start of an iteration.
constexpr int ITERATION_LPS = 125;

// Internal iterative deepening at plies 2 and 3, in single precision like the
// remaining depth: from 1.95 plies left, half of them and at least one ply.
constexpr float IID_MIN_REMAINING = 1.95f;
constexpr float IID_R_PER_PLY = 64.0f;
constexpr float IID_MIN_R = 128.0f;

// The null move's reply searches a ply and a half less.
constexpr int TOP_NULL_REDUCTION = 192;

// Late-move reductions, from iteration 8 on: -truncate(n^2 x rate x scale),
// left to right in double; at ply 1 at most a ply, at ply 3 scaled by what
// the root move's reduction leaves of a ply.
constexpr int REDUCE_FROM_ITERATION = 8;
constexpr double ROOT_REDUCTION_RATE = 0.000625;
constexpr double PLY3_REDUCTION_RATE = 0.00049;

// The time extension: from iteration 9, on a drop of the root score below
// the last iteration's or the one before, while the score is not decided.
constexpr int EXTEND_FROM_ITERATION = 9;
constexpr int DROP_FROM_LAST = -50;
constexpr int DROP_FROM_BEFORE = -80;
constexpr int UNDECIDED_ENDGAME = 500;
constexpr int UNDECIDED = 300;
constexpr double EXTENSION_FACTOR = 1.5;
constexpr double EXTENSION_AFTER_BONUS = 1.4;

// ---- the node's state -----------------------------------------------------------

// What this node carries beyond what every search node does (the root's
// best is its best score, not the highest returned).
struct top_node : search_node {
    int counter = 0;  // the root's entries in the console's progress line
};

enum move_outcome { MOVE_DONE, MOVE_CUTOFF, MOVE_STOPPED };

// ---- entry ----------------------------------------------------------------------

void start_iteration() {
    lps = ITERATION_LPS;
    clear_search_stats();
    if (!ctl_xboard) {
        const int64_t seconds = (search_clock_ms() - think_start_ms) / 1000;
        char line[64];
        std::snprintf(line, sizeof line, "\n\n==> New iteration (%u:%u).", static_cast<unsigned>(seconds / 60),
                      static_cast<unsigned>(seconds % 60));
        if (ctl_pondering)
            log_stdout(line, 0);
        else
            write_stdout(line);
    }
    // Nothing of this iteration is searched yet, whatever stops it from here.
    pos.moves_searched[1] = 0;
    pos.below_root_visited = 0;
    // A command that came during the last iteration acts before this one:
    // iterations shorter than the input's 200 ms would otherwise never let
    // it in before the move goes out.
    if (check_time(1) != 0 && check_input_hook != nullptr) check_input_hook();
    pos.root_material = pos.material;
}

// The tables asked for the exact distance (no verification search): true
// with the score in `s`.
bool exact_table_score(int ply, int alpha, int beta, int& s) {
    egtb_exact_mode = 1;
    const int found = egtb_probe_search(s, 1, alpha, beta);
    egtb_exact_mode = 0;
    pos.TrgtK[ply].valid = 0;
    return found != 0;
}

// Without a move of its own in the table, a node of ply 2 or 3 first
// searches itself shallower, so that the table offers it a hash move; the
// slot is emptied for that search and marked with its level afterwards.
void internal_iterative_deepening(top_node& n, float remaining) {
    if (n.node_kind == NODE_IID) {
        n.node_kind = NODE_SCOUT;
        return;
    }
    if (n.ply == 1 || remaining < IID_MIN_REMAINING || !(n.result & HTR_STORE) || ht_holds_position(n.entry) ||
        n.in_check)
        return;
    ht_clear_entry(n.result, n.entry);
    const int r = static_cast<int>(std::max(IID_R_PER_PLY * remaining, IID_MIN_R));
    ++iid_counter;
    search_top(n.alpha, n.beta, n.depth - r, n.ext_flags, NODE_IID);
    --iid_counter;
    ht_set_iid_level(n.entry, iid_counter + 1);
    n.entry = ht_probe(n.node_kind, n.result);
}

// A narrowed beta stays below the best mate score the node can see.
void cap_narrowed_beta(top_node& n) {
    const int cap = 32000 - 2 * n.ply;
    if (n.beta <= cap) return;
    n.beta = cap;
    n.beta_changed = n.beta != n.b0;
    if (n.beta - n.alpha <= ZERO_WINDOW) n.child_flags |= EXT_NARROWED;
}

// ---- the child's search ---------------------------------------------------------

// The child's score from this node's side: a search_top node while the
// child's ply is a top ply, else a search node.
int child_score(const top_node& n, int alpha, int beta, int depth, int node_kind) {
    const uint32_t flags = n.ext_flags | n.child_flags;
    return n.ply > top_plies ? -search(alpha, beta, depth, flags, node_kind)
                             : -search_top(alpha, beta, depth, flags, node_kind);
}

// ---- what a move's score does (the move taken back) -----------------------------

// A cutoff: the move is remembered as a killer and in the history (`shift`
// 1 after a later move's re-search), beta is stored with it, and the row
// takes the move at the root or marks the cut below it.
move_outcome cut_off(top_node& n, uint32_t m, int shift, int row_mark) {
    n.result &= ~HTR_ALL_LOW;
    update_killers(n.ply, m);
    update_history(m, shift);
    ht_store(n.entry, n.node_kind, n.beta, n.result, m, n.a0, n.b0);
    ++stats.cut_mid_top;
    if (n.ply == 1)
        pv_take_line(1, m);
    else
        pv_mark(n.ply, row_mark);
    return MOVE_CUTOFF;
}

// A new best line: alpha raised, killers and history, the row, and at the
// root its thinking line with `shown`.
void raise_alpha(top_node& n, uint32_t m, int v, int shown) {
    n.alpha = v;
    n.result &= ~HTR_ALL_LOW;
    update_killers(n.ply, m);
    update_history(m, 0);
    pv_take_line(n.ply, m);
    if (n.ply == 1) report_pv(shown, 1, 0, &n.counter, 0);
}

// The beta the root hands to and exchanges with its queue: the one it was
// called with while the table's narrowing stands.
int* queue_beta(top_node& n) {
    return n.beta_changed ? &n.b0 : &n.beta;
}

// After the root's first move: its score against the last iterations' in
// the flow log, the time extension, row 1, and the result in the queue.
void first_root_move_done(top_node& n, uint32_t m, int v) {
    char line[96];
    std::snprintf(line, sizeof line, "     srchval=%d,prevscore=%d,diff=%d\n", v, -prev_score_neg, v + prev_score_neg);
    log_flow(line, 0);
    root_time_extension(v);
    pv_take_line(1, m);
    root_store_result(v, m, &n.alpha, queue_beta(n));
}

// ---- the moves ------------------------------------------------------------------

// The null move (ply 3): when the opponent, moving twice, still cannot
// reach beta a ply and a half shallower, the node cuts off. Its failure (a
// threat exists) is stored with the node.
move_outcome null_move(top_node& n, uint32_t m) {
    pos.move_see[n.ply] = 0;
    make_tab[MK_NULL](m);
    const int v = child_score(n, -n.beta, ZERO_WINDOW - n.beta, n.depth + n.ext - TOP_NULL_REDUCTION, NODE_NULL);
    unmake_tab[MK_NULL]();
    if (is_stop_value(v)) return MOVE_STOPPED;
    if (v >= n.beta) {
        ht_store(n.entry, n.node_kind, n.beta, n.result & ~HTR_NULL_FAILED, 0, n.a0, n.b0);
        ++stats.cut_null;
        pv_mark(n.ply, PV_NM);
        return MOVE_CUTOFF;
    }
    n.result |= HTR_NULL_FAILED;
    return MOVE_DONE;
}

// The first move, with the node's window; searched again while it fails
// outside an edge the table had narrowed. Its score goes to `v`.
move_outcome search_first_move(top_node& n, uint32_t m, int& v) {
    const int ply = n.ply;
    pos.move_see[ply] = see(m);
    const uint32_t kind = mv_kind(m);
    make_tab[kind](m);
    v = first_move_score(n, m, [&] { return child_score(n, -n.beta, -n.alpha, n.depth + n.ext, n.node_kind); });
    unmake_tab[kind]();
    if (is_stop_value(v)) return MOVE_STOPPED;
    if (v >= n.beta) return cut_off(n, m, 0, PV_CUT_FIRST);
    n.best = v;
    n.best_move = m;
    if (v > n.alpha) raise_alpha(n, m, v, v);
    if (ply == 1) first_root_move_done(n, m, v);
    return MOVE_DONE;
}

// A later move: a zero window at alpha first (reduced at plies 1 and 3), the
// node's window again when it beats alpha. At the root the move is timed
// unless it cuts off. Its score goes to `v`.
move_outcome search_later_move(top_node& n, uint32_t m, int& v) {
    const int ply = n.ply;
    if (!(pos.flags & F_endgame)) pos.reduction[ply] = top_reduction(ply, pos.moves_searched[ply]);
    const uint64_t start = ply == 1 ? root_tick_source() : 0;
    pos.move_see[ply] = see(m);
    const uint32_t kind = mv_kind(m);
    make_tab[kind](m);
    v = child_score(n, -n.alpha - ZERO_WINDOW, -n.alpha, n.depth + n.ext + pos.reduction[ply], NODE_SCOUT);
    if (!is_stop_value(v) && v > n.alpha) {
        ++stats.re_search;
        for (;;) {
            v = child_score(n, -n.beta, -n.alpha, n.depth + n.ext, n.node_kind);
            if (is_stop_value(v) || v < n.beta || !n.beta_changed) break;
            undo_beta_narrowing(n, m);
            n.best = v;
            n.best_move = m;
            if (ply == 1) report_pv(v, 1, 0, &n.counter, 0);
        }
    }
    unmake_tab[kind]();
    if (is_stop_value(v)) return MOVE_STOPPED;
    if (v >= n.beta) return cut_off(n, m, 1, PV_CUT_LATER);
    if (v > n.alpha) {
        n.best = std::max(n.best, v);
        n.best_move = m;
        raise_alpha(n, m, v, n.best);
    } else if (ply > 1 && v > n.best) {
        n.best = v;
        n.best_move = m;
    }
    if (ply == 1) store_root_effort(m, root_tick_source() - start);
    return MOVE_DONE;
}


}  // namespace

int top_reduction(int ply, int n) {
    if (iter_depth < REDUCE_FROM_ITERATION) return 0;
    const double n2 = static_cast<double>(n * n);
    if (ply == 1) return -std::min(static_cast<int>(n2 * ROOT_REDUCTION_RATE * ONE_PLY), ONE_PLY);
    if (ply == 3) {
        const int left = std::max(0, ONE_PLY - std::abs(pos.reduction[1]));
        return -static_cast<int>(n2 * PLY3_REDUCTION_RATE * left);
    }
    return 0;
}

void root_time_extension(int v) {
    if (!ctl_clock || iter_depth < EXTEND_FROM_ITERATION) return;
    const bool dropped = prev_score_neg + v < DROP_FROM_LAST || prev_score_neg2 + v < DROP_FROM_BEFORE;
    const int undecided = (pos.flags & F_endgame) ? UNDECIDED_ENDGAME : UNDECIDED;
    if (!dropped || std::abs(v) >= undecided || time_ext_done || !clock_is_long()) return;
    if (ctl_pondering) {
        move_start_cs = search_clock_ms() / 10;
        log_flow("     Pogorszenie pozycji (pondering)\n", 0);
    } else if (ctl_thinking) {
        time_ext_done = 1;
        const double grown = time_budget * (time_bonus_done ? EXTENSION_AFTER_BONUS : EXTENSION_FACTOR);
        time_budget = grown < INT_MAX ? static_cast<int>(grown) : INT_MAX;
        log_flow("     Pogorszenie pozycji (thinking) - przedluzenie czasu szukania dla biezacej sytuacji\n", 0);
    }
}

int search_top(int alpha, int beta, int depth, uint32_t ext_flags, int node_kind) {
    const int ply = pos.ply;
    assert(ply >= 1 && ply <= top_plies + 1);
    movlist_t& ml = pos.movlist[ply];

    // ---- Entry ----
    pos.node_type[ply] = 0;
    pos.TrgtK[ply].valid = 0;
    // No draw at the root: a move must come out of it.
    if (ply > 1 && rule_draw()) {
        pos.below_root_visited = 1;
        pv_mark(ply, PV_DRAW);
        return 0;
    }
    if (ply == 1) start_iteration();
    if (stop_requested()) return SEARCH_STOPPED;
    if (ply > 1) pos.below_root_visited = 1;
    if (ply == EXACT_PROBE_PLY) {
        int s = 0;
        if (exact_table_score(ply, alpha, beta, s)) return within_window(s, alpha, beta);
    }

    top_node n;
    const float remaining = begin_node(n, ml, alpha, beta, depth, ext_flags, node_kind);

    // ---- Internal iterative deepening ----
    internal_iterative_deepening(n, remaining);

    // ---- Hash bounds and window narrowing ----
    n.result |= HTR_ALL_LOW;
    int settled = 0;
    if (hash_cutoff(n, settled)) return settled;
    if (narrow_window(n)) cap_narrowed_beta(n);
    ++stats.top_nodes;
    ml.node_alpha = n.alpha_changed ? n.a0 : n.alpha;
    ml.node_beta = n.beta_changed ? n.b0 : n.beta;

    // ---- Node set-up, extension, the root queue ----
    n.in_check = node_set_up(ply, ml, n.node_kind);
    if (ply > 1) {
        extensions(n.ext_flags, n.child_flags, n.depth, n.ext, pos.movlist);
        ml.depth_left = depth_left_of(ply, n.depth + n.ext);
    } else {
        root_build_list(ml, n.result, n.a0, n.b0);
    }

    // ---- The move loop ----
    // At the root the moves come from the queue, each after the previous
    // one's result is stored; below it from the top picker, the null move
    // first when it offers one.
    bool first_done = false;  // a move other than the null move was searched
    uint32_t last_move = 0;
    int v = 0;
    move_outcome outcome = MOVE_DONE;
    for (;;) {
        uint32_t m;
        if (ply == 1) {
            if (first_done) root_store_result(v, last_move, &n.alpha, queue_beta(n));
            m = root_next_move(n.alpha, *queue_beta(n));
        } else {
            m = next_move_top(ml, n.result);
        }
        if (m == 0) break;
        if (ply > 1 && ml.last_stage == STAGE_START) {
            outcome = null_move(n, m);
        } else if (!first_done) {
            if (ply == 1) report_pv(n.best, 0, m, &n.counter, 0);
            pv_middle_extension(n);
            outcome = search_first_move(n, m, v);
            first_done = true;
        } else {
            if (!poll_unless_stopped()) {
                outcome = MOVE_STOPPED;
                break;
            }
            ++pos.moves_searched[ply];
            if (ply == 1) report_pv(n.best, 0, m, &n.counter, 0);
            outcome = search_later_move(n, m, v);
        }
        last_move = m;
        if (outcome != MOVE_DONE) break;
    }

    // ---- The loop's ends ----
    // A stopped node neither stores nor releases its slot; one that got no
    // move because a stop flag emptied its picker is stopped too, not mated.
    if (outcome == MOVE_STOPPED) return SEARCH_STOPPED;
    if (outcome == MOVE_CUTOFF) return n.beta;
    if (stop_requested()) return SEARCH_STOPPED;
    if (!first_done) {
        ht_clear_entry(n.result, n.entry);
        return n.in_check ? mated_at(ply) : 0;
    }
    ht_store(n.entry, n.node_kind, n.alpha, n.result, n.best_move, n.a0, n.b0);
    if (ply == 1) {
        // A root with a single legal move has searched it, even with no
        // later move: the per-move driver counts on it.
        if (pos.moves_searched[1] == 0 && ml.cp1_cnt + ml.cp2_cnt + ml.ncp_cnt == 1) pos.moves_searched[1] = 1;
        root_store_result(v, last_move, nullptr, nullptr);
    }
    return n.alpha;
}
