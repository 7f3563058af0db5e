#pragma once
// Legality tests for generated moves and for moves the search tries without
// having generated them at this node (the hash move and the killers). They
// read incheck, coverbrd, bindbrd and TrgtK of the current ply, which must
// describe the position on the board. None of them makes a move.
//
// The tests of stored moves may turn away a legal move; that only costs the
// search one hash or killer move. They never accept an illegal one.

#include <cstdint>

#include "board/move.h"
#include "board/position.h"

// A generated move, side to move not in check. 1 = may be played. King moves
// and castling were generated safe and a move of an unpinned piece leaves no
// line open, so those are answered here; the rest go to the full test.
int is_move_legal_full(uint32_t move);
inline int is_move_legal(uint32_t move) {
    const uint8_t lc = legal_class[move & MV_KIND];
    if (lc == LC_KING || lc == LC_CASTLE) return 1;
    if (lc == LC_ORDINARY && !((pos.bindbrd[pos.ply] >> mv_from(move)) & 1)) return 1;
    return is_move_legal_full(move);
}

// A stored move: is it still a pseudo-legal move of the side to move in `p`
// (callers pass pos)? Castling is tested completely here.
int is_move_valid(uint32_t move, position& p);

// A stored move that passed is_move_valid, not in check: does it leave the
// own king safe?
int is_stored_move_legal(uint32_t move);

// A stored move that passed is_move_valid, in check: does it answer the
// check?
int is_evasion_legal(uint32_t move);
