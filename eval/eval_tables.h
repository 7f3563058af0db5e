#pragma once
// Tables the evaluation reads: square masks, byte tables over file masks,
// rule-of-the-square masks and the piece-square tables (built once at
// start-up by init_eval_tables), and the phase tables that depend on the
// game phase, the pawn placement and the side to move at the root (rebuilt
// by init_phase_tables whenever game control sets up a new root).
//
// Piece-square tables are written from Black's point of view with a8 first;
// Black reads table[sq], White reads the rank-mirrored copy *_w[sq] (which
// equals table[sq ^ 56]). The king edge and bishop-and-knight tables are
// read by square for both colours and have no mirrored copy.
#include <cstdint>

// ---- start-up masks (bit i = square i, a8 = 0; "above" = toward rank 8) ----
extern uint64_t adjacent_files[64];   // the whole files beside the square's file
extern uint64_t file_above[64];       // own file, squares above
extern uint64_t file_below[64];       // own file, squares below
extern uint64_t passed_mask_w[64];    // file_above of the square and its two side squares
extern uint64_t passed_mask_b[64];    // file_below of the same
extern uint64_t beside[64];           // side squares on the rank (ranks 2..7 only)
extern uint64_t beside_below[64];     // beside + squares White pawns guard it from
extern uint64_t beside_above[64];     // beside + squares Black pawns guard it from
extern uint64_t adjacent_above[64];   // adjacent files above the rank (ranks 2..7 only)
extern uint64_t adjacent_below[64];   // adjacent files below the rank (ranks 2..7 only)

// King steps between two squares (the larger of the rank and file
// distances), for the tropism of every piece.
extern uint8_t square_distance[64][64];

// Squares where an own rook is shut in by the king standing on the index
// square (only a1, b1, c1, f1, g1, h1 and their rank-8 mirrors are non-empty).
extern uint64_t corner_mask[64];

// File ranges by file f.
extern uint64_t files_far_a[8];       // files <= f - 2
extern uint64_t files_far_h[8];       // files >= f + 2
extern uint64_t files_toward_a[8];    // files <  f
extern uint64_t files_toward_h[8];    // files >  f

// Byte tables over a file mask (bit f = file f).
extern uint8_t mask_top[256];         // 7 - highest set file, 8 for an empty mask
extern uint8_t mask_bottom[256];      // 7 - lowest set file, 8 for an empty mask
extern uint8_t mask_pair[256];        // 7 - j for the lowest adjacent pair j, j+1; 0 when none
extern uint8_t mask_gap[256];         // widest run of unset files between two set files

// Rule of the square: [pawn side][side to move][pawn square] -> king squares
// from which the defending king catches the pawn (pawn squares on ranks 2..7).
extern uint64_t pawn_square_mask[2][2][64];

// ---- piece-square tables ----
extern int8_t knight_pst[64];         // Black's view; filled for the release in force
extern const int8_t bishop_pst[64];
extern const int8_t rook_pst[64];
extern const int8_t queen_pst[64];
extern const int8_t outpost_table[64];
extern const int8_t king_zone_table[64];
extern int8_t knight_pst_w[64];       // White's rank-mirrored copies
extern int8_t bishop_pst_w[64];
extern int8_t rook_pst_w[64];
extern int8_t queen_pst_w[64];
extern int8_t outpost_table_w[64];
extern int8_t king_zone_table_w[64];

// Read by square for either colour.
extern const uint8_t king_edge_table[64];
extern const uint8_t kbnk_light_table[64];
extern const uint8_t kbnk_dark_table[64];

// King piece-square sources (Black's view) by where the pawns stand: on both
// wings, on files e-h only, on files a-d only.
extern const int8_t king_src_both[64];
extern const int8_t king_src_eh[64];
extern const int8_t king_src_ad[64];

// ---- base curves ----
extern const int king_danger_base[64];
extern const int tropism_base[128];
extern const int ram_base[9];

// ---- phase tables ----
extern int8_t pawn_pst_w[64];
extern int8_t pawn_pst_b[64];
extern int16_t king_pst_w[64];
extern int16_t king_pst_b[64];
extern int16_t king_danger_w[64];
extern int16_t king_danger_b[64];
extern int tropism_curve[128];        // indexed by tropism sum + 8
extern uint8_t ram_penalty[9];

// Builds every start-up table above (idempotent; reads the release setting
// for the knight table).
void init_eval_tables();

// Decides the game phase of pos and rebuilds the phase tables from it.
void init_phase_tables();

// 1 when the king on king_sq catches the pawn on pawn_sq (promoting on
// promo_sq) by the rule of the square; pawn_to_move says whose turn it is.
int in_pawn_square(int pawn_sq, int promo_sq, int king_sq, int pawn_to_move);
