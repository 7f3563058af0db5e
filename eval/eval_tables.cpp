/*
 * Builds the tables the evaluation reads, in two steps. init_eval_tables depends only on constants
 * and the release setting: it derives square, file and file-mask tables from the a8 = 0 numbering,
 * fills the rule-of-the-square masks through in_pawn_square, and writes White's copies of the
 * Black-view tables with mirror_ranks. init_phase_tables reads pos as it stands at the call and
 * rebuilds the pawn, king, danger, tropism and ram tables from the phase, the pawn wings and the
 * side to move. It copies the White king sources that init_eval_tables fills, so init_eval_tables
 * must run first or White's king table comes out zero.
 */
#include "eval/eval_tables.h"

#include <cstdlib>

#include "board/position.h"
#include "board/release.h"
#include "board/tables.h"
#include "movegen/game_phase.h"

uint64_t adjacent_files[64];
uint64_t file_above[64];
uint64_t file_below[64];
uint64_t passed_mask_w[64];
uint64_t passed_mask_b[64];
uint64_t beside[64];
uint64_t beside_below[64];
uint64_t beside_above[64];
uint64_t adjacent_above[64];
uint64_t adjacent_below[64];
uint64_t corner_mask[64];
// Filled for every ordered pair, so it is symmetric: a8 to h1 gives 7, b1 to c3 gives 2.
uint8_t square_distance[64][64];
uint64_t files_far_a[8];
uint64_t files_far_h[8];
uint64_t files_toward_a[8];
uint64_t files_toward_h[8];
uint8_t mask_top[256];
uint8_t mask_bottom[256];
uint8_t mask_pair[256];
uint8_t mask_gap[256];
uint64_t pawn_square_mask[2][2][64];

int8_t knight_pst[64];
int8_t knight_pst_w[64];
int8_t bishop_pst_w[64];
int8_t rook_pst_w[64];
int8_t queen_pst_w[64];
int8_t outpost_table_w[64];
int8_t king_zone_table_w[64];

// The rows of ranks 1 and 8 are never written by init_phase_tables and keep their zero start
// value.
int8_t pawn_pst_w[64];
int8_t pawn_pst_b[64];
int16_t king_pst_w[64];
int16_t king_pst_b[64];
int16_t king_danger_w[64];
int16_t king_danger_b[64];
int tropism_curve[128];
uint8_t ram_penalty[9];

// ---- generated tables: begin ----
const int8_t king_src_both[64] = {
     -51,  -41,  -31,  -21,  -21,  -31,  -41,  -51,  // rank 8
     -31,  -21,  -10,    0,    0,  -10,  -21,  -31,  // rank 7
     -31,  -10,    0,   10,   10,    0,  -10,  -31,  // rank 6
     -31,  -10,   10,   20,   20,   10,  -10,  -31,  // rank 5
     -31,  -10,   20,   30,   30,   20,  -10,  -31,  // rank 4
     -31,  -10,   20,   30,   30,   20,  -10,  -31,  // rank 3
     -31,  -31,  -10,  -10,  -10,  -10,  -31,  -31,  // rank 2
     -51,  -31,  -31,  -31,  -31,  -31,  -31,  -51,  // rank 1
};

// Row by row this is king_src_ad read from h to a: the -91 on a8 here is the -91 on h8 there.
const int8_t king_src_eh[64] = {
     -91,  -71,  -51,  -41,  -30,  -20,  -20,  -30,  // rank 8
     -71,  -51,  -31,  -20,  -10,  -10,  -10,  -10,  // rank 7
     -71,  -51,  -30,  -10,   10,   20,   20,    0,  // rank 6
     -71,  -51,  -30,  -10,   20,   30,   30,    0,  // rank 5
     -71,  -51,  -30,  -10,   20,   30,   30,    0,  // rank 4
     -71,  -51,  -30,  -10,   10,   20,   20,    0,  // rank 3
     -71,  -51,  -31,  -30,  -10,  -10,  -10,  -10,  // rank 2
     -91,  -71,  -51,  -31,  -30,  -30,  -30,  -30,  // rank 1
};

