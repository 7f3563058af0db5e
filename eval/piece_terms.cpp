#include "eval/piece_terms.h"

#include <cstdint>

#include "board/bitops.h"
#include "board/position.h"
#include "board/tables.h"
#include "eval/eval_tables.h"
#include "eval/pawn_hash.h"

const int tropism_knight[8] = {3, 3, 3, 2, 1, 0, 0, 0};
const int tropism_bishop[8] = {3, 3, 3, 2, 1, 0, 0, 0};
const int tropism_rook_file[8] = {4, 3, 1, 0, 0, 0, 0, 0};
const int tropism_rook[8] = {3, 3, 3, 2, 1, 0, 0, 0};
const int tropism_queen_file[8] = {5, 5, 3, 0, 0, 0, 0, 0};
const int tropism_queen[8] = {4, 4, 4, 2, 1, 0, 0, 0};

const int king_attack_weight[64] = {
    16, 16, 16, 16, 17, 17, 18, 18,  // 0..7
    19, 19, 20, 20, 21, 21, 22, 22,  // 8..15
    22, 23, 23, 24, 24, 25, 25, 26,  // 16..23
    26, 27, 27, 27, 27, 27, 27, 27,  // 24..31
    27, 27, 27, 27, 27, 27, 27, 27,  // 32..39
    27, 27, 27, 27, 27, 27, 27, 27,  // 40..47
    27, 27, 27, 27, 27, 27, 27, 27,  // 48..55
    27, 27, 27, 27, 27, 28, 28, 28,  // 56..63
};

