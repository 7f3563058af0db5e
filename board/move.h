#pragma once
// The move word, the move kinds and the per-kind tables.
//
// A move is one 32-bit word; its low six bits (the kind) alone decide which
// piece moves, what it captures, what it promotes to and any special handling,
// so nothing that makes, tests or scores a move has to look at the board to
// learn what the move does.

#include <cstdint>

// ---- Move word layout ------------------------------------------------------
constexpr uint32_t MV_KIND = 0x3F;            // bits 0-5: move kind
constexpr uint32_t MV_FROM = 0xFC0;           // bits 6-11: from-square
constexpr uint32_t MV_TO = 0x3F000;           // bits 12-17: to-square
constexpr uint32_t MV_BLACK = 0x40000;        // bit 18: Black moves
constexpr uint32_t MV_CAPT = 0x80000;         // bit 19: capture (or generated promotion)
constexpr uint32_t MV_BAD = 0x100000;         // bit 20: ordering: losing
constexpr uint32_t MV_DOUBT = 0x200000;       // bit 21: ordering: doubtful
constexpr uint32_t MV_GOOD = 0x400000;        // bit 22: ordering: sound
constexpr uint32_t MV_CHECK = 0x800000;       // bit 23: gives direct check
constexpr uint32_t MV_SCORE = 0xFF000000u;    // bits 24-31: ordering score
constexpr uint32_t MV_IDENT = 0x7FFFF;        // bits 0-18: identity of a move

constexpr int MV_FROM_SHIFT = 6;
constexpr int MV_TO_SHIFT = 12;
constexpr int MV_SCORE_SHIFT = 24;

inline uint32_t mv_kind(uint32_t m) { return m & MV_KIND; }
inline uint32_t mv_from(uint32_t m) { return (m >> MV_FROM_SHIFT) & 63; }
inline uint32_t mv_to(uint32_t m) { return (m >> MV_TO_SHIFT) & 63; }
inline uint32_t mv_score(uint32_t m) { return m >> MV_SCORE_SHIFT; }
// Two words name the same move when kind, squares and colour agree; the
// capture bit, ordering bits and score are not part of a move's identity.
inline bool same_move(uint32_t a, uint32_t b) { return ((a ^ b) & MV_IDENT) == 0; }
// Kind and squares of a move word: its identity but for the colour bit.
inline uint32_t move_word(uint32_t kind, int from, int to) {
    return kind | (static_cast<uint32_t>(from) << MV_FROM_SHIFT) |
           (static_cast<uint32_t>(to) << MV_TO_SHIFT);
}
// Colour bit of a side's moves (White 0, Black 1): 0 or MV_BLACK.
inline uint32_t side_bit_of(int side) { return side ? MV_BLACK : 0u; }
// The low eight bits of score in the score byte.
inline uint32_t score_bits(int score) {
    return static_cast<uint32_t>(score & 0xFF) << MV_SCORE_SHIFT;
}
// Builds the identity part of a move word (no ordering bits).
inline uint32_t make_move_word(uint32_t kind, uint32_t from, uint32_t to, int side) {
    return move_word(kind, static_cast<int>(from), static_cast<int>(to)) | side_bit_of(side);
}

// ---- Move kinds --------------------------------------------------------------
// Numbering by group (class numbers: P 0, S 1, G 2, W 3, H 4, K 5):
//   pawn captures      1 + (4 - victim)
//   en passant         6
//   capture-promotions 7 + 4 * (4 - victim) + (4 - promotion)
//   piece captures     23 + 5 * (mover - 1) + (4 - victim)   (S, G, W, H, K)
//   castling           48 king side, 49 queen side
//   promotions         50 + (4 - promotion)
//   pawn push          54
//   quiet piece moves  54 + mover
//   null move          60
// 61-63 only end a principal-variation row; they are never made.
enum move_kind_t : uint32_t {
    MK_NONE = 0,
    MK_PxH = 1, MK_PxW, MK_PxG, MK_PxS, MK_PxP,
    MK_EP = 6, MK_PxP_ep = 6,
    MK_PHxH = 7, MK_PWxH, MK_PGxH, MK_PSxH,
    MK_PHxW = 11, MK_PWxW, MK_PGxW, MK_PSxW,
    MK_PHxG = 15, MK_PWxG, MK_PGxG, MK_PSxG,
    MK_PHxS = 19, MK_PWxS, MK_PGxS, MK_PSxS,
    MK_SxH = 23, MK_SxW, MK_SxG, MK_SxS, MK_SxP,
    MK_GxH = 28, MK_GxW, MK_GxG, MK_GxS, MK_GxP,
    MK_WxH = 33, MK_WxW, MK_WxG, MK_WxS, MK_WxP,
    MK_HxH = 38, MK_HxW, MK_HxG, MK_HxS, MK_HxP,
    MK_KxH = 43, MK_KxW, MK_KxG, MK_KxS, MK_KxP,
    MK_OO = 48,
    MK_OOO = 49,
    MK_PH = 50, MK_PW, MK_PG, MK_PS,
    MK_PUSH = 54, MK_P = 54,
    MK_S = 55, MK_G, MK_W, MK_H, MK_K,
    MK_NULL = 60,
    PV_HT = 61,    // line ended in a hash cutoff after the hash move
    PV_NM = 62,    // line ended in a null-move cutoff
    PV_DRAW = 63,  // line ended in a rule draw
};
constexpr int NUM_KINDS = 64;

