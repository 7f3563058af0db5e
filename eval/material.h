#pragma once
// The material term of the evaluation: the material balance of pos in
// centipawns (White's view) plus at most one correction for an unbalanced
// trade that the plain piece values misjudge.

// Minor piece against pawns, by the pawns of the side with the extra minor
// (0..5, 5 standing for five or more) and by its pawn lead d = -8 .. +2
// (index d + 8; +2 standing for +2 or more).
extern const int minor_vs_pawns_base[6];
extern const int minor_vs_pawns_adjust[11];
// The exchange, by the pawns of the side with the minor piece (0..8).
extern const signed char exchange_vs_bishop[9];
extern const signed char exchange_vs_knight[9];

// Reads pos only; keeps no state.
int eval_material();