const int8_t king_src_ad[64] = {
     -30,  -20,  -20,  -30,  -41,  -51,  -71,  -91,  // rank 8
     -10,  -10,  -10,  -10,  -20,  -31,  -51,  -71,  // rank 7
       0,   20,   20,   10,  -10,  -30,  -51,  -71,  // rank 6
       0,   30,   30,   20,  -10,  -30,  -51,  -71,  // rank 5
       0,   30,   30,   20,  -10,  -30,  -51,  -71,  // rank 4
       0,   20,   20,   10,  -10,  -30,  -51,  -71,  // rank 3
     -10,  -10,  -10,  -10,  -20,  -31,  -51,  -71,  // rank 2
     -30,  -30,  -30,  -30,  -31,  -51,  -71,  -91,  // rank 1
};

// Taken when release() is REL_158; it equals knight_src_old on ranks 6 to 2 and is harsher on
// ranks 8, 7 and the rank-1 corners, e.g. a8 is -50 against -15.
static const int8_t knight_src_158[64] = {
     -50,  -20,  -12,   -7,   -7,  -15,  -25,  -50,  // rank 8
     -20,  -20,    0,    0,    0,    0,  -20,  -20,  // rank 7
      -8,    2,    2,    2,    2,    2,    2,   -8,  // rank 6
      -8,    2,    4,    4,    4,    4,    2,   -8,  // rank 5
      -8,    2,    6,    6,    6,    6,    2,   -8,  // rank 4
      -8,    2,    6,    6,    6,    6,    2,   -8,  // rank 3
     -25,  -25,    4,    4,    4,    4,  -25,  -25,  // rank 2
     -50,  -25,   -8,   -7,   -7,   -8,  -25,  -50,  // rank 1
};

static const int8_t knight_src_old[64] = {
     -15,  -15,   -8,   -7,   -7,   -8,  -18,  -15,  // rank 8
     -15,  -15,    0,    0,    0,    0,  -15,  -15,  // rank 7
      -8,    2,    2,    2,    2,    2,    2,   -8,  // rank 6
      -8,    2,    4,    4,    4,    4,    2,   -8,  // rank 5
      -8,    2,    6,    6,    6,    6,    2,   -8,  // rank 4
      -8,    2,    6,    6,    6,    6,    2,   -8,  // rank 3
     -25,  -25,    4,    4,    4,    4,  -25,  -25,  // rank 2
     -25,  -25,   -8,   -7,   -7,   -8,  -25,  -25,  // rank 1
};

const int8_t bishop_pst[64] = {
     -25,  -15,   -8,   -4,   -4,  -10,  -15,  -25,  // rank 8
     -15,    3,    0,    0,    0,    0,    3,  -15,  // rank 7
      -4,    2,    2,    2,    2,    2,    2,   -4,  // rank 6
      -4,    2,    4,    4,    4,    4,    2,   -4,  // rank 5
      -4,    2,    6,    6,    6,    6,    2,   -4,  // rank 4
      -4,    2,    6,    6,    6,    6,    2,   -4,  // rank 3
     -15,    2,    4,    4,    4,    4,    2,  -15,  // rank 2
     -25,  -15,    0,    0,    0,    0,  -15,  -25,  // rank 1
};

const int8_t rook_pst[64] = {
       0,    0,    3,    4,    4,    3,    0,    0,  // rank 8
     -11,    0,    2,    4,    4,    2,    0,  -11,  // rank 7
     -11,    0,    2,    4,    4,    2,    0,  -11,  // rank 6
     -11,    0,    2,    4,    4,    2,    0,  -11,  // rank 5
       0,    0,    2,    4,    4,    2,    0,    0,  // rank 4
       0,    0,    2,    4,    4,    2,    0,    0,  // rank 3
       0,    0,    2,    4,    4,    2,    0,    0,  // rank 2
       0,    0,    2,    4,    4,    2,    0,    0,  // rank 1
};

