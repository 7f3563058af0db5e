#pragma once
// The tactical picture of a search node and the grading of its moves.
//
// find_threats fills the threat fields of the ply's movlist: which piece of
// the side to move the enemy threatens and how much it would lose, who
// attacks it and along which squares, and which pieces stand en prise. Its
// readers ask for it through ensure_threats, which runs it once per node on
// the first read (threats_above for a node further up the path). The
// pruning filters grade quiet moves with classify_move (new attacks
// on enemy pieces) and hits_threat_square (a new defence of the threatened
// piece); the quiescence picker asks dest_attacked whether a capture's
// exchange needs see at all; update_move_masks keeps the squares touched by
// the pieces moved on the path, which the threat-ordered quiet generator
// reads.
//
// Everything reads pos at the current ply (its board, btbat[ply],
// bindbrd[ply] through see) and makes no move. Main thread only.
#include <cassert>
#include <cstdint>

#include "board/position.h"
#include "movegen/attack_record.h"
#include "movegen/movlist.h"
#include "search/ply_records.h"

// ---- the threat picture ---------------------------------------------------

// Fills the threat fields of `ml` (movlist[ply]) for `side` to move against
// `opponent`; returns 1, which the caller stores in threats_done. Every
// field but attacker_class is reset first; attacker_class and
// threat_attackers are written only when a threat (threat_value > 0) is
// found. Attacked pawns are tested, for en_prise_set only, when the parent
// node (movlist[ply - 1]) is a NODE_PV node. attacker_class codes: 0 pawn,
// 2 knight or bishop, 3 rook, 4 queen, 5 the enemy king alone. Needs `bt`
// (btbat[ply]) built for both sides and check_info run at this ply.
int find_threats(int opponent, movlist_t& ml, const btbat_t& bt, int side);

// The threat picture of the node at pos.ply (`ml` its movlist) for the side
// to move: `ml`, its threat fields worked out on the first call after the
// node's set-up (threats_done 0) and kept for the rest of the node.
// Everything find_threats reads (the board, btbat[ply], bindbrd[ply], the
// parent's node kind) stays as the set-up left it while the node runs, so
// the picture is the same whenever it is asked for. Every reader of the
// current node's picture takes it from here: the set-up may have left it
// unbuilt, and a field read straight from the list would then be another
// node's.
inline const movlist_t& ensure_threats(movlist_t& ml) {
    if (ml.threats_done == 0) ml.threats_done = find_threats(pos.stm ^ 1, ml, pos.btbat[pos.ply], pos.stm);
    return ml;
}

// The threat picture of a node above the current one (`ml` its movlist).
// It can no longer be worked out, the board having moved on since, so the
// node must have built it while it was current (its set-up does so for the
// nodes whose picture is read from below).
inline const movlist_t& threats_above(const movlist_t& ml) {
    assert(ml.threats_done != 0);
    return ml;
}

// The attack set of a piece of class `cls` (pawn .. king) of `side` on `sq`,
// sliders with the current occupancy, written into `out`; `out` keeps its
// value for any other class.
void piece_attacks(uint64_t& out, int cls, int sq, int side);

// Fills `rec` with the check squares of side's king (fill_trgtk), counts
// fut-pos and returns 1.
int trgtk_for_square(trgtk_t* rec, int side);

// ---- grading a move of the side to move, before it is made ----------------

// Fills the node's attack summary from `bt` against `opponent`.
void attack_map(int opponent, const btbat_t& bt, attack_summary_t& rec);

// 0..4 by the enemy pieces the move newly attacks: 4 two or more undefended
// ones, 3 one undefended, 2 one already attacked by the side to move; a pawn
// move that attacks nothing new gets 1 when it runs far enough up the board
// as a passed or attacking pawn, else 0. Builds `rec` (attack_summary[ply])
// on the first call at a node; the node resets rec.built at entry.
int classify_move(uint32_t move, const btbat_t& bt, attack_summary_t& rec);

// 1 when the move newly brings a pawn, bishop, rook or queen to bear on
// ml.threatened_sq, else 0 (knight and king moves always 0). For nodes with
// threat_value above 0.
int hits_threat_square(uint32_t move, const movlist_t& ml);

// 1 when a capture of the side to move has a second attacker of its side
// behind it (or, for sliders and pawns, a slider on the line of the move),
// so that its exchange must be worked out; 0 lets the caller value it as
// victim minus mover. King captures give 0.
int dest_attacked(uint32_t move);

// ---- the path's moved pieces -----------------------------------------------

// Node entry at ply p: moved_masks[p + 1] = moved_masks[p] plus the from- and
// to-square of crntmv[p - 1] under the colour that made it, when a knight,
// bishop, rook or queen made it. At ply 1 it only empties moved_masks[2].
void update_move_masks();
