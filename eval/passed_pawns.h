#pragma once
// Passed pawns: the passer, outside-passer, candidate and widely-split terms
// that evaluate adds after the pawn structure, read from the pawn-hash entry
// at pos.pht_slot. Main thread only.

// The passed-pawn step of a full evaluation, centipawns from White's view.
int eval_passer_terms();
