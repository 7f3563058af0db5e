#pragma once
// Passed pawns: the passer, outside-passer, candidate and widely-split terms
// that evaluate adds after the pawn structure, read from the pawn-hash entry
// at pos.pht_slot, and the pawn-ending race that asks the tablebases. Main
// thread only; centipawns from White's view.
//
// Tables indexed by the enemy's piece material (pcmat_w or pcmat_b divided
// by 200) are read with that index cut at their last entry: edited and
// loaded positions with many promoted pieces reach 186, play about 102.

#include <cstdint>

#include "eval/pawn_hash.h"

constexpr int ENEMY_MATERIAL_STEPS = 128;  // entries of the two outside tables

// By the enemy's piece material / 200.
extern const uint8_t passer_outside_bonus[ENEMY_MATERIAL_STEPS];
extern const uint8_t candidate_bonus[ENEMY_MATERIAL_STEPS];
// By the enemy's piece material / 200, read only below 3800 (index 0..18).
extern const uint8_t passer_free_factor[19];
// By the pawn's rank counted from its owner's side (2..7).
extern const uint8_t king_support_bonus[8];
extern const uint8_t blocked_passer_penalty[8];
// By the rank of the more advanced pawn of a connected pair.
extern const uint8_t connected_passer_bonus[8];
// By the men on the board (kings and pawns), 9 standing for nine or more.
extern const float race_factor[10];

// The passed-pawn step of a full evaluation: eval_passed_pawns with the
// outside-passer bonuses (and the pawn ending when neither side has a piece),
// scaled by 95/100, then the candidate and widely-split bonuses. Reads the
// entry at pos.pht_slot.
int eval_passer_terms();

// The passed pawns of both sides valued where they stand: rank, free path or
// blockader, supporting king, connected pairs on the sixth and seventh
// ranks; 0 in a rook ending with one pawn that the defending king holds.
// Called only when the entry records a passed pawn. A passer file of the
// entry with no pawn of that side on the board (two pawn structures whose
// keys collide share the entry) is passed over.
int eval_passed_pawns();

// Pure pawn endings with passed pawns on both sides: the race as the
// tablebases see it with one passed pawn of each side, ± a value that
// shrinks with the men on the board, or 0 when the tables are off or do
// not know, or when a side's passer files hold none of its pawns (colliding
// keys). Counts egtb_eval_tries and one of egtb_eval_hits and
// eval_static_promo.
int eval_pawn_ending(const pht_entry& e);
