#pragma once
// Quiet move generation for the root lists and search_top's quiet stage: every
// non-capturing move of the side to move, scored by preferred squares, by the
// danger on the destination and by threats against the own pieces.
#include <cstdint>

#include "movegen/attack_record.h"
#include "movegen/movlist.h"
#include "movegen/pref_masks.h"

// ---- Generation -------------------------------------------------------------
// Appends the quiet moves of the side to move to movlist[ply].NCP at its count
// and sorts the whole list as sort_by_key does. Needs btbat[ply] (and check_info
// at this ply, for see); the side to move must not be in check.
void gen_quiets();

// Quiet score bytes stay below this: the generator's per-score counts and
// score sets have room for exactly these values.
constexpr uint32_t QUIET_SCORES = 128;

// Score byte of a quiet move: the score plus 32 in the low seven bits. Scores
// below -31 would wrap the field (and -32 would read as an emptied entry):
// they are raised to -31 and sort as the worst.
constexpr uint32_t quiet_score_byte(int score) {
    if (score < -31) score = -31;
    return static_cast<uint32_t>((score + 32) & (QUIET_SCORES - 1)) << MV_SCORE_SHIFT;
}

// Appends the side's castling moves that are open (king and rook unmoved, the
// squares between empty, those the king crosses or reaches not in
// enemy_attacks), king side first, with the given history key. The king's
// own square is not looked at: the side is not in check.
void add_castling(movlist_t* list, int side, uint32_t flags, uint64_t enemy_attacks,
                  uint32_t key);

// ---- Pawn pushes --------------------------------------------------------------
// Ordering bit and score of a pawn push, one entry for every combination of:
// m, the to-square is preferred; n, the enemy pawns attacking it (2 = two or
// more); pd, an own pawn covers it; ea, an enemy piece (pawns aside) attacks
// it; od, an own piece (pawns aside) covers it; xr, an own rook or queen
// bears on the from-square, ready to follow up the file.
struct push_outcome {
    uint32_t bit;
    int8_t score;
};
struct push_lut {
    push_outcome e[96];  // m * 48 + n * 16 + pd * 8 + ea * 4 + od * 2 + xr
};
extern const push_lut pawn_push_lut;

inline push_outcome push_score(bool m, int n, bool pd, bool ea, bool od, bool xr) {
    if (n > 2) n = 2;
    return pawn_push_lut.e[(m ? 48 : 0) + n * 16 + (pd ? 8 : 0) + (ea ? 4 : 0) +
                           (od ? 2 : 0) + (xr ? 1 : 0)];
}

// MV_CHECK when the piece of the move, on the move's to-square, attacks the
// king the record was built for (direct checks only); else 0. The mover's
// class is kind_class of the kind: promotions and pushes count as pawn moves,
// castling as a king move, which never checks.
namespace quiets_detail {
// By move kind, the record's sets the mover checks from: bit 0 pawn, 1
// knight, 2 diagonals, 3 rank and file (a queen both), 0 for the king and
// the kinds without a mover.
constexpr uint8_t check_sets_of(uint32_t kind) {
    if ((kind >= MK_PxH && kind <= MK_PSxS) || (kind >= MK_PH && kind <= MK_PUSH)) return 1;
    if ((kind >= MK_SxH && kind <= MK_SxP) || kind == MK_S) return 2;
    if ((kind >= MK_GxH && kind <= MK_GxP) || kind == MK_G) return 4;
    if ((kind >= MK_WxH && kind <= MK_WxP) || kind == MK_W) return 8;
    if ((kind >= MK_HxH && kind <= MK_HxP) || kind == MK_H) return 12;
    return 0;
}
struct check_set_table {
    uint8_t v[NUM_KINDS];
};
constexpr check_set_table make_check_sets() {
    check_set_table t{};
    for (int k = 0; k < NUM_KINDS; ++k) t.v[k] = check_sets_of(static_cast<uint32_t>(k));
    return t;
}
inline constexpr check_set_table check_sets = make_check_sets();
inline uint64_t when(unsigned bit) { return 0 - static_cast<uint64_t>(bit & 1); }
}  // namespace quiets_detail

inline uint32_t gives_check(uint32_t move, const trgtk_t* rec) {
    using namespace quiets_detail;
    const unsigned sets = check_sets.v[move & MV_KIND];
    const uint64_t from_squares = (rec->brdchkP & when(sets)) | (rec->brdchkS & when(sets >> 1)) |
                                  (rec->brdchkG & when(sets >> 2)) | (rec->brdchkW & when(sets >> 3));
    return static_cast<uint32_t>((from_squares >> mv_to(move)) & 1) * MV_CHECK;
}
