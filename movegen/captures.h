#pragma once
// Capture generation of the main search and the root lists: captures, en
// passant and promotions of the side to move into the ply's CP1 (good) and
// CP2 (losing beyond the caller's margin) lists, scored in the top byte.
#include <cstdint>

#include "movegen/movlist.h"

// Base of a capture's score by [mover class][victim class].
extern const uint8_t capture_base[6][6];
// Ordering value by class: P 1, S 3, G 3, W 7, H 15, K 18.
inline constexpr int8_t order_value[6] = {1, 3, 3, 7, 15, 18};

// Class of the opponent's piece on sq as the generators see it: pawn, knight,
// bishop and rook boards are tested in that order, anything else is a queen.
int victim_class_at(int opponent, int sq);

// Appends to movlist[ply].CP1 / CP2 at their counts and sorts both lists.
// Bit 0 of underpromote adds the knight, rook and bishop promotions. A
// capture of a defended lower-valued piece goes to CP2 when the mover loses
// more than see_margin by exchange. Needs btbat[ply] (and check_info at this
// ply, for see); the side to move must not be in check.
void gen_captures(int32_t underpromote, int32_t see_margin);

// Captures of the count pieces of cls (knight 1 .. queen 4) of side. Victim
// classes up to lower_max are lower-valued, above it up to equal_max equal,
// above equal_max higher. side_bit (0 or MV_BLACK) goes into every word.
void add_piece_captures(int side, int cls, int count, int equal_max, int lower_max,
                        int32_t see_margin, movlist_t* list, uint32_t side_bit);
