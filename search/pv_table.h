#pragma once
// The principal-variation table: one row per ply, row p holding the line
// searched from ply p (word 0 the move made at ply p, then the moves below
// it), ended by a 0 word or by an end code: PV_HT (the line goes on in the
// transposition table after the hash move), PV_NM (null-move cutoff),
// PV_DRAW (rule draw); the codes are move kinds 61-63 (board/move.h).
//
// The search writes the row of its ply when a move becomes best or a node
// ends early; the per-move driver copies the whole table after an accepted
// iteration and plays row 1. Main thread only.
#include <cstdint>

#include "board/move.h"

constexpr int PV_ROWS = 47;   // plies 0 .. 46
constexpr int PV_WORDS = 49;  // the longest row the copies can reach

// Row starts that end a line where a node below the root cut off: by its
// first move, or by a later one.
constexpr int PV_CUT_FIRST = 127;
constexpr int PV_CUT_LATER = 255;

extern int pv[PV_ROWS][PV_WORDS];

// Row `ply` starts {w0, w1, 0}: an end code or a cutoff's mark.
inline void pv_mark(int ply, int w0, int w1 = 0) {
    pv[ply][0] = w0;
    pv[ply][1] = w1;
    pv[ply][2] = 0;
}

// Row `ply` becomes `move` followed by the line of ply + 1: words 1 to
// iter_depth + 10 - ply are copied from words 0 to iter_depth + 9 - ply of
// the row below, within the row's width. For ply 1 to PV_ROWS - 2.
void pv_take_line(int ply, uint32_t move);
