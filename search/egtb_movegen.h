#pragma once
// The move generators of the tablebase verification search: simpler than
// the main ones, and its own. Every move goes into the current ply's NCP
// list of movlist (at ncp_cnt, key 0, through the bounded append_move);
// promotions are to a queen only and castling is never generated. Captures
// carry an ordering score from egtb_order_value in the score byte, quiet
// moves the score 32.
//
// Callers: egtb_verify_search and egtb_quiesce (search/egtb_verify.h), and
// the tablebase probe, which generates with egtb_gen_evasions or
// egtb_gen_captures to find a legal en-passant capture. Every generator
// needs btbat[ply] built for both sides and the check information of the
// ply (check_info); the caller clears ncp_next and ncp_cnt first. Main
// thread only.
#include <cstdint>

#include "movegen/attack_record.h"
#include "movegen/movlist.h"

// Ordering value by piece class: P 2, S 3, G 3, W 5, H 9, K 9.
extern const uint8_t egtb_order_value[6];

// By move kind: the least victim class egtb_quiesce still captures after a
// move of that kind (queen 4, rook 3, knight or bishop 1, pawn 0); 7 (no
// victim qualifies) for every kind that captures nothing, en passant and
// the capture-promotions included.
extern const uint8_t egtb_recapture_class[64];

// Removes the highest-numbered square from a non-empty set and returns it.
int pop_first_bit(uint64_t& set);

// The check evasions of the side to move, legal as generated (the callers
// play them without a further test): king moves only in double check; in
// single check unpinned knights, bishops, rooks and queens onto the check
// line, king moves, unpinned pawns' pushes onto the check line and captures
// of the checker (queen promotions on the last rank), and en passant of a
// checking pawn that has just moved two squares. Captures score 0, the
// rest 32; nothing is sorted.
void egtb_gen_evasions();

// The side to move's captures, promotions and en passant, in this order:
// pawn captures (victims of class least_class or more), capture-promotions
// (score 20), en passant (score 2), promotion pushes (kind 50 with MV_CAPT,
// score 15), king captures of undefended pieces, then knight, bishop, rook
// and queen captures (victims of class least_class or more, MV_DOUBT on a
// target in `doubtful`). `rec` is btbat[ply] or a record of its layout
// whose knight, bishop, rook and queen attack sets and unions have been
// narrowed; nothing else is read from it (piece squares, pawn and king
// attacks and the opponent's defence come from btbat[ply]). Class 0 and an
// empty mask give every capture. Not sorted.
void egtb_gen_captures(const btbat_t& rec, int least_class, uint64_t doubtful);

// Captures by side's `count` pieces of class cls (knight 1 .. queen 4), the
// last listed first: each piece's set in `rec` within the enemy pieces,
// victims of class least_class or more, scored 2 x value(victim), less the
// attacker's value on a defended square, at least 0.
void egtb_add_captures(int side, int cls, int count, const btbat_t& bt, const btbat_t& rec,
                       movlist_t* list, uint32_t side_bit, int least_class, uint64_t doubtful);

// King captures of the enemy pieces the opponent does not defend, scored
// 2 x value(victim); no class limit.
void egtb_add_king_captures(int side, const btbat_t& bt, movlist_t* list, uint32_t side_bit);

// The side to move's quiet moves: knights, bishops, rooks, queens, then
// double pushes, single pushes (not onto the last rank), then king moves to
// squares the opponent does not attack; score 32 each, appended unsorted.
void egtb_gen_quiets();

// Moves of side's `count` pieces of class cls (knight 1 .. queen 4) to the
// empty squares they attack, the last listed piece first, targets from the
// lowest square up.
void egtb_add_quiets(int side, int cls, int count, const btbat_t& bt, movlist_t* list,
                     uint32_t side_bit);

// Pawn pushes to each square of `dests`, from the highest square down; the
// origin is the destination plus `offset`.
void egtb_gen_pawn_pushes(uint64_t dests, int offset, movlist_t* list, uint32_t side_bit);

// King moves to empty squares the opponent does not attack.
void egtb_gen_king_quiets(int side, const btbat_t& bt, movlist_t* list, uint32_t side_bit);