namespace {

// ---- values (White's; Black's the same with the sign reversed) ----
constexpr int TRAPPED_BISHOP = 175;
constexpr int PAWN_SHIELD_ON_RANK_2 = 2;   // every rank-2 square beside the king holds an own pawn
constexpr int ROOK_IN_THE_CORNER = 40;     // shut in by its own king
constexpr int OUTPOST_BLOCKADE = 12;       // knight or bishop on d6/e6 before an enemy pawn
constexpr int FIANCHETTO_BEHIND_PAWN = 22; // bishop on a3 (h3) behind b2 (g2), enemy b (g) pawn
constexpr int FIANCHETTO_ROOK_PAWN = 15;   // ... and an enemy pawn on the a (h) file
constexpr int FIANCHETTO_ON_RANK_2 = 5;    // ... and an own pawn on a2 (h2)
constexpr int HEMMED_IN = 6;               // c1 (f1) bishop behind b2 (g2) and a man on d2 (e2)
constexpr int HEMMED_IN_CASTLED = 12;
constexpr int BLOCKING_CENTRE_PAWN = 18;   // bishop on d3 (e3) in front of the d2 (e2) pawn
constexpr int BLOCKED_LONG_DIAGONAL = 15;  // b2 (g2) bishop behind c3 (f3) rammed by c4 (f4)
constexpr int BISHOP_PAIR = 25;
constexpr int PAWN_ON_BISHOP_COLOUR = 2;   // endgame, single bishop
constexpr int BISHOP_AGAINST_KNIGHT = 20;  // pawns on both wings, nothing else on the board
constexpr int HOLE_BISHOP_COVERS = 7;      // king on e1, g-pawn gone from g2, bishop there
constexpr int HOLE_UNCOVERED = 10;         // ... and no bishop there; f1 bishop before castling
constexpr int OPEN_FILE = 20;
constexpr int HALF_OPEN_FILE = 5;
constexpr int ROOK_SHUT_IN_MIDDLEGAME = 14;
constexpr int ROOK_SHUT_IN = 7;
constexpr int ROOK_BEHIND_PASSER = 16;
constexpr int ROOK_ON_SEVENTH = 30;
constexpr int ROOK_ON_SEVENTH_PASSER = 50; // enemy king on its back rank, its b7..g7 empty
constexpr int SEVENTH_DOUBLED = 24;        // a rook on the seventh that sees an own queen or rook
constexpr int SEVENTH_DOUBLED_CASTLED = 16;
constexpr int SEVENTH_DOUBLED_BISHOP_HOME = 8;
constexpr int QUEEN_ON_SEVENTH = 10;
constexpr int QUEEN_AGAINST_WEAKER_KING = 30; // enemy danger index more than 4 above the own
constexpr int QUEEN_DANGER_LEAD = 4;
constexpr int QUEEN_FAR_WING = 8;             // tropism taken from a queen on the far wing
constexpr int QUEEN_FAR_WING_MIN_PAWNS = 4;
constexpr int TROPISM_FLOOR = -8;             // the curve's first entry
constexpr int TROPISM_LAST = 127;

// Holes next to a king whose pawn has left home, by [side][the enemy has a
// bishop of the hole's colour][the enemy has a queen], in the side's own
// favour. Black's king pays more without the bishop: its table is not a
// mirror of White's.
constexpr int HOLE[2][2][2] = {
    {{0, -15}, {-15, -30}},
    {{0, -30}, {-15, -30}},
};
// The e1 king with g2 open and no king bishop, the wings' shelter unequal
// toward the king side, or level; the same for both colours.
constexpr int HOLE_E1[2][2] = {{0, -15}, {-15, -30}};
constexpr int HOLE_E1_LEVEL[2][2] = {{0, -7}, {-7, -15}};

constexpr uint64_t FILE_A = 0x0101010101010101ull;
constexpr uint64_t FILE_B = FILE_A << 1;
constexpr uint64_t FILE_G = FILE_A << 6;
constexpr uint64_t FILE_H = FILE_A << 7;
constexpr uint64_t FILES_AC = FILE_A * 0x07;
constexpr uint64_t FILES_FH = FILE_A * 0xE0;
constexpr uint64_t LIGHT = 0xAA55AA55AA55AA55ull;  // (row + file) even: a8, h1

// Square bits by shifting: the compiler folds the named squares below into
// constants, where a table read would stay a load.
constexpr uint64_t bit(int sq) { return 1ull << sq; }
inline int count(uint64_t b) { return popcnt64(b); }
constexpr uint64_t file_of_sq(int sq) { return FILE_A << sq_file(sq); }
constexpr uint64_t row_mask(int row) { return 0xFFull << (8 * row); }
constexpr uint64_t same_colour(int sq) { return (LIGHT & bit(sq)) ? LIGHT : ~LIGHT; }

inline int distance(int a, int b) { return square_distance[a][b]; }

inline int file_distance(int a, int b) {
    return sq_file(a) > sq_file(b) ? sq_file(a) - sq_file(b) : sq_file(b) - sq_file(a);
}

inline int max_of(int a, int b) { return a > b ? a : b; }

// A side's view of the board: White's named squares turned over for Black
// (square ^ 56: e1 becomes e8), its forward step and its castling flags.
struct side_t {
    int turn;
    int forward;           // square step toward the enemy's back rank
    uint32_t castled;
    uint32_t castled_long;
    uint32_t king_moved;
    uint32_t a_rook_moved;
    uint32_t h_rook_moved;
};
constexpr side_t sides[2] = {
    {0, -8, W_00 | W_000, W_000, F_Ke1, F_Wa1, F_Wh1},
    {56, 8, B_00 | B_000, B_000, F_Ke8, F_Wa8, F_Wh8},
};

constexpr int square(char file, int rank) { return (8 - rank) * 8 + (file - 'a'); }

// Every term below is a template over the side: the side's named squares,
// masks and tables then come out as constants, one copy of the code per
// colour, with no test of the side left in the piece loops.

// The square of White's named square for `side`, and its bit.
template <int side> constexpr int sq_for(int white_sq) { return white_sq ^ sides[side].turn; }
template <int side> constexpr uint64_t at(int white_sq) { return bit(sq_for<side>(white_sq)); }
template <int side> constexpr uint64_t at(int a, int b) { return at<side>(a) | at<side>(b); }
template <int side> constexpr uint64_t at(int a, int b, int c) { return at<side>(a) | at<side>(b) | at<side>(c); }
// The row of a side's own rank (1 = its back rank).
template <int side> constexpr int own_row(int rank) { return side == WHT ? 8 - rank : rank - 1; }
template <int side> constexpr bool on_own_rank(int sq, int rank) { return sq_row(sq) == own_row<side>(rank); }

template <int side> inline const int8_t* pst(const int8_t* black, const int8_t* white) {
    return side == WHT ? white : black;
}
template <int side> inline uint64_t in_front(int sq) { return side == WHT ? file_above[sq] : file_below[sq]; }
template <int side> inline uint64_t adjacent_in_front(int sq) {
    return side == WHT ? adjacent_above[sq] : adjacent_below[sq];
}
// The own pawns that guard sq.
template <int side> inline uint64_t pawn_guards(int sq) {
    return pos.brdP[side] & (side == WHT ? pawn_atk_b[sq] : pawn_atk_w[sq]);
}

inline uint64_t pawn_attacks(int side, uint64_t pawns) {
    if (side == WHT) return ((pawns & ~FILE_A) >> 9) | ((pawns & ~FILE_H) >> 7);
    return ((pawns & ~FILE_A) << 7) | ((pawns & ~FILE_H) << 9);
}

template <int side> inline bool has_castled() { return (pos.flags & sides[side].castled) != 0; }

// What every piece term of one call reads: the pawn attacks of both sides,
// the squares each side's pawns threaten after one single step onto an
// empty square that no enemy pawn guards, the pawn-hash entry, the phase.
struct context {
    uint64_t pawn_atk[2];
    uint64_t push_threat[2];
    pht_entry e;
    bool endgame;
    int tropism[2];  // [side]: the side's pieces toward the enemy king
};

context make_context() {
    context c;
    const uint64_t empty = ~pos.brd;
    for (int side = 0; side < 2; ++side) c.pawn_atk[side] = pawn_attacks(side, pos.brdP[side]);
    const uint64_t steps_w = (pos.brdP[WHT] >> 8) & empty;
    const uint64_t steps_b = (pos.brdP[BLK] << 8) & empty;
    c.push_threat[WHT] = pawn_attacks(WHT, steps_w) & ~c.pawn_atk[BLK];
    c.push_threat[BLK] = pawn_attacks(BLK, steps_b) & ~c.pawn_atk[WHT];
    c.e = pht_read(pos.pht_slot);
    c.endgame = (pos.flags & F_endgame) != 0;
    c.tropism[WHT] = c.tropism[BLK] = 0;
    return c;
}

// ---------------------------------------------------------------- kings

// A king on its back rank: its pawn shield, a rook it shuts in, and (before
// the endgame, while castling is done or still possible) a weakness of the
// wing it is headed for, which raises its danger index.
template <int side> int back_rank(const context& c) {
    const side_t& f = sides[side];
    const int k = pos.ksq[side];
    if (!on_own_rank<side>(k, 1)) return 0;
    int v = 0;
    const uint64_t shield = king_atk[k] & row_mask(own_row<side>(2));
    if ((shield & ~pos.brdP[side]) == 0) v -= PAWN_SHIELD_ON_RANK_2;
    if (corner_mask[k] & pos.brdW[side]) v -= ROOK_IN_THE_CORNER;
    if (c.endgame) return v;
    const uint32_t rooks = f.a_rook_moved | f.h_rook_moved;
    const bool can_castle = !(pos.flags & f.king_moved) && (pos.flags & rooks) != rooks;
    if (!has_castled<side>() && !can_castle) return v;
    int& danger = pos.eval_kings.danger[side];
    if (!(pos.flags & f.castled_long) && c.e.shelter[side][KING_SIDE] == 0) {
        if (!(pos.brdP[side] & at<side>(square('f', 2)))) ++danger;
    } else if (c.e.shelter[side][QUEEN_SIDE] < 2) {
        ++danger;
    }
    return v;
}

// ---------------------------------------------------------------- knights

// The pawn-threat reduction of a piece on sq: attacked by an enemy pawn, or
// on a square an enemy pawn step would attack.
template <int side> inline bool attacked_by_pawn(const context& c, int sq) {
    return (c.pawn_atk[side ^ 1] & bit(sq)) != 0;
}
template <int side> inline bool threatened_by_push(const context& c, int sq) {
    return (c.push_threat[side ^ 1] & bit(sq)) != 0;
}

// d6 or e6 (for the side) with an enemy pawn on the square in front.
template <int side> inline bool blockades_centre_pawn(int sq) {
    return (bit(sq) & at<side>(square('d', 6), square('e', 6))) && (pos.brdP[side ^ 1] & bit(sq + sides[side].forward));
}

template <int side> int knights(context& c) {
    constexpr int enemy = side ^ 1;
    const int8_t* table = pst<side>(knight_pst, knight_pst_w);
    const int8_t* outposts = pst<side>(outpost_table, outpost_table_w);
    const int target = pos.eval_kings.king_sq[enemy];
    int v = 0;
    for (uint64_t b = pos.brdS[side]; b; b = clear_lowest(b)) {
        const int s = lowest_sq(b);
        const int o = outposts[s];
        if (o != 0 && !(pos.brdP[enemy] & adjacent_in_front<side>(s))) {
            v += o;
            const int guards = count(pawn_guards<side>(s));
            if (guards >= 1) {
                // Nothing of the enemy's can ever take on the square but a
                // piece: without a knight or a bishop of its colour, any
                // support doubles the outpost.
                if (pos.brdS[enemy] == 0 && !(pos.brdG[enemy] & same_colour(s))) v += o;
                else v += guards == 2 ? o : o / 2;
            }
            if (blockades_centre_pawn<side>(s)) v += OUTPOST_BLOCKADE;
        }
        const int k = table[s];
        if (!c.endgame && k > 0) {
            if (attacked_by_pawn<side>(c, s)) v -= k;
            else if (threatened_by_push<side>(c, s)) v -= k / 2;
        }
        v += k;
        c.tropism[side] += tropism_knight[distance(s, target)];
    }
    return v;
}

// ---------------------------------------------------------------- bishops

// A bishop on a3 (h3) in front of its b2 (g2) pawn: cut off when the enemy
// has a pawn on the b (g) file to ram b3 (g3).
template <int side> int fianchetto_gone_wrong(int s) {
    constexpr int enemy = side ^ 1;
    int v = 0;
    const bool queen_side = s == sq_for<side>(square('a', 3));
    if (!queen_side && s != sq_for<side>(square('h', 3))) return 0;
    if (!(pos.brdP[side] & at<side>(queen_side ? square('b', 2) : square('g', 2)))) return 0;
    if (pos.brdP[enemy] & (queen_side ? FILE_B : FILE_G))
        v -= (pos.brdP[enemy] & (queen_side ? FILE_A : FILE_H)) ? FIANCHETTO_ROOK_PAWN : FIANCHETTO_BEHIND_PAWN;
    if (pos.brdP[side] & at<side>(queen_side ? square('a', 2) : square('h', 2))) v -= FIANCHETTO_ON_RANK_2;
    return v;
}

// Placements of a bishop that its own pawns spoil or an enemy pawn rewards.
template <int side> int bishop_placement(int s) {
    constexpr int enemy = side ^ 1;
    // Every rule names its squares: most bishops stand elsewhere.
    constexpr uint64_t named = at<side>(square('c', 1), square('f', 1)) | at<side>(square('d', 6), square('e', 6)) |
                               at<side>(square('d', 3), square('e', 3)) | at<side>(square('b', 2), square('g', 2));
    if (!(bit(s) & named)) return 0;
    const uint64_t own_pawns = pos.brdP[side];
    int v = 0;
    if ((s == sq_for<side>(square('c', 1)) && (own_pawns & at<side>(square('b', 2))) &&
         (pos.brdBC[side] & at<side>(square('d', 2)))) ||
        (s == sq_for<side>(square('f', 1)) && (own_pawns & at<side>(square('g', 2))) &&
         (pos.brdBC[side] & at<side>(square('e', 2)))))
        v -= has_castled<side>() ? HEMMED_IN_CASTLED : HEMMED_IN;
    const int8_t* outposts = pst<side>(outpost_table, outpost_table_w);
    if (outposts[s] != 0 && !(pos.brdP[enemy] & adjacent_in_front<side>(s)) && blockades_centre_pawn<side>(s))
        v += OUTPOST_BLOCKADE;
    if ((bit(s) & at<side>(square('d', 3), square('e', 3))) && (own_pawns & bit(s - sides[side].forward)))
        v -= BLOCKING_CENTRE_PAWN;
    if ((s == sq_for<side>(square('b', 2)) && (own_pawns & at<side>(square('c', 3))) &&
         (pos.brdP[enemy] & at<side>(square('c', 4)))) ||
        (s == sq_for<side>(square('g', 2)) && (own_pawns & at<side>(square('f', 3))) &&
         (pos.brdP[enemy] & at<side>(square('f', 4)))))
        v -= BLOCKED_LONG_DIAGONAL;
    return v;
}

template <int side> int bishops(context& c) {
    const int8_t* table = pst<side>(bishop_pst, bishop_pst_w);
    const int target = pos.eval_kings.king_sq[side ^ 1];
    int v = 0;
    for (uint64_t bb = pos.brdG[side]; bb; bb = clear_lowest(bb)) {
        const int s = lowest_sq(bb);
        const int b = table[s];
        v += b;
        v += fianchetto_gone_wrong<side>(s);
        // Every square of both diagonals up to and with the first man met.
        const int m = count(bishop_attacks(s, pos.brd45r, pos.brd45l));
        v += m;
        if (!c.endgame && b > 0) {
            if (attacked_by_pawn<side>(c, s)) v -= 3 * (b + m) / 4;
            else if (threatened_by_push<side>(c, s)) v -= (b + m) / 3;
        }
        v += bishop_placement<side>(s);
        c.tropism[side] += tropism_bishop[distance(s, target)];
    }
    return v;
}

// The hole on the square `hole` (b2 or g2 of the side) in front of its king:
// worse with an enemy bishop of the hole's colour and with the enemy queen.
template <int side> inline int hole_value(const int table[2][2], int hole) {
    constexpr int enemy = side ^ 1;
    const int bishop = (pos.brdG[enemy] & same_colour(sq_for<side>(hole))) != 0;
    const int queen = pos.brdH[enemy] != 0;
    return table[bishop][queen];
}

// The pawn that guarded b2 (g2) in front of the king stands on b3 (g3) and
// no own bishop holds the long diagonal there.
template <int side> inline bool wing_hole(int pawn_home, int pawn_now, uint64_t diagonal_bishops) {
    return !(pos.brdP[side] & at<side>(pawn_home)) && (pos.brdP[side] & at<side>(pawn_now)) &&
           !(pos.brdG[side] & diagonal_bishops);
}

template <int side> int holes(const context& c) {
    const side_t& f = sides[side];
    const int k = pos.ksq[side];
    const uint64_t own_pawns = pos.brdP[side];
    const uint64_t own_bishops = pos.brdG[side];
    constexpr uint64_t queen_diagonal = at<side>(square('b', 2), square('a', 1), square('c', 1));
    constexpr int b2 = square('b', 2);
    constexpr int g2 = square('g', 2);
    int v = 0;
    if (k == sq_for<side>(square('e', 1)) && !(pos.flags & f.king_moved)) {
        const bool g2_gone = !(own_pawns & at<side>(g2));
        if (g2_gone && !(pos.flags & f.h_rook_moved) && (own_pawns & FILE_G))
            v += (own_bishops & at<side>(g2)) ? HOLE_BISHOP_COVERS : -HOLE_UNCOVERED;
        const int ks = c.e.shelter[side][KING_SIDE];
        const int qs = c.e.shelter[side][QUEEN_SIDE];
        if (g2_gone && !(own_bishops & at<side>(square('f', 1), g2, square('h', 1)))) {
            v += hole_value<side>(ks - qs < 1 || qs > 1 ? HOLE_E1 : HOLE_E1_LEVEL, g2);
        } else if (((pos.flags & f.h_rook_moved) || ks - qs > 1) &&
                   wing_hole<side>(b2, square('b', 3), queen_diagonal)) {
            v += hole_value<side>(HOLE[side], b2);
        }
        return v;
    }
    const int king = pos.eval_kings.king_sq[side];
    if (sq_file(k) <= 2) {
        if (wing_hole<side>(b2, square('b', 3), queen_diagonal) && distance(king, sq_for<side>(b2)) <= 1)
            v += hole_value<side>(HOLE[side], b2);
    } else if (sq_file(k) >= 5) {
        if (wing_hole<side>(g2, square('g', 3), at<side>(g2, square('h', 1))) &&
            distance(king, sq_for<side>(g2)) <= 1) {
            if (!(own_bishops & at<side>(square('f', 1)))) v += hole_value<side>(HOLE[side], g2);
            else if (!has_castled<side>()) v -= HOLE_UNCOVERED;
        }
    }
    return v;
}

// The bishop pair; a single bishop's pawns on its colour in the endgame and
// its edge over a knight with pawns on both wings; the holes by the king.
template <int side> int bishop_pair(const context& c) {
    const uint64_t own = pos.brdG[side];
    if (own == 0) return 0;
    int v = 0;
    if (clear_lowest(own) != 0) {
        v += BISHOP_PAIR;
    } else {
        if (c.endgame) v -= PAWN_ON_BISHOP_COLOUR * count(pos.brdP[side] & same_colour(lowest_sq(own)));
        const uint64_t pawns = pos.brdP[WHT] | pos.brdP[BLK];
        if ((pawns & FILES_AC) && (pawns & FILES_FH) && pos.pcmat_w == 600 && pos.pcmat_b == 600 &&
            pos.brdS[side ^ 1])
            v += BISHOP_AGAINST_KNIGHT;
    }
    if (!c.endgame) v += holes<side>(c);
    return v;
}

// ---------------------------------------------------------------- rooks

// The file distance of a heavy piece to the enemy king, 7 when an own pawn
// stands in front of it.
template <int side> inline int file_gap(int s, int target) {
    return (pos.brdP[side] & in_front<side>(s)) ? 7 : file_distance(s, target);
}

// A rook that sees, along its file, the most advanced pawn of an own passer
// file ahead of it with the square in front of that pawn free of enemy men,
// or the most advanced pawn of an enemy passer file behind it.
template <int side> int behind_passers(const context& c, int s) {
    constexpr int enemy = side ^ 1;
    const uint64_t file = file_of_sq(s);
    const int forward = sides[side].forward;
    const int f = sq_file(s);
    if (!((c.e.passers[side] | c.e.passers[enemy]) & (1 << f))) return 0;
    int v = 0;
    // The entry's files come from the same pawns, unless two pawn keys
    // collide: the file is tested for a pawn all the same.
    const uint64_t own = pos.brdP[side] & file;
    if ((c.e.passers[side] & (1 << f)) && own) {
        const int p = side == WHT ? lowest_sq(own) : highest_sq(own);
        const uint64_t seen = file_attacks(s, pos.brd90l);
        if ((bit(p) & in_front<side>(s)) && (seen & bit(p)) && !(pos.brdBC[enemy] & bit(p + forward)))
            v += ROOK_BEHIND_PASSER;
    }
    const uint64_t theirs = pos.brdP[enemy] & file;
    if ((c.e.passers[enemy] & (1 << f)) && theirs) {
        const int p = side == WHT ? highest_sq(theirs) : lowest_sq(theirs);
        const uint64_t seen = file_attacks(s, pos.brd90l);
        if ((bit(p) & in_front<enemy>(s)) && (seen & bit(p))) v += ROOK_BEHIND_PASSER;
    }
    return v;
}

// The enemy king on its back rank or an enemy pawn on the rook's seventh.
template <int side> inline bool seventh_rank_matters() {
    constexpr int enemy = side ^ 1;
    return on_own_rank<side>(pos.ksq[enemy], 8) || (pos.brdP[enemy] & row_mask(own_row<side>(7)));
}

template <int side> int seventh_rank(const context& c, int s) {
    constexpr int enemy = side ^ 1;
    if (!on_own_rank<side>(s, 7) || !seventh_rank_matters<side>()) return 0;
    constexpr uint64_t b7_g7 = row_mask(own_row<side>(7)) & ~(FILE_A | FILE_H);
    int v = ROOK_ON_SEVENTH;
    if (c.e.passers[side] && on_own_rank<side>(pos.ksq[enemy], 8) && !(pos.brdBC[enemy] & b7_g7))
        v = ROOK_ON_SEVENTH_PASSER;
    if (rank_attacks(s, pos.brd) & (pos.brdH[side] | pos.brdW[side])) {
        v += has_castled<enemy>() ? SEVENTH_DOUBLED_CASTLED : SEVENTH_DOUBLED;
        if (pos.brdG[enemy] & at<side>(square('c', 8), square('f', 8))) v += SEVENTH_DOUBLED_BISHOP_HOME;
    }
    return v;
}

// A rook in the corner behind its own knight or bishop.
template <int side> bool shut_in(int s) {
    if (!on_own_rank<side>(s, 1)) return false;
    const uint64_t minors = pos.brdS[side] | pos.brdG[side];
    constexpr int c1 = square('c', 1), b1 = square('b', 1), f1 = square('f', 1), g1 = square('g', 1);
    if (s == sq_for<side>(square('a', 1))) return (minors & at<side>(b1, c1)) != 0;
    if (s == sq_for<side>(b1)) return (minors & at<side>(c1)) != 0;
    if (s == sq_for<side>(g1)) return (minors & at<side>(f1)) != 0;
    if (s == sq_for<side>(square('h', 1))) return (minors & at<side>(f1, g1)) != 0;
    return false;
}

template <int side> int rooks(context& c) {
    const int8_t* table = pst<side>(rook_pst, rook_pst_w);
    const int target = pos.eval_kings.king_sq[side ^ 1];
    const uint64_t pawns = pos.brdP[WHT] | pos.brdP[BLK];
    int v = 0;
    for (uint64_t b = pos.brdW[side]; b; b = clear_lowest(b)) {
        const int s = lowest_sq(b);
        v += table[s];
        const uint64_t file = file_of_sq(s);
        if (!(pawns & file)) v += OPEN_FILE;
        else if (!(pos.brdP[side] & file)) v += HALF_OPEN_FILE;
        if (!c.endgame && shut_in<side>(s))
            v -= (pos.flags & F_middlegame) ? ROOK_SHUT_IN_MIDDLEGAME : ROOK_SHUT_IN;
        v += behind_passers<side>(c, s);
        v += seventh_rank<side>(c, s);
        c.tropism[side] += max_of(tropism_rook_file[file_gap<side>(s, target)], tropism_rook[distance(s, target)]);
    }
    return v;
}

// ---------------------------------------------------------------- queens

template <int side> int queens(context& c) {
    constexpr int enemy = side ^ 1;
    const int8_t* table = pst<side>(queen_pst, queen_pst_w);
    const int target = pos.eval_kings.king_sq[enemy];
    const int enemy_king_file = sq_file(pos.ksq[enemy]);
    const eval_kings_t& kings = pos.eval_kings;
    int v = 0;
    for (uint64_t b = pos.brdH[side]; b; b = clear_lowest(b)) {
        const int s = lowest_sq(b);
        const int q = table[s];
        // An early queen sortie earns only half its square.
        v += (pos.flags & F_opening) && q > 0 ? q >> 1 : q;
        if (on_own_rank<side>(s, 7) && seventh_rank_matters<side>() && (rank_attacks(s, pos.brd) & pos.brdW[side]))
            v += QUEEN_ON_SEVENTH;
        int& t = c.tropism[side];
        t += max_of(tropism_queen_file[file_gap<side>(s, target)], tropism_queen[distance(s, target)]);
        if (kings.danger[enemy] > kings.danger[side] + QUEEN_DANGER_LEAD) v += QUEEN_AGAINST_WEAKER_KING;
        const int f = sq_file(s);
        if (count(pos.brdP[side]) > QUEEN_FAR_WING_MIN_PAWNS &&
            ((f <= 1 && enemy_king_file >= 5) || (f >= 6 && enemy_king_file <= 2)))
            t = max_of(t - QUEEN_FAR_WING, TROPISM_FLOOR);
    }
    return v;
}

// One side's pieces in the side's own favour, in their fixed order: the
// queens' correction of the tropism sum depends on what came before.
template <int side> int pieces_of(context& c) {
    int v = knights<side>(c);
    v += bishops<side>(c);
    v += bishop_pair<side>(c);
    v += rooks<side>(c);
    v += queens<side>(c);
    return v;
}

inline int curve_at(int tropism) {
    const int i = tropism + 8;
    return tropism_curve[i > TROPISM_LAST ? TROPISM_LAST : i];
}

}  // namespace

