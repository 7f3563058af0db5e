#pragma once
// The horizon pruning of the inner search node. Near the horizon a node may
// enter one of two pruning modes, and every move its picker hands out then
// passes the mode's filter before it is searched:
//   the material-deficit mode (movlist futility_node): with at most three
//     plies left, the side to move stands well below the root's material;
//     the node searches only moves that may win enough back (or check) and
//     offers no null move;
//   the frontier mode (frontier_pruning): at the last full ply and beyond,
//     quiet moves that neither meet a pending threat nor make one of their
//     own, and captures that lose too much, are not searched.
// Beyond the horizon, a quiet move whose piece now threatens something gets
// a full search for its child instead of quiescence (threat_move_of).
//
// Called by search at pos.ply, after its set-up and extension, on the main
// thread. Reads pos (board, material, btbat, bindbrd and the threat picture
// of the ply's movlist, through ensure_threats), iter_depth; writes the
// movlist's futility_node, full_eval and static_eval, the ply's attack
// summary (through classify_move), the node's enemy-king record, and the
// counters fut-pos, fut_candidates and fut-moves.
#include <cstdint>

#include "movegen/attack_record.h"
#include "movegen/movlist.h"

// What the pruning knows of its node.
struct horizon_node {
    // The node's standing, copied from search once its extension is known;
    // none of it changes while the node runs.
    int x = 0;               // ply - (depth + ext) / 128 - iter_depth: -1 the
                             // frontier, >= 0 at or beyond the horizon
    int prune_level = 0;     // 0..3: what the deficit margins give up
    int node_kind = 0;       // NODE_PV .. NODE_SCOUT (never NODE_IID here)
    uint32_t ext_flags = 0;  // the path's reasons (EXT_SWING: nominal gains)
    bool in_check = false;

    // Decided by choose_pruning_mode.
    bool frontier_pruning = false;
    bool pawn_on_seventh = false;  // a White pawn on the 7th rank or a Black one on the 2nd
    // The class and destination of the move that led here, for the threat
    // test; last_to is NO_SQUARE when the test has nothing to look at (not
    // beyond the horizon, the deficit mode, or a null move before).
    int last_class = 0;
    int last_to = NO_SQUARE;
};

// The exchange value a filter took for a move, White's view (see as it
// answers, or the nominal gain signed for White under EXT_SWING); the node
// keeps it as move_see.
struct exchange_value {
    bool taken = false;
    int32_t white_view = 0;
};

// Whether the node enters a pruning mode: sets ml.futility_node and
// h.frontier_pruning (and h.pawn_on_seventh); with either mode on, fills
// `enemy_king` (the enemy king's check squares), counts fut-pos and takes
// the full-window static evaluation into ml.static_eval. Beyond the horizon
// outside the deficit mode it also remembers the last move for the threat
// test. `ml` is movlist[pos.ply], reset for the node.
void choose_pruning_mode(horizon_node& h, movlist_t& ml, trgtk_t& enemy_king);

// The active mode's filter for a move just handed out by the picker (its
// stage in ml.last_stage): true when the move is pruned. Counts
// fut_candidates for every move it judges and fut-moves for a pruned one;
// does nothing outside the modes. It may re-mark the move's ordering bits
// (a killer becomes MV_DOUBT, a quiet move kept in the deficit mode gets
// MV_CHECK) and keeps the exchange value it took in `xv`. `alpha` is the
// node's alpha now; `second_phase`: a move other than the null move has
// been searched at the node.
bool pruned_by_mode(const horizon_node& h, movlist_t& ml, const trgtk_t& enemy_king, int alpha,
                    uint32_t& move, bool second_phase, exchange_value& xv);

// `count` quiet moves that the picker passed over in the deficit mode
// (next_move's deficit_passed), each judged and pruned as the filter would
// have judged it: fut_candidates and fut-moves.
void count_passed_quiets(int count);

// The threat test of a quiet move of a node at or beyond the horizon outside
// the deficit mode, asked with the move made (pos one ply deeper):
// EXT_THREAT_MOVE when the moved piece now attacks the piece that moved last
// (h.last_to) and is of a lower class or finds it undefended, attacks any
// undefended enemy piece, or attacks two or more enemy pieces; else 0.
// "Undefended" is outside the opponent's attacks as the node's attack record
// had them before the move.
uint32_t threat_move_of(const horizon_node& h, uint32_t move);
