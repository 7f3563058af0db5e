#pragma once
// The preference masks of the quiet generators: per piece class, side and
// game phase, the squares a piece prefers to move to.
#include <cstdint>

// One byte per square, 1 = preferred destination. gen_quiets scores with the
// start-up contents (it restores them from the backups on every call);
// gen_quiets_mid rewrites single entries and sees its own changes until then.
// The live masks are one block, in the order of pref_masks, so that the
// restore is a single copy; each is also reached by its own name.
constexpr int PREF_MASKS = 26;
extern int8_t pref_live[PREF_MASKS][64];
extern int8_t (&pref_pawn_w_open)[64];
extern int8_t (&pref_pawn_b_open)[64];
extern int8_t (&pref_pawn_w_mid_keh)[64];
extern int8_t (&pref_pawn_w_mid_kad)[64];
extern int8_t (&pref_pawn_b_mid_keh)[64];
extern int8_t (&pref_pawn_b_mid_kad)[64];
extern int8_t (&pref_pawn_w_end)[64];
extern int8_t (&pref_pawn_b_end)[64];
extern int8_t (&pref_knight_w_open)[64];
extern int8_t (&pref_knight_b_open)[64];
extern int8_t (&pref_knight_w)[64];
extern int8_t (&pref_knight_b)[64];
extern int8_t (&pref_bishop_w_open)[64];
extern int8_t (&pref_bishop_b_open)[64];
extern int8_t (&pref_bishop_w)[64];
extern int8_t (&pref_bishop_b)[64];
extern int8_t (&pref_rook_w_open)[64];
extern int8_t (&pref_rook_b_open)[64];
extern int8_t (&pref_rook_w_mid)[64];
extern int8_t (&pref_rook_b_mid)[64];
extern int8_t (&pref_rook_w_end)[64];
extern int8_t (&pref_rook_b_end)[64];
extern int8_t (&pref_queen_w_open)[64];
extern int8_t (&pref_queen_b_open)[64];
extern int8_t (&pref_queen_w)[64];
extern int8_t (&pref_queen_b)[64];

// The 26 live masks in the order above, and their start-up backups.
extern int8_t* const pref_masks[PREF_MASKS];
extern const int8_t pref_backup[PREF_MASKS][64];

// Copies the backups back over the live masks.
void restore_pref_masks();

// The mask for a piece class (knight..queen), side and game phase from flags
// (endgame, else middlegame, else opening).
int8_t* pref_piece_mask(int cls, int side, uint32_t flags);
// The pawn mask for the side and phase; in the middlegame chosen by the file
// of the side's king (a-d or e-h).
int8_t* pref_pawn_mask(int side, uint32_t flags, int king_sq);

// The start-up contents of those two masks as sets of squares.
uint64_t pref_piece_squares(int cls, int side, uint32_t flags);
uint64_t pref_pawn_squares(int side, uint32_t flags, int king_sq);

// Weight of the preferred squares by class (P S G W H K).
inline constexpr int8_t pref_weight[6] = {2, 6, 6, 10, 16, 16};
