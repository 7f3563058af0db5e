// Check evasions.

#include "movegen/evasions.h"

#include <initializer_list>

#include "board/bitops.h"
#include "board/move.h"
#include "board/position.h"
#include "board/tables.h"
#include "movegen/attacks.h"
#include "movegen/captures.h"
#include "movegen/move_sort.h"
#include "movegen/movlist.h"
#include "movegen/see.h"

namespace {

// Provisional scores before the exchange pass.
constexpr uint32_t SCORE_QUIET = 32u << MV_SCORE_SHIFT;
constexpr uint32_t SCORE_CAPT = 0u;

inline bool is_slider(int cls) {
    return cls == BISHOP || cls == ROOK || cls == QUEEN;
}

// A move of s's piece of class cls, knight to king, into CP1: a capture of
// whatever stands on `to`, else a quiet move.
inline void add_step(movlist_t& ml, int s, int cls, int from, int to, uint32_t side_bit) {
    const int o = s ^ 1;
    if (pos.brdBC[o] & sqbit[to]) {
        const int v = victim_class_at(o, to);
        append_move(ml.CP1, ml.cp1_cnt,
                    move_word(cap_kind[cls][v], from, to) | side_bit | MV_CAPT | MV_GOOD |
                        SCORE_CAPT,
                    0);
    } else {
        append_move(ml.CP1, ml.cp1_cnt,
                    move_word(quiet_kind[cls], from, to) | side_bit | MV_GOOD | SCORE_QUIET, 0);
    }
}

// The king steps to every square of its attack set that holds no own piece
// and that the opponent does not attack, except those `skip` marks.
template <typename Skip>
void king_moves(movlist_t& ml, int s, uint32_t side_bit, Skip skip) {
    const int o = s ^ 1;
    const btbat_t& bt = pos.btbat[pos.ply];
    const int k = pos.ksq[s];
    for (uint64_t b = bt.atkK[s] & ~pos.brdBC[s] & ~bt.atkAll[o]; b; b = clear_lowest(b)) {
        const int t = lowest_sq(b);
        if (skip(t)) continue;
        add_step(ml, s, KING, k, t, side_bit);
    }
}

// A promotion from `from` to `to` (a capture of class `victim`, or a push
// when victim < 0): the queen into CP1, and with `under` the knight into CP1
// and the rook and bishop into CP2.
void promotion(movlist_t& ml, int from, int to, int victim, bool under, uint32_t side_bit) {
    const uint32_t w = move_word(0, from, to) | side_bit | MV_CAPT;
    if (victim < 0) {
        append_move(ml.CP1, ml.cp1_cnt, w | promo_kind[QUEEN] | MV_GOOD | SCORE_QUIET, 0);
        if (!under) return;
        append_move(ml.CP1, ml.cp1_cnt, w | promo_kind[KNIGHT] | MV_GOOD | SCORE_QUIET, 0);
        append_move(ml.CP2, ml.cp2_cnt, w | promo_kind[ROOK] | MV_BAD | score_bits(15), 0);
        append_move(ml.CP2, ml.cp2_cnt, w | promo_kind[BISHOP] | MV_BAD | score_bits(15), 0);
    } else {
        append_move(ml.CP1, ml.cp1_cnt,
                    w | promocap_kind[victim][QUEEN] | MV_GOOD | SCORE_CAPT, 0);
        if (!under) return;
        append_move(ml.CP1, ml.cp1_cnt,
                    w | promocap_kind[victim][KNIGHT] | MV_GOOD | SCORE_CAPT, 0);
        append_move(ml.CP2, ml.cp2_cnt, w | promocap_kind[victim][ROOK] | MV_BAD, 0);
        append_move(ml.CP2, ml.cp2_cnt, w | promocap_kind[victim][BISHOP] | MV_BAD, 0);
    }
}

// Moves of the unpinned pieces of one class onto the check line.
void piece_moves(movlist_t& ml, int s, int cls, uint64_t cover, uint64_t pinned,
                 uint32_t side_bit) {
    const class_list cl = class_list_of(pos.btbat[pos.ply], s, cls);
    if (!(cl.all & cover)) return;
    const int count = cl.count > MAX_CLASS_PIECES ? MAX_CLASS_PIECES : cl.count;
    for (int i = count - 1; i >= 0; --i) {
        const int from = cl.fld[i];
        if (pinned & sqbit[from]) continue;
        for (uint64_t b = cl.atk[i] & cover & ~pos.brdBC[s]; b; b = clear_lowest(b))
            add_step(ml, s, cls, from, lowest_sq(b), side_bit);
    }
}

}  // namespace

bool ep_leaves_king_safe(int s, int from, int victim, int to) {
    const int o = s ^ 1;
    const int k = pos.ksq[s];
    const uint64_t occ = (pos.brd & ~sqbit[from] & ~sqbit[victim]) | sqbit[to];
    uint64_t r90 = pos.brd90l, r45r = pos.brd45r, r45l = pos.brd45l;
    for (int sq : {from, victim}) {
        r90 &= ~(1ull << rot90_map[sq]);
        r45r &= ~(1ull << rot45r_map[sq]);
        r45l &= ~(1ull << rot45l_map[sq]);
    }
    r90 |= 1ull << rot90_map[to];
    r45r |= 1ull << rot45r_map[to];
    r45l |= 1ull << rot45l_map[to];
    if (rook_attacks(k, occ, r90) & (pos.brdW[o] | pos.brdH[o])) return false;
    if (bishop_attacks(k, r45r, r45l) & (pos.brdG[o] | pos.brdH[o])) return false;
    return true;
}

