#pragma once
// Piece terms and the king attack: the last terms of a full evaluation,
// added after the second lazy exit (apart from the trapped bishops, which
// come before it). Main thread only; centipawns from White's view.
//
// Every rule is written for White and applies to Black with the ranks
// mirrored and the sign reversed; the holes next to a Black king have values
// of their own. White reads each piece-square table through its
// rank-mirrored copy (*_w[sq] = table[sq ^ 56]).
//
// The terms read pos, the pawn-hash entry at pos.pht_slot (passed-pawn files
// and shelter) and pos.eval_kings as king safety leaves it: king_sq for the
// Chebyshev and file distances to a king, the danger indices for the king
// attack. Where a king stands on the board (back rank, corners, holes, wing)
// is read from pos.ksq.

// Tropism toward the enemy king, by the Chebyshev distance to it (or, for
// the *_file rows, by the file distance; 7 when an own pawn stands in front
// of the piece on its file).
extern const int tropism_knight[8];
extern const int tropism_bishop[8];
extern const int tropism_rook_file[8];
extern const int tropism_rook[8];
extern const int tropism_queen_file[8];
extern const int tropism_queen[8];

// The weight of a side's tropism sum against a king, by that king's danger
// index (0..63).
extern const int king_attack_weight[64];

// Bishops trapped on a7, h7, a2, h2 behind an enemy pawn: -175 for White,
// +175 for Black, once a side. Added before the second lazy exit, outside
// the piece-term swing that sets the lazy-exit margin.
int eval_trapped_bishops();

// The kings' back ranks (which raise pos.eval_kings.danger), knights,
// bishops with the bishop pair and the holes, rooks, queens and the king
// attack, in that order, added to the running score s; returns the new
// score. evaluate takes the size of the change as its lazy-exit margin.
// With `tropism` given, leaves there the two tropism sums the king attack
// read ([WHT]: White's pieces toward the Black king).
int eval_piece_terms(int s, int* tropism = nullptr);

// The king-attack term for tropism sums tw (White's pieces toward the Black
// king) and tb and the danger indices in pos.eval_kings. A sum indexes the
// tropism curve at sum + 8, cut at its last entry: edited positions full of
// promoted pieces reach sums past the curve.
int king_attack(int tw, int tb);
