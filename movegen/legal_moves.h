#pragma once
// The legal moves of the position on the board at the current ply: the one
// recipe behind the root lists and perft, and the entry for a program
// outside the engine that needs exactly the legal moves of a position (a
// game record, a book builder, a fuzz target).
//
// Main thread (or an outside program's only thread): reads the board state
// and writes the attack record, check information and move lists of
// pos.ply, nothing else. The start-up tables must be built.

#include <cstdint>

#include "movegen/movlist.h"

// Rebuilds btbat[ply] (which also decides the game phase) and the check
// information of the current ply (TrgtK, incheck, coverbrd, bindbrd) for
// the position on the board. Returns 1 when the side to move is in check.
int build_node_attacks();

// Drops the moves of `ml` that fail the legality test at the current ply,
// keeping the others in their order, and zeroes the freed entries behind
// them; marks both list kinds generated. Does nothing when the side to move
// is in check: evasions are legal as generated.
void remove_illegal_moves(movlist_t* ml);

// The moves the legal ones are taken from, appended to movlist[ply] at its
// current counts; the node's attack record and check information must be
// built. In check the evasions (with under-promotions; legal as generated)
// and cp_done = 1; otherwise the captures (with under-promotions; those
// losing more than `see_margin` by exchange go to CP2) and the quiet moves,
// some of which may leave the own king attacked.
void gen_pseudo_legal_moves(int32_t see_margin);

// Fills movlist[ply] with exactly the legal moves and returns their number:
// build_node_attacks, the lists' counts, cursors and done flags zeroed,
// gen_pseudo_legal_moves, then remove_illegal_moves. The search's fields of
// the record are kept.
int gen_legal_moves(int32_t see_margin);
