#include "movegen/captures.h"

#include "board/move.h"
#include "board/position.h"
#include "board/tables.h"
#include "movegen/attacks.h"
#include "movegen/move_sort.h"
#include "movegen/see.h"

const uint8_t capture_base[6][6] = {
    //  P    S    G    W    H    K     victim
    {  64, 128, 128, 128, 128, 128},  // P
    {   0,  64,  64, 128, 128, 128},  // S
    {   0,  64,  64, 128, 128, 128},  // G
    {   0,   0,   0,  64, 128, 128},  // W
    {   0,   0,   0,   0,  64, 128},  // H
    { 128, 128, 128, 128, 128, 128},  // K
};

namespace {

// Pawn captures of one direction: the capture set and the step back from the
// to-square to the pawn. Non-promoting captures only.
void pawn_captures(movlist_t& ml, uint64_t targets, int back, int opp, int recapture_sq,
                   uint32_t bits) {
    for (uint64_t b = targets; b; b = clear_lowest(b)) {
        const int to = lowest_sq(b);
        const int v = victim_class_at(opp, to);
        const int score = v == PAWN ? 64 + (to == recapture_sq ? 2 : 0) : 128 + order_value[v];
        append_move(ml.CP1, ml.cp1_cnt,
                    move_word(cap_kind[PAWN][v], to + back, to) | bits | MV_GOOD |
                        score_bits(score),
                    0);
    }
}

// Capture-promotions of one direction, the queen first; the under-promotions
// follow each when asked for.
void promo_captures(movlist_t& ml, uint64_t targets, int back, int opp, bool under,
                    uint32_t bits) {
    for (uint64_t b = targets; b; b = clear_lowest(b)) {
        const int to = lowest_sq(b);
        const int v = victim_class_at(opp, to);
        const uint32_t w = move_word(0, to + back, to) | bits;
        // Low byte of v + 15 - 128, i.e. 143 + v.
        const int score = order_value[v] + order_value[QUEEN] - 128;
        append_move(ml.CP1, ml.cp1_cnt,
                    w | promocap_kind[v][QUEEN] | MV_GOOD | score_bits(score), 0);
        if (under) {
            append_move(ml.CP1, ml.cp1_cnt, w | promocap_kind[v][KNIGHT] | MV_GOOD, 0);
            append_move(ml.CP2, ml.cp2_cnt, w | promocap_kind[v][ROOK] | MV_BAD, 0);
            append_move(ml.CP2, ml.cp2_cnt, w | promocap_kind[v][BISHOP] | MV_BAD, 0);
        }
    }
}

}  // namespace

int victim_class_at(int opponent, int sq) {
    const uint64_t bit = sqbit[sq];
    if (pos.brdP[opponent] & bit) return PAWN;
    if (pos.brdS[opponent] & bit) return KNIGHT;
    if (pos.brdG[opponent] & bit) return BISHOP;
    if (pos.brdW[opponent] & bit) return ROOK;
    return QUEEN;
}

