#pragma once
// The pawn-structure term: scores the pawn skeleton of pos (both sides'
// pawns and nothing else, apart from the side to move at the root) and
// records in its pawn-hash entry what the later terms read: the files of
// passed and candidate passed pawns, protected passers, the passer flags and
// the shelter weakness of each wing. evaluate reaches it through pht_probe
// (eval/pawn_hash.h) on a miss. Main thread only.
//
// Scores are centipawns from White's view. Each rule is written for White;
// Black's is its rank mirror and is subtracted. The result depends on the
// order in which a side's pawns are taken (the a-file candidate test reads
// the bits set so far): White's from the rank-2 side, h to a within a rank;
// Black's from the rank-7 side, a to h within a rank.

#include <cstdint>

#include "eval/pawn_hash.h"

// Penalty per pawn of a file holding 2 to 6 own pawns (indexed by the count).
extern const uint8_t doubled_penalty[7];
// Passed-pawn bonus by the pawn's rank counted from its owner's side, 2 to 7.
extern const uint8_t passer_bonus[8];
// By the number of isolated pawns of a side, 0 to 8.
extern const uint8_t isolated_penalty[9];
// By the number of isolated pawns with no enemy pawn in front, 0 to 8.
extern const uint8_t isolated_open_penalty[9];
// Shelter of a wing: by its files without any pawn, 0 to 3.
extern const uint8_t shelter_open_file[4];
// ... by its files without a pawn of the side counted, 0 to 3.
extern const uint8_t shelter_missing_pawn[4];
// ... by the side's deficit count (pawns gone from their home ranks), 0 to 7.
extern const uint8_t shelter_advanced[8];

// Fills the entry at pos.pht_slot for the pawns of pos (key phk, score and
// every other field) under the current pawn tables and root_stm.
void eval_pawn_structure();
