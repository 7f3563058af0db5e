// Quiescence generators.

#include "movegen/qgen.h"

#include "board/bitops.h"
#include "board/move.h"
#include "board/position.h"
#include "board/tables.h"
#include "movegen/attacks.h"
#include "movegen/captures.h"
#include "movegen/see.h"

// Fills CP1 in a fixed order: plain pawn captures, queen capture-promotions, en passant, quiet
// queen promotions, king captures, then knight to queen captures. It appends at cp1_cnt without
// resetting it. The table scores are 4 for a pawn capture, 10 for a capture-promotion, 9 for a
// quiet promotion and v+5 for a king capture.
void gen_qcaptures() {
    const int s = pos.stm;
    const int o = s ^ 1;
    const int ply = pos.ply;
    const btbat_t& bt = pos.btbat[ply];
    movlist_t& ml = pos.movlist[ply];
    const uint32_t side_bit = side_bit_of(s);
    const uint32_t bits = side_bit | MV_CAPT | MV_GOOD;
    const uint64_t opp = pos.brdBC[o];
    const uint64_t last_rank = promotion_rank(s);
    // Adding a back offset to a to-square gives the from-square. For example, a white capture onto
    // square 20 in the distance-9 direction comes from 20 + 9 = 29.
    const int back9 = s == WHT ? 9 : -9;
    const int back7 = s == WHT ? 7 : -7;
    const int back1 = s == WHT ? 8 : -8;

    // Cleared on entry so the flag reflects only this call. It is set to 1 when a capture wins a
    // non-pawn piece outright.
    ml.qs_see_mode = 0;

    // 1 and 2. Pawn captures, then capture-promotions (the queen only);
    // each direction at distance 9 first.
    if (bt.atkP[s] & opp) {
        const uint64_t cap9 = bt.atklP[s] & opp;
        const uint64_t cap7 = bt.atkrP[s] & opp;
        // With promo 0 the last rank is masked out and with promo 1 only the last rank is kept, so
        // every plain pawn capture lands in CP1 before any capture-promotion.
        for (int promo = 0; promo < 2; ++promo) {
            for (int dir = 0; dir < 2; ++dir) {
                uint64_t set = dir == 0 ? cap9 : cap7;
                set = promo ? set & last_rank : set & ~last_rank;
                const int back = dir == 0 ? back9 : back7;
                for (uint64_t b = set; b; b = clear_lowest(b)) {
                    const int to = lowest_sq(b);
                    const int v = victim_class_at(o, to);
                    if (v != PAWN) ml.qs_see_mode = 1;
                    // Capture-promotions use the queen kind only; under-promotions are never
                    // generated here.
                    const uint32_t kind = promo ? promocap_kind[v][QUEEN] : cap_kind[PAWN][v];
                    append_move(ml.CP1, ml.cp1_cnt,
                                move_word(kind, to + back, to) | bits |
                                    score_bits(promo ? 10 : 4),
                                0);
                }
            }
        }
    }

    // 3. En passant of the pawn that has just moved two squares.
    if (pos.flags & F_Pawn2) {
        // The previous ply's move is the double step, so t is where that pawn now stands, and to
        // is the square it passed over (t - 8 for White).
        const int t = static_cast<int>(mv_to(pos.crntmv[ply - 1]));
        const int to = t - back1;
        // The file tests stop t - 1 and t + 1 from wrapping onto the neighbouring rank at the
        // board's edge.
        if (sq_file(t) > 0 && (pos.brdP[s] & sqbit[t - 1]))
            append_move(ml.CP1, ml.cp1_cnt, move_word(MK_EP, t - 1, to) | bits, 0);
        if (sq_file(t) < 7 && (pos.brdP[s] & sqbit[t + 1]))
            append_move(ml.CP1, ml.cp1_cnt, move_word(MK_EP, t + 1, to) | bits, 0);
    }

    // 4. Promotions without capture: the queen only.
    for (uint64_t b = bt.movP1[s] & last_rank & ~pos.brd; b; b = clear_lowest(b)) {
        const int to = lowest_sq(b);
        append_move(ml.CP1, ml.cp1_cnt,
                    move_word(promo_kind[QUEEN], to + back1, to) | bits | score_bits(9), 0);
    }

    // 5. The king takes what the opponent does not defend.
    const int k = pos.ksq[s];
    // Only victims outside every square the opponent attacks, so the capturing king never lands on
    // an attacked square.
    for (uint64_t b = bt.atkK[s] & opp & ~bt.atkAll[o]; b; b = clear_lowest(b)) {
        const int to = lowest_sq(b);
        const int v = victim_class_at(o, to);
        if (v != PAWN) ml.qs_see_mode = 1;
        append_move(ml.CP1, ml.cp1_cnt,
                    move_word(cap_kind[KING][v], k, to) | bits | score_bits(v + 5), 0);
    }

    // 6. Knights, bishops, rooks, queens.
    if (bt.cntS[s]) add_piece_qcaptures(s, KNIGHT, bt.cntS[s], &ml, side_bit);
    if (bt.cntG[s]) add_piece_qcaptures(s, BISHOP, bt.cntG[s], &ml, side_bit);
    if (bt.cntW[s]) add_piece_qcaptures(s, ROOK, bt.cntW[s], &ml, side_bit);
    if (bt.cntH[s]) add_piece_qcaptures(s, QUEEN, bt.cntH[s], &ml, side_bit);
}

