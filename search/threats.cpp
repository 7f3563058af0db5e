// The threat picture of a node, the grading of quiet moves by the attacks
// they create, the quiescence picker's test for a second attacker, and the
// path's moved-piece masks.

#include "search/threats.h"

#include <cassert>

#include "board/bitops.h"
#include "board/move.h"
#include "board/position.h"
#include "board/tables.h"
#include "eval/eval_tables.h"
#include "movegen/attacks.h"
#include "movegen/see.h"
#include "search/search_stats.h"

namespace {

// attacker_class when only the enemy king attacks the threatened piece.
constexpr int32_t ATTACKER_KING_ONLY = 5;

// ---- the exchange test of a piece ----

// Where the piece on d is made to arrive from for see: the highest empty
// square a knight's move away, which opens no line onto d; square 0 when
// every one of them is occupied.
inline int quiet_origin(int d) {
    const uint64_t empty = knight_atk[d] & ~pos.brd;
    return empty ? highest_sq(empty) : 0;
}

// What `side` loses when the enemy captures on d, its piece there valued as
// class `cls`; 0 when the exchange costs it nothing. see plays out the
// enemy's captures as if the piece had just arrived (see is White's view).
int exchange_loss(int d, int cls, int side) {
    const int g = see(make_move_word(quiet_kind[cls], quiet_origin(d), d, side));
    if (side == WHT) return g < 0 ? -g : 0;
    return g > 0 ? g : 0;
}

// The class a non-pawn piece of `side` on d is tested as: knight, bishop,
// rook, and the queen's value for a queen or a king in check.
inline int tested_class(int d, int side) {
    const uint64_t b = sqbit[d];
    if (pos.brdS[side] & b) return KNIGHT;
    if (pos.brdG[side] & b) return BISHOP;
    if (pos.brdW[side] & b) return ROOK;
    return QUEEN;
}

// The enemy attackers of the threatened square t, by the groups that name
// threat_sq (queens first) and attacker_class (pawns first).
void describe_attackers(movlist_t& ml, int opponent, int side) {
    const int t = ml.threatened_sq;
    const uint64_t diagonal = bishop_attacks(t, pos.brd45r, pos.brd45l);
    const uint64_t straight = rook_attacks(t, pos.brd, pos.brd90l);
    const uint64_t queens = pos.brdH[opponent] & (diagonal | straight);
    const uint64_t rooks = pos.brdW[opponent] & straight;
    const uint64_t minors = (pos.brdS[opponent] & knight_atk[t]) | (pos.brdG[opponent] & diagonal);
    // From where an enemy pawn takes on t: where a pawn of `side` on t would
    // take. The full tables, not pawn_atk_sq: that one is empty on the
    // side's own back rank, where an enemy pawn can still attack a piece.
    const uint64_t pawns = pos.brdP[opponent] & (side == WHT ? pawn_atk_w[t] : pawn_atk_b[t]);

    const uint64_t groups[4] = {queens, rooks, minors, pawns};
    for (uint64_t g : groups) {
        if (g) {
            ml.threat_sq = highest_sq(g);
            break;
        }
    }
    ml.threat_attackers = queens | rooks | minors | pawns;
    if (pawns)
        ml.attacker_class = PAWN;
    else if (minors)
        ml.attacker_class = BISHOP;  // the one code of knights and bishops
    else if (rooks)
        ml.attacker_class = ROOK;
    else if (queens)
        ml.attacker_class = QUEEN;
    else
        ml.attacker_class = ATTACKER_KING_ONLY;
}

// ---- dest_attacked ----

// The first pieces met from `from` in both directions along its line with
// `to`, the piece on `to` among them when nothing stands between.
inline uint64_t first_on_line(int from, int to) {
    switch (line_kind[from][to]) {
        case LINE_RANK: return rank_attacks(from, pos.brd);
        case LINE_FILE: return file_attacks(from, pos.brd90l);
        case LINE_DIAG_L: return diag45l_attacks(from, pos.brd45l);
        case LINE_DIAG_R: return diag45r_attacks(from, pos.brd45r);
        default: return 0;
    }
}

// More than one of the side's pieces of a class (the mover among them)
// attacks `to`.
inline bool second_of_class(const btbat_t& bt, int side, int cls, uint64_t to_bit) {
    const class_list l = class_list_of(bt, side, cls);
    int holding = 0;
    for (int i = 0; i < l.count; ++i)
        if (l.atk[i] & to_bit) ++holding;
    return holding > 1;
}

}  // namespace

