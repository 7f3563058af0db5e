#include "eval/king_safety.h"

#include <cstdint>

#include "board/position.h"
#include "board/tables.h"
#include "eval/eval_tables.h"
#include "eval/pawn_hash.h"

namespace {

// A side's castling flags; its squares are White's named squares, turned
// over for Black (square ^ 56: b2 becomes b7).
struct side_flags {
    uint32_t castled;
    uint32_t king_moved;
    uint32_t a_rook_moved;
    uint32_t h_rook_moved;
    int turn;
};
constexpr side_flags sides[2] = {
    {W_00 | W_000, F_Ke1, F_Wa1, F_Wh1, 0},
    {B_00 | B_000, F_Ke8, F_Wa8, F_Wh8, 56},
};

constexpr int square(char file, int rank) { return (8 - rank) * 8 + (file - 'a'); }

// The bit of a named White square, for `side`. The helpers below are
// templates over the side, so that these bits fold into constants.
constexpr uint64_t bit(int sq) { return 1ull << sq; }
template <int side> constexpr uint64_t at(int white_sq) { return bit(white_sq ^ sides[side].turn); }

constexpr uint64_t FILE_A = 0x0101010101010101ull;
inline bool file_has_no_pawn(int f) { return !((pos.brdP[WHT] | pos.brdP[BLK]) & (FILE_A << f)); }

// Castling still possible, and the rights lost inside the search.
constexpr int CAN_CASTLE = 24;
constexpr int LOST_RIGHTS_ROOT_SIDE = 40;
constexpr int LOST_RIGHTS_OTHER_SIDE = 20;
// A pawn on d2 (e2) with a man in front of it; undeveloped minor pieces
// once the queen has left home.
constexpr int BLOCKED_CENTRE_PAWN = 12;
constexpr int UNDEVELOPED_MINOR = 6;
// White's d4 and c2 pawns with a minor piece on c3 in front of c2.
constexpr int CLOSED_C_PAWN = 6;

// The d2 or e2 pawn of `side` has any man in front of it.
template <int side> bool centre_pawn_blocked() {
    const uint64_t pawns = pos.brdP[side];
    return ((pawns & at<side>(square('d', 2))) && (pos.brd & at<side>(square('d', 3)))) ||
           ((pawns & at<side>(square('e', 2))) && (pos.brd & at<side>(square('e', 3))));
}

// Knights on b1 and g1, bishops on c1 and f1 of `side`: two squares each,
// counted by their bits.
inline int two_squares(uint64_t men, uint64_t a, uint64_t b) { return ((men & a) != 0) + ((men & b) != 0); }
template <int side> int minors_at_home() {
    return two_squares(pos.brdS[side], at<side>(square('b', 1)), at<side>(square('g', 1))) +
           two_squares(pos.brdG[side], at<side>(square('c', 1)), at<side>(square('f', 1)));
}

// The castling rights of an uncastled side added to its development value
// R, in White's view.
template <int side> int castling_rights(int R) {
    const side_flags& f = sides[side];
    const int against = side == WHT ? -1 : 1;  // a cost to `side` in White's view
    const uint32_t now = pos.flags;
    const uint32_t root = pos.undo_stack[1].flags;
    const uint32_t rooks = f.a_rook_moved | f.h_rook_moved;

    // One rook gone: castling is left only toward the other rook, and that
    // wing weighs when its shelter is the worse one.
    if (!(root & f.castled) && !(now & f.king_moved) && (now & rooks) != 0 && (now & rooks) != rooks) {
        const pht_entry e = pht_read(pos.pht_slot);
        const int wing = (now & f.h_rook_moved) ? QUEEN_SIDE : KING_SIDE;
        const int a = e.shelter[side][wing];
        const int b = e.shelter[side][wing == QUEEN_SIDE ? KING_SIDE : QUEEN_SIDE];
        const int16_t* curve = side == WHT ? king_danger_w : king_danger_b;
        if (b < a) R += against * curve[2 * (a - b)];
    }

    if (root & f.king_moved) return R;
    if ((root & rooks) == rooks) return R;
    if (!(now & f.king_moved) && (now & rooks) != rooks) return R + against * CAN_CASTLE;
    // The rights were lost inside the search.
    const int q = pos.brdH[side ^ 1] ? 2 : 1;
    if (pos.root_stm == BLK) return side == WHT ? eval_castling_white(R, q) : eval_castling_black(R, q);
    return R + against * ((side == WHT ? LOST_RIGHTS_ROOT_SIDE : LOST_RIGHTS_OTHER_SIDE) * q + CAN_CASTLE);
}

// No pawn on the file f (4 points) and on each neighbour (2 points).
int open_files_around(int f) {
    return (file_has_no_pawn(f - 1) ? 2 : 0) + (file_has_no_pawn(f) ? 4 : 0) + (file_has_no_pawn(f + 1) ? 2 : 0);
}

// No own pawn on `pawn_sq` and an enemy bishop or pawn on `lever_sq`, with
// the enemy queen on the board (White's squares, turned over for Black).
template <int side> bool wing_prised_open(int pawn_sq, int lever_sq) {
    constexpr int enemy = side ^ 1;
    return !(pos.brdP[side] & at<side>(pawn_sq)) && ((pos.brdG[enemy] | pos.brdP[enemy]) & at<side>(lever_sq)) &&
           pos.brdH[enemy] != 0;
}

// The danger index of the king of `side` (left in eval_kings) and its share
// of the king table in the side's own view; e is the pawn-hash entry.
template <int side> int king_danger(const pht_entry& e, int* share) {
    const side_flags& f = sides[side];
    constexpr int enemy = side ^ 1;
    const int k = pos.ksq[side];
    const int file = sq_file(k);
    const uint32_t now = pos.flags;
    const uint32_t rooks = f.a_rook_moved | f.h_rook_moved;
    const int z = side == WHT ? king_zone_table_w[k] : king_zone_table[k];
    int d = z;

    if (!(now & f.castled) && !(now & f.king_moved) && (now & rooks) != rooks) {
        if ((now & rooks) == f.h_rook_moved) d += e.shelter[side][QUEEN_SIDE];
        if ((now & rooks) == f.a_rook_moved) d += e.shelter[side][KING_SIDE];
        d += open_files_around(4);
    } else if (file <= 3) {
        if (file == 0) pos.eval_kings.king_sq[side] = k + 1;
        d += e.shelter[side][QUEEN_SIDE];
        if (wing_prised_open<side>(square('b', 2), square('c', 3))) d += 3;
        if (file == 3) d += open_files_around(3);
    } else {
        if (file == 7) pos.eval_kings.king_sq[side] = k - 1;
        d += e.shelter[side][KING_SIDE];
        if (wing_prised_open<side>(square('g', 2), square('f', 3))) d += 3;
        if (file == 4) d += open_files_around(4);
    }

    // Less material, less danger; the king table counts as the attackers
    // thin out. At exactly 6000 without an enemy queen White's king counts
    // as in the lighter case and Black's does not.
    const int t = pos.pcmat_w + pos.pcmat_b;
    const int enemy_pieces = side == WHT ? pos.pcmat_b : pos.pcmat_w;
    const int pst = side == WHT ? king_pst_w[k] : king_pst_b[k];
    const int z1 = z < 1 ? z : 1;
    const int z3 = z < 3 ? z : 3;
    *share = 0;
    if (pos.brdH[enemy] == 0) {
        if (side == WHT ? t <= 6000 : t < 6000) {
            d = (d - z1) / 2;
            *share = pst / 8;
        } else {
            d = d / 2;
        }
    } else if (t < 3601) {
        d = d - z3 > 0 ? d - z3 : 0;
        *share = pst / 4;
    } else if (enemy_pieces < 3301) {
        d = 3 * (d - z1 > 0 ? d - z1 : 0) / 4;
        *share = pst / 8;
    }
    pos.eval_kings.danger[side] = d;
    return d;
}

}  // namespace

