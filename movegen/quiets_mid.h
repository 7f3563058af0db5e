#pragma once
// Quiet move generation for the inner search: the same moves as gen_quiets,
// ordered without any exchange evaluation. Each move is judged by the cheapest
// enemy piece that attacks its destination, by whether the mover itself stands
// attacked, by whether it already moved on the search path, by the preference
// masks and by a bonus for direct checks. The list is left unsorted: the
// search's picker orders it as it hands the moves out.
#include <cstdint>

#include "movegen/attack_record.h"
#include "movegen/movlist.h"

// The moved-piece masks of the search path (a per-ply record of pos).
struct moved_masks_t;

// A second weight of the preferred squares by class (P S G W H K), for the
// score of moves to squares the opponent does not attack.
extern const int8_t pref_weight2[6];

// Phase codes of the generators' working values.
constexpr int QPHASE_OPENING = 0;
constexpr int QPHASE_MIDDLEGAME = 1;
constexpr int QPHASE_ENDGAME = 2;

// Appends the quiet moves of the side to move to movlist[ply].NCP at its count
// (the caller zeroes the cursor and count first); does not sort. `rec` is the
// check-square record of the opponent's king. Needs btbat[ply] and
// moved_masks[ply + 1]; the side to move must not be in check. Before the
// bishops it rewrites four entries of the side's bishop mask from the own
// pawns (outside the endgame); the change stays until gen_quiets restores the
// masks.
void gen_quiets_mid(const trgtk_t* rec);

// Quiet moves of the `count` pieces of `cls` (knight 1 .. queen 4) of `side`
// taken from btbat[ply], last listed piece first, destinations ascending.
// `levels` are the opponent's attack levels (index c: squares attacked by an
// enemy piece of class below c + 1, level 5 every attack); `moved` the
// squares touched by pieces moved on the path; rq_atk / rq_brd and bq_atk /
// bq_brd the side's rook-and-queen and bishop-and-queen attacks and boards.
// side_bit is 0 or MV_BLACK.
void add_piece_quiets(int side, int cls, int count, const int8_t* mask, const uint64_t* levels,
                      const moved_masks_t* moved, int phase, uint64_t rq_atk, uint64_t rq_brd,
                      uint64_t bq_atk, uint64_t bq_brd, movlist_t* list, uint32_t side_bit,
                      const trgtk_t* rec);

// One pawn push per square of `to_squares`, highest square first; the
// from-square is the to-square plus `from_offset` (+16 or +8 for White, -16 or
// -8 for Black). `u` holds both sides' piece attacks without the pawns
// (king, knights, bishops, rooks, queens), rq_atk the side's rook-and-queen
// attacks.
void add_pawn_pushes(movlist_t* list, uint64_t to_squares, int side, int from_offset,
                     const int8_t* mask, const uint64_t* u, uint64_t rq_atk, const btbat_t* bt,
                     uint32_t side_bit);

// The king's steps to empty squares the opponent does not attack, ascending;
// gen_quiets_mid makes the same step inline.
void add_king_quiets(int side, int phase, const btbat_t* bt, movlist_t* list, uint32_t side_bit);