// The only four castling words the generators emit (MV_GOOD, score 42 for the
// king side, 37 for the queen side; no squares: they follow from the kind).
constexpr uint32_t MV_W_OO = 0x2A400030;
constexpr uint32_t MV_B_OO = 0x2A440030;
constexpr uint32_t MV_W_OOO = 0x25400031;
constexpr uint32_t MV_B_OOO = 0x25440031;
// Null move as the pickers make it, by side to move.
constexpr uint32_t MV_NULL_W = 0x3C;
constexpr uint32_t MV_NULL_B = 0x4003C;
inline uint32_t null_move_of(int side) { return side ? MV_NULL_B : MV_NULL_W; }

// ---- Per-kind tables (constant data, indexed by the whole 0..63 range) -----
constexpr uint8_t NO_CLASS = 255;
extern const uint8_t kind_class[NUM_KINDS];   // moving class; 255 for 0, 60-63
extern const uint8_t victim_class[NUM_KINDS]; // captured class; 255 if none

// kind_flags bits
constexpr uint8_t KF_NULL = 1;
constexpr uint8_t KF_QUIET = 2;
constexpr uint8_t KF_CAPT = 4;      // plain capture (1-5, 23-47)
constexpr uint8_t KF_PSPECIAL = 8;  // pawn capture needing a special test (6, 7-22)
constexpr uint8_t KF_PROMO = 16;
constexpr uint8_t KF_EP = 32;
constexpr uint8_t KF_CASTLE = 64;
extern const uint8_t kind_flags[NUM_KINDS];

// legal_class values
constexpr uint8_t LC_ORDINARY = 0;
constexpr uint8_t LC_EP = 1;
constexpr uint8_t LC_KING = 2;
constexpr uint8_t LC_CASTLE = 3;
constexpr uint8_t LC_NULL = 4;
extern const uint8_t legal_class[NUM_KINDS];

extern const int32_t kind_gain[NUM_KINDS];      // material won, search units
extern const uint8_t kind_needs_see[NUM_KINDS]; // piece takes lower-valued piece

// ---- Kind look-ups by class (for the generators) ---------------------------
extern const uint8_t cap_kind[6][6];       // [attacker][victim]; 0 = none
extern const uint8_t promocap_kind[6][6];  // [victim][promotion]; 0 = none
extern const uint8_t promo_kind[5];        // [promotion]; 0 for a pawn
extern const uint8_t quiet_kind[6];        // [class]

// ---- Dispatch ----------------------------------------------------------------
// make_tab[k](word) makes a move of kind k in pos; unmake_tab[k]() takes back
// the last move made, which must be of kind k. Both always return 0.
typedef int32_t (*make_fn)(uint32_t move);
typedef int32_t (*unmake_fn)();
extern make_fn make_tab[NUM_KINDS];
extern unmake_fn unmake_tab[NUM_KINDS];

// The routines of the kinds that are never made (0, 61-63): they abort in
// debug builds and do nothing in release builds.
int32_t make_invalid(uint32_t move);
int32_t unmake_invalid();

// Points every entry of both tables at those routines. The make/unmake module
// then stores its 60 routine pairs into entries 1..60 with its own
// initialiser, which init_tables calls right after this one.
void init_move_tables();