const int8_t queen_pst[64] = {
     -10,   -8,    0,    0,    0,    0,   -8,  -10,  // rank 8
     -10,    2,    8,    8,    8,    8,    2,  -10,  // rank 7
     -10,  -10,    4,   10,   10,    4,  -10,  -10,  // rank 6
     -10,    2,   11,   12,   12,   11,    2,  -10,  // rank 5
       0,    2,   11,   12,   12,   11,    2,    0,  // rank 4
       0,    2,    4,   10,   10,    4,    2,    0,  // rank 3
       0,    2,    4,    5,    5,    4,    2,    0,  // rank 2
       0,    0,    0,    0,    0,    0,    0,    0,  // rank 1
};

// Non-zero only on files c to f of ranks 2 to 5, peaking at 12 on d3 and e3 for Black; White's
// copy puts that peak on d6 and e6.
const int8_t outpost_table[64] = {
       0,    0,    0,    0,    0,    0,    0,    0,  // rank 8
       0,    0,    0,    0,    0,    0,    0,    0,  // rank 7
       0,    0,    0,    0,    0,    0,    0,    0,  // rank 6
       0,    0,    0,    4,    4,    0,    0,    0,  // rank 5
       0,    0,    8,   10,   10,    8,    0,    0,  // rank 4
       0,    0,    9,   12,   12,    9,    0,    0,  // rank 3
       0,    0,    3,    4,    4,    3,    0,    0,  // rank 2
       0,    0,    0,    0,    0,    0,    0,    0,  // rank 1
};

const int8_t king_zone_table[64] = {
       1,    0,    2,    3,    3,    2,    0,    1,  // rank 8
       1,    1,    2,    3,    3,    2,    1,    1,  // rank 7
       3,    3,    3,    3,    3,    3,    3,    3,  // rank 6
       4,    4,    4,    5,    5,    4,    4,    4,  // rank 5
       5,    5,    5,    6,    6,    5,    5,    5,  // rank 4
       6,    6,    6,    6,    6,    6,    6,    6,  // rank 3
       7,    7,    7,    7,    7,    7,    7,    7,  // rank 2
       8,    8,    8,    8,    8,    8,    8,    8,  // rank 1
};

// Lowest, 40, on d4, e4, d5 and e5 and at least 90 on every border square, so larger values mean
// nearer an edge or corner.
const uint8_t king_edge_table[64] = {
     101,   96,   93,   90,   90,   93,   96,  100,  // rank 8
      96,   81,   71,   61,   61,   71,   81,   96,  // rank 7
      93,   71,   60,   50,   50,   60,   71,   93,  // rank 6
      90,   61,   50,   40,   40,   50,   61,   90,  // rank 5
      90,   61,   50,   40,   40,   50,   61,   90,  // rank 4
      93,   71,   60,   50,   50,   60,   71,   93,  // rank 3
      96,   81,   71,   61,   61,   71,   81,   96,  // rank 2
     101,   96,   93,   90,   90,   93,   96,  100,  // rank 1
};

// Peaks at 120 on a8 and h1, the corners is_light in evaluate.cpp calls light, and drops to 10 in
// the centre; kbnk_dark_table peaks instead on a1 and h8.
const uint8_t kbnk_light_table[64] = {
     120,  100,   85,   70,   60,   50,   40,   35,  // rank 8
     100,   75,   60,   50,   40,   30,   20,   40,  // rank 7
      85,   60,   50,   40,   30,   20,   30,   50,  // rank 6
      70,   50,   40,   10,   10,   30,   40,   60,  // rank 5
      60,   40,   30,   10,   10,   40,   50,   70,  // rank 4
      50,   30,   20,   30,   40,   50,   60,   85,  // rank 3
      40,   20,   30,   40,   50,   60,   75,  100,  // rank 2
      35,   40,   50,   60,   70,   85,  100,  120,  // rank 1
};

const uint8_t kbnk_dark_table[64] = {
      35,   40,   50,   60,   70,   85,  100,  120,  // rank 8
      40,   20,   30,   40,   50,   60,   75,  100,  // rank 7
      50,   30,   20,   30,   40,   50,   60,   85,  // rank 6
      60,   40,   30,   10,   10,   40,   50,   60,  // rank 5
      70,   50,   40,   10,   10,   30,   40,   60,  // rank 4
      85,   60,   50,   40,   30,   20,   30,   50,  // rank 3
     100,   75,   60,   50,   40,   30,   20,   40,  // rank 2
     120,  100,   85,   70,   60,   50,   40,   35,  // rank 1
};

