// The preference masks: their start-up contents, the live copies that
// gen_quiets_mid may rewrite, and the choice of a mask by class, side and
// phase.

#include "movegen/pref_masks.h"

#include <cstring>

#include "board/position.h"
#include "board/tables.h"

namespace {

constexpr int square_of(char file, char rank) { return (file - 'a') + 8 * ('8' - rank); }

// Not constexpr: reaching it while a mask is being built at compile time
// makes the build fail.
inline void malformed_square_list() {}

// Squares given by name: "c5", or a run along one rank such as "c5-e5",
// separated by commas and blanks. A malformed list is not a constant.
constexpr uint64_t squares(const char* s) {
    uint64_t b = 0;
    int i = 0;
    while (s[i] != 0) {
        if (s[i] == ' ' || s[i] == ',') {
            ++i;
            continue;
        }
        const char f1 = s[i];
        const char r1 = s[i + 1];
        char f2 = f1;
        i += 2;
        if (s[i] == '-') {
            f2 = s[i + 1];
            if (s[i + 2] != r1) malformed_square_list();
            i += 3;
        }
        if (f1 < 'a' || f2 > 'h' || f1 > f2 || r1 < '1' || r1 > '8') malformed_square_list();
        for (char f = f1; f <= f2; ++f) b |= 1ull << square_of(f, r1);
    }
    return b;
}

constexpr const char* ALL_SQUARES =
    "a8-h8, a7-h7, a6-h6, a5-h5, a4-h4, a3-h3, a2-h2, a1-h1";

constexpr uint64_t PAWN_W_OPEN = squares("c5-e5, c4-e4, d3-e3");
constexpr uint64_t PAWN_B_OPEN = squares("d6-e6, c5-e5, c4-e4");
constexpr uint64_t PAWN_W_MID_KEH = squares("a8-e8, a7-e7, a6-e6, c5-e5, c4-f4, c3-e3");
constexpr uint64_t PAWN_W_MID_KAD = squares("d8-h8, d7-h7, d6-f6, d5-f5, d4-f4, d3-f3");
constexpr uint64_t PAWN_B_MID_KEH = squares("c6-e6, c5-e5, c4-f4, a3-e3, a2-e2, a1-e1");
constexpr uint64_t PAWN_B_MID_KAD = squares("d6-f6, d5-f5, d4-f4, d3-h3, d2-h2, d1-h1");
constexpr uint64_t PAWN_W_END = squares("a8-h8, a7-h7, a6-h6, a5-h5, a4-h4, a3-h3");
constexpr uint64_t PAWN_B_END = squares("a6-h6, a5-h5, a4-h4, a3-h3, a2-h2, a1-h1");
constexpr uint64_t KNIGHT_W_OPEN = squares("b3, c3, f3, g3, d2, e2");
constexpr uint64_t KNIGHT_B_OPEN = squares("d7, e7, b6, c6, f6, g6");
constexpr uint64_t KNIGHT_W = squares("c6-f6, b5-g5, b4-g4, c3-f3, d2-e2");
constexpr uint64_t KNIGHT_B = squares("d7-e7, c6-f6, b5-g5, b4-g4, c3-f3");
constexpr uint64_t BISHOP_W_OPEN = squares("b5, g5, a4, c4, f4, h4, d3, e3, b2, d2, e2, g2");
constexpr uint64_t BISHOP_B_OPEN = squares("b7, d7, e7, g7, d6, e6, a5, c5, f5, h5, b4, g4");
constexpr uint64_t BISHOP_W = squares("d6-e6, b5-g5, b4-g4, d3-e3, b2, d2, e2, g2");
constexpr uint64_t BISHOP_B = squares("b7, g7, d6-e6, b5-g5, b4-g4, d3-e3, d2-e2");
constexpr uint64_t ROOK_W_OPEN = squares("c1-f1");
constexpr uint64_t ROOK_B_OPEN = squares("c8-f8");
constexpr uint64_t ROOK_W_MID = squares("a7-h7, c6-f6, b1-e1");
constexpr uint64_t ROOK_B_MID = squares("b8-e8, c3-f3, a2-h2");
constexpr uint64_t ROOK_W_END = squares(ALL_SQUARES);
constexpr uint64_t ROOK_B_END = squares(ALL_SQUARES);
constexpr uint64_t QUEEN_W_OPEN = squares("a4, d4, b3, c2, d1");
constexpr uint64_t QUEEN_B_OPEN = squares("");
constexpr uint64_t QUEEN_W = squares("c6-f6, h6, a5-h5, c4-f4, c3-f3");
constexpr uint64_t QUEEN_B = squares("c6-f6, c5-f5, a4-h4, c3-f3, h3");

// Start-up contents in the order of pref_masks.
constexpr uint64_t pref_startup[PREF_MASKS] = {
    PAWN_W_OPEN, PAWN_B_OPEN, PAWN_W_MID_KEH, PAWN_W_MID_KAD,
    PAWN_B_MID_KEH, PAWN_B_MID_KAD, PAWN_W_END, PAWN_B_END,
    KNIGHT_W_OPEN, KNIGHT_B_OPEN, KNIGHT_W, KNIGHT_B,
    BISHOP_W_OPEN, BISHOP_B_OPEN, BISHOP_W, BISHOP_B,
    ROOK_W_OPEN, ROOK_B_OPEN, ROOK_W_MID, ROOK_B_MID, ROOK_W_END, ROOK_B_END,
    QUEEN_W_OPEN, QUEEN_B_OPEN, QUEEN_W, QUEEN_B,
};

}  // namespace