// Walks the class list from its last index down. Each capture is scored against the victim class v
// and whether the opponent defends the square.
void add_piece_qcaptures(int side, int cls, int count, movlist_t* list, uint32_t side_bit) {
    const int o = side ^ 1;
    const btbat_t& bt = pos.btbat[pos.ply];
    const uint64_t opp = pos.brdBC[o];
    const class_list cl = class_list_of(bt, side, cls);
    // Returns early when the class has no list, when its attacks touch no enemy piece, or when the
    // count is not positive.
    if (!cl.fld || !(cl.all & opp) || count <= 0) return;
    if (count > MAX_CLASS_PIECES) count = MAX_CLASS_PIECES;
    const uint64_t defended = bt.atkAll[o];
    const uint32_t bits = side_bit | MV_CAPT | MV_GOOD;

    for (int i = count - 1; i >= 0; --i) {
        const int from = cl.fld[i];
        for (uint64_t b = cl.atk[i] & opp; b; b = clear_lowest(b)) {
            const int to = lowest_sq(b);
            const int v = victim_class_at(o, to);
            const uint32_t w = move_word(cap_kind[cls][v], from, to) | bits;
            // An equal or higher victim scores v - cls + 5; for example, a knight (1) taking a
            // queen (4) gets 8, and a knight taking a bishop gets 6.
            if (v >= cls) {
                append_move(list->CP1, list->cp1_cnt, w | score_bits(v - cls + 5), 0);
            } else if (!(defended & sqbit[to])) {
                if (v != PAWN) list->qs_see_mode = 1;
                append_move(list->CP1, list->cp1_cnt, w | score_bits(v + 5), 0);
            } else {
                // A defended lower victim is marked MV_DOUBT with 5 - cls, so a queen gets 1,
                // below every capture scored from 5 up.
                append_move(list->CP1, list->cp1_cnt, w | MV_DOUBT | score_bits(5 - cls), 0);
            }
        }
    }
}

// Candidate squares are those that see the enemy king along the mover's own geometry. Each
// candidate is tested by see, and the function returns as soon as two moves are added.
void gen_qchecks() {
    const int s = pos.stm;
    const int o = s ^ 1;
    const int ply = pos.ply;
    const btbat_t& bt = pos.btbat[ply];
    movlist_t& ml = pos.movlist[ply];
    const uint32_t side_bit = side_bit_of(s);

    // Squares from which each class would attack the enemy king, limited to
    // empty squares this side reaches.
    const int ek = pos.ksq[o];
    // Only empty squares this side attacks can be quiet destinations of its pieces.
    const uint64_t reach = ~pos.brd & bt.atkAll[s];
    const uint64_t diag = bishop_attacks(ek, pos.brd45r, pos.brd45l) & reach;
    const uint64_t lines = rook_attacks(ek, pos.brd, pos.brd90l) & reach;
    const uint64_t knight = knight_atk[ek] & reach;

    static const int order[4] = {QUEEN, KNIGHT, BISHOP, ROOK};
    int added = 0;
    for (int cls : order) {
        const class_list cl = class_list_of(bt, s, cls);
        const uint64_t check_sq = cls == QUEEN    ? diag | lines
                                  : cls == KNIGHT ? knight
                                  : cls == BISHOP ? diag
                                                  : lines;
        if (!check_sq) continue;
        const int count = cl.count > MAX_CLASS_PIECES ? MAX_CLASS_PIECES : cl.count;
        for (int i = count - 1; i >= 0; --i) {
            const int from = cl.fld[i];
            for (uint64_t b = cl.atk[i] & check_sq; b; b = clear_lowest(b)) {
                const int to = lowest_sq(b);
                const uint32_t w = move_word(quiet_kind[cls], from, to) | side_bit | score_bits(32);
                const int balance = see(w);
                // see returns the balance from White's side, so the sign test flips for Black;
                // moves that lose material are skipped.
                if (s == WHT ? balance < 0 : balance > 0) continue;
                append_move(ml.CP1, ml.cp1_cnt, w | MV_CHECK | MV_GOOD, 0);
                // Returns from inside the loops once the second check is added, so later classes
                // are never looked at.
                if (++added == 2) return;
            }
        }
    }
}
