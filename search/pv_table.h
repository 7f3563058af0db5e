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
#include "board/move.h"

constexpr int PV_ROWS = 47;   // plies 0 .. 46
constexpr int PV_WORDS = 49;  // the longest row the copies can reach

extern int pv[PV_ROWS][PV_WORDS];
