#include "board/move.h"

#include <cstdio>
#include <cstdlib>

// ---- Per-kind tables ------------------------------------------------------------
// Rows of eight kinds: 0-7, 8-15, ..., 56-63.

const uint8_t kind_class[NUM_KINDS] = {
    255, 0, 0, 0, 0, 0, 0, 0,      // none, pawn captures, en passant, PHxH
    0,   0, 0, 0, 0, 0, 0, 0,      // capture-promotions
    0,   0, 0, 0, 0, 0, 0, 1,      // capture-promotions, SxH
    1,   1, 1, 1, 2, 2, 2, 2,      // knight, bishop captures
    2,   3, 3, 3, 3, 3, 4, 4,      // rook, queen captures
    4,   4, 4, 5, 5, 5, 5, 5,      // queen, king captures
    5,   5, 0, 0, 0, 0, 0, 1,      // castling, promotions, push, S
    2,   3, 4, 5, 255, 255, 255, 255,  // G W H K, null, PV end codes
};

const uint8_t victim_class[NUM_KINDS] = {
    255, 4, 3, 2, 1, 0, 0, 4,
    4,   4, 4, 3, 3, 3, 3, 2,
    2,   2, 2, 1, 1, 1, 1, 4,
    3,   2, 1, 0, 4, 3, 2, 1,
    0,   4, 3, 2, 1, 0, 4, 3,
    2,   1, 0, 4, 3, 2, 1, 0,
    255, 255, 255, 255, 255, 255, 255, 255,
    255, 255, 255, 255, 255, 255, 255, 255,
};

const uint8_t kind_flags[NUM_KINDS] = {
    0,  4,  4,  4,  4,  4,  40, 24,
    24, 24, 24, 24, 24, 24, 24, 24,
    24, 24, 24, 24, 24, 24, 24, 4,
    4,  4,  4,  4,  4,  4,  4,  4,
    4,  4,  4,  4,  4,  4,  4,  4,
    4,  4,  4,  4,  4,  4,  4,  4,
    64, 64, 16, 16, 16, 16, 2,  2,
    2,  2,  2,  2,  1,  0,  0,  0,
};

const uint8_t legal_class[NUM_KINDS] = {
    0, 0, 0, 0, 0, 0, 1, 0,
    0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 2, 2, 2, 2, 2,
    3, 3, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 2, 4, 0, 0, 0,
};

// Capture-promotions gain victim + promotion - pawn; plain promotions gain the
// full value of the new piece (the pawn is deliberately not subtracted there).
const int32_t kind_gain[NUM_KINDS] = {
    0,    1800, 900,  600,  600,  200,  200,  3400,
    2500, 2200, 2200, 2500, 1600, 1300, 1300, 2200,
    1300, 1000, 1000, 2200, 1300, 1000, 1000, 1800,
    900,  600,  600,  200,  1800, 900,  600,  600,
    200,  1800, 900,  600,  600,  200,  1800, 900,
    600,  600,  200,  1800, 900,  600,  600,  200,
    0,    0,    1800, 900,  600,  600,  0,    0,
    0,    0,    0,    0,    0,    0,    0,    0,
};

const uint8_t kind_needs_see[NUM_KINDS] = {
    0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 1, 0, 0, 0, 0,     // 27 SxP
    1, 0, 0, 1, 1, 1, 0, 1,     // 32 GxP, 35-37 WxG WxS WxP, 39 HxW
    1, 1, 1, 0, 0, 0, 0, 0,     // 40-42 HxG HxS HxP
    0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0,
};

// ---- Kinds by class ----------------------------------------------------------------

const uint8_t cap_kind[6][6] = {
    // victim: P   S   G   W   H   K
    {5, 4, 3, 2, 1, 0},         // pawn
    {27, 26, 25, 24, 23, 0},    // knight
    {32, 31, 30, 29, 28, 0},    // bishop
    {37, 36, 35, 34, 33, 0},    // rook
    {42, 41, 40, 39, 38, 0},    // queen
    {47, 46, 45, 44, 43, 0},    // king
};

const uint8_t promocap_kind[6][6] = {
    // promotion: P  S   G   W   H   K
    {0, 0, 0, 0, 0, 0},         // victim pawn
    {0, 22, 21, 20, 19, 0},     // victim knight
    {0, 18, 17, 16, 15, 0},     // victim bishop
    {0, 14, 13, 12, 11, 0},     // victim rook
    {0, 10, 9, 8, 7, 0},        // victim queen
    {0, 0, 0, 0, 0, 0},         // victim king
};

const uint8_t promo_kind[5] = {0, 53, 52, 51, 50};

const uint8_t quiet_kind[6] = {54, 55, 56, 57, 58, 59};

// ---- Dispatch ----------------------------------------------------------------------

make_fn make_tab[NUM_KINDS];
unmake_fn unmake_tab[NUM_KINDS];

// Kinds 0 and 61-63 are never made; reaching one is a caller's bug, which a
// debug build reports at once instead of corrupting the position.
int32_t make_invalid(uint32_t move) {
#ifndef NDEBUG
    std::fprintf(stderr, "make_tab: move 0x%08X of kind %u cannot be made\n",
                 static_cast<unsigned>(move), static_cast<unsigned>(move & MV_KIND));
    std::abort();
#else
    (void)move;
    return 0;
#endif
}

int32_t unmake_invalid() {
#ifndef NDEBUG
    std::fprintf(stderr, "unmake_tab: a kind that is never made was taken back\n");
    std::abort();
#else
    return 0;
#endif
}

void init_move_tables() {
    for (int k = 0; k < NUM_KINDS; ++k) {
        make_tab[k] = make_invalid;
        unmake_tab[k] = unmake_invalid;
    }
}
