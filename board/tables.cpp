/*
 * Builds, once at start-up, the lookup tables that move generation and evaluation read:
 * single-square bits, sliding attacks indexed by square and the occupancy pattern of its run, step
 * attacks of kings, knights and pawns, whole lines through each square, 16-bit bit-scan and
 * bit-count tables, and relations between pairs of squares (shared line, segment between them,
 * squares beyond, and per-class reach). The fixed tables at the top give square names and the maps
 * and run descriptors of the rotated boards. init_tables calls the builders in an order where each
 * table is built before any builder that reads it.
 */
#include "board/tables.h"

#include "board/make_unmake.h"
#include "board/move.h"
#include "board/zobrist.h"

// ---------------------------------------------------------- fixed data

const uint8_t row_shift[64] = {
      0,   0,   0,   0,   0,   0,   0,   0,
      8,   8,   8,   8,   8,   8,   8,   8,
     16,  16,  16,  16,  16,  16,  16,  16,
     24,  24,  24,  24,  24,  24,  24,  24,
     32,  32,  32,  32,  32,  32,  32,  32,
     40,  40,  40,  40,  40,  40,  40,  40,
     48,  48,  48,  48,  48,  48,  48,  48,
     56,  56,  56,  56,  56,  56,  56,  56,
};

// Square mapping through which brd is placed to give brd90l, so a file of the board can be read as
// one byte-sized run.
const uint8_t rot90_map[64] = {
     56,  48,  40,  32,  24,  16,   8,   0,
     57,  49,  41,  33,  25,  17,   9,   1,
     58,  50,  42,  34,  26,  18,  10,   2,
     59,  51,  43,  35,  27,  19,  11,   3,
     60,  52,  44,  36,  28,  20,  12,   4,
     61,  53,  45,  37,  29,  21,  13,   5,
     62,  54,  46,  38,  30,  22,  14,   6,
     63,  55,  47,  39,  31,  23,  15,   7,
};

const uint8_t rot45r_map[64] = {
      8,  17,  26,  35,  44,  53,  62,   7,
     16,  25,  34,  43,  52,  61,   6,  15,
     24,  33,  42,  51,  60,   5,  14,  23,
     32,  41,  50,  59,   4,  13,  22,  31,
     40,  49,  58,   3,  12,  21,  30,  39,
     48,  57,   2,  11,  20,  29,  38,  47,
     56,   1,  10,  19,  28,  37,  46,  55,
      0,   9,  18,  27,  36,  45,  54,  63,
};

const uint8_t rot45l_map[64] = {
      0,  57,  50,  43,  36,  29,  22,  15,
      8,   1,  58,  51,  44,  37,  30,  23,
     16,   9,   2,  59,  52,  45,  38,  31,
     24,  17,  10,   3,  60,  53,  46,  39,
     32,  25,  18,  11,   4,  61,  54,  47,
     40,  33,  26,  19,  12,   5,  62,  55,
     48,  41,  34,  27,  20,  13,   6,  63,
     56,  49,  42,  35,  28,  21,  14,   7,
};

// Run descriptors of the a1-h8 diagonal through each square; this file reads only the mask field,
// as the bound of the occupancy index and, through its bit count, as the length of the run.
const diag_desc diag45r_desc[64] = {
    { 8,   1,   1}, {16,   3,   2}, {24,   7,   4}, {32,  15,   8},
    {40,  31,  16}, {48,  63,  32}, {56, 127,  64}, { 0, 255, 128},
    {16,   3,   1}, {24,   7,   2}, {32,  15,   4}, {40,  31,   8},
    {48,  63,  16}, {56, 127,  32}, { 0, 255,  64}, { 9, 127,  64},
    {24,   7,   1}, {32,  15,   2}, {40,  31,   4}, {48,  63,   8},
    {56, 127,  16}, { 0, 255,  32}, { 9, 127,  32}, {18,  63,  32},
    {32,  15,   1}, {40,  31,   2}, {48,  63,   4}, {56, 127,   8},
    { 0, 255,  16}, { 9, 127,  16}, {18,  63,  16}, {27,  31,  16},
    {40,  31,   1}, {48,  63,   2}, {56, 127,   4}, { 0, 255,   8},
    { 9, 127,   8}, {18,  63,   8}, {27,  31,   8}, {36,  15,   8},
    {48,  63,   1}, {56, 127,   2}, { 0, 255,   4}, { 9, 127,   4},
    {18,  63,   4}, {27,  31,   4}, {36,  15,   4}, {45,   7,   4},
    {56, 127,   1}, { 0, 255,   2}, { 9, 127,   2}, {18,  63,   2},
    {27,  31,   2}, {36,  15,   2}, {45,   7,   2}, {54,   3,   2},
    { 0, 255,   1}, { 9, 127,   1}, {18,  63,   1}, {27,  31,   1},
    {36,  15,   1}, {45,   7,   1}, {54,   3,   1}, {63,   1,   1},
};

