#include "search/egtb_movegen.h"

#include <cassert>
#include <initializer_list>

#include "board/bitops.h"
#include "board/move.h"
#include "board/position.h"
#include "board/tables.h"
#include "movegen/attacks.h"
#include "movegen/captures.h"
#include "movegen/evasions.h"

//                                     P  S  G  W  H  K
const uint8_t egtb_order_value[6] = {2, 3, 3, 5, 9, 9};

const uint8_t egtb_recapture_class[64] = {
    7,                       //  0     no move
    4, 3, 1, 1, 0,           //  1-5   pawn takes H W G S P
    7,                       //  6     en passant
    7, 7, 7, 7, 7, 7, 7, 7,  //  7-14  capture-promotions
    7, 7, 7, 7, 7, 7, 7, 7,  // 15-22
    4, 3, 1, 1, 0,           // 23-27  knight takes H W G S P
    4, 3, 1, 1, 0,           // 28-32  bishop takes
    4, 3, 1, 1, 0,           // 33-37  rook takes
    4, 3, 1, 1, 0,           // 38-42  queen takes
    4, 3, 1, 1, 0,           // 43-47  king takes
    7, 7,                    // 48-49  castling
    7, 7, 7, 7,              // 50-53  promotions
    7, 7, 7, 7, 7, 7,        // 54-59  quiet moves
    7, 7, 7, 7,              // 60-63  null move, row ends
};

namespace {

// Score byte of a quiet move: 0 on the base 32.
constexpr int QUIET_SCORE = 32;
// Fixed scores of the pawn's special captures and promotions.
constexpr int PROMO_CAPTURE_SCORE = 20;
constexpr int PROMO_PUSH_SCORE = 15;
constexpr int EP_SCORE = 2;

// 2 x the victim's value, less `cost` when the opponent defends the square,
// never below 0.
inline int capture_score(int victim, bool defended, int cost) {
    const int score = 2 * egtb_order_value[victim] - (defended ? cost : 0);
    return score < 0 ? 0 : score;
}

inline void add(movlist_t* list, uint32_t word, int score) {
    append_move(list->NCP, list->ncp_cnt, word | score_bits(score), 0);
}

// Pawn captures along one direction (`back` leads from the to-square to the
// pawn) of victims of class least_class or more, off the last rank.
void pawn_captures(movlist_t* list, uint64_t targets, int back, int s, int least_class,
                   uint32_t bits) {
    const int o = s ^ 1;
    const uint64_t defended = pos.btbat[pos.ply].atkAll[o];
    for (uint64_t b = targets; b; b = clear_lowest(b)) {
        const int to = lowest_sq(b);
        const int v = victim_class_at(o, to);
        if (v < least_class) continue;
        add(list, move_word(cap_kind[PAWN][v], to + back, to) | bits,
            capture_score(v, (defended & sqbit[to]) != 0, 2));
    }
}

// Queen capture-promotions along one direction, whatever the victim.
void promotion_captures(movlist_t* list, uint64_t targets, int back, int s, uint32_t bits) {
    for (uint64_t b = targets; b; b = clear_lowest(b)) {
        const int to = lowest_sq(b);
        const int v = victim_class_at(s ^ 1, to);
        add(list, move_word(promocap_kind[v][QUEEN], to + back, to) | bits, PROMO_CAPTURE_SCORE);
    }
}

// One move of side's piece of class cls (knight to king) onto `to`: a
// capture of whatever stands there, else a quiet move.
void add_step(movlist_t* list, int s, int cls, int from, int to, uint32_t side_bit) {
    const int o = s ^ 1;
    if (pos.brdBC[o] & sqbit[to]) {
        const int v = victim_class_at(o, to);
        add(list, move_word(cap_kind[cls][v], from, to) | side_bit | MV_CAPT, 0);
    } else {
        add(list, move_word(quiet_kind[cls], from, to) | side_bit, QUIET_SCORE);
    }
}

inline bool is_slider(int cls) {
    return cls == BISHOP || cls == ROOK || cls == QUEEN;
}

}  // namespace