// ---- the threat picture -----------------------------------------------------------

int find_threats(int opponent, movlist_t& ml, const btbat_t& bt, int side) {
    const int ply = pos.ply;
    assert(ply >= 1 && ply < MAX_PLY);
    ml.threat_sq = NO_SQUARE;
    ml.threat_value = 0;
    ml.threatened_sq = NO_SQUARE;
    ml.threatened_class = NO_THREAT_CLASS;
    ml.threat_attackers = 0;
    ml.threat_blocks = 0;
    ml.en_prise_set = 0;

    const uint64_t attacked = bt.atkAll[opponent] & pos.brdBC[side];

    // Pawns en prise matter only below a PV node, and never make a threat.
    if (pos.movlist[ply - 1].node_kind == NODE_PV) {
        for (uint64_t b = attacked & pos.brdP[side]; b;) {
            const int d = highest_sq(b);
            b ^= sqbit[d];
            if (exchange_loss(d, PAWN, side) > 0) ml.en_prise_set |= sqbit[d];
        }
    }

    // Highest square first, and only a strictly greater loss replaces the
    // threat: among equal losses the highest square is the threatened one.
    for (uint64_t b = attacked & ~pos.brdP[side]; b;) {
        const int d = highest_sq(b);
        b ^= sqbit[d];
        const int cls = tested_class(d, side);
        const int loss = exchange_loss(d, cls, side);
        if (loss == 0) continue;
        ml.en_prise_set |= sqbit[d];
        if (loss > ml.threat_value) {
            ml.threat_value = loss;
            ml.threatened_sq = d;
            ml.threatened_class = cls;
        }
    }

    if (ml.threat_value > 0) describe_attackers(ml, opponent, side);
    if (ml.threatened_sq != NO_SQUARE) {
        for (uint64_t b = ml.threat_attackers; b; b = clear_lowest(b))
            ml.threat_blocks |= line_seg[lowest_sq(b)][ml.threatened_sq];
    }
    return 1;
}

void piece_attacks(uint64_t& out, int cls, int sq, int side) {
    if (cls >= PAWN && cls <= KING) out = piece_attack_set(pos, cls, sq, side);
}

int trgtk_for_square(trgtk_t* rec, int side) {
    fill_trgtk(rec, pos.ksq[side], side);
    ++stats.fut_pos;
    return 1;
}

// ---- grading a move -----------------------------------------------------------------

void attack_map(int opponent, const btbat_t& bt, attack_summary_t& rec) {
    rec.built = 1;
    rec.safe_squares = ~bt.atkAll[opponent];
    rec.attacked_targets = bt.atkAll[pos.stm] & pos.brdBC[opponent];
}

int classify_move(uint32_t move, const btbat_t& bt, attack_summary_t& rec) {
    const int stm = pos.stm;
    const int opponent = stm ^ 1;
    if (!rec.built) attack_map(opponent, bt, rec);

    const int cls = kind_class[mv_kind(move)];
    const int from = static_cast<int>(mv_from(move));
    const int to = static_cast<int>(mv_to(move));
    // What the mover attacks from its destination and, for pieces that keep
    // some of it, from where it stands (sliders see with the mover still there).
    const uint64_t after = piece_attack_set(pos, cls, to, stm);
    const uint64_t before = cls >= BISHOP ? piece_attack_set(pos, cls, from, stm) : 0;
    const uint64_t fresh = after & ~before & pos.brdBC[opponent];

    const uint64_t undefended = fresh & rec.safe_squares;
    if (undefended) return clear_lowest(undefended) ? 4 : 3;
    if (fresh & rec.attacked_targets) return 2;
    if (cls != PAWN) return 0;

    const uint64_t passer_span = stm == WHT ? passed_mask_w[to] : passed_mask_b[to];
    const bool passed = (pos.brdP[opponent] & passer_span) == 0;
    const bool hits = (pawn_atk_sq[to][stm] & pos.brdBC[opponent] & ~pos.brdP[opponent]) != 0;
    if (!passed && !hits) return 0;
    // Ranks the pawn has advanced: 2 on its third rank, 6 on its seventh.
    const int advanced = stm == WHT ? 7 - sq_row(to) : sq_row(to);
    if (advanced == 1 || advanced == 2) return 1;
    if (advanced == 3) return (pos.flags & F_endgame) || (passed && hits) ? 1 : 0;
    return 0;
}