// Indexed by the 0..63 danger index: reaches 73 at index 7, then climbs by 3 a step to 121 at
// index 21 and levels off at 126 and 127.
const int king_danger_base[64] = {
    0, 5, 16, 25, 37, 43, 55, 73, 82, 85, 88, 91, 94, 97, 100, 103,
    106, 109, 112, 115, 118, 121, 125, 126, 126, 126, 126, 126, 126, 126, 126, 126,
    126, 126, 126, 126, 126, 126, 126, 126, 126, 126, 126, 126, 126, 126, 126, 126,
    126, 126, 126, 126, 126, 126, 126, 126, 127, 127, 127, 127, 127, 127, 127, 127,
};

// tropism_curve is indexed by the tropism sum plus 8, so index 8, a sum of 0, gives 0; from index
// 35 on the value stays 124.
const int tropism_base[128] = {
    -26, -26, -21, -21, -16, -16, -11, -6, 0, 3, 6, 11, 13, 17, 21, 26,
    31, 36, 41, 46, 51, 56, 61, 66, 71, 76, 81, 86, 91, 96, 101, 106,
    110, 115, 120, 124, 124, 124, 124, 124, 124, 124, 124, 124, 124, 124, 124, 124,
    124, 124, 124, 124, 124, 124, 124, 124, 124, 124, 124, 124, 124, 124, 124, 124,
    124, 124, 124, 124, 124, 124, 124, 124, 124, 124, 124, 124, 124, 124, 124, 124,
    124, 124, 124, 124, 124, 124, 124, 124, 124, 124, 124, 124, 124, 124, 124, 124,
    124, 124, 124, 124, 124, 124, 124, 124, 124, 124, 124, 124, 124, 124, 124, 124,
    124, 124, 124, 124, 124, 124, 124, 124, 124, 124, 124, 124, 124, 124, 124, 124,
};

const int ram_base[9] = {
    0, 0, 6, 25, 40, 65, 80, 95, 97,
};
// ---- generated tables: end ----

// White's copies of the three king sources.
static int8_t king_src_both_w[64];
// Like its two neighbours, filled by init_eval_tables and copied from by init_phase_tables; all
// zero before the first fill.
static int8_t king_src_eh_w[64];
static int8_t king_src_ad_w[64];

namespace {

// Bit i of a mask is square i, a8 = 0, b8 = 1 up to h1 = 63.
constexpr uint64_t bit(int sq) { return 1ULL << sq; }
constexpr int row_of(int sq) { return sq >> 3; }
constexpr int file_of(int sq) { return sq & 7; }

uint64_t file_squares(int f) {
    uint64_t m = 0;
    for (int r = 0; r < 8; r++) m |= bit(r * 8 + f);
    return m;
}

// King-move distance, the larger of the row and file gaps: a1 to c2 differs by 1 row and 2 files,
// giving 2.
int chebyshev(int a, int b) {
    const int dr = std::abs(row_of(a) - row_of(b));
    const int df = std::abs(file_of(a) - file_of(b));
    return dr > df ? dr : df;
}

// sq ^ 56 flips the row and keeps the file: a1 (56) reads a8 (0), e2 (52) reads e7 (12).
void mirror_ranks(int8_t* dst, const int8_t* src) {
    for (int sq = 0; sq < 64; sq++) dst[sq] = src[sq ^ 56];
}

// Square by name, for the few fixed squares below ("a8" = 0 ... "h1" = 63).
constexpr int sq_at(char file, int rank) { return (8 - rank) * 8 + (file - 'a'); }

}  // namespace

