/*
 * Holds the steps a search node runs around its moves. begin_node fills the node record and probes
 * the table, and node_set_up prepares the ply's records. hash_cutoff and narrow_window use the
 * stored entry, and the undo helpers reopen a narrowed window for a re-search. The record keeps
 * the original window a0..b0 beside the working alpha..beta, so any narrowing can be undone.
 */
#include "search/search_node.h"

#include <cstring>

#include "movegen/attacks.h"
#include "search/ext_flags.h"
#include "search/extensions.h"
#include "search/killers.h"
#include "search/move_pickers.h"
#include "search/pv_table.h"
#include "search/search_stats.h"
#include "search/threats.h"
#include "search/transposition_table.h"

float begin_node(search_node& n, movlist_t& ml, int alpha, int beta, int depth, uint32_t ext_flags,
                 int node_kind) {
    const int ply = pos.ply;
    n.ply = ply;
    n.depth = depth;
    n.node_kind = node_kind;
    n.ext_flags = ext_flags;
    n.alpha = n.a0 = alpha;
    n.beta = n.b0 = beta;
    n.best = mated_at(ply);
    ml.depth_left = depth_left_of(ply, depth);
    n.in_check = in_check() != 0;
    n.entry = ht_probe(node_kind, n.result);
    // Gives the whole plies left as a float, with depth in 1/128 ply: iter_depth 10, depth 256 at
    // ply 6 gives 10 + 2 - 6 = 6.
    return static_cast<float>(iter_depth) + static_cast<float>(depth) * 0.0078125f - static_cast<float>(ply);
}

bool node_set_up(int ply, movlist_t& ml, int node_kind, bool threats_later) {
    check_info(1);
    reset_search_fields(ml, node_kind);
    pos.moves_searched[ply] = 0;
    pos.reduction[ply] = 0;
    pos.attack_summary[ply].built = 0;
    pos.btbat[ply].done = 0;
    build_btbat();

    update_move_masks();
    // Starts one slot before killer_slot and wraps, so slot 0 gives KILLERS_PER_PLY - 1.
    ml.killer_idx = static_cast<int8_t>(killer_slot[ply] == 0 ? KILLERS_PER_PLY - 1 : killer_slot[ply] - 1);
    std::memcpy(ml.killer_copy, killers[ply], sizeof ml.killer_copy);
    if (!threats_later) ensure_threats(ml);
    return pos.incheck[ply] != 0;
}

bool hash_cutoff(search_node& n, int& score) {
    // Without HTR_SCORE from the probe, the stored score is never used for a cutoff.
    if (!(n.result & HTR_SCORE)) return false;
    ++stats.ht_score_tests;
    const ht_entry e = ht_read(n.entry);
    const int s = e.score;
    // The function is fail-hard. Example: with window 10..50, a lower bound of 30 only raises
    // alpha to 30, while a lower bound of 60 returns 50.
    if (e.flags & HT_LOWER) {
        if (s < n.beta) {
            n.alpha = std::max(n.alpha, s);
            return false;
        }
        score = n.beta;
    } else if (e.flags & HT_UPPER) {
        // An upper bound above alpha only lowers beta; at or below alpha, the node returns alpha.
        if (s > n.alpha) {
            n.beta = std::min(n.beta, s);
            return false;
        }
        score = n.alpha;
    } else if (e.flags & HT_EXACT) {
        score = s;
    } else {
        return false;
    }
    ++stats.cut_ht;
    ht_release(n.entry, n.result);
    // The row becomes the stored move followed by PV_HT, so the line continues in the table.
    if (n.result & HTR_PV_ROW) pv_mark(n.ply, static_cast<int>(e.move & HT_MOVE_BITS), PV_HT);
    return true;
}

bool narrow_window(search_node& n) {
    // Skipped when ext_flags already carry EXT_NARROWED.
    if (!(n.result & HTR_NARROW) || (n.ext_flags & EXT_NARROWED)) return false;
    const ht_entry e = ht_read(n.entry);
    const int s = e.score;
    const bool exact = (e.flags & HT_EXACT) != 0;
    if ((e.flags & HT_LOWER) || (exact && s >= n.beta)) {
        // Example: with window 10..50, a lower bound of 30 gives 30..50, and a lower bound of 60
        // gives 50 - ZERO_WINDOW..50 unless alpha already lies above that.
        if (s < n.beta)
            n.alpha = s;
        else if (n.alpha <= n.beta - ZERO_WINDOW)
            n.alpha = n.beta - ZERO_WINDOW;
    } else if ((e.flags & HT_UPPER) || (exact && s <= n.alpha)) {
        if (s > n.alpha)
            n.beta = s;
        else if (n.alpha + ZERO_WINDOW < n.beta)
            n.beta = n.alpha + ZERO_WINDOW;
    } else if (exact) {
        // An exact score inside the window sets EXACT_NARROW_MARGIN on each side of it, which may
        // reach outside a0..b0.
        n.alpha = s - EXACT_NARROW_MARGIN;
        n.beta = s + EXACT_NARROW_MARGIN;
    }
    n.alpha_changed = n.alpha != n.a0;
    n.beta_changed = n.beta != n.b0;
    // Only a window of zero width or less passes EXT_NARROWED to the children.
    if (n.beta - n.alpha <= ZERO_WINDOW) n.child_flags |= EXT_NARROWED;
    return true;
}

void undo_beta_narrowing(search_node& n, uint32_t m) {
    // A move at or above the narrowed beta reopens the window from that beta to b0, and the row
    // takes the move's line.
    n.alpha = n.beta;
    n.beta = n.b0;
    n.beta_changed = false;
    n.child_flags &= ~EXT_NARROWED;
    pv_take_line(n.ply, m);
}

void undo_alpha_narrowing(search_node& n) {
    // After a fail-low against a raised alpha, the original alpha returns for the re-search.
    n.alpha = n.a0;
    n.child_flags &= ~EXT_NARROWED;
    n.alpha_changed = false;
    ++stats.re_search;
}

void pv_middle_extension(search_node& n) {
    // Applies only to a PV node on the middle ply: iter_depth 9 or 10 gives ply 5.
    if (n.node_kind != NODE_PV || n.ply != (iter_depth + 1) / 2) return;
    n.child_flags |= EXT_PV_MIDDLE;
    const int e = ext_amount[0];
    const int d = n.depth + n.ext;
    // Example: with ext_amount[0] 128, depth + ext of 100 sets the target to 192, and 200 sets it
    // to 224; ext then makes depth + ext reach the target.
    const int target = d < e ? 3 * e / 2 : e + 3 * e / 4;
    if (d < target) n.ext = target - n.depth;
}