void gen_evasions(int32_t underpromote) {
    const int s = pos.stm;
    const int o = s ^ 1;
    const int ply = pos.ply;
    const btbat_t& bt = pos.btbat[ply];
    movlist_t& ml = pos.movlist[ply];
    const uint32_t side_bit = side_bit_of(s);
    const uint32_t ic = pos.incheck[ply];
    const int k = pos.ksq[s];
    const bool under = (underpromote & 1) != 0;

    const int sq1 = ic_sq1(ic);
    const int kind1 = ic_kind1(ic);

    if (ic & IC_DOUBLE) {
        // Only the king can move. A square on the line of a sliding checker,
        // behind the king, is still attacked once the king stands there. A
        // pawn or knight checker has no such line: the king may step
        // straight away from it.
        const int sq2 = ic_sq2(ic);
        const int kind2 = ic_kind2(ic);
        uint64_t sliders = 0;
        if (is_slider(kind1)) sliders |= sqbit[sq1];
        if (is_slider(kind2)) sliders |= sqbit[sq2];
        king_moves(ml, s, side_bit, [&](int t) { return (line_beyond[t][k] & sliders) != 0; });
        return;
    }

    const uint64_t cover = pos.coverbrd[ply];
    const uint64_t pinned = pos.bindbrd[ply];

    // 1. Knights, bishops, rooks and queens onto the check line.
    for (int cls = KNIGHT; cls <= QUEEN; ++cls) piece_moves(ml, s, cls, cover, pinned, side_bit);

    // 2. King moves, never along the line of a sliding checker.
    if (is_slider(kind1)) {
        const uint8_t check_line = line_kind[sq1][k];
        king_moves(ml, s, side_bit, [&](int t) { return line_kind[sq1][t] == check_line; });
    } else {
        king_moves(ml, s, side_bit, [](int) { return false; });
    }

    // 3. Pawn pushes onto the check line: single, then double.
    const uint64_t last_rank = promotion_rank(s);
    const int step = s == WHT ? 8 : -8;  // from the to-square back to the pawn
    for (uint64_t b = bt.movP1[s] & cover; b; b = clear_lowest(b)) {
        const int to = lowest_sq(b);
        const int from = to + step;
        if (pinned & sqbit[from]) continue;
        if (sqbit[to] & last_rank)
            promotion(ml, from, to, -1, under, side_bit);
        else
            append_move(ml.CP1, ml.cp1_cnt,
                        move_word(MK_PUSH, from, to) | side_bit | MV_GOOD | SCORE_QUIET, 0);
    }
    for (uint64_t b = bt.movP2[s] & cover; b; b = clear_lowest(b)) {
        const int to = lowest_sq(b);
        const int from = to + 2 * step;
        if (pinned & sqbit[from]) continue;
        append_move(ml.CP1, ml.cp1_cnt,
                    move_word(MK_PUSH, from, to) | side_bit | MV_GOOD | SCORE_QUIET, 0);
    }

    // 4. Pawn captures of the checker: distance 9, then distance 7.
    const uint64_t targets = pos.brdBC[o] & cover;
    const int back9 = s == WHT ? 9 : -9;
    const int back7 = s == WHT ? 7 : -7;
    for (int dir = 0; dir < 2; ++dir) {
        const uint64_t set = (dir == 0 ? bt.atklP[s] : bt.atkrP[s]) & targets;
        const int back = dir == 0 ? back9 : back7;
        for (uint64_t b = set; b; b = clear_lowest(b)) {
            const int to = lowest_sq(b);
            const int from = to + back;
            if (pinned & sqbit[from]) continue;
            const int v = victim_class_at(o, to);
            if (sqbit[to] & last_rank)
                promotion(ml, from, to, v, under, side_bit);
            else
                append_move(ml.CP1, ml.cp1_cnt,
                            move_word(cap_kind[PAWN][v], from, to) | side_bit | MV_CAPT | MV_GOOD |
                                SCORE_CAPT,
                            0);
        }
    }

    // 5. En passant of the checking pawn that has just moved two squares.
    if ((pos.flags & F_Pawn2) && sq1 == static_cast<int>(mv_to(pos.crntmv[ply - 1]))) {
        const int t = sq1;
        const int to = t - step;
        for (int from : {t - 1, t + 1}) {
            if (from < 0 || from > 63 || sq_row(from) != sq_row(t)) continue;
            if (!(pos.brdP[s] & sqbit[from]) || (pinned & sqbit[from])) continue;
            if (!ep_leaves_king_safe(s, from, t, to)) continue;
            append_move(ml.CP1, ml.cp1_cnt,
                        move_word(MK_EP, from, to) | side_bit | MV_CAPT | MV_GOOD | SCORE_CAPT, 0);
        }
    }

    // 6. Exchange scores: 64 plus the mover's gain in whole pawns.
    for (int i = 0; i < ml.cp1_cnt; ++i) {
        uint32_t m = ml.CP1[i].mv;
        int v = 0;
        if (kind_class[m & MV_KIND] != KING) {
            int balance = see(m);
            if (s == BLK) balance = -balance;
            v = balance / 200;
            if (v > 63) v = 63;
            if (v < -63) v = -63;
        }
        ml.CP1[i].mv = (m & ~MV_SCORE) | score_bits(64 + v);
        ml.CP1[i].key = 0;
    }

    // 7. Best exchange first.
    if (ml.cp1_cnt > 1) sort_by_move(ml.CP1, ml.cp1_cnt);
    if (under && ml.cp2_cnt > 1) sort_by_move(ml.CP2, ml.cp2_cnt);
}

void gen_qevasions() {
    gen_evasions(0);
}