int pop_first_bit(uint64_t& set) {
    assert(set != 0);
    const int sq = highest_sq(set);
    set &= ~sqbit[sq];
    return sq;
}

// ------------------------------------------------------------------ captures

void egtb_gen_captures(const btbat_t& rec, int least_class, uint64_t doubtful) {
    const int s = pos.stm;
    const int o = s ^ 1;
    const int ply = pos.ply;
    const btbat_t& bt = pos.btbat[ply];
    movlist_t* list = &pos.movlist[ply];
    const uint32_t side_bit = side_bit_of(s);
    const uint32_t bits = MV_CAPT | side_bit;
    const uint64_t opp = pos.brdBC[o];
    // From the to-square back to the pawn: distance 9, distance 7, one step.
    const int back9 = s == WHT ? 9 : -9;
    const int back7 = s == WHT ? 7 : -7;
    const int back1 = s == WHT ? 8 : -8;

    // 1. Pawn captures, then 2. capture-promotions; the distance-9 side first.
    const uint64_t last_rank = promotion_rank(s);
    const uint64_t cap9 = bt.atklP[s] & opp;
    const uint64_t cap7 = bt.atkrP[s] & opp;
    pawn_captures(list, cap9 & ~last_rank, back9, s, least_class, bits);
    pawn_captures(list, cap7 & ~last_rank, back7, s, least_class, bits);
    promotion_captures(list, cap9 & last_rank, back9, s, bits);
    promotion_captures(list, cap7 & last_rank, back7, s, bits);

    // 3. En passant: the pawn that has just moved two squares stands on the
    // last move's to-square; own pawns beside it take it from behind.
    if (pos.flags & F_Pawn2) {
        const int t = static_cast<int>(mv_to(pos.crntmv[ply - 1]));
        const int to = t - back1;
        if (sq_file(t) > 0 && (pos.brdP[s] & sqbit[t - 1]))
            add(list, move_word(MK_EP, t - 1, to) | bits, EP_SCORE);
        if (sq_file(t) < 7 && (pos.brdP[s] & sqbit[t + 1]))
            add(list, move_word(MK_EP, t + 1, to) | bits, EP_SCORE);
    }

    // 4. Queen promotions without capture.
    for (uint64_t b = bt.movP1[s] & last_rank & ~pos.brd; b; b = clear_lowest(b)) {
        const int to = lowest_sq(b);
        add(list, move_word(MK_PH, to + back1, to) | bits, PROMO_PUSH_SCORE);
    }

    // 5. The king takes only what the opponent does not defend.
    egtb_add_king_captures(s, bt, list, side_bit);

    // 6. Knights, bishops, rooks, queens.
    for (int cls = KNIGHT; cls <= QUEEN; ++cls) {
        const class_list cl = class_list_of(bt, s, cls);
        egtb_add_captures(s, cls, cl.count, bt, rec, list, side_bit, least_class, doubtful);
    }
}

void egtb_add_captures(int side, int cls, int count, const btbat_t& bt, const btbat_t& rec,
                       movlist_t* list, uint32_t side_bit, int least_class, uint64_t doubtful) {
    const int o = side ^ 1;
    const uint64_t opp = pos.brdBC[o];
    const class_list pieces = class_list_of(bt, side, cls);
    const class_list sets = class_list_of(rec, side, cls);
    if (!pieces.fld || !(sets.all & opp) || count <= 0) return;
    if (count > MAX_CLASS_PIECES) count = MAX_CLASS_PIECES;
    const uint64_t defended = bt.atkAll[o];

    for (int i = count - 1; i >= 0; --i) {
        const int from = pieces.fld[i];
        for (uint64_t b = sets.atk[i] & opp; b; b = clear_lowest(b)) {
            const int to = lowest_sq(b);
            const int v = victim_class_at(o, to);
            if (v < least_class) continue;
            uint32_t w = move_word(cap_kind[cls][v], from, to) | MV_CAPT | side_bit;
            if (doubtful & sqbit[to]) w |= MV_DOUBT;
            add(list, w, capture_score(v, (defended & sqbit[to]) != 0, egtb_order_value[cls]));
        }
    }
}

