#pragma once
// The static evaluation of pos. Every search node, the machine speed
// measurement and the main loop call evaluate; it adds the terms of the
// evaluation in a fixed order, leaves early when the score is clearly
// outside the caller's window, and keeps whole results in eht.
//
// Scores are in search units (a pawn 200) from the side to move's view;
// the terms are summed in centipawns from White's view and doubled at the
// end. Main thread only: evaluate uses the scratch words of pos (pht_slot,
// eval_kings) and is not re-entrant.

// The margin of the lazy exits, in centipawns: 125 at the start of every
// search iteration (the search resets it), raised by evaluate to the largest
// swing of the piece terms seen since.
extern int lps;

// 1 while the machine speed is measured: evaluate then neither probes nor
// stores eht (the probe is still counted), so every call is a full one.
extern int speed_test;

// The evaluation of pos for the window alpha..beta; -32000, 32000 is no
// window. A lazy exit returns exactly alpha or beta; every other result is
// the full score, at most 30000 either way and even. Reads pos, its ply's
// attack record and the evaluation tables; writes eht, pht, pos.pht_slot,
// pos.eval_kings, lps and the evaluation counters (eval_stats).
int evaluate(int alpha, int beta);

// The opposite-coloured-bishop scaling of a score s (centipawns, White's
// view) for pos and the pawn-hash entry at pos.pht_slot: s itself unless
// each side has one bishop, the two on squares of different colours and at
// most 2200 of pieces on a side.
int scale_opposite_bishops(int s);
