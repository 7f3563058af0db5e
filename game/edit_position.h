#pragma once
// Positions that did not arise from play: building `pos` from the edit-mode
// board, rejecting impossible positions, and deriving castling rights from
// the placement alone.
#include <cstdint>

// The edited pieces by kind, in the edit board's own order: queen, rook,
// bishop, knight, pawn, king; each [White, Black]. Filled by the input thread
// while edit mode is on.
enum { EDIT_QUEEN, EDIT_ROOK, EDIT_BISHOP, EDIT_KNIGHT, EDIT_PAWN, EDIT_KING };
extern uint64_t edit_board[6][2];

// Rebuilds `pos` from edit_board, keeping only the side to move: piece
// boards, king squares (64 for a side without a king, which the validation
// rejects), occupancy and rotated boards, keys, material and counters; ply 1,
// root_stm = stm, crntmv[0] = 0; flags, fifty and everything else 0.
void setup_position();

// 1 when the position in `pos` is acceptable, else 0. Rejects: two pieces on
// one square; a pawn on rank 1 or 8; more than 8 pawns of a side; not
// exactly one king per side; kings side by side; more knights, bishops or
// rooks plus pawns of a side than 10 (queens: 9); the side not to move in
// check; the side to move checked by more than two pieces. Leaves TrgtK[ply]
// invalid.
int check_edited_pos();

// ORs into pos.flags the castling bits that the placement implies: the
// king/rook-moved bits for pieces away from home, and a side with fewer than
// three knights, bishops, rooks and queens, or with its king moved to a
// castled corner, is marked as castled.
void set_castling_flags();