void egtb_add_king_captures(int side, const btbat_t& bt, movlist_t* list, uint32_t side_bit) {
    const int o = side ^ 1;
    const int k = pos.ksq[side];
    for (uint64_t b = bt.atkK[side] & pos.brdBC[o] & ~bt.atkAll[o]; b; b = clear_lowest(b)) {
        const int to = lowest_sq(b);
        const int v = victim_class_at(o, to);
        add(list, move_word(cap_kind[KING][v], k, to) | MV_CAPT | side_bit,
            capture_score(v, false, 0));
    }
}

// -------------------------------------------------------------- quiet moves

void egtb_gen_quiets() {
    const int s = pos.stm;
    const int ply = pos.ply;
    const btbat_t& bt = pos.btbat[ply];
    movlist_t* list = &pos.movlist[ply];
    const uint32_t side_bit = side_bit_of(s);
    const int back1 = s == WHT ? 8 : -8;

    for (int cls = KNIGHT; cls <= QUEEN; ++cls)
        egtb_add_quiets(s, cls, class_list_of(bt, s, cls).count, bt, list, side_bit);
    egtb_gen_pawn_pushes(bt.movP2[s], 2 * back1, list, side_bit);
    egtb_gen_pawn_pushes(bt.movP1[s] & ~promotion_rank(s), back1, list, side_bit);
    egtb_gen_king_quiets(s, bt, list, side_bit);
}

void egtb_add_quiets(int side, int cls, int count, const btbat_t& bt, movlist_t* list,
                     uint32_t side_bit) {
    const class_list cl = class_list_of(bt, side, cls);
    if (!cl.fld || count <= 0) return;
    if (count > MAX_CLASS_PIECES) count = MAX_CLASS_PIECES;
    const uint32_t kind = quiet_kind[cls];
    for (int i = count - 1; i >= 0; --i) {
        const int from = cl.fld[i];
        for (uint64_t b = cl.atk[i] & ~pos.brd; b; b = clear_lowest(b))
            add(list, move_word(kind, from, lowest_sq(b)) | side_bit, QUIET_SCORE);
    }
}

void egtb_gen_pawn_pushes(uint64_t dests, int offset, movlist_t* list, uint32_t side_bit) {
    while (dests) {
        const int to = pop_first_bit(dests);
        add(list, move_word(MK_PUSH, to + offset, to) | side_bit, QUIET_SCORE);
    }
}

void egtb_gen_king_quiets(int side, const btbat_t& bt, movlist_t* list, uint32_t side_bit) {
    const int k = pos.ksq[side];
    for (uint64_t b = bt.atkK[side] & ~pos.brd & ~bt.atkAll[side ^ 1]; b; b = clear_lowest(b))
        add(list, move_word(MK_K, k, lowest_sq(b)) | side_bit, QUIET_SCORE);
}

// ----------------------------------------------------------------- evasions