// A bitboard spelled out as 64 bytes, for the masks' static contents.
#define PM_B(b, i) static_cast<int8_t>(((b) >> (i)) & 1)
#define PM_R(b, r) PM_B(b, 8 * (r)), PM_B(b, 8 * (r) + 1), PM_B(b, 8 * (r) + 2), \
    PM_B(b, 8 * (r) + 3), PM_B(b, 8 * (r) + 4), PM_B(b, 8 * (r) + 5),           \
    PM_B(b, 8 * (r) + 6), PM_B(b, 8 * (r) + 7)
#define PM_MASK(b) { PM_R(b, 0), PM_R(b, 1), PM_R(b, 2), PM_R(b, 3), \
                     PM_R(b, 4), PM_R(b, 5), PM_R(b, 6), PM_R(b, 7) }

// The start-up contents of the 26 masks, in the order of pref_masks: the
// live masks begin with them, and their backups keep them.
#define PREF_STARTUP_MASKS \
    PM_MASK(PAWN_W_OPEN), \
    PM_MASK(PAWN_B_OPEN), \
    PM_MASK(PAWN_W_MID_KEH), \
    PM_MASK(PAWN_W_MID_KAD), \
    PM_MASK(PAWN_B_MID_KEH), \
    PM_MASK(PAWN_B_MID_KAD), \
    PM_MASK(PAWN_W_END), \
    PM_MASK(PAWN_B_END), \
    PM_MASK(KNIGHT_W_OPEN), \
    PM_MASK(KNIGHT_B_OPEN), \
    PM_MASK(KNIGHT_W), \
    PM_MASK(KNIGHT_B), \
    PM_MASK(BISHOP_W_OPEN), \
    PM_MASK(BISHOP_B_OPEN), \
    PM_MASK(BISHOP_W), \
    PM_MASK(BISHOP_B), \
    PM_MASK(ROOK_W_OPEN), \
    PM_MASK(ROOK_B_OPEN), \
    PM_MASK(ROOK_W_MID), \
    PM_MASK(ROOK_B_MID), \
    PM_MASK(ROOK_W_END), \
    PM_MASK(ROOK_B_END), \
    PM_MASK(QUEEN_W_OPEN), \
    PM_MASK(QUEEN_B_OPEN), \
    PM_MASK(QUEEN_W), \
    PM_MASK(QUEEN_B),

int8_t pref_live[PREF_MASKS][64] = {PREF_STARTUP_MASKS};
const int8_t pref_backup[PREF_MASKS][64] = {PREF_STARTUP_MASKS};

int8_t (&pref_pawn_w_open)[64] = pref_live[0];
int8_t (&pref_pawn_b_open)[64] = pref_live[1];
int8_t (&pref_pawn_w_mid_keh)[64] = pref_live[2];
int8_t (&pref_pawn_w_mid_kad)[64] = pref_live[3];
int8_t (&pref_pawn_b_mid_keh)[64] = pref_live[4];
int8_t (&pref_pawn_b_mid_kad)[64] = pref_live[5];
int8_t (&pref_pawn_w_end)[64] = pref_live[6];
int8_t (&pref_pawn_b_end)[64] = pref_live[7];
int8_t (&pref_knight_w_open)[64] = pref_live[8];
int8_t (&pref_knight_b_open)[64] = pref_live[9];
int8_t (&pref_knight_w)[64] = pref_live[10];
int8_t (&pref_knight_b)[64] = pref_live[11];
int8_t (&pref_bishop_w_open)[64] = pref_live[12];
int8_t (&pref_bishop_b_open)[64] = pref_live[13];
int8_t (&pref_bishop_w)[64] = pref_live[14];
int8_t (&pref_bishop_b)[64] = pref_live[15];
int8_t (&pref_rook_w_open)[64] = pref_live[16];
int8_t (&pref_rook_b_open)[64] = pref_live[17];
int8_t (&pref_rook_w_mid)[64] = pref_live[18];
int8_t (&pref_rook_b_mid)[64] = pref_live[19];
int8_t (&pref_rook_w_end)[64] = pref_live[20];
int8_t (&pref_rook_b_end)[64] = pref_live[21];
int8_t (&pref_queen_w_open)[64] = pref_live[22];
int8_t (&pref_queen_b_open)[64] = pref_live[23];
int8_t (&pref_queen_w)[64] = pref_live[24];
int8_t (&pref_queen_b)[64] = pref_live[25];