int eval_castling_white(int R, int q) {
    return R - LOST_RIGHTS_OTHER_SIDE * q - CAN_CASTLE;
}

int eval_castling_black(int R, int q) {
    return R + LOST_RIGHTS_ROOT_SIDE * q + CAN_CASTLE;
}

int eval_development_white() {
    if (pos.flags & sides[WHT].castled) return 0;
    const uint64_t pawns = pos.brdP[WHT];
    int R = 0;
    if (!(pawns & bit(square('e', 4))) && (pawns & bit(square('d', 4))) && (pawns & bit(square('c', 2))) &&
        ((pos.brdS[WHT] | pos.brdG[WHT]) & bit(square('c', 3))))
        R = -CLOSED_C_PAWN;
    if (centre_pawn_blocked<WHT>()) R -= BLOCKED_CENTRE_PAWN;
    if (!(pos.brdH[WHT] & bit(square('d', 1)))) R -= UNDEVELOPED_MINOR * minors_at_home<WHT>();
    return castling_rights<WHT>(R);
}

int eval_development_black() {
    if (pos.flags & sides[BLK].castled) return 0;
    int R = centre_pawn_blocked<BLK>() ? BLOCKED_CENTRE_PAWN : 0;
    if (!(pos.brdH[BLK] & bit(square('d', 8)))) R += UNDEVELOPED_MINOR * minors_at_home<BLK>();
    return castling_rights<BLK>(R);
}

int eval_king_safety() {
    const pht_entry e = pht_read(pos.pht_slot);
    int share_w = 0;
    int share_b = 0;
    const int dw = king_danger<WHT>(e, &share_w);
    const int db = king_danger<BLK>(e, &share_b);
    return king_danger_b[db] - king_danger_w[dw] + share_w - share_b;
}
