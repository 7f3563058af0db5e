#pragma once
// Board geometry and the attack tables. Squares run 0 = a8 .. 7 = h8 ..
// 56 = a1 .. 63 = h1 (row r = sq >> 3, 0 = rank 8; file f = sq & 7, 0 = file a).
// Apart from the fixed data, every table here is built once by init_tables()
// and read-only afterwards.
#include <cstdint>

#include "board/bitops.h"

// ---------------------------------------------------------------- constants

enum { WHT = 0, BLK = 1 };

// Piece classes, with their letters: P S G W H K.
enum { PAWN = 0, KNIGHT = 1, BISHOP = 2, ROOK = 3, QUEEN = 4, KING = 5 };
inline constexpr char piece_letter[7] = "PSGWHK";   // White; Black in small letters

// Square helpers.
inline constexpr int sq_row(int sq) { return sq >> 3; }    // 0 = rank 8
inline constexpr int sq_file(int sq) { return sq & 7; }    // 0 = file a
inline constexpr int make_sq(int row, int file) { return (row << 3) | file; }

constexpr uint64_t RANK_8 = 0xFFull;
constexpr uint64_t RANK_1 = 0xFF00000000000000ull;
// The rank the side's pawns promote on.
inline constexpr uint64_t promotion_rank(int side) { return side == WHT ? RANK_8 : RANK_1; }

enum {
    SQ_A8, SQ_B8, SQ_C8, SQ_D8, SQ_E8, SQ_F8, SQ_G8, SQ_H8,
    SQ_A7, SQ_B7, SQ_C7, SQ_D7, SQ_E7, SQ_F7, SQ_G7, SQ_H7,
    SQ_A6, SQ_B6, SQ_C6, SQ_D6, SQ_E6, SQ_F6, SQ_G6, SQ_H6,
    SQ_A5, SQ_B5, SQ_C5, SQ_D5, SQ_E5, SQ_F5, SQ_G5, SQ_H5,
    SQ_A4, SQ_B4, SQ_C4, SQ_D4, SQ_E4, SQ_F4, SQ_G4, SQ_H4,
    SQ_A3, SQ_B3, SQ_C3, SQ_D3, SQ_E3, SQ_F3, SQ_G3, SQ_H3,
    SQ_A2, SQ_B2, SQ_C2, SQ_D2, SQ_E2, SQ_F2, SQ_G2, SQ_H2,
    SQ_A1, SQ_B1, SQ_C1, SQ_D1, SQ_E1, SQ_F1, SQ_G1, SQ_H1,
};

// Relations of two squares in line_kind.
enum {
    LINE_NONE = 1,     // no common line, or the square with itself
    LINE_RANK = 2,
    LINE_FILE = 4,
    LINE_DIAG_L = 8,   // a8-h1 direction
    LINE_DIAG_R = 16,  // a1-h8 direction
    LINE_KNIGHT = 32,  // a knight's move apart
};

// ----------------------------------------------------- fixed program data

// Where a diagonal's run sits in its rotated board: the run's first bit,
// its length as a mask of low bits, and the square's own bit in the run.
struct diag_desc {
    uint8_t shift;
    uint8_t mask;
    uint8_t own;
};

extern const uint8_t row_shift[64];    // 8 * row
extern const uint8_t rot90_map[64];    // bit of a square in brd90l
extern const uint8_t rot45r_map[64];   // bit of a square in brd45r
extern const uint8_t rot45l_map[64];   // bit of a square in brd45l
extern const diag_desc diag45r_desc[64];   // a1-h8 diagonals
extern const diag_desc diag45l_desc[64];   // a8-h1 diagonals
extern const char* const sqname[64];   // "a8" .. "h1"

// ------------------------------------------------- tables built at start-up

extern int32_t piece_value[6];
extern uint64_t sqbit[64];
extern uint64_t sqclr[64];

// [square][occupancy byte of the square's line]
extern uint64_t rank_atk[64][256];
extern uint64_t file_atk[64][256];
extern uint64_t diag45r_atk[64][256];
extern uint64_t diag45l_atk[64][256];

extern uint64_t king_atk[64];
extern uint64_t knight_atk[64];
extern uint64_t pawn_atk_w[64];
extern uint64_t pawn_atk_b[64];
extern uint64_t pawn_atk_sq[64][2];   // [square][side]; 0 on the side's own back rank
extern uint64_t pawn_atk_w2[64];
extern uint64_t pawn_atk_b2[64];

extern uint64_t rank_line[64];
extern uint64_t file_line[64];
extern uint64_t diag45l_line[64];
extern uint64_t diag45r_line[64];

// msb16 and popcnt16 are declared in board/bitops.h.
extern uint64_t byte2col[256];        // bit k -> square 8 * (7 - k)

extern uint8_t line_kind[64][64];
extern uint64_t line_thru[64][64];
extern uint64_t line_seg[64][64];
extern uint64_t line_beyond[64][64];   // [from][to]: the line behind `to`

// [class 0..6][from][to][side]: 0 when the piece on `from` bears on `to`.
extern uint8_t reach_tab[7][64][64][2];

// ---------------------------------------------------------------- functions

// Builds every table above, the Zobrist keys and the other start-up tables,
// in a fixed order. Running it again rebuilds the same contents.
void init_tables();

// Number of set bits of a 32-bit value, counted bit by bit.
int popcount32(uint32_t v);

// Slider attacks through the occupancy boards (brd and its rotations).
inline uint64_t rank_attacks(int sq, uint64_t brd) {
    return rank_atk[sq][(brd >> row_shift[sq]) & 255];
}
inline uint64_t file_attacks(int sq, uint64_t brd90l) {
    return file_atk[sq][(brd90l >> row_shift[rot90_map[sq]]) & 255];
}
inline uint64_t diag45r_attacks(int sq, uint64_t brd45r) {
    const diag_desc& d = diag45r_desc[sq];
    return diag45r_atk[sq][(brd45r >> d.shift) & d.mask];
}
inline uint64_t diag45l_attacks(int sq, uint64_t brd45l) {
    const diag_desc& d = diag45l_desc[sq];
    return diag45l_atk[sq][(brd45l >> d.shift) & d.mask];
}
inline uint64_t rook_attacks(int sq, uint64_t brd, uint64_t brd90l) {
    return rank_attacks(sq, brd) | file_attacks(sq, brd90l);
}
inline uint64_t bishop_attacks(int sq, uint64_t brd45r, uint64_t brd45l) {
    return diag45r_attacks(sq, brd45r) | diag45l_attacks(sq, brd45l);
}
inline uint64_t queen_attacks(int sq, uint64_t brd, uint64_t brd90l,
                              uint64_t brd45r, uint64_t brd45l) {
    return rook_attacks(sq, brd, brd90l) | bishop_attacks(sq, brd45r, brd45l);
}
