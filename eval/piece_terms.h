#pragma once
// Piece terms and the king attack. Main thread only; centipawns from White's
// view.

// Bishops trapped on a7, h7, a2, h2 behind an enemy pawn. Added before the
// second lazy exit, apart from the other piece terms.
int eval_trapped_bishops();

// The kings' back ranks, knights, bishops, rooks, queens and the king attack,
// added to the running score s; returns the new score. evaluate takes the
// size of the change as its lazy-exit margin.
int eval_piece_terms(int s);
