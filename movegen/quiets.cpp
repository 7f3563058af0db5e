#include "movegen/quiets.h"

#include <cstring>

#include "board/bitops.h"
#include "board/move.h"
#include "board/position.h"
#include "board/tables.h"
#include "movegen/attacks.h"
#include "movegen/captures.h"
#include "movegen/history_bank.h"
#include "movegen/move_sort.h"
#include "movegen/see.h"

// ------------------------------------------------------------ preference masks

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

constexpr uint64_t FILE_A_BITS = 0x0101010101010101ull;
constexpr uint64_t FILE_H_BITS = 0x8080808080808080ull;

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
    std::memcpy(pref_live, pref_backup, sizeof pref_live);
}

const int8_t pref_weight[6] = {2, 6, 6, 10, 16, 16};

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

namespace {

constexpr uint64_t bit_of(int sq) { return 1ull << sq; }

// What castling asks of each side: the flags that rule it out, and per wing
// the rook's flag and corner, the squares that must be empty, and those the
// king crosses or reaches, which must not be attacked.
struct castle_rules {
    uint32_t king_moved_or_castled;
    uint32_t k_rook_moved, q_rook_moved;
    uint64_t k_rook, q_rook;
    uint64_t k_empty, q_empty;
    uint64_t k_safe, q_safe;
    uint32_t oo, ooo;
};

constexpr castle_rules castling_by_side[2] = {
    {F_Ke1 | W_00 | W_000, F_Wh1, F_Wa1, bit_of(SQ_H1), bit_of(SQ_A1),
     bit_of(SQ_F1) | bit_of(SQ_G1), bit_of(SQ_B1) | bit_of(SQ_C1) | bit_of(SQ_D1),
     bit_of(SQ_F1) | bit_of(SQ_G1), bit_of(SQ_C1) | bit_of(SQ_D1), MV_W_OO, MV_W_OOO},
    {F_Ke8 | B_00 | B_000, F_Wh8, F_Wa8, bit_of(SQ_H8), bit_of(SQ_A8),
     bit_of(SQ_F8) | bit_of(SQ_G8), bit_of(SQ_B8) | bit_of(SQ_C8) | bit_of(SQ_D8),
     bit_of(SQ_F8) | bit_of(SQ_G8), bit_of(SQ_C8) | bit_of(SQ_D8), MV_B_OO, MV_B_OOO},
};

// The side's open castling words, king side first; returns how many.
int castling_words(int side, uint32_t flags, uint64_t enemy_attacks, uint32_t words[2]) {
    const castle_rules& c = castling_by_side[side];
    if (flags & c.king_moved_or_castled) return 0;
    const uint64_t rooks = pos.brdW[side];
    int n = 0;
    if (!(flags & c.k_rook_moved) && !(pos.brd & c.k_empty) && (rooks & c.k_rook) &&
        !(enemy_attacks & c.k_safe))
        words[n++] = c.oo;
    // b1 (b8) only has to be empty.
    if (!(flags & c.q_rook_moved) && !(pos.brd & c.q_empty) && (rooks & c.q_rook) &&
        !(enemy_attacks & c.q_safe))
        words[n++] = c.ooo;
    return n;
}

}  // namespace

void add_castling(movlist_t* list, int side, uint32_t flags, uint64_t enemy_attacks,
                  uint32_t key) {
    uint32_t words[2];
    const int n = castling_words(side, flags, enemy_attacks, words);
    for (int i = 0; i < n; ++i) append_move(list->NCP, list->ncp_cnt, words[i], key);
}

// ------------------------------------------------------------- pawn pushes