int eval_trapped_bishops() {
    int s = 0;
    const uint64_t white = pos.brdG[WHT];
    const uint64_t black = pos.brdG[BLK];
    if (((white & bit(SQ_A7)) && (pos.brdP[BLK] & bit(SQ_B6))) || ((white & bit(SQ_H7)) && (pos.brdP[BLK] & bit(SQ_G6))))
        s -= TRAPPED_BISHOP;
    if (((black & bit(SQ_A2)) && (pos.brdP[WHT] & bit(SQ_B3))) || ((black & bit(SQ_H2)) && (pos.brdP[WHT] & bit(SQ_G3))))
        s += TRAPPED_BISHOP;
    return s;
}

int king_attack(int tw, int tb) {
    const eval_kings_t& kings = pos.eval_kings;
    // Arithmetic shifts: a negative product rounds toward minus infinity.
    return ((king_attack_weight[kings.danger[BLK]] * curve_at(tw)) >> 4) -
           ((king_attack_weight[kings.danger[WHT]] * curve_at(tb)) >> 4);
}

int eval_piece_terms(int s, int* tropism) {
    context c = make_context();
    // The kings come first: their back ranks raise the danger indices that
    // the queens and the king attack read.
    if (c.endgame) s += king_pst_w[pos.ksq[WHT]] - king_pst_b[pos.ksq[BLK]];
    s += back_rank<WHT>(c) - back_rank<BLK>(c);
    s += pieces_of<WHT>(c) - pieces_of<BLK>(c);
    s += king_attack(c.tropism[WHT], c.tropism[BLK]);
    if (tropism) {
        tropism[WHT] = c.tropism[WHT];
        tropism[BLK] = c.tropism[BLK];
    }
    return s;
}