// Same kind of descriptors for the a8-h1 diagonal through each square, read the same way by
// build_slider_tables.
const diag_desc diag45l_desc[64] = {
    { 0, 255,   1}, {57, 127,   1}, {50,  63,   1}, {43,  31,   1},
    {36,  15,   1}, {29,   7,   1}, {22,   3,   1}, {15,   1,   1},
    { 8, 127,   1}, { 0, 255,   2}, {57, 127,   2}, {50,  63,   2},
    {43,  31,   2}, {36,  15,   2}, {29,   7,   2}, {22,   3,   2},
    {16,  63,   1}, { 8, 127,   2}, { 0, 255,   4}, {57, 127,   4},
    {50,  63,   4}, {43,  31,   4}, {36,  15,   4}, {29,   7,   4},
    {24,  31,   1}, {16,  63,   2}, { 8, 127,   4}, { 0, 255,   8},
    {57, 127,   8}, {50,  63,   8}, {43,  31,   8}, {36,  15,   8},
    {32,  15,   1}, {24,  31,   2}, {16,  63,   4}, { 8, 127,   8},
    { 0, 255,  16}, {57, 127,  16}, {50,  63,  16}, {43,  31,  16},
    {40,   7,   1}, {32,  15,   2}, {24,  31,   4}, {16,  63,   8},
    { 8, 127,  16}, { 0, 255,  32}, {57, 127,  32}, {50,  63,  32},
    {48,   3,   1}, {40,   7,   2}, {32,  15,   4}, {24,  31,   8},
    {16,  63,  16}, { 8, 127,  32}, { 0, 255,  64}, {57, 127,  64},
    {56,   1,   1}, {48,   3,   2}, {40,   7,   4}, {32,  15,   8},
    {24,  31,  16}, {16,  63,  32}, { 8, 127,  64}, { 0, 255, 128},
};

// Square 0 is a8 and square 63 is h1: rows run from rank 8 down to rank 1, files a to h, the same
// order as the stored boards.
const char* const sqname[64] = {
    "a8", "b8", "c8", "d8", "e8", "f8", "g8", "h8",
    "a7", "b7", "c7", "d7", "e7", "f7", "g7", "h7",
    "a6", "b6", "c6", "d6", "e6", "f6", "g6", "h6",
    "a5", "b5", "c5", "d5", "e5", "f5", "g5", "h5",
    "a4", "b4", "c4", "d4", "e4", "f4", "g4", "h4",
    "a3", "b3", "c3", "d3", "e3", "f3", "g3", "h3",
    "a2", "b2", "c2", "d2", "e2", "f2", "g2", "h2",
    "a1", "b1", "c1", "d1", "e1", "f1", "g1", "h1",
};

// ----------------------------------------------------- start-up tables

int32_t piece_value[6];
// sqclr[sq] is the complement of sqbit[sq], for clearing a square with a single AND.
uint64_t sqbit[64];
uint64_t sqclr[64];
// Indexed by square and the occupancy pattern of that square's run: bit l of the index stands for
// the l-th square of the run, and the entry holds the attacked squares including the first blocker
// on each side.
uint64_t rank_atk[64][256];
uint64_t file_atk[64][256];
uint64_t diag45r_atk[64][256];
uint64_t diag45l_atk[64][256];
uint64_t king_atk[64];
uint64_t knight_atk[64];
uint64_t pawn_atk_w[64];
uint64_t pawn_atk_b[64];
uint64_t pawn_atk_sq[64][2];
uint64_t pawn_atk_w2[64];
uint64_t pawn_atk_b2[64];
uint64_t rank_line[64];
uint64_t file_line[64];
uint64_t diag45l_line[64];
uint64_t diag45r_line[64];
// msb16[v] is the highest set bit of a 16-bit value, with 64 for v == 0 as the no-bit answer;
// popcnt16[v] is its bit count.
uint8_t msb16[65536];
uint8_t popcnt16[65536];
uint64_t byte2col[256];
// Pair tables for squares a and b: the kind of line they share, the whole line, the segment
// between them including both ends, and the squares of the line past b away from a.
uint8_t line_kind[64][64];
uint64_t line_thru[64][64];
uint64_t line_seg[64][64];
uint64_t line_beyond[64][64];
// Indexed by piece class (plus an extra index 6), from, to and side; a 0 means the piece can bear
// on `to`, a 1 means it cannot.
uint8_t reach_tab[7][64][64][2];