// A promotion square on row 0 means a White pawn, any other row a Black one; to_go counts the king
// steps the defender may spend.
int in_pawn_square(int pawn_sq, int promo_sq, int king_sq, int pawn_to_move) {
    const bool white_pawn = row_of(promo_sq) == 0;
    int to_go = std::abs(row_of(pawn_sq) - row_of(promo_sq));
    // The double step makes a pawn on its starting rank one move faster.
    if (row_of(pawn_sq) == (white_pawn ? 6 : 1)) to_go--;
    // The defending king moving first gains a step. Example: White pawn e2, Black to move: 6 rows,
    // 1 off for the double step, 1 back for the tempo, so a king within 6 steps of e8 catches it.
    if (!pawn_to_move) to_go++;
    return chebyshev(king_sq, promo_sq) <= to_go ? 1 : 0;
}

void init_eval_tables() {
    for (int a = 0; a < 64; a++)
        for (int b = 0; b < 64; b++) square_distance[a][b] = static_cast<uint8_t>(chebyshev(a, b));
    for (int sq = 0; sq < 64; sq++) {
        const int f = file_of(sq);
        uint64_t m = 0;
        if (f > 0) m |= file_squares(f - 1);
        if (f < 7) m |= file_squares(f + 1);
        adjacent_files[sq] = m;
    }
    for (int sq = 0; sq < 64; sq++) {
        uint64_t m = 0;
        // sq + 8 is one row nearer rank 1, so file_below walks down the file and stops off the
        // board; file_above does the same with sq - 8.
        for (int s = sq + 8; s < 64; s += 8) m |= bit(s);
        file_below[sq] = m;
    }
    for (int sq = 0; sq < 64; sq++) {
        uint64_t m = 0;
        for (int s = sq - 8; s >= 0; s -= 8) m |= bit(s);
        file_above[sq] = m;
    }
    for (int sq = 0; sq < 64; sq++) {
        const int f = file_of(sq);
        // Only squares ahead count, not the start squares themselves: a White pawn on e4 gets d5
        // to d8, e5 to e8 and f5 to f8.
        uint64_t w = file_above[sq], b = file_below[sq];
        if (f > 0) {
            w |= file_above[sq - 1];
            b |= file_below[sq - 1];
        }
        if (f < 7) {
            w |= file_above[sq + 1];
            b |= file_below[sq + 1];
        }
        passed_mask_w[sq] = w;
        passed_mask_b[sq] = b;
    }
    for (int sq = 0; sq < 64; sq++) {
        const int r = row_of(sq), f = file_of(sq);
        beside[sq] = beside_below[sq] = beside_above[sq] = 0;
        // Ranks 1 and 8 keep empty masks, which also keeps the +7, +9, -7 and -9 neighbours below
        // from leaving the board.
        if (r == 0 || r == 7) continue;
        uint64_t side = 0, below = 0, above = 0;
        if (f > 0) {
            side |= bit(sq - 1);
            // For e4 (36): sq + 7 is d3 (43) and sq + 9 is f3 (45), the squares a White pawn
            // attacks e4 from; sq - 9 and sq - 7 are d5 and f5 for Black.
            below |= bit(sq + 7);
            above |= bit(sq - 9);
        }
        if (f < 7) {
            side |= bit(sq + 1);
            below |= bit(sq + 9);
            above |= bit(sq - 7);
        }
        beside[sq] = side;
        beside_below[sq] = side | below;
        beside_above[sq] = side | above;
    }
    for (int sq = 0; sq < 64; sq++) {
        const int r = row_of(sq);
        adjacent_above[sq] = adjacent_below[sq] = 0;
        if (r == 0 || r == 7) continue;
        uint64_t above = 0, below = 0;
        for (int s = 0; s < 64; s++) {
            if (!(adjacent_files[sq] & bit(s))) continue;
            if (row_of(s) < r) above |= bit(s);
            if (row_of(s) > r) below |= bit(s);
        }
        adjacent_above[sq] = above;
        adjacent_below[sq] = below;
    }

    // White's piece-square tables are Black's with the ranks mirrored.
    const release_t rel = release();
    const int8_t* knight_src = rel == REL_158 ? knight_src_158 : knight_src_old;
    for (int sq = 0; sq < 64; sq++) knight_pst[sq] = knight_src[sq];
    mirror_ranks(knight_pst_w, knight_pst);
    mirror_ranks(bishop_pst_w, bishop_pst);
    mirror_ranks(rook_pst_w, rook_pst);
    mirror_ranks(queen_pst_w, queen_pst);
    mirror_ranks(outpost_table_w, outpost_table);
    mirror_ranks(king_zone_table_w, king_zone_table);
    mirror_ranks(king_src_both_w, king_src_both);
    mirror_ranks(king_src_eh_w, king_src_eh);
    mirror_ranks(king_src_ad_w, king_src_ad);

    // Cleared first so d1, e1, d8, e8 and every square off the two back ranks read 0.
    for (int sq = 0; sq < 64; sq++) corner_mask[sq] = 0;
    for (int back = 0; back < 2; back++) {
        // back 0: White's first rank, the rook's escape square on rank 2;
        // back 1: Black's eighth rank with rank 7.
        const int rk = back == 0 ? 1 : 8;
        const int front = back == 0 ? 2 : 7;
        // h1 is 63 and h2 55: a king on h1 shuts in the rook on h2, on g1 one on h1 or h2, on f1
        // one on g1, h1 or h2; the a-side lines mirror this from c1.
        corner_mask[sq_at('h', rk)] = bit(sq_at('h', front));
        corner_mask[sq_at('g', rk)] = bit(sq_at('h', rk)) | bit(sq_at('h', front));
        corner_mask[sq_at('f', rk)] =
            bit(sq_at('g', rk)) | bit(sq_at('h', rk)) | bit(sq_at('h', front));
        corner_mask[sq_at('a', rk)] = bit(sq_at('a', front));
        corner_mask[sq_at('b', rk)] = bit(sq_at('a', rk)) | bit(sq_at('a', front));
        corner_mask[sq_at('c', rk)] =
            bit(sq_at('b', rk)) | bit(sq_at('a', rk)) | bit(sq_at('a', front));
    }

    // For f = 3, the d-file: far_a is files a and b, far_h f to h, toward_a a to c, toward_h e to
    // h; on an edge file two of them are empty.
    for (int f = 0; f < 8; f++) {
        uint64_t far_a = 0, far_h = 0, toward_a = 0, toward_h = 0;
        for (int g = 0; g < 8; g++) {
            if (g <= f - 2) far_a |= file_squares(g);
            if (g >= f + 2) far_h |= file_squares(g);
            if (g < f) toward_a |= file_squares(g);
            if (g > f) toward_h |= file_squares(g);
        }
        files_far_a[f] = far_a;
        files_far_h[f] = far_h;
        files_toward_a[f] = toward_a;
        files_toward_h[f] = toward_h;
    }

    // Example m = 0b10010110, files 1, 2, 4 and 7: top 0, bottom 7 - 1 = 6, pair at 1 gives 6, and
    // the widest gap is the two files between 4 and 7.
    for (int m = 0; m < 256; m++) {
        int lowest = -1, highest = -1, pair = -1, gap = 0, prev = -1;
        for (int f = 0; f < 8; f++) {
            if (!(m & (1 << f))) continue;
            if (lowest < 0) lowest = f;
            highest = f;
            if (pair < 0 && f < 7 && (m & (1 << (f + 1)))) pair = f;
            if (prev >= 0 && f - prev - 1 > gap) gap = f - prev - 1;
            prev = f;
        }
        mask_top[m] = static_cast<uint8_t>(m == 0 ? 8 : 7 - highest);
        mask_bottom[m] = static_cast<uint8_t>(m == 0 ? 8 : 7 - lowest);
        // j runs 0..6, so a found pair gives 1..7 and 0 is free to mean none.
        mask_pair[m] = static_cast<uint8_t>(pair < 0 ? 0 : 7 - pair);
        mask_gap[m] = static_cast<uint8_t>(gap);
    }

    // side 0 is White, promoting on row 0 at file_of(sq); side 1 is Black, promoting at 56 + file.
    // The pawn's side moves when to_move equals side.
    for (int side = 0; side < 2; side++) {
        for (int to_move = 0; to_move < 2; to_move++) {
            for (int sq = 0; sq < 64; sq++) {
                uint64_t m = 0;
                const int r = row_of(sq);
                if (r >= 1 && r <= 6) {
                    const int promo = side == 0 ? file_of(sq) : 56 + file_of(sq);
                    for (int k = 0; k < 64; k++)
                        if (in_pawn_square(sq, promo, k, to_move == side)) m |= bit(k);
                }
                pawn_square_mask[side][to_move][sq] = m;
            }
        }
    }
}

