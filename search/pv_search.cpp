// The inner node of the principal-variation search, in the order a node
// runs: entry, internal iterative deepening, hash bounds, set-up, the places
// of the horizon pruning, the move loop (null move, first move, later
// moves) and the loop's ends.

#include "search/pv_search.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstdlib>

#include "board/move.h"
#include "board/position.h"
#include "eval/evaluate.h"
#include "movegen/attacks.h"
#include "movegen/see.h"
#include "search/clock_poll.h"
#include "search/egtb_probe.h"
#include "search/ext_flags.h"
#include "search/extensions.h"
#include "search/history.h"
#include "search/horizon_pruning.h"
#include "search/killers.h"
#include "search/move_pickers.h"
#include "search/pv_table.h"
#include "search/search_control.h"
#include "search/search_node.h"
#include "search/search_stats.h"
#include "search/table_prefetch.h"
#include "search/threats.h"
#include "search/transposition_table.h"

namespace {

// ---- constants ------------------------------------------------------------------

// Internal iterative deepening, in single precision like the remaining depth.
constexpr float IID_MIN_REMAINING = 1.95f;  // inside a running IID search
constexpr float IID_TOP_REMAINING = 2.95f;  // outside one
constexpr float IID_R_PER_PLY = 64.0f;      // R = 64 x remaining: half the depth left,
constexpr float IID_MIN_R = 128.0f;         // and at least one ply

// The null move's reply searches two plies less.
constexpr int NULL_MOVE_REDUCTION = 256;

// The imbalance extension: at the first ply of search, when material stands
// this far from the root's (or the piece counts are unbalanced).
constexpr int IMBALANCE_PLY = 4;
constexpr int IMBALANCE_MATERIAL = 200;

// A node at or beyond the horizon is near it while the horizon lies less
// than this (1/128 ply) beyond its extended depth.
constexpr int NEAR_HORIZON_REACH = 42;

// move_see is worked out for the moves of the plies above this one, which
// the extensions look back on.
constexpr int MOVE_SEE_PLIES = 6;

// The clock is polled before a later move when the low byte of mid-nodes is 0.
constexpr uint32_t POLL_MASK = 0xFF;

// Room for every move a node's pruning modes may leave untried: the picker
// hands each move out once, from the three lists (as many as their room
// holds, which no bound on a position's moves limits for boards that set-up
// accepts) and from the killers; the null move and the hash move are never
// pruned. A node that dropped a move could claim a mate the move escapes.
constexpr int UNTRIED_ROOM = CP1_CAP + CP2_CAP + NCP_CAP + KILLERS_PER_PLY;
// The exchange value of an untried move the filter took none for.
constexpr int32_t NO_EXCHANGE_TAKEN = INT32_MIN;

// Late-move reductions: -truncate(n^2 x rate x scale), left to right in
// double, for the n-th later move.
struct reduction_rule {
    int ply;
    int iteration_above;  // iter_depth must be above it
    double rate;
    double scale;
};
constexpr reduction_rule LATE_MOVE_REDUCTIONS[] = {
    {5, 8, 0.0005, 80},
    {7, 9, 0.00055, 128},
};

// ---- the node's state -----------------------------------------------------------

// The moves a pruning mode left untried at a node, in the order the picker
// handed them out, with the exchange value the filter took for each; the
// quiet list the deficit mode passed over whole stays in the node's list,
// and `quiets_at` says where among the others it came.
struct untried_moves {
    int count = 0;
    int quiets_at = -1;  // -1: no quiet list was passed over
    uint32_t move[UNTRIED_ROOM];
    int32_t white_view[UNTRIED_ROOM];