void egtb_gen_evasions() {
    const int s = pos.stm;
    const int o = s ^ 1;
    const int ply = pos.ply;
    const btbat_t& bt = pos.btbat[ply];
    movlist_t* list = &pos.movlist[ply];
    const uint32_t side_bit = side_bit_of(s);
    const uint32_t ic = pos.incheck[ply];
    const int k = pos.ksq[s];
    const int sq1 = ic_sq1(ic);
    const int kind1 = ic_kind1(ic);
    const uint64_t king_targets = bt.atkK[s] & ~pos.brdBC[s] & ~bt.atkAll[o];

    if (ic & IC_DOUBLE) {
        // Only the king moves. A square on a sliding checker's line behind
        // the king stays attacked once the king stands there; a pawn or a
        // knight has no such line, so the king may step straight away from
        // it.
        uint64_t sliders = 0;
        if (is_slider(kind1)) sliders |= sqbit[sq1];
        if (is_slider(ic_kind2(ic))) sliders |= sqbit[ic_sq2(ic)];
        for (uint64_t b = king_targets; b; b = clear_lowest(b)) {
            const int t = lowest_sq(b);
            if (line_beyond[t][k] & sliders) continue;
            add_step(list, s, KING, k, t, side_bit);
        }
        return;
    }

    const uint64_t cover = pos.coverbrd[ply];
    const uint64_t pinned = pos.bindbrd[ply];

    // Knights, bishops, rooks and queens onto the check line.
    for (int cls = KNIGHT; cls <= QUEEN; ++cls) {
        const class_list cl = class_list_of(bt, s, cls);
        if (!(cl.all & cover)) continue;
        const int count = cl.count > MAX_CLASS_PIECES ? MAX_CLASS_PIECES : cl.count;
        for (int i = count - 1; i >= 0; --i) {
            const int from = cl.fld[i];
            if (pinned & sqbit[from]) continue;
            for (uint64_t b = cl.atk[i] & cover & ~pos.brdBC[s]; b; b = clear_lowest(b))
                add_step(list, s, cls, from, lowest_sq(b), side_bit);
        }
    }

    // King moves, never along the line of a sliding checker.
    const uint8_t check_line = is_slider(kind1) ? line_kind[sq1][k] : 0;
    for (uint64_t b = king_targets; b; b = clear_lowest(b)) {
        const int t = lowest_sq(b);
        if (check_line != 0 && line_kind[sq1][t] == check_line) continue;
        add_step(list, s, KING, k, t, side_bit);
    }

    // Pawn pushes onto the check line, single then double; onto the last
    // rank as a queen promotion.
    const uint64_t last_rank = promotion_rank(s);
    const int back1 = s == WHT ? 8 : -8;
    for (uint64_t b = bt.movP1[s] & cover; b; b = clear_lowest(b)) {
        const int to = lowest_sq(b);
        const int from = to + back1;
        if (pinned & sqbit[from]) continue;
        const uint32_t kind = (sqbit[to] & last_rank) ? MK_PH : MK_PUSH;
        const uint32_t capt = kind == MK_PH ? MV_CAPT : 0;
        add(list, move_word(kind, from, to) | capt | side_bit, QUIET_SCORE);
    }
    for (uint64_t b = bt.movP2[s] & cover; b; b = clear_lowest(b)) {
        const int to = lowest_sq(b);
        const int from = to + 2 * back1;
        if (pinned & sqbit[from]) continue;
        add(list, move_word(MK_PUSH, from, to) | side_bit, QUIET_SCORE);
    }

    // Pawn captures of the checker: distance 9, then distance 7.
    const uint64_t checker = pos.brdBC[o] & cover;
    for (int dir = 0; dir < 2; ++dir) {
        const uint64_t set = (dir == 0 ? bt.atklP[s] : bt.atkrP[s]) & checker;
        const int back = dir == 0 ? (s == WHT ? 9 : -9) : (s == WHT ? 7 : -7);
        for (uint64_t b = set; b; b = clear_lowest(b)) {
            const int to = lowest_sq(b);
            const int from = to + back;
            if (pinned & sqbit[from]) continue;
            const int v = victim_class_at(o, to);
            const uint32_t kind = (sqbit[to] & last_rank) ? promocap_kind[v][QUEEN] : cap_kind[PAWN][v];
            add(list, move_word(kind, from, to) | MV_CAPT | side_bit, 0);
        }
    }

    // En passant of the checking pawn that has just moved two squares, when
    // the king stays safe on the board as it will be.
    if ((pos.flags & F_Pawn2) && sq1 == static_cast<int>(mv_to(pos.crntmv[ply - 1]))) {
        const int t = sq1;
        const int to = t - back1;
        for (int from : {t - 1, t + 1}) {
            if (from < 0 || from > 63 || sq_row(from) != sq_row(t)) continue;
            if (!(pos.brdP[s] & sqbit[from]) || (pinned & sqbit[from])) continue;
            if (!ep_leaves_king_safe(s, from, t, to)) continue;
            add(list, move_word(MK_EP, from, to) | MV_CAPT | side_bit, 0);
        }
    }
}
