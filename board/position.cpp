/*
 * Holds the global position pos and computes, from scratch, the fields that derive from a
 * position's per-class piece boards: occupancy, three rotated occupancy boards, the hash keys hk1,
 * hk2 and phk, and the material totals. These are the same fields the make routines update
 * incrementally. rebuild_board_state runs every step in the order the steps require.
 */
#include "board/position.h"

#include <cstring>
#include <type_traits>

#include "board/bitops.h"
#include "board/tables.h"
#include "board/zobrist.h"

static_assert(std::is_trivially_copyable<position>::value,
              "the position record is cleared and copied as raw memory");

position pos;

void clear_position(position& p) {
    // All-zero is the empty position, with every board, key and counter at 0.
    std::memset(static_cast<void*>(&p), 0, sizeof(p));
}

// ---- Keys ----------------------------------------------------------------------

void calc_hk1(position& p) {
    uint64_t k = 0;
    // XOR makes the key independent of the order in which pieces are visited.
    for (int side = WHT; side <= BLK; ++side)
        for (int cls = PAWN; cls <= KING; ++cls)
            for (uint64_t b = class_boards(p, cls)[side]; b; b = clear_lowest(b))
                k ^= zobrist[side][cls][lowest_sq(b)];
    p.hk1 = k;
}

void calc_hk2(position& p) {
    uint32_t k = 0;
    for (int side = WHT; side <= BLK; ++side)
        for (int cls = PAWN; cls <= KING; ++cls)
            for (uint64_t b = class_boards(p, cls)[side]; b; b = clear_lowest(b))
                k ^= zobrist32(side * 384 + cls * 64 + lowest_sq(b));
    p.hk2 = k;
}

void calc_phk(position& p) {
    uint32_t k = 0;
    for (int side = WHT; side <= BLK; ++side)
        for (uint64_t b = p.brdP[side]; b; b = clear_lowest(b))
            k ^= zobrist32(side * 64 + lowest_sq(b));
    p.phk = k;
}

// ---- Rotated boards ---------------------------------------------------------------

namespace {

constexpr uint64_t FILE_A = 0x0101010101010101ull;

// Squares of file f in rows 0..n-1.
constexpr uint64_t file_rows_below(int f, int n) {
    // For example, f = 2 and n = 3 gives c1, c2 and c3; n of 8 or more avoids a 64-bit shift,
    // which C++ leaves undefined.
    return n <= 0 ? 0 : (FILE_A << f) & (n >= 8 ? ~0ull : ((1ull << (8 * n)) - 1));
}

}  // namespace

// Each file f is rotated by f rows toward rank 8: (r, f) -> 8 * ((r - f) mod 8) + f.
uint64_t make_brd45l(uint64_t occ) {
    uint64_t out = occ & FILE_A;
    for (int f = 1; f < 8; ++f) {
        const uint64_t low = file_rows_below(f, f);             // rows 0..f-1
        const uint64_t high = (FILE_A << f) & ~low;              // rows f..7
        // Low rows wrap to the top: f = 3, r = 1 is shifted up 5 rows to row 6, which is (1 - 3)
        // mod 8.
        out |= (occ & low) << (64 - 8 * f);
        out |= (occ & high) >> (8 * f);
    }
    return out;
}

// Each file f is rotated by f + 1 rows toward rank 1:
// (r, f) -> 8 * ((r + f + 1) mod 8) + f.
uint64_t make_brd45r(uint64_t occ) {
    // File h needs no move, since f + 1 = 8 rows is a full turn.
    uint64_t out = occ & (FILE_A << 7);
    for (int f = 0; f < 7; ++f) {
        const uint64_t low = file_rows_below(f, 7 - f);          // rows 0..6-f
        const uint64_t high = (FILE_A << f) & ~low;               // rows 7-f..7
        out |= (occ & low) << (8 * f + 8);
        // For example, f = 0, r = 7 drops 7 rows to row 0, which is (7 + 1) mod 8.
        out |= (occ & high) >> (56 - 8 * f);
    }
    return out;
}

// Row r's occupancy byte becomes a column on file a, shifted by r:
// (r, f) -> 8 * (7 - f) + r.
uint64_t make_brd90l(uint64_t occ) {
    uint64_t out = 0;
    for (int r = 0; r < 8; ++r)
        out |= byte2col[(occ >> (8 * r)) & 255] << r;
    return out;
}

// ---- Occupancy and material ---------------------------------------------------------

void calc_occupancy(position& p) {
    for (int side = WHT; side <= BLK; ++side)
        p.brdBC[side] = p.brdK[side] | p.brdH[side] | p.brdW[side] |
                        p.brdG[side] | p.brdS[side] | p.brdP[side];
    p.brd = p.brdBC[WHT] | p.brdBC[BLK];
}

void calc_material(position& p) {
    int cnt[2][6];
    for (int side = WHT; side <= BLK; ++side)
        for (int cls = PAWN; cls <= KING; ++cls)
            cnt[side][cls] = __builtin_popcountll(class_boards(p, cls)[side]);

    int32_t m = 0;
    // Kings are left out, and the sign is White's gain, so a lone extra Black rook gives minus
    // piece_value[ROOK].
    for (int cls = PAWN; cls <= QUEEN; ++cls)
        m += (cnt[WHT][cls] - cnt[BLK][cls]) * piece_value[cls];
    p.material = m;

    int32_t pc[2], pawns[2], minors[2], heavies[2];
    for (int side = WHT; side <= BLK; ++side) {
        minors[side] = cnt[side][KNIGHT] + cnt[side][BISHOP];
        heavies[side] = cnt[side][ROOK] + cnt[side][QUEEN];
        // For example, two rooks and a queen give 2 * 900 + 1800 = 3600.
        pc[side] = 600 * minors[side] + 900 * cnt[side][ROOK] + 1800 * cnt[side][QUEEN];
        pawns[side] = 200 * cnt[side][PAWN];
    }
    p.pcmat_b = pc[BLK];
    p.pcmat_w = pc[WHT];
    p.pawnmat_b = pawns[BLK];
    p.pawnmat_w = pawns[WHT];
    p.minors_w = minors[WHT];
    p.minors_b = minors[BLK];
    p.heavies_w = heavies[WHT];
    p.heavies_b = heavies[BLK];
}

void rebuild_board_state(position& p) {
    // Occupancy must come first because the three rotated boards read p.brd. Keys and material
    // read only the piece boards.
    calc_occupancy(p);
    p.brd45r = make_brd45r(p.brd);
    p.brd45l = make_brd45l(p.brd);
    p.brd90l = make_brd90l(p.brd);
    calc_hk1(p);
    calc_hk2(p);
    calc_phk(p);
    calc_material(p);
}
