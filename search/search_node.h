#pragma once
// What the two kinds of search node share. search_top runs plies 1 to 3 and
// search every deeper ply; both carry the same decisions through their
// moves (search_node, which each extends with its own), set a node up the
// same way, settle or narrow its window with a stored score the same way,
// undo a narrowing that a first move fails outside of the same way, and
// extend the middle ply of a PV line the same way.
//
// Main thread only, inside a running search.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "board/position.h"
#include "movegen/movlist.h"
#include "search/history.h"
#include "search/search_control.h"

constexpr int ONE_PLY = 128;
// Scores are even (a pawn is 200): a zero window is two wide.
constexpr int ZERO_WINDOW = 2;
// An exact stored score narrows the window to this much either side of it.
constexpr int EXACT_NARROW_MARGIN = 35;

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

// The decisions a node carries through its moves.
struct search_node {
    int ply;
    int depth;                 // as called, 1/128 ply relative to the iteration
    int node_kind;             // NODE_IID turns into NODE_SCOUT
    uint32_t ext_flags;        // the path's reasons, as extensions leaves them
    uint32_t child_flags = 0;  // the reasons this node adds for its children
    int32_t ext = 0;           // this node's extension, 1/128 ply
    int alpha;
    int beta;
    int a0;                    // the window the node was called with
    int b0;
    bool alpha_changed = false;  // the hash narrowing moved alpha from a0
    bool beta_changed = false;   // ... beta from b0
    unsigned char* entry = nullptr;  // the slot it stores into or releases
    int result = 0;                  // HTR_* bits of the probe, and the node's own
    bool in_check = false;
    int best = 0;              // the highest score returned so far, and its move
    uint32_t best_move = 0;
};

// A node at pos.ply called with these arguments: its record started (best
// at the score of being mated there), depth_left written to its list `ml`,
// whether the side to move is in check, and its slot probed. Returns the
// plies it has left in single precision, as internal iterative deepening
// judges them.
float begin_node(search_node& n, movlist_t& ml, int alpha, int beta, int depth, uint32_t ext_flags,
                 int node_kind);

// Everything the picker and the threat tests read at a new node at `ply`
// (`ml` its list): check information, the list's search fields for a node
// of `node_kind`, moves_searched and reduction 0, the attack record rebuilt,
// the moved pieces of the path, the ply's killers, and the threat picture,
// or with `threats_later` only threats_done 0, left for its first reader
// (every reader asks through ensure_threats). Returns whether the side
// to move is in check.
bool node_set_up(int ply, movlist_t& ml, int node_kind, bool threats_later = false);

// ---- the stored score -----------------------------------------------------------

// A usable stored score either settles the node (true, its score in `score`)
// or tightens the window it bounds.
bool hash_cutoff(search_node& n, int& score);

// A stored score that may not cut off narrows the window around itself
// instead (once per path): a bound beyond the window leaves a zero window at
// its edge, and an exact score inside it a window of its own, which may be
// wider than the node's. A first move failing outside a narrowed edge is
// searched again with the edge the node was called with. True when the
// window was narrowed.
bool narrow_window(search_node& n);

// The fail-high came at a beta the table had narrowed: the move goes on up
// to the beta the node was called with.
void undo_beta_narrowing(search_node& n, uint32_t m);

// The first move failed low at an alpha the table had narrowed.
void undo_alpha_narrowing(search_node& n);

// The first move's score, its child searched by `child` (a call returning
// the score from this node's side, with the node's window as it stands):
// searched again while it fails outside an edge the table had narrowed, or
// the stop value.
template <typename Child>
int first_move_score(search_node& n, uint32_t m, Child child) {
    for (;;) {
        const int v = child();
        if (is_stop_value(v)) return v;
        if (v >= n.beta && n.beta_changed) {
            undo_beta_narrowing(n, m);
        } else if (v < n.beta && v <= n.alpha && n.alpha_changed) {
            undo_alpha_narrowing(n);
        } else {
            return v;
        }
    }
}

// The middle ply of a PV line: its first move's subtree gets at least one
// and a half plies of extension (one and three quarters once it has one).
void pv_middle_extension(search_node& n);