    bool any() const { return count > 0 || quiets_at >= 0; }
    void add(uint32_t m, const exchange_value& xv) {
        assert(count < UNTRIED_ROOM);
        if (count >= UNTRIED_ROOM) return;
        move[count] = m;
        white_view[count] = xv.taken ? xv.white_view : NO_EXCHANGE_TAKEN;
        ++count;
    }
};

// What this node carries beyond what every search node does.
struct node_t : search_node {
    int x = 0;                 // ply - (depth + ext) / 128 - iter_depth: -1 the
                               // frontier, >= 0 at or beyond the horizon
    bool near_horizon = false;
    int prune_level = 0;       // 0..3: how far below the middle of the iteration
    horizon_node horizon;      // the pruning modes and the threat test's look back
    trgtk_t enemy_king{};      // the enemy king's check squares, filled on first use
    untried_moves untried;     // what the pruning modes left unsearched
};
// A node lives on the search's stack once per ply, its untried moves the
// most of it: the whole path must stay a small part of the stack.
static_assert(sizeof(node_t) * PV_ROWS <= 512 * 1024, "the nodes of a search path outgrow the stack");

enum move_outcome { MOVE_DONE, MOVE_CUTOFF, MOVE_STOPPED };

// ---- internal iterative deepening -----------------------------------------------

// Without a move of its own in the table, a deep enough node first searches
// itself shallower, so that the table offers it a hash move; the slot is
// emptied for that search and marked with its level afterwards.
void internal_iterative_deepening(node_t& n, float remaining) {
    if (n.node_kind == NODE_IID) {
        n.node_kind = NODE_SCOUT;
        return;
    }
    const int r = iid_reduction(remaining);
    if (r == 0 || !(n.result & HTR_STORE) || ht_holds_position(n.entry) || n.in_check) return;
    ht_clear_entry(n.result, n.entry);
    ++iid_counter;
    search(n.alpha, n.beta, n.depth - r, n.ext_flags, NODE_IID);
    --iid_counter;
    ht_set_iid_level(n.entry, iid_counter + 1);
    n.entry = ht_probe(n.node_kind, n.result);
}

// ---- node set-up ----------------------------------------------------------------

// What the deficit mode's margins give up near the horizon: 1 at the ply
// before the iteration's depth, 2 at it, 3 beyond it, 0 above; one less (not
// below 0) on a path given the imbalance extension.
int prune_level_of(const node_t& n) {
    const int level = n.ply > iter_depth ? 3 : n.ply == iter_depth ? 2 : n.ply == iter_depth - 1 ? 1 : 0;
    return (n.ext_flags & EXT_IMBALANCE) && level > 0 ? level - 1 : level;
}

// Everything the picker, the pruning and the extensions read: check
// information, the search fields of the list, the attack record, the moved
// pieces of the path, the killers, the threat picture; then this node's
// extension and where it stands against the horizon.
//
// Many nodes end on their hash move or first capture without reading the
// threat picture, so it waits for its first reader (every reader asks
// through ensure_threats). A PV node's picture is also read by the nodes two
// plies below it, when the board has moved on and it can no longer be
// worked out: a PV node gets it at once.
void set_up_node(node_t& n, movlist_t& ml) {
    const int ply = n.ply;
    n.in_check = node_set_up(ply, ml, n.node_kind, n.node_kind != NODE_PV);

    extensions(n.ext_flags, n.child_flags, n.depth, n.ext, pos.movlist);
    const int extended = n.depth + n.ext;
    n.x = ply - extended / ONE_PLY - iter_depth;
    ml.beyond_horizon = n.x >= 0 ? 1 : 0;
    n.near_horizon = n.x >= 0 && ply < iter_depth + (extended + NEAR_HORIZON_REACH) / ONE_PLY;
    ml.depth_left = depth_left_of(ply, extended);
    n.prune_level = prune_level_of(n);
}

// ---- horizon pruning ------------------------------------------------------------
// Near the horizon a node may enter one of two pruning modes (the
// material-deficit mode, ml.futility_node, and the frontier mode); each
// handed-out move then passes the mode's filter (search/horizon_pruning.h).

// The mode the node enters, decided once its extension is known.
void enter_pruning_mode(node_t& n, movlist_t& ml) {
    horizon_node& h = n.horizon;
    h.x = n.x;
    h.prune_level = n.prune_level;
    h.node_kind = n.node_kind;
    h.ext_flags = n.ext_flags;
    h.in_check = n.in_check;
    choose_pruning_mode(h, ml, n.enemy_king);
}

// ---- extensions inside the move loop ----------------------------------------------

// Passing did not refute the position at ply 4, and the material there
// differs from the root's by more than a pawn or by the kind of pieces: the
// rest of the node goes a ply deeper.
void imbalance_extension(node_t& n) {
    if (n.ply != IMBALANCE_PLY || (n.ext_flags & EXT_IMBALANCE)) return;
    const int m = pos.material;
    const int root = pos.root_material;
    if (m == 0 || m == root) return;
    if (std::abs(m - root) > IMBALANCE_MATERIAL || pos.minors_w != pos.minors_b ||
        pos.heavies_w != pos.heavies_b) {
        n.child_flags |= EXT_IMBALANCE;
        n.ext += ext_amount[0];
    }
}

// ---- the child's search ---------------------------------------------------------

// Which search the child of a made move gets.
struct child_plan {
    bool quiesce;     // Quiescence answers for it
    uint32_t threat;  // 0 or EXT_THREAT_MOVE, added to its flags
};

// The side to move now, after the move, is in check (discovered checks
// included).
bool move_gave_check(int child_ply) {
    pos.TrgtK[child_ply].valid = 0;
    return in_check() != 0;
}

// Before the horizon, and for a recapture on the square the last move took
// on, a full search; beyond it a full search only for a capture or check
// near the horizon, or for a quiet move that creates a threat (once per
// path); else quiescence.
child_plan plan_child(const node_t& n, const movlist_t& ml, uint32_t m) {
    const uint32_t last = pos.crntmv[n.ply - 1];
    const bool capture = (m & MV_CAPT) != 0;
    const bool recapture = capture && (last & MV_CAPT) != 0 && mv_to(m) == mv_to(last);
    if (!ml.beyond_horizon || recapture) return {false, 0};
    const uint32_t threat = capture || ml.futility_node != 0 ? 0 : threat_move_of(n.horizon, m);
    if (n.near_horizon && (capture || move_gave_check(n.ply + 1))) return {false, threat};
    if (threat != 0 && !(n.ext_flags & EXT_THREAT_MOVE)) return {false, threat};
    return {true, 0};
}

enum class child_try { first, scout, research };

// The child's score from this node's side. The first move gets the node's
// window; a later move first a zero window at alpha (reduced), then, when it
// beats alpha, the node's window again. A quiescence child gets `depth` on
// the first and zero-window tries but depth + ext on the re-search.
int child_score(const node_t& n, const child_plan& c, child_try t) {
    const uint32_t flags = n.ext_flags | n.child_flags | c.threat;
    if (t == child_try::scout) {
        const int a = -n.alpha - ZERO_WINDOW;
        const int b = -n.alpha;
        return c.quiesce ? -Quiescence(a, b, n.depth, NODE_SCOUT, 1)
                         : -search(a, b, n.depth + n.ext + pos.reduction[n.ply], flags, NODE_SCOUT);
    }
    if (c.quiesce) {
        const int qdepth = t == child_try::first ? n.depth : n.depth + n.ext;
        return -Quiescence(-n.beta, -n.alpha, qdepth, n.node_kind, 1);
    }
    return -search(-n.beta, -n.alpha, n.depth + n.ext, flags, n.node_kind);
}

// ---- what a move's score does (the move taken back) -----------------------------

// A cutoff: the move is remembered as a killer and in the history, beta is
// stored with it, and the row marks the cut.
move_outcome cut_off(node_t& n, uint32_t m, int row_mark) {
    n.result &= ~HTR_ALL_LOW;
    update_killers(n.ply, m);
    update_history(m, 0);
    ht_store(n.entry, n.node_kind, n.beta, n.result, m, n.a0, n.b0);
    ++stats.cut_mid_top;
    pv_mark(n.ply, row_mark);
    return MOVE_CUTOFF;
}

void raise_alpha(node_t& n, uint32_t m, int v) {
    n.alpha = v;
    n.result &= ~HTR_ALL_LOW;
    update_killers(n.ply, m);
    update_history(m, 0);
}

// ---- the moves ------------------------------------------------------------------

// The null move: when the opponent, moving twice, still cannot reach beta
// with two plies less, the node cuts off. Its failure (a threat exists) is
// stored with the node and may extend the node at ply 4.
move_outcome null_move(node_t& n, uint32_t m) {
    const int depth = n.depth + n.ext - NULL_MOVE_REDUCTION;
    make_tab[MK_NULL](m);
    prefetch_child_entries(n.x >= 0);
    const int v = n.x >= 0 ? -Quiescence(-n.beta, ZERO_WINDOW - n.beta, depth, NODE_NULL, 1)
                           : -search(-n.beta, ZERO_WINDOW - n.beta, depth, n.ext_flags | n.child_flags, NODE_NULL);
    unmake_tab[MK_NULL]();
    if (is_stop_value(v)) return MOVE_STOPPED;
    if (v >= n.beta) {
        ht_store(n.entry, n.node_kind, n.beta, n.result, 0, n.a0, n.b0);
        ++stats.cut_null;
        pv_mark(n.ply, PV_NM);
        return MOVE_CUTOFF;
    }
    n.result |= HTR_NULL_FAILED;
    imbalance_extension(n);
    return MOVE_DONE;
}

// The first move, with the node's window; searched again while it fails
// outside an edge the table had narrowed.
move_outcome search_first_move(node_t& n, const movlist_t& ml, uint32_t m) {
    const uint32_t kind = mv_kind(m);
    make_tab[kind](m);
    const child_plan c = plan_child(n, ml, m);
    prefetch_child_entries(c.quiesce);
    const int v = first_move_score(n, m, [&] { return child_score(n, c, child_try::first); });
    unmake_tab[kind]();
    if (is_stop_value(v)) return MOVE_STOPPED;
    if (v >= n.beta) return cut_off(n, m, PV_CUT_FIRST);
    if (v > n.alpha) raise_alpha(n, m, v);
    n.best = v;
    n.best_move = m;
    pv_take_line(n.ply, m);
    return MOVE_DONE;
}

// A later move: a zero window at alpha first (reduced at plies 5 and 7),
// the node's window again when it beats alpha.
move_outcome search_later_move(node_t& n, const movlist_t& ml, uint32_t m) {
    const int ply = n.ply;
    if (!ml.beyond_horizon && !(pos.flags & F_endgame))
        pos.reduction[ply] = late_move_reduction(ply, pos.moves_searched[ply]);
    const uint32_t kind = mv_kind(m);
    make_tab[kind](m);
    const child_plan c = plan_child(n, ml, m);
    prefetch_child_entries(c.quiesce);
    int v = child_score(n, c, child_try::scout);
    if (!is_stop_value(v) && v > n.alpha) {
        ++stats.re_search;
        for (;;) {
            v = child_score(n, c, child_try::research);
            if (is_stop_value(v) || v < n.beta || !n.beta_changed) break;
            undo_beta_narrowing(n, m);
        }
    }
    unmake_tab[kind]();
    if (is_stop_value(v)) return MOVE_STOPPED;
    if (v >= n.beta) return cut_off(n, m, PV_CUT_LATER);
    if (v > n.alpha) {
        raise_alpha(n, m, v);
        pv_take_line(ply, m);
    }
    if (v > n.best) {
        n.best = v;
        n.best_move = m;
    }
    return MOVE_DONE;
}

// Before a later move, every 256 nodes of search: the clock, and the input
// when the clock allows it. False when a stop flag ends the node.
bool poll_before_move() {
    if ((stats.mid_nodes & POLL_MASK) != 0) return true;
    return poll_unless_stopped();
}

// Quiet moves the picker passed over in the deficit mode, counted in their
// turn as the loop counts every move a pruning mode prunes: once a move has
// been searched each is a later move (moves_searched, and the clock poll
// before it), and each is a candidate and a pruned move of the mode. While
// mid-nodes does not end in a zero byte the polls do nothing, and nothing
// changes it here. False when a stop flag ends the node at one of them.
bool count_passed_over(int ply, int passed, bool first_done) {
    if (!first_done || (stats.mid_nodes & POLL_MASK) != 0) {
        if (first_done) pos.moves_searched[ply] += passed;
        count_passed_quiets(passed);
        return true;
    }
    for (int i = 0; i < passed; ++i) {
        ++pos.moves_searched[ply];
        if (!poll_before_move()) return false;
        count_passed_quiets(1);
    }
    return true;
}

// The moves the pruning modes left untried, searched as later moves in the
// order they came (they were counted in moves_searched as they did).
move_outcome search_later_untried(node_t& n, const movlist_t& ml, uint32_t m, int32_t white_view) {
    if (!poll_before_move()) return MOVE_STOPPED;
    const int ply = n.ply;
    if (!ml.beyond_horizon) prefetch_for_move(m);
    pos.move_see[ply] = white_view != NO_EXCHANGE_TAKEN ? white_view : ply < MOVE_SEE_PLIES ? see(m) : 0;
    return search_later_move(n, ml, m);
}

move_outcome search_untried(node_t& n, movlist_t& ml) {
    const untried_moves& u = n.untried;
    for (int i = 0; i <= u.count; ++i) {
        if (i == u.quiets_at) {
            int32_t cursor = 0;
            while (const uint32_t m = next_passed_quiet(ml, cursor)) {
                const move_outcome o = search_later_untried(n, ml, m, NO_EXCHANGE_TAKEN);
                if (o != MOVE_DONE) return o;
            }
        }
        if (i == u.count) break;
        const move_outcome o = search_later_untried(n, ml, u.move[i], u.white_view[i]);
        if (o != MOVE_DONE) return o;
    }
    return MOVE_DONE;
}

}  // namespace

