#pragma once
// Making and taking back moves: one make and one unmake routine per move
// kind, reached through make_tab and unmake_tab (board/move.h).
//
// A make takes the mover's colour from the word's Black bit (the null move
// from stm), updates pos incrementally (keys, material and counters, piece,
// colour and occupancy boards, king square, flags, fifty), records the word
// in crntmv[ply], saves undo_stack[ply], raises ply, passes the move to the
// other side and counts the new position in the repetition table. The
// matching unmake copies the saved values back and reverses the material
// arithmetic. Neither tests legality nor that the pieces stand where the word
// says: callers pass pseudo-legal words and keep ply below 48.

#include <cstdint>

// The 60 kinds with the suffixes of their routines (make_PxH, unmake_PxH, ...).
#define VARNOTH_MOVE_KINDS(X)                                                    \
    X(1, PxH) X(2, PxW) X(3, PxG) X(4, PxS) X(5, PxP) X(6, PxP_ep)               \
    X(7, PHxH) X(8, PWxH) X(9, PGxH) X(10, PSxH)                                 \
    X(11, PHxW) X(12, PWxW) X(13, PGxW) X(14, PSxW)                              \
    X(15, PHxG) X(16, PWxG) X(17, PGxG) X(18, PSxG)                              \
    X(19, PHxS) X(20, PWxS) X(21, PGxS) X(22, PSxS)                              \
    X(23, SxH) X(24, SxW) X(25, SxG) X(26, SxS) X(27, SxP)                       \
    X(28, GxH) X(29, GxW) X(30, GxG) X(31, GxS) X(32, GxP)                       \
    X(33, WxH) X(34, WxW) X(35, WxG) X(36, WxS) X(37, WxP)                       \
    X(38, HxH) X(39, HxW) X(40, HxG) X(41, HxS) X(42, HxP)                       \
    X(43, KxH) X(44, KxW) X(45, KxG) X(46, KxS) X(47, KxP)                       \
    X(48, OO) X(49, OOO)                                                         \
    X(50, PH) X(51, PW) X(52, PG) X(53, PS)                                      \
    X(54, P) X(55, S) X(56, G) X(57, W) X(58, H) X(59, K)                        \
    X(60, null)

#define VARNOTH_DECLARE_MAKE_UNMAKE(kind, suffix) \
    int32_t make_##suffix(uint32_t move);         \
    int32_t unmake_##suffix();
VARNOTH_MOVE_KINDS(VARNOTH_DECLARE_MAKE_UNMAKE)
#undef VARNOTH_DECLARE_MAKE_UNMAKE

// Stores the 60 routine pairs into make_tab[1..60] and unmake_tab[1..60];
// entries 0 and 61-63 keep what init_move_tables put there. Run by
// init_tables after init_move_tables.
void init_make_tables();