namespace {

// One row of the push table: mask entry of the to-square, number of enemy
// pawns attacking it (2 = two or more), the condition on Pd (own pawn cover),
// Ea (enemy piece attack), Od (own piece cover) and Xr (own rook or queen
// behind the pawn), and the outcome, which for some rows depends on Xr.
struct push_row {
    int8_t m;
    int8_t n;
    bool (*cond)(bool pd, bool ea, bool od, bool xr);
    push_outcome with_xr;
    push_outcome without_xr;
};

constexpr push_outcome GOOD(int s) { return {MV_GOOD, static_cast<int8_t>(s)}; }
constexpr push_outcome DOUBT(int s) { return {MV_DOUBT, static_cast<int8_t>(s)}; }
constexpr push_outcome BAD(int s) { return {MV_BAD, static_cast<int8_t>(s)}; }

// The first row that matches decides.
constexpr push_row push_table[20] = {
    {0, 0, [](bool pd, bool ea, bool, bool) { return pd || !ea; }, GOOD(-3), GOOD(-3)},
    {0, 0, [](bool, bool ea, bool od, bool) { return ea && od; }, DOUBT(-4), DOUBT(-4)},
    {0, 0, [](bool, bool ea, bool od, bool xr) { return ea && !od && xr; }, DOUBT(-4), DOUBT(-4)},
    {0, 0, [](bool, bool ea, bool od, bool xr) { return ea && !od && !xr; }, BAD(-7), BAD(-7)},
    {0, 1, [](bool pd, bool, bool od, bool) { return !pd && od; }, DOUBT(-4), DOUBT(-4)},
    {0, 1, [](bool pd, bool, bool od, bool) { return !pd && !od; }, DOUBT(-4), BAD(-7)},
    {0, 1, [](bool pd, bool, bool od, bool) { return pd && od; }, DOUBT(-3), DOUBT(-3)},
    {0, 1, [](bool pd, bool, bool od, bool) { return pd && !od; }, DOUBT(-4), DOUBT(-4)},
    {0, 2, [](bool pd, bool, bool, bool) { return pd; }, DOUBT(-7), DOUBT(-7)},
    {0, 2, [](bool pd, bool, bool, bool) { return !pd; }, BAD(-20), BAD(-20)},
    {1, 0, [](bool pd, bool, bool, bool) { return pd; }, GOOD(15), GOOD(15)},
    {1, 0, [](bool pd, bool ea, bool, bool) { return !pd && !ea; }, GOOD(3), GOOD(3)},
    {1, 0, [](bool pd, bool ea, bool od, bool) { return !pd && ea && od; }, DOUBT(-3), DOUBT(-3)},
    {1, 0, [](bool pd, bool ea, bool od, bool) { return !pd && ea && !od; }, DOUBT(-3), BAD(-4)},
    {1, 1, [](bool pd, bool, bool od, bool) { return pd && od; }, DOUBT(3), DOUBT(3)},
    {1, 1, [](bool pd, bool, bool od, bool) { return pd && !od; }, DOUBT(-3), DOUBT(-3)},
    {1, 1, [](bool pd, bool, bool od, bool) { return !pd && od; }, DOUBT(-3), DOUBT(-3)},
    {1, 1, [](bool pd, bool, bool od, bool) { return !pd && !od; }, DOUBT(-3), BAD(-4)},
    {1, 2, [](bool pd, bool, bool, bool) { return pd; }, DOUBT(-4), DOUBT(-4)},
    {1, 2, [](bool pd, bool, bool, bool) { return !pd; }, BAD(-7), BAD(-7)},
};

// The table resolved for every combination (the index of push_lut).
constexpr push_lut resolve_push_table() {
    push_lut lut{};
    for (int i = 0; i < 96; ++i) {
        const int m = i / 48, n = (i / 16) % 3;
        const bool pd = i & 8, ea = i & 4, od = i & 2, xr = i & 1;
        for (const push_row& r : push_table) {
            if (r.m == m && r.n == n && r.cond(pd, ea, od, xr)) {
                lut.e[i] = xr ? r.with_xr : r.without_xr;
                break;
            }
        }
    }
    return lut;
}

constexpr push_lut push_resolved = resolve_push_table();

constexpr bool push_table_complete() {
    for (const push_outcome& o : push_resolved.e)
        if (o.bit == 0) return false;
    return true;
}
static_assert(push_table_complete(), "every pawn push must match a row");

}  // namespace

const push_lut pawn_push_lut = push_resolved;

namespace {

inline int bit_at(uint64_t b, int sq) { return static_cast<int>((b >> sq) & 1); }

// The quiet moves as they are generated, with a count per score byte, so
// that one stable counting pass puts them in sort_by_key's order: score byte
// descending, then key descending, ties in generation order. Every quiet
// score byte lies below 128 (seven bits; castling 42 and 37).
class quiet_collector {
public:
    quiet_collector() {
        std::memset(count_, 0, sizeof count_);
    }