int iid_reduction(float remaining) {
    if (remaining < IID_MIN_REMAINING) return 0;
    if (iid_counter == 0 && remaining < IID_TOP_REMAINING) return 0;
    return static_cast<int>(std::max(IID_R_PER_PLY * remaining, IID_MIN_R));
}

int late_move_reduction(int ply, int n) {
    for (const reduction_rule& r : LATE_MOVE_REDUCTIONS)
        if (ply == r.ply && iter_depth > r.iteration_above)
            return -static_cast<int>(static_cast<double>(n * n) * r.rate * r.scale);
    return 0;
}

int search(int alpha, int beta, int depth, uint32_t ext_flags, int node_kind) {
    const int ply = pos.ply;
    // No path reaches a node past the last pv row: the guard below hands
    // ply 45 to quiescence, whose last node is at ply 46.
    assert(ply >= 1 && ply < PV_ROWS);

    // ---- Entry ----
    // The ply guard: a node here would make moves whose replies run past the
    // per-ply arrays; quiescence alone goes on, and stops in time.
    if (ply > SEARCH_LAST_PLY) return Quiescence(alpha, beta, depth, node_kind, 1);

    // A table's score settles the node.
    int tb_score = 0;
    if (egtb_probe_search(tb_score, 0, alpha, beta)) return within_window(tb_score, alpha, beta);

    movlist_t& ml = pos.movlist[ply];
    pos.node_type[ply] = 1;
    pos.TrgtK[ply].valid = 0;

    // A rule draw before the table is asked: a stored score of this position
    // may come from a path without the repetition.
    if (rule_draw()) {
        pv_mark(ply, PV_DRAW);
        return 0;
    }
    if (stop_requested()) return SEARCH_STOPPED;

    node_t n;
    const float remaining = begin_node(n, ml, alpha, beta, depth, ext_flags, node_kind);

    // ---- Internal iterative deepening ----
    internal_iterative_deepening(n, remaining);

    // ---- Hash bounds and window narrowing ----
    // From here the node's result bits say "no move raised alpha" until one
    // does.
    n.result |= HTR_ALL_LOW;
    int settled = 0;
    if (hash_cutoff(n, settled)) return settled;
    narrow_window(n);
    // The hash move goes first: its child's entries load while the node
    // sets up (search/move_pickers.cpp asks for the other moves' ahead).
    if (n.result & HTR_MOVE) prefetch_for_move(ht_hash_move(n.entry));
    ++stats.mid_nodes;
    // The picker's null-move tests judge the window before the narrowing.
    ml.node_alpha = n.alpha_changed ? n.a0 : n.alpha;
    ml.node_beta = n.beta_changed ? n.b0 : n.beta;

    // ---- Node set-up and extension ----
    set_up_node(n, ml);

    // ---- Horizon pruning ----
    enter_pruning_mode(n, ml);

    // ---- The move loop ----
    // The first phase lasts until one move other than the null move has been
    // searched; every move handed out after it is a later move: counted in
    // moves_searched and preceded by the clock poll before the pruning
    // filter sees it. Quiet moves the picker passed over in the deficit mode
    // are counted the same way, before the move it hands out with them.
    bool handed_out = false;  // a move other than the null move came out
    bool first_done = false;
    move_outcome outcome = MOVE_DONE;
    for (;;) {
        int32_t passed = 0;
        uint32_t m = next_move(ml, n.result, n.enemy_king, &passed);
        if (passed > 0) {
            handed_out = true;
            n.untried.quiets_at = n.untried.count;
            if (!count_passed_over(ply, passed, first_done)) {
                outcome = MOVE_STOPPED;
                break;
            }
        }
        if (m == 0) break;
        const bool null = ml.last_stage == STAGE_START;
        if (!null) handed_out = true;
        if (first_done) {
            ++pos.moves_searched[ply];
            if (!poll_before_move()) {
                outcome = MOVE_STOPPED;
                break;
            }
        }
        exchange_value xv;
        if (pruned_by_mode(n.horizon, ml, n.enemy_king, n.alpha, m, first_done, xv)) {
            n.untried.add(m, xv);
            continue;
        }
        // A pruning mode's picker asks for no quiet move ahead: a kept one
        // is asked for now, before its exchange test and make.
        if (!null && !ml.beyond_horizon && ml.full_eval) prefetch_for_move(m);
        pos.move_see[ply] = xv.taken ? xv.white_view : ply < MOVE_SEE_PLIES ? see(m) : 0;
        if (null) {
            outcome = null_move(n, m);
        } else if (!first_done) {
            pv_middle_extension(n);
            outcome = search_first_move(n, ml, m);
            first_done = true;
        } else {
            outcome = search_later_move(n, ml, m);
        }
        if (outcome != MOVE_DONE) break;
    }

    // ---- The loop's ends ----
    // A stopped node neither stores nor releases its slot.
    if (outcome == MOVE_STOPPED) return SEARCH_STOPPED;
    if (outcome == MOVE_CUTOFF) return n.beta;
    if (!handed_out) {
        ht_clear_entry(n.result, n.entry);
        return n.in_check ? mated_at(ply) : 0;
    }
    if (!first_done) {
        // Every move was pruned: the static score stands.
        ht_clear_entry(n.result, n.entry);
        ++stats.leaf_count;
        stats.leaf_ply_sum += static_cast<uint32_t>(ply);
        return std::max(n.alpha, evaluate(n.alpha, n.beta));
    }
    if (n.alpha <= MATED_FROM && n.untried.any()) {
        // Every move searched ran into a mate, but the pruning judged the
        // others by material alone, and one of them may hold: they are
        // searched before the node claims the mate.
        outcome = search_untried(n, ml);
        if (outcome == MOVE_STOPPED) return SEARCH_STOPPED;
        if (outcome == MOVE_CUTOFF) return n.beta;
    }
    if (stop_requested()) return SEARCH_STOPPED;
    ht_store(n.entry, n.node_kind, n.alpha, n.result, n.best_move, n.a0, n.b0);
    return n.alpha;
}
