#pragma once
// What the two kinds of search node share. search_top runs plies 1 to 3 and
// search every deeper ply; both set a node up the same way, settle or
// narrow its window with a stored score the same way, undo a narrowing that
// a first move fails outside of the same way, and extend the middle ply of
// a PV line the same way. Each node type keeps its own record; the rules
// below read and write these fields of it by name: ply, node_kind,
// ext_flags, child_flags, ext, depth, alpha, beta, a0, b0, alpha_changed,
// beta_changed, entry, result.
//
// Main thread only, inside a running search.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "board/position.h"
#include "search/ext_flags.h"
#include "search/extensions.h"
#include "search/history.h"
#include "search/pv_table.h"
#include "search/search_control.h"
#include "search/search_stats.h"
#include "search/transposition_table.h"

constexpr int ONE_PLY = 128;
// Scores are even (a pawn is 200): a zero window is two wide.
constexpr int ZERO_WINDOW = 2;
// An exact stored score narrows the window to this much either side of it.
constexpr int EXACT_NARROW_MARGIN = 35;

// A child's score, in either sign, says the search was stopped.
inline bool is_stop_value(int v) { return v == SEARCH_STOPPED || v == -SEARCH_STOPPED; }

// The score of the side to move mated at `ply`.
inline int mated_at(int ply) { return 2 * ply - 32000; }

// Whole plies left at `depth`, dividing toward zero like every depth here.
inline int depth_left_of(int ply, int depth) {
    return std::abs(ply - depth / ONE_PLY - iter_depth);
}

// A settled score returned fail-hard: alpha below the window, beta at or
// above it.
inline int within_window(int s, int alpha, int beta) {
    const int v = std::max(s, alpha);
    return v >= beta ? beta : v;
}

// The position is drawn by repetition or by the fifty-move rule.
inline bool rule_draw() {
    return (pos.flags & F_rep) != 0 || pos.fifty >= 100;
}

// Everything the picker and the threat tests read at a new node at `ply`
// (`ml` its list): check information, the list's search fields for a node
// of `node_kind`, moves_searched and reduction 0, the attack record rebuilt,
// the moved pieces of the path, the ply's killers, the threat picture.
// Returns whether the side to move is in check.
bool node_set_up(int ply, movlist_t& ml, int node_kind);

// ---- the stored score -----------------------------------------------------------

// A usable stored score either settles the node (true, its score in `score`)
// or tightens the window it bounds.
template <typename Node>
bool hash_cutoff(Node& n, int& score) {
    if (!(n.result & HTR_SCORE)) return false;
    ++stats.ht_score_tests;
    const ht_entry e = ht_read(n.entry);
    const int s = e.score;
    if (e.flags & HT_LOWER) {
        if (s < n.beta) {
            n.alpha = std::max(n.alpha, s);
            return false;
        }
        score = n.beta;
    } else if (e.flags & HT_UPPER) {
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
    if (n.result & HTR_PV_ROW) pv_mark(n.ply, static_cast<int>(e.move & HT_MOVE_BITS), PV_HT);
    return true;
}

// A stored score that may not cut off narrows the window around itself
// instead (once per path): a bound beyond the window leaves a zero window at
// its edge, and an exact score inside it a window of its own, which may be
// wider than the node's. A first move failing outside a narrowed edge is
// searched again with the edge the node was called with. True when the
// window was narrowed.
template <typename Node>
bool narrow_window(Node& n) {
    if (!(n.result & HTR_NARROW) || (n.ext_flags & EXT_NARROWED)) return false;
    const ht_entry e = ht_read(n.entry);
    const int s = e.score;
    const bool exact = (e.flags & HT_EXACT) != 0;
    if ((e.flags & HT_LOWER) || (exact && s >= n.beta)) {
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
        n.alpha = s - EXACT_NARROW_MARGIN;
        n.beta = s + EXACT_NARROW_MARGIN;
    }
    n.alpha_changed = n.alpha != n.a0;
    n.beta_changed = n.beta != n.b0;
    if (n.beta - n.alpha <= ZERO_WINDOW) n.child_flags |= EXT_NARROWED;
    return true;
}

// The fail-high came at a beta the table had narrowed: the move goes on up
// to the beta the node was called with.
template <typename Node>
void undo_beta_narrowing(Node& n, uint32_t m) {
    n.alpha = n.beta;
    n.beta = n.b0;
    n.beta_changed = false;
    n.child_flags &= ~EXT_NARROWED;
    pv_take_line(n.ply, m);
}

// The first move failed low at an alpha the table had narrowed.
template <typename Node>
void undo_alpha_narrowing(Node& n) {
    n.alpha = n.a0;
    n.child_flags &= ~EXT_NARROWED;
    n.alpha_changed = false;
    ++stats.re_search;
}

// The middle ply of a PV line: its first move's subtree gets at least one
// and a half plies of extension (one and three quarters once it has one).
template <typename Node>
void pv_middle_extension(Node& n) {
    if (n.node_kind != NODE_PV || n.ply != (iter_depth + 1) / 2) return;
    n.child_flags |= EXT_PV_MIDDLE;
    const int e = ext_amount[0];
    const int d = n.depth + n.ext;
    const int target = d < e ? 3 * e / 2 : e + 3 * e / 4;
    if (d < target) n.ext = target - n.depth;
}