    // Appends like append_move on an empty list of NCP's capacity.
    void add(uint32_t mv, uint32_t key) {
        if (n_ >= NCP_CAP) return;
        const uint32_t sc = mv >> MV_SCORE_SHIFT;
        e_[n_].mv = mv;
        e_[n_].key = key;
        ++n_;
        ++count_[sc];
        seen_[sc >> 6] |= 1ull << (sc & 63);
        key_or_ |= key;
        key_and_ &= key;
    }

    // Appends the moves to the ply's quiet list in generation order.
    void append_to(movlist_t& ml) const {
        for (int i = 0; i < n_; ++i) append_move(ml.NCP, ml.ncp_cnt, e_[i].mv, e_[i].key);
    }

    // Writes the moves to `list` in order and returns their number.
    int finish(movent* list) {
        // First slot of each score, the highest score first.
        uint16_t start[128];
        int at = 0;
        for (int half = 1; half >= 0; --half) {
            for (uint64_t b = seen_[half]; b; b &= ~(1ull << highest_sq(b))) {
                const int sc = 64 * half + highest_sq(b);
                start[sc] = static_cast<uint16_t>(at);
                at += count_[sc];
            }
        }
        for (int i = 0; i < n_; ++i) list[start[e_[i].mv >> MV_SCORE_SHIFT]++] = e_[i];
        // Within each run of one score, the keys descending; the insertion
        // moves only entries whose key is greater, so ties keep their order.
        if (key_or_ != key_and_) {
            int run = 0;
            for (int i = 1; i < n_; ++i) {
                const movent e = list[i];
                if ((e.mv ^ list[i - 1].mv) >> MV_SCORE_SHIFT) {
                    run = i;
                    continue;
                }
                int j = i;
                while (j > run && list[j - 1].key < e.key) {
                    list[j] = list[j - 1];
                    --j;
                }
                list[j] = e;
            }
        }
        return n_;
    }

private:
    movent e_[NCP_CAP];
    int n_ = 0;
    uint16_t count_[128];
    uint64_t seen_[2] = {0, 0};
    uint32_t key_or_ = 0;
    uint32_t key_and_ = ~0u;
};

}  // namespace