// Counts bit by bit; used here for the lengths of the diagonal runs.
int popcount32(uint32_t v) {
    int n = 0;
    for (int i = 0; i < 32; ++i)
        if (v & (1u << i)) ++n;
    return n;
}

namespace {

bool on_board(int row, int file) {
    return row >= 0 && row < 8 && file >= 0 && file < 8;
}

// Squares reached from position `own` of a run of n squares, stepping both
// ways and stopping after the first square set in `occ`.
template <typename SquareOf>
uint64_t run_attacks(int own, int n, unsigned occ, SquareOf square_of) {
    // Example: own 3, n 8 and occ with bit 5 set give run positions 4 and 5 upwards (the blocker
    // is included) and 2, 1, 0 downwards; the square at `own` itself is never set.
    uint64_t a = 0;
    for (int l = own + 1; l < n; ++l) {
        a |= sqbit[square_of(l)];
        if (occ & (1u << l)) break;
    }
    for (int l = own - 1; l >= 0; --l) {
        a |= sqbit[square_of(l)];
        if (occ & (1u << l)) break;
    }
    return a;
}

// Indexed by class number P 0 .. K 5, so class 0 gets 200 and class 5 gets 30000.
void build_piece_values() {
    static const int32_t v[6] = {200, 600, 600, 900, 1800, 30000};
    for (int c = 0; c < 6; ++c) piece_value[c] = v[c];
}

// Must run before every other builder, since they all assemble masks from sqbit.
void build_square_bits() {
    for (int sq = 0; sq < 64; ++sq) {
        sqbit[sq] = 1ull << sq;
        sqclr[sq] = ~sqbit[sq];
    }
}

void build_slider_tables() {
    // Along a rank the run index is the file, so occupancy bit l stands for the square on the same
    // row and file l.
    for (int sq = 0; sq < 64; ++sq) {
        const int r = sq_row(sq), f = sq_file(sq);
        for (unsigned occ = 0; occ < 256; ++occ)
            rank_atk[sq][occ] = run_attacks(f, 8, occ, [r](int l) { return make_sq(r, l); });
    }
    // Along a file the run index is the row, with occupancy bit l standing for the square on row l
    // of the same file.
    for (int sq = 0; sq < 64; ++sq) {
        const int r = sq_row(sq), f = sq_file(sq);
        for (unsigned occ = 0; occ < 256; ++occ)
            file_atk[sq][occ] = run_attacks(r, 8, occ, [f](int l) { return make_sq(l, f); });
    }
    // a1-h8 diagonals: row + file is constant along the run.
    for (int sq = 0; sq < 64; ++sq) {
        // first is the file of the run's first square. Example: row 2, file 6 gives d 8 and first
        // 1, so the piece sits at run position 5 and position 0 is row 7, file 1.
        const int r = sq_row(sq), f = sq_file(sq), d = r + f;
        const int first = d <= 7 ? 0 : d - 7;
        const unsigned mask = diag45r_desc[sq].mask;
        const int n = popcount32(mask);
        // One entry for every occupancy pattern from 0 to the run's mask; entries above the mask
        // are left zero.
        for (unsigned occ = 0; occ <= mask; ++occ)
            diag45r_atk[sq][occ] = run_attacks(f - first, n, occ, [d, first](int l) {
                return make_sq(d - (first + l), first + l);
            });
    }
    // a8-h1 diagonals: file - row is constant along the run.
    for (int sq = 0; sq < 64; ++sq) {
        // first is again the file of the run's first square. Example: row 5, file 2 gives k -3 and
        // first 0, so run position l is row l + 3, file l, and the piece sits at position 2.
        const int r = sq_row(sq), f = sq_file(sq), k = f - r;
        const int first = k >= 0 ? k : 0;
        const unsigned mask = diag45l_desc[sq].mask;
        const int n = popcount32(mask);
        for (unsigned occ = 0; occ <= mask; ++occ)
            diag45l_atk[sq][occ] = run_attacks(f - first, n, occ, [k, first](int l) {
                return make_sq(first + l - k, first + l);
            });
    }
}

// Applies each row/file offset and drops those that leave the board, so a king on square 0 (a8)
// gets only three squares.
uint64_t step_set(int sq, const int (*steps)[2], int count) {
    uint64_t a = 0;
    for (int i = 0; i < count; ++i) {
        const int r = sq_row(sq) + steps[i][0], f = sq_file(sq) + steps[i][1];
        if (on_board(r, f)) a |= sqbit[make_sq(r, f)];
    }
    return a;
}

void build_step_tables() {
    static const int king_steps[8][2] = {
        {-1, -1}, {-1, 0}, {-1, 1}, {0, -1}, {0, 1}, {1, -1}, {1, 0}, {1, 1}};
    static const int knight_steps[8][2] = {
        {-2, -1}, {-2, 1}, {-1, -2}, {-1, 2}, {1, -2}, {1, 2}, {2, -1}, {2, 1}};
    // White pawns move toward row 0, Black pawns toward row 7.
    static const int white_pawn[2][2] = {{-1, -1}, {-1, 1}};
    static const int black_pawn[2][2] = {{1, -1}, {1, 1}};
    for (int sq = 0; sq < 64; ++sq) king_atk[sq] = step_set(sq, king_steps, 8);
    for (int sq = 0; sq < 64; ++sq) knight_atk[sq] = step_set(sq, knight_steps, 8);
    for (int sq = 0; sq < 64; ++sq) {
        pawn_atk_w[sq] = step_set(sq, white_pawn, 2);
        pawn_atk_b[sq] = step_set(sq, black_pawn, 2);
    }
}

// Each of the four lines through sq contains sq itself, so every mask is nonempty.
void build_lines() {
    for (int sq = 0; sq < 64; ++sq) {
        const int r = sq_row(sq), f = sq_file(sq);
        uint64_t dr = 0, dl = 0, fl = 0, rl = 0;
        for (int t = 0; t < 64; ++t) {
            const int tr = sq_row(t), tf = sq_file(t);
            if (tr + tf == r + f) dr |= sqbit[t];
            if (tf - tr == f - r) dl |= sqbit[t];
            if (tf == f) fl |= sqbit[t];
            if (tr == r) rl |= sqbit[t];
        }
        diag45r_line[sq] = dr;
        diag45l_line[sq] = dl;
        file_line[sq] = fl;
        rank_line[sq] = rl;
    }
}

void build_bit_tables() {
    // The zero entry is set apart because the scan below would not find a set bit in it.
    msb16[0] = 64;
    popcnt16[0] = 0;
    for (int v = 1; v < 65536; ++v) {
        int hi = 15;
        while (!(v & (1 << hi))) --hi;
        msb16[v] = static_cast<uint8_t>(hi);
        // Each count reuses the smaller value v >> 1, already filled; for example v 6 gives
        // popcnt16[3] + 0 = 2.
        popcnt16[v] = static_cast<uint8_t>(popcnt16[v >> 1] + (v & 1));
    }
}

// Spreads a byte down the a-file: bit k sets square 8 * (7 - k), so bit 0 is a1 (square 56) and
// bit 7 is a8 (square 0).
void build_byte2col() {
    for (int v = 0; v < 256; ++v) {
        uint64_t c = 0;
        for (int k = 0; k < 8; ++k)
            if (v & (1 << k)) c |= sqbit[8 * (7 - k)];
        byte2col[v] = c;
    }
}

void build_pawn_copies() {
    for (int sq = 0; sq < 64; ++sq) {
        // In this copy a White pawn on row 7 and a Black pawn on row 0 attack nothing, while
        // pawn_atk_w and pawn_atk_b keep their squares.
        pawn_atk_sq[sq][WHT] = sq_row(sq) == 7 ? 0 : pawn_atk_w[sq];
        pawn_atk_sq[sq][BLK] = sq_row(sq) == 0 ? 0 : pawn_atk_b[sq];
        // The second pair of pawn tables are plain copies of the first.
        pawn_atk_w2[sq] = pawn_atk_w[sq];
        pawn_atk_b2[sq] = pawn_atk_b[sq];
    }
}

// Squares of files (by_file) or rows lo..hi.
uint64_t span_mask(bool by_file, int lo, int hi) {
    // Example: by_file with lo 2, hi 4 gives all squares of files c, d and e; lo above hi gives 0.
    // Reads file_line and rank_line, so build_lines must have run.
    uint64_t m = 0;
    for (int i = lo; i <= hi; ++i)
        m |= by_file ? file_line[make_sq(0, i)] : rank_line[make_sq(i, 0)];
    return m;
}

void build_line_relations() {
    for (int a = 0; a < 64; ++a) {
        for (int b = 0; b < 64; ++b) {
            uint8_t kind = LINE_NONE;
            uint64_t thru = 0, seg = 0;
            // A square paired with itself keeps LINE_NONE and empty masks.
            if (a != b) {
                // Two different squares share at most one line, so at most one of these branches
                // can match; a knight step is never on a shared line.
                if (rank_line[a] & sqbit[b]) {
                    kind = LINE_RANK;
                    thru = rank_line[a];
                } else if (file_line[a] & sqbit[b]) {
                    kind = LINE_FILE;
                    thru = file_line[a];
                } else if (diag45l_line[a] & sqbit[b]) {
                    kind = LINE_DIAG_L;
                    thru = diag45l_line[a];
                } else if (diag45r_line[a] & sqbit[b]) {
                    kind = LINE_DIAG_R;
                    thru = diag45r_line[a];
                } else if (knight_atk[a] & sqbit[b]) {
                    kind = LINE_KNIGHT;
                    // A knight pair has no squares between, so its line and segment are just the
                    // two squares.
                    thru = seg = sqbit[a] | sqbit[b];
                }
                // The segment is the part of the line within the span of files (rows for a file
                // line) from a to b, both ends included. Example: a8 and d8 give a8, b8, c8, d8.
                if (kind >= LINE_RANK && kind <= LINE_DIAG_R) {
                    const bool by_file = kind != LINE_FILE;
                    const int ia = by_file ? sq_file(a) : sq_row(a);
                    const int ib = by_file ? sq_file(b) : sq_row(b);
                    seg = thru & span_mask(by_file, ia < ib ? ia : ib, ia < ib ? ib : ia);
                }
            }
            line_kind[a][b] = kind;
            line_thru[a][b] = thru;
            line_seg[a][b] = seg;
        }
    }
}

// Needs the line kinds, lines and segments, so it runs after build_line_relations.
void build_line_beyond() {
    for (int a = 0; a < 64; ++a) {
        for (int b = 0; b < 64; ++b) {
            const int kind = line_kind[a][b];
            uint64_t beyond = 0;
            if (kind >= LINE_RANK && kind <= LINE_DIAG_R) {
                // Files differ for every rank and diagonal pair, so only a file pair is measured
                // by rows.
                const bool by_file = sq_file(a) != sq_file(b);
                const int ia = by_file ? sq_file(a) : sq_row(a);
                const int ib = by_file ? sq_file(b) : sq_row(b);
                // Takes the side of b away from a; when b is on the edge the range is empty (0..-1
                // or 8..7) and beyond stays 0. Example: a8 and c8 give d8 through h8.
                const uint64_t side = ib < ia ? span_mask(by_file, 0, ib - 1)
                                              : span_mask(by_file, ib + 1, 7);
                // Both ends are in the segment, so beyond never includes a or b.
                beyond = line_thru[a][b] & ~line_seg[a][b] & side;
            }
            line_beyond[a][b] = beyond;
        }
    }
}

void build_reach_tab() {
    for (int from = 0; from < 64; ++from) {
        for (int to = 0; to < 64; ++to) {
            const int kind = line_kind[from][to];
            const bool diagonal = kind == LINE_DIAG_L || kind == LINE_DIAG_R;
            const bool straight = kind == LINE_RANK || kind == LINE_FILE;
            // Only the pawn entries depend on the side; the others get the same value for both.
            for (int side = WHT; side <= BLK; ++side) {
                // Reversed flag: 0 means the piece bears on `to`.
                reach_tab[PAWN][from][to][side] =
                    diagonal && (pawn_atk_sq[from][side] & sqbit[to]) ? 0 : 1;
                // A knight counts where it could go in two moves, not where it
                // attacks at once.
                reach_tab[KNIGHT][from][to][side] =
                    (kind == LINE_NONE || kind == LINE_KNIGHT) &&
                            (knight_atk[from] & knight_atk[to])
                        ? 0
                        : 1;
                reach_tab[BISHOP][from][to][side] = diagonal ? 0 : 1;
                reach_tab[ROOK][from][to][side] = straight ? 0 : 1;
                reach_tab[QUEEN][from][to][side] = diagonal || straight ? 0 : 1;
                // Kings and index 6 never count as reaching.
                reach_tab[KING][from][to][side] = 1;
                reach_tab[6][from][to][side] = 1;
            }
        }
    }
}

}  // namespace

// Order matters: sqbit comes before all masks, lines and knight attacks before the line relations,
// the pawn copies and line kinds before reach_tab, and the line relations before line_beyond.
void init_tables() {
    build_piece_values();
    build_square_bits();
    build_slider_tables();
    build_step_tables();
    build_lines();
    build_bit_tables();
    init_zobrist();
    build_byte2col();
    build_pawn_copies();
    build_line_relations();
    // init_move_tables(): make_tab and unmake_tab, the move kinds' routines.
    init_move_tables();
    init_make_tables();
    build_line_beyond();
    build_reach_tab();
}