#undef PREF_STARTUP_MASKS
#undef PM_MASK
#undef PM_R
#undef PM_B

int8_t* const pref_masks[PREF_MASKS] = {
    pref_live[0],  pref_live[1],  pref_live[2],  pref_live[3],  pref_live[4],  pref_live[5],
    pref_live[6],  pref_live[7],  pref_live[8],  pref_live[9],  pref_live[10], pref_live[11],
    pref_live[12], pref_live[13], pref_live[14], pref_live[15], pref_live[16], pref_live[17],
    pref_live[18], pref_live[19], pref_live[20], pref_live[21], pref_live[22], pref_live[23],
    pref_live[24], pref_live[25],
};

void restore_pref_masks() {
    static_assert(sizeof pref_live == sizeof pref_backup, "live masks and backups");
    // A size the compiler cannot see makes this a call of the library's
    // copy, which moves the 1664 bytes in wide vectors; the inline string
    // instruction it picks for a known size took about twice as long, and
    // this runs on every quiet generation.
    size_t size = sizeof pref_live;
    asm("" : "+r"(size));
    std::memcpy(pref_live, pref_backup, size);
}

namespace {

// Index in pref_masks of the mask for a piece class (knight..queen), side
// and game phase.
enum pref_index {
    PI_PAWN_W_OPEN, PI_PAWN_B_OPEN, PI_PAWN_W_MID_KEH, PI_PAWN_W_MID_KAD,
    PI_PAWN_B_MID_KEH, PI_PAWN_B_MID_KAD, PI_PAWN_W_END, PI_PAWN_B_END,
    PI_KNIGHT_W_OPEN, PI_KNIGHT_B_OPEN, PI_KNIGHT_W, PI_KNIGHT_B,
    PI_BISHOP_W_OPEN, PI_BISHOP_B_OPEN, PI_BISHOP_W, PI_BISHOP_B,
    PI_ROOK_W_OPEN, PI_ROOK_B_OPEN, PI_ROOK_W_MID, PI_ROOK_B_MID, PI_ROOK_W_END, PI_ROOK_B_END,
    PI_QUEEN_W_OPEN, PI_QUEEN_B_OPEN, PI_QUEEN_W, PI_QUEEN_B,
};
static_assert(PI_QUEEN_B + 1 == PREF_MASKS, "one index per mask");

int piece_mask_index(int cls, int side, uint32_t flags) {
    const int black = side == BLK ? 1 : 0;
    const bool end = (flags & F_endgame) != 0;
    const bool opening = !end && !(flags & F_middlegame);
    switch (cls) {
        case KNIGHT: return (opening ? PI_KNIGHT_W_OPEN : PI_KNIGHT_W) + black;
        case BISHOP: return (opening ? PI_BISHOP_W_OPEN : PI_BISHOP_W) + black;
        case ROOK:
            if (end) return PI_ROOK_W_END + black;
            return (opening ? PI_ROOK_W_OPEN : PI_ROOK_W_MID) + black;
        default: return (opening ? PI_QUEEN_W_OPEN : PI_QUEEN_W) + black;
    }
}

// The pawn masks come in pairs by side but for the middlegame, where the
// king's wing decides.
int pawn_mask_index(int side, uint32_t flags, int king_sq) {
    const bool black = side == BLK;
    if (flags & F_endgame) return black ? PI_PAWN_B_END : PI_PAWN_W_END;
    if (flags & F_middlegame) {
        if (sq_file(king_sq) >= 4) return black ? PI_PAWN_B_MID_KEH : PI_PAWN_W_MID_KEH;
        return black ? PI_PAWN_B_MID_KAD : PI_PAWN_W_MID_KAD;
    }
    return black ? PI_PAWN_B_OPEN : PI_PAWN_W_OPEN;
}

}  // namespace

int8_t* pref_piece_mask(int cls, int side, uint32_t flags) {
    return pref_masks[piece_mask_index(cls, side, flags)];
}

int8_t* pref_pawn_mask(int side, uint32_t flags, int king_sq) {
    return pref_masks[pawn_mask_index(side, flags, king_sq)];
}

uint64_t pref_piece_squares(int cls, int side, uint32_t flags) {
    return pref_startup[piece_mask_index(cls, side, flags)];
}

uint64_t pref_pawn_squares(int side, uint32_t flags, int king_sq) {
    return pref_startup[pawn_mask_index(side, flags, king_sq)];
}