void gen_quiets() {
    restore_pref_masks();

    const int s = pos.stm;
    const int o = s ^ 1;
    const int ply = pos.ply;
    const btbat_t& bt = pos.btbat[ply];
    movlist_t& ml = pos.movlist[ply];
    const uint32_t side_bit = side_bit_of(s);
    const uint32_t* hist = history_bank(s, ply);
    const uint32_t flags = pos.flags;
    const uint64_t empty = ~pos.brd;

    // Check squares around the enemy king, for the threat answers below;
    // filled when the first move asks for them.
    trgtk_t enemy_king{};

    const uint64_t o_all = bt.atkAll[o];
    const uint64_t s_all = bt.atkAll[s];
    const uint64_t o_pawn = bt.atkP[o];
    const uint64_t o_minor = bt.atkSall[o] | bt.atkGall[o];
    const uint64_t o_rook = bt.atkWall[o];
    const uint64_t own_knights = pos.brdS[s], own_bishops = pos.brdG[s];
    const uint64_t own_rooks = pos.brdW[s], own_queens = pos.brdH[s];

    // Threat against the own pieces: value V and the threatened square Q.
    int threat = 0;
    int threat_sq = 65;
    {
        uint64_t hit;
        if ((hit = own_queens & o_all & ~s_all)) {
            threat = 1800;
        } else if ((hit = own_queens & (o_pawn | o_minor | o_rook))) {
            if (clear_lowest(hit) || (hit & o_pawn)) threat = 1600;
            else if (hit & o_minor) threat = 1200;
            else threat = 900;
        } else if ((hit = own_rooks & o_all & ~s_all)) {
            threat = 900;
        } else if ((hit = own_rooks & o_pawn)) {
            threat = 700;
        } else if ((hit = (own_knights | own_bishops) & o_all & ~s_all)) {
            threat = 600;
        } else if ((hit = own_knights & o_pawn)) {
            threat = 400;
        } else if ((hit = own_bishops & o_pawn)) {
            threat = 400;
        } else if ((hit = own_rooks & o_minor)) {
            threat = 300;
        }
        if (threat) threat_sq = lowest_sq(hit);
    }

    const int phase = (flags & F_endgame) ? 2 : (flags & F_middlegame) ? 1 : 0;

    quiet_collector q;
    auto add = [&q](uint32_t mv, uint32_t key) { q.add(mv, key); };

    {
        uint32_t castling[2];
        const int n = castling_words(s, flags, o_all, castling);
        for (int i = 0; i < n; ++i) add(castling[i], hist[0]);
    }

    // Knights, bishops, rooks, queens. The masks are read as their start-up
    // contents, which is what the restore above has just put back.
    const uint64_t s_pawn_king = bt.atkP[s] | bt.atkK[s];
    const uint64_t s_line_movers = bt.atkWall[s] | bt.atkHall[s];  // own rook/queen attacks
    const uint64_t s_diag_movers = bt.atkGall[s] | bt.atkHall[s];  // own bishop/queen attacks
    const uint64_t o_rooks_queens = pos.brdW[o] | pos.brdH[o];
    for (int cls = KNIGHT; cls <= QUEEN; ++cls) {
        const class_list cl = class_list_of(bt, s, cls);
        if (cl.count == 0) continue;
        uint64_t other_defenders;  // own pieces outside the mover's class
        uint64_t lower_attacked;   // A: the mover stands attacked by a lower piece
        int pen;
        switch (cls) {
            case KNIGHT:
                pen = 6;
                other_defenders = bt.atkGall[s] | bt.atkWall[s] | bt.atkHall[s];
                lower_attacked = o_pawn;
                break;
            case BISHOP:
                pen = 6;
                other_defenders = bt.atkSall[s] | bt.atkWall[s] | bt.atkHall[s];
                lower_attacked = o_pawn;
                break;
            case ROOK:
                pen = 4;
                other_defenders = bt.atkSall[s] | bt.atkGall[s] | bt.atkHall[s];
                lower_attacked = o_pawn | o_minor;
                break;
            default:
                pen = 4;
                other_defenders = bt.atkSall[s] | bt.atkGall[s] | bt.atkWall[s];
                lower_attacked = o_pawn | o_minor | o_rook;
                break;
        }
        const int count = cl.count > MAX_CLASS_PIECES ? MAX_CLASS_PIECES : cl.count;
        other_defenders |= s_pawn_king;
        const int ov = order_value[cls];
        const int half = (16 - pref_weight[cls]) / 2;
        const int quarter = (16 - pref_weight[cls]) / 4;
        const uint64_t m = pref_startup[piece_mask_index(cls, s, flags)];
        const uint32_t kind = quiet_kind[cls];
        // Score bytes of the moves to safe squares when nothing is threatened.
        const uint32_t safe_pref = MV_GOOD | quiet_score_byte(half);
        const uint32_t safe_plain = MV_GOOD | quiet_score_byte(-half);

        for (int i = count - 1; i >= 0; --i) {
            const int from = cl.fld[i];
            const int a_adj = bit_at(lower_attacked, from) ? ov / 2 : 0;
            // X: the piece already attacks something big from where it stands.
            uint64_t x_targets;
            switch (cls) {
                case KNIGHT: x_targets = knight_atk[from] & o_rooks_queens; break;
                case BISHOP: x_targets = cl.atk[i] & o_rooks_queens; break;
                case ROOK: x_targets = cl.atk[i] & pos.brdH[o]; break;
                default: x_targets = cl.atk[i] & pos.brdH[o] & ~o_all; break;
            }
            const uint32_t from_word = move_word(kind, from, 0) | side_bit;
            // Safe moves of an unthreatened side, or of the threatened piece.
            const bool free_to_move = threat == 0 || from == threat_sq;
            for (uint64_t b = cl.atk[i] & empty; b; b = clear_lowest(b)) {
                const int to = lowest_sq(b);
                const uint32_t w = from_word | (static_cast<uint32_t>(to) << MV_TO_SHIFT);
                if (!bit_at(o_all, to)) {
                    if (free_to_move)
                        add(w | (bit_at(m, to) ? safe_pref : safe_plain), hist[from + 64 * to]);
                    else
                        add(w | MV_BAD | quiet_score_byte(-ov + a_adj), hist[from + 64 * to]);
                    continue;
                }
                uint32_t bit;
                int score;
                bool exchange = bit_at(other_defenders, to) != 0;
                if (!exchange) {
                    // Undefended but for a slider of the same kind behind the
                    // mover, which follows it onto the square.
                    const uint8_t lk = line_kind[to][from];
                    const uint64_t beyond = line_beyond[to][from];
                    if (lk == LINE_RANK || lk == LINE_FILE)
                        exchange = bit_at(s_line_movers, from) && (beyond & (own_rooks | own_queens));
                    else if (lk == LINE_DIAG_L || lk == LINE_DIAG_R)
                        exchange = bit_at(s_diag_movers, from) && (beyond & (own_bishops | own_queens));
                }
                if (!exchange) {
                    bit = MV_BAD;
                    score = -pen - ov;
                } else {
                    int sx = see(w);
                    if (s == BLK) sx = -sx;
                    const int d = sx / 200;
                    if (sx < 0) {
                        bit = MV_BAD;
                        score = 4 * (d < -5 ? -5 : d);
                        if (threat) score += -pen - ov + a_adj;
                    } else if (threat == 0) {
                        bit = 0;
                        score = bit_at(m, to) ? d + quarter : d - half;
                    } else {
                        bool answers = from == threat_sq || x_targets;
                        if (!answers) {
                            fill_trgtk(&enemy_king, pos.ksq[o], o);
                            answers = gives_check(w, &enemy_king) != 0;
                        }
                        if (answers) {
                            bit = MV_GOOD;
                            score = d + 5;
                        } else {
                            bit = MV_BAD;
                            score = d - ov - pen + a_adj;
                        }
                    }
                }
                add(w | bit | quiet_score_byte(score), hist[from + 64 * to]);
            }
        }
    }

    // Pawn pushes: double steps, then single steps (not onto the last rank:
    // promotions come from gen_captures), each from the highest square down.
    // Every condition of the push table is a set of to-squares, taken bit by
    // bit; the enemy pawns attacking a square are counted through the two
    // diagonals they attack along.
    {
        const uint64_t m = pref_startup[pawn_mask_index(s, flags, pos.ksq[s])];
        const uint64_t enemy_pawns = pos.brdP[o];
        const uint64_t pawn_hit_a = s == WHT ? (enemy_pawns << 9) & ~FILE_A_BITS
                                             : (enemy_pawns >> 9) & ~FILE_H_BITS;
        const uint64_t pawn_hit_b = s == WHT ? (enemy_pawns << 7) & ~FILE_H_BITS
                                             : (enemy_pawns >> 7) & ~FILE_A_BITS;
        const uint64_t own_pawn_cover = bt.atkP[s];
        const uint64_t u_o = bt.atkK[o] | bt.atkSall[o] | bt.atkGall[o] | bt.atkWall[o] |
                             bt.atkHall[o];
        const uint64_t u_s = bt.atkK[s] | bt.atkSall[s] | bt.atkGall[s] | bt.atkWall[s] |
                             bt.atkHall[s];
        const uint64_t last_rank = promotion_rank(s);
        const uint64_t sets[2] = {bt.movP2[s], bt.movP1[s] & ~last_rank};
        const int backs[2] = {s == WHT ? 16 : -16, s == WHT ? 8 : -8};
        for (int k = 0; k < 2; ++k) {
            for (uint64_t b = sets[k]; b; b &= ~(1ull << highest_sq(b))) {
                const int to = highest_sq(b);
                const int from = to + backs[k];
                const int idx = 48 * bit_at(m, to) + 16 * (bit_at(pawn_hit_a, to) + bit_at(pawn_hit_b, to)) +
                                8 * bit_at(own_pawn_cover, to) + 4 * bit_at(u_o, to) +
                                2 * bit_at(u_s, to) + bit_at(s_line_movers, from);
                const push_outcome r = pawn_push_lut.e[idx];
                add(move_word(MK_PUSH, from, to) | side_bit | r.bit | quiet_score_byte(r.score),
                    hist[from + 64 * to]);
            }
        }
    }

    // King moves to squares the opponent does not attack.
    {
        static const int king_score[3] = {-20, -9, 5};
        const int from = pos.ksq[s];
        const uint32_t sb = quiet_score_byte(king_score[phase]);
        for (uint64_t b = bt.atkK[s] & empty & ~o_all; b; b = clear_lowest(b)) {
            const int to = lowest_sq(b);
            add(move_word(MK_K, from, to) | side_bit | MV_GOOD | sb, hist[from + 64 * to]);
        }
    }

    if (ml.ncp_cnt == 0) {
        ml.ncp_cnt = q.finish(ml.NCP);
    } else {
        // Moves already in the list take part in the order too.
        q.append_to(ml);
        sort_by_key(ml.NCP, ml.ncp_cnt);
    }
}