int hits_threat_square(uint32_t move, const movlist_t& ml) {
    const int t = ml.threatened_sq;
    if (t == NO_SQUARE) return 0;
    assert(t >= 0 && t < 64);
    const int stm = pos.stm;
    const int kc = kind_class[mv_kind(move)];
    const int cls = kc <= KING ? kc : 6;  // reach_tab's row for "no piece"
    const int from = static_cast<int>(mv_from(move));
    const int to = static_cast<int>(mv_to(move));

    if (reach_tab[cls][to][t][stm] != 0) return 0;
    // Already bearing on t along the same kind of line: nothing new.
    if (reach_tab[cls][from][t][stm] == 0 && line_kind[t][from] == line_kind[t][to]) return 0;

    const uint64_t after = cls == KNIGHT || cls > QUEEN ? 0 : piece_attack_set(pos, cls, to, stm);
    const uint64_t before = cls == BISHOP || cls == ROOK ? piece_attack_set(pos, cls, from, stm) : 0;
    return (after & sqbit[t]) && !(before & sqbit[t]) ? 1 : 0;
}

int dest_attacked(uint32_t move) {
    const int side = pos.stm;
    const btbat_t& own = pos.btbat[pos.ply];
    const int cls = kind_class[mv_kind(move)];
    const int from = static_cast<int>(mv_from(move));
    const int to = static_cast<int>(mv_to(move));
    const uint64_t to_bit = sqbit[to];
    if (cls > QUEEN) return 0;  // the king, and words without a mover

    // A second attacker of the mover's own class.
    if (cls == PAWN) {
        if (promotion_rank(side) & to_bit) return 1;
        if (own.atklP[side] & own.atkrP[side] & to_bit) return 1;
    } else if (second_of_class(own, side, cls, to_bit)) {
        return 1;
    }

    // Any own attacker of another class.
    const uint64_t by_class[5] = {own.atkP[side], own.atkSall[side], own.atkGall[side],
                                  own.atkWall[side], own.atkHall[side]};
    uint64_t others = own.atkK[side];
    for (int c = PAWN; c <= QUEEN; ++c)
        if (c != cls) others |= by_class[c];
    if (others & to_bit) return 1;

    // A slider of the move's line kind on the line through from and to (the
    // victim counts): of either colour, but only the side's own behind a
    // queen. A knight's move lies on no line.
    const int lk = line_kind[from][to];
    const bool straight = lk == LINE_RANK || lk == LINE_FILE;
    uint64_t sliders = straight ? pos.brdW[WHT] | pos.brdW[BLK] : pos.brdG[WHT] | pos.brdG[BLK];
    sliders |= pos.brdH[WHT] | pos.brdH[BLK];
    if (cls == QUEEN) sliders &= pos.brdBC[side];
    return (first_on_line(from, to) & sliders) ? 1 : 0;
}

// ---- the path's moved pieces ----------------------------------------------------

void update_move_masks() {
    const int ply = pos.ply;
    assert(ply >= 1 && ply < MAX_PLY);
    if (ply == 1) {
        pos.moved_masks[2] = moved_masks_t{};
        return;
    }
    moved_masks_t& next = pos.moved_masks[ply + 1];
    next = pos.moved_masks[ply];
    const uint32_t m = pos.crntmv[ply - 1];
    const int cls = kind_class[mv_kind(m)];
    if (cls >= KNIGHT && cls <= QUEEN)
        next.mask[pos.stm ^ 1][cls] |= sqbit[mv_from(m)] | sqbit[mv_to(m)];
}
