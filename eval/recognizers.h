#pragma once
// Draw recognisers and special endgames: three small endgame routines of
// evaluate, each reading pos only and answering in centipawns from White's
// view. Main thread only.

// Material that cannot be won: 1 a draw, -1 White cannot win, -2 Black
// cannot win, 0 nothing recognised. evaluate asks only while both sides have
// less than 900 of pieces, or exactly 1200 each and no bishop; it turns a
// draw into 0 at once and the other answers into a cap on its final score.
int eval_recognizers();

// The guide for positions without pawns: drive the lone or weaker king to
// the edge, or to the corner of the bishop's colour with bishop and knight.
// evaluate adds it to the material and nothing else.
int eval_pawnless();

// A heavy-piece ending of two pawns against one, each side with one rook or
// queen and no minor piece, where the defending king blocks: -66 or +66, else
// 0. Called in the endgame only; releases 1.47 and 1.42c have no such term.
int eval_heavy_pawns_special();