void gen_captures(int32_t underpromote, int32_t see_margin) {
    const int s = pos.stm;
    const int o = s ^ 1;
    const int ply = pos.ply;
    const btbat_t& bt = pos.btbat[ply];
    movlist_t& ml = pos.movlist[ply];
    const uint32_t side_bit = side_bit_of(s);
    const uint32_t bits = MV_CAPT | side_bit;
    const uint64_t opp = pos.brdBC[o];
    const uint64_t last_rank = promotion_rank(s);
    const bool under = (underpromote & 1) != 0;
    // After castling or a null move the last move's to-square reads as a8.
    const int last_to = static_cast<int>(mv_to(pos.crntmv[ply - 1]));
    // From the to-square back to the pawn: distance 9, distance 7, one step.
    const int back9 = s == WHT ? 9 : -9;
    const int back7 = s == WHT ? 7 : -7;
    const int back1 = s == WHT ? 8 : -8;

    // 1. Pawn captures, then capture-promotions; the distance-9 set first.
    const uint64_t cap9 = bt.atklP[s] & opp;
    const uint64_t cap7 = bt.atkrP[s] & opp;
    pawn_captures(ml, cap9 & ~last_rank, back9, o, last_to, bits);
    pawn_captures(ml, cap7 & ~last_rank, back7, o, last_to, bits);
    promo_captures(ml, cap9 & last_rank, back9, o, under, bits);
    promo_captures(ml, cap7 & last_rank, back7, o, under, bits);

    // 2. En passant: the pawn that has just moved two squares stands on the
    // last move's to-square; own pawns beside it take it from behind.
    if (pos.flags & F_Pawn2) {
        const int t = last_to;
        const int to = t - back1;
        const uint32_t ep = MK_EP | bits | MV_GOOD | score_bits(130);
        if (sq_file(t) > 0 && (pos.brdP[s] & sqbit[t - 1]))
            append_move(ml.CP1, ml.cp1_cnt, move_word(0, t - 1, to) | ep, 0);
        if (sq_file(t) < 7 && (pos.brdP[s] & sqbit[t + 1]))
            append_move(ml.CP1, ml.cp1_cnt, move_word(0, t + 1, to) | ep, 0);
    }

    // 3. Promotions without capture.
    for (uint64_t b = bt.movP1[s] & last_rank & ~pos.brd; b; b = clear_lowest(b)) {
        const int to = lowest_sq(b);
        const uint32_t w = move_word(0, to + back1, to) | bits;
        append_move(ml.CP1, ml.cp1_cnt, w | promo_kind[QUEEN] | MV_GOOD | score_bits(143), 0);
        if (under) {
            append_move(ml.CP1, ml.cp1_cnt,
                        w | promo_kind[KNIGHT] | MV_GOOD | score_bits(143), 0);
            append_move(ml.CP2, ml.cp2_cnt, w | promo_kind[ROOK] | MV_BAD | score_bits(15), 0);
            append_move(ml.CP2, ml.cp2_cnt,
                        w | promo_kind[BISHOP] | MV_BAD | score_bits(15), 0);
        }
    }

    // 4. Knights, bishops, rooks, queens.
    if (bt.cntS[s]) add_piece_captures(s, KNIGHT, bt.cntS[s], 2, 0, see_margin, &ml, side_bit);
    if (bt.cntG[s]) add_piece_captures(s, BISHOP, bt.cntG[s], 2, 0, see_margin, &ml, side_bit);
    if (bt.cntW[s]) add_piece_captures(s, ROOK, bt.cntW[s], 3, 2, see_margin, &ml, side_bit);
    if (bt.cntH[s]) add_piece_captures(s, QUEEN, bt.cntH[s], 4, 3, see_margin, &ml, side_bit);

    // 5. The king takes only what the opponent does not defend.
    const int ksq = pos.ksq[s];
    for (uint64_t b = bt.atkK[s] & opp & ~bt.atkAll[o]; b; b = clear_lowest(b)) {
        const int to = lowest_sq(b);
        const int v = victim_class_at(o, to);
        append_move(ml.CP1, ml.cp1_cnt,
                    move_word(cap_kind[KING][v], ksq, to) | bits | MV_GOOD |
                        score_bits(capture_base[KING][v]),
                    0);
    }

    // 6. The final order depends on the move words alone.
    if (ml.cp1_cnt > 1) sort_by_move(ml.CP1, ml.cp1_cnt);
    if (ml.cp2_cnt > 1) sort_by_move(ml.CP2, ml.cp2_cnt);
}

void add_piece_captures(int side, int cls, int count, int equal_max, int lower_max,
                        int32_t see_margin, movlist_t* list, uint32_t side_bit) {
    const int o = side ^ 1;
    const int ply = pos.ply;
    const btbat_t& bt = pos.btbat[ply];
    const uint64_t opp = pos.brdBC[o];
    const class_list cl = class_list_of(bt, side, cls);
    if (!cl.fld || !(cl.all & opp) || count <= 0) return;
    if (count > MAX_CLASS_PIECES) count = MAX_CLASS_PIECES;

    const uint64_t defended = bt.atkAll[o];
    const int last_to = static_cast<int>(mv_to(pos.crntmv[ply - 1]));
    const int ov_mover = order_value[cls];

    for (int i = count - 1; i >= 0; --i) {
        const int from = cl.fld[i];
        for (uint64_t b = cl.atk[i] & opp; b; b = clear_lowest(b)) {
            const int to = lowest_sq(b);
            const int v = victim_class_at(o, to);
            const uint32_t w = move_word(cap_kind[cls][v], from, to) | MV_CAPT | side_bit;
            const bool attacked = (defended & sqbit[to]) != 0;
            int base = capture_base[cls][v];

            if (v > equal_max) {  // higher-valued victim
                const int score = base + order_value[v] - (attacked ? ov_mover : 0);
                append_move(list->CP1, list->cp1_cnt, w | MV_GOOD | score_bits(score), 0);
                continue;
            }
            if (to == last_to) base += 2;  // recapture
            if (v > lower_max) {  // equal value
                const int score = attacked ? base + order_value[v] - ov_mover
                                           : ((base & ~64) | 128) + order_value[v];
                append_move(list->CP1, list->cp1_cnt, w | MV_GOOD | score_bits(score), 0);
            } else if (!attacked) {  // lower value, free
                append_move(list->CP1, list->cp1_cnt,
                            w | MV_GOOD | score_bits((base + order_value[v]) | 128), 0);
            } else {  // lower value, defended: the exchange decides
                const uint32_t ws = w | score_bits(base);
                const int balance = see(ws);
                const bool losing = side == WHT ? balance < -see_margin : balance > see_margin;
                if (losing)
                    append_move(list->CP2, list->cp2_cnt, ws | MV_BAD, 0);
                else
                    append_move(list->CP1, list->cp1_cnt, ws | MV_GOOD, 0);
            }
        }
    }
}
