#pragma once
// Move generators of the quiescence search: captures and queen promotions
// with cheap table scores, and a few quiet direct checks. Nothing here is
// sorted and nothing is tested for pins: the quiescence picker sorts CP1 and
// tests legality when it hands a move out.
#include <cstdint>

#include "movegen/movlist.h"

// Appends the side to move's captures, en-passant captures and queen
// promotions (never under-promotions) to movlist[ply].CP1 at its count.
// Every word carries MV_CAPT and MV_GOOD; captures of a defended
// lower-class piece by a knight, bishop, rook or queen carry MV_DOUBT too.
// Clears qs_see_mode on entry and sets it when a capture wins a non-pawn
// piece outright. Needs btbat[ply] with both sides filled.
void gen_qcaptures();

// Captures of the count pieces of cls (knight 1 .. queen 4) of side into
// list->CP1; side_bit (0 or MV_BLACK) goes into every word.
void add_piece_qcaptures(int side, int cls, int count, movlist_t* list, uint32_t side_bit);

// Appends at most two quiet moves of knights, bishops, rooks or queens that
// give direct check and do not lose the piece by exchange (MV_CHECK,
// MV_GOOD, score 32). Queens first, then knights, bishops, rooks. Needs
// btbat[ply] and check_info at this ply (for see).
void gen_qchecks();
