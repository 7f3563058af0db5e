#pragma once
// The pawn hash pht as a whole table: game control empties it whenever the
// cached pawn evaluations may no longer fit (a new game, a taken-back move,
// an edited position, a change of game phase). Main thread only, never while
// a search runs.

// Zeroes every entry a pawn-hash probe can reach: the pht_entries slots and
// the spare slots behind them that a probe near the end touches.
void clear_pht();
