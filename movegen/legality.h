#pragma once
// Legality tests for generated moves and for moves the search tries without
// having generated them at this node (the hash move and the killers). They
// read incheck, coverbrd, bindbrd and TrgtK of the current ply, which must
// describe the position on the board. None of them makes a move.
//
// The tests of stored moves may turn away a legal move; that only costs the
// search one hash or killer move. They never accept an illegal one.

#include <cstdint>

struct position;

// A generated move, side to move not in check. 1 = may be played.
int is_move_legal(uint32_t move);

// A stored move: is it still a pseudo-legal move of the side to move in `p`
// (callers pass pos)? Castling is tested completely here.
int is_move_valid(uint32_t move, position& p);

// A stored move that passed is_move_valid, not in check: does it leave the
// own king safe?
int is_stored_move_legal(uint32_t move);

// A stored move that passed is_move_valid, in check: does it answer the
// check?
int is_evasion_legal(uint32_t move);