void init_phase_tables() {
    // Runs before pos.flags is read below, so the pawn multipliers follow the phase it decides.
    set_game_phase();

    // Pawn tables: the centre files count double before the endgame, every
    // file triple in it.
    static const int file_base[8] = {0, 3, 6, 9, 9, 6, 3, 0};
    int mult[8];
    const bool early = (pos.flags & (F_opening | F_middlegame)) != 0;
    // Before the endgame files a, b, g and h gain 1 per rank and c to f gain 2; in the endgame
    // every file gains 3.
    for (int f = 0; f < 8; f++) mult[f] = early ? (f < 2 || f > 5 ? 1 : 2) : 3;
    for (int rank = 2; rank <= 7; rank++) {
        for (int f = 0; f < 8; f++) {
            // Example: e4 (rank 4, f = 4) in the middlegame gives 2 * 2 + 9 = 13 for White, 15 in
            // the endgame; e2 gives 9 - 16 = -7.
            int w = mult[f] * (rank - 2) + file_base[f];
            int b = mult[f] * (7 - rank) + file_base[f];
            if (rank >= 6) w += 10;
            if (rank <= 3) b += 10;
            // These adjustments, like the +10 pair above, are rank-mirror images, so pawn_pst_b is
            // pawn_pst_w with ranks flipped.
            if (rank == 2 && (f == 3 || f == 4)) w -= 16;
            if (rank == 7 && (f == 3 || f == 4)) b -= 16;
            pawn_pst_w[(8 - rank) * 8 + f] = static_cast<int8_t>(w);
            pawn_pst_b[(8 - rank) * 8 + f] = static_cast<int8_t>(b);
        }
    }

    // King tables by the wings that hold pawns; without any pawn the last
    // choice stays.
    const uint64_t pawns = pos.brdP[WHT] | pos.brdP[BLK];
    // Bit i is set when file_of(i) is 0..3, files a to d, so ~files_ad covers e to h.
    const uint64_t files_ad = 0x0F0F0F0F0F0F0F0FULL;
    const bool on_ad = (pawns & files_ad) != 0;
    const bool on_eh = (pawns & ~files_ad) != 0;
    const int8_t* black_src = nullptr;
    const int8_t* white_src = nullptr;
    if (on_ad && on_eh) {
        black_src = king_src_both;
        white_src = king_src_both_w;
    } else if (on_eh) {
        black_src = king_src_eh;
        white_src = king_src_eh_w;
    } else if (on_ad) {
        black_src = king_src_ad;
        white_src = king_src_ad_w;
    }
    // With no pawn on the board black_src stays null and both king tables keep the previous root's
    // values, zero before any.
    if (black_src) {
        for (int s = 0; s < 64; s++) {
            king_pst_w[s] = white_src[s];
            king_pst_b[s] = black_src[s];
        }
    }

    // The king of the side not to move gets the steeper danger curve.
    int16_t* steep = pos.stm == WHT ? king_danger_b : king_danger_w;
    int16_t* plain = pos.stm == WHT ? king_danger_w : king_danger_b;
    // Integer maths: c = 126 gives 126 + 12 = 138 on the steep curve, while c = 5 gains nothing
    // since 50 / 100 is 0.
    for (int i = 0; i < 64; i++) {
        const int c = king_danger_base[i];
        steep[i] = static_cast<int16_t>(c + c * 10 / 100);
        plain[i] = static_cast<int16_t>(c);
    }

    // Division truncates toward zero: -26 becomes -31, 3 stays 3, 124 becomes 148.
    for (int i = 0; i < 128; i++) tropism_curve[i] = tropism_base[i] * 120 / 100;
    // Times 100 over 100 leaves each entry as in ram_base, e.g. 97 at index 8.
    for (int i = 0; i < 9; i++) ram_penalty[i] = static_cast<uint8_t>(ram_base[i] * 100 / 100);
}
