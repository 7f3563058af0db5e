// Attack records and check information of the current ply.

#include "movegen/attacks.h"

#include "board/bitops.h"
#include "board/position.h"
#include "board/tables.h"
#include "movegen/game_phase.h"

namespace {

constexpr uint64_t FILE_A = 0x0101010101010101ull;
constexpr uint64_t FILE_H = 0x8080808080808080ull;
constexpr uint64_t RANK_4 = 0xFFull << 32;  // row 4
constexpr uint64_t RANK_5 = 0xFFull << 24;  // row 3

inline uint64_t bishop_from(int sq) {
    return diag45r_attacks(sq, pos.brd45r) | diag45l_attacks(sq, pos.brd45l);
}

inline uint64_t rook_from(int sq) {
    return rank_attacks(sq, pos.brd) | file_attacks(sq, pos.brd90l);
}

enum PieceKind { K_KNIGHT, K_BISHOP, K_ROOK, K_QUEEN };

template <PieceKind K>
inline uint64_t piece_set(int sq) {
    if (K == K_KNIGHT) return knight_atk[sq];
    if (K == K_BISHOP) return bishop_from(sq);
    if (K == K_ROOK) return rook_from(sq);
    return rook_from(sq) | bishop_from(sq);
}

// Lists one class of one side into the record: squares, attack sets, the
// class union and the count. The order of the list is part of what every
// reader of the record sees (move order follows it).
template <PieceKind K, bool HighFirst>
inline uint64_t list_class(uint64_t pieces, uint8_t* fld, uint64_t* atk,
                           uint8_t* cnt, uint64_t* all) {
    uint64_t uni = 0;
    int n = 0;
    while (pieces) {
        int sq;
        if (HighFirst) {
            sq = highest_sq(pieces);
            pieces &= sqclr[sq];
        } else {
            sq = lowest_sq(pieces);
            pieces = clear_lowest(pieces);
        }
        const uint64_t a = piece_set<K>(sq);
        fld[n] = static_cast<uint8_t>(sq);
        atk[n] = a;
        uni |= a;
        ++n;
    }
    *cnt = static_cast<uint8_t>(n);
    *all = uni;
    return uni;
}

template <bool HighFirst>
void fill_side(btbat_t& r, int s) {
    const uint64_t pawns = pos.brdP[s];
    const uint64_t empty = ~pos.brd;
    uint64_t l, rr, m1, m2;
    if (s == WHT) {
        l = (pawns >> 9) & ~FILE_H;
        rr = (pawns >> 7) & ~FILE_A;
        m1 = (pawns >> 8) & empty;
        m2 = (m1 >> 8) & empty & RANK_4;
    } else {
        l = (pawns << 9) & ~FILE_A;
        rr = (pawns << 7) & ~FILE_H;
        m1 = (pawns << 8) & empty;
        m2 = (m1 << 8) & empty & RANK_5;
    }
    r.atklP[s] = l;
    r.atkrP[s] = rr;
    r.movP1[s] = m1;
    r.movP2[s] = m2;
    uint64_t all = l | rr;
    r.atkP[s] = all;

    all |= list_class<K_KNIGHT, HighFirst>(pos.brdS[s], r.fldS[s], r.atkS[s],
                                           &r.cntS[s], &r.atkSall[s]);
    all |= list_class<K_BISHOP, HighFirst>(pos.brdG[s], r.fldG[s], r.atkG[s],
                                           &r.cntG[s], &r.atkGall[s]);
    all |= list_class<K_ROOK, HighFirst>(pos.brdW[s], r.fldW[s], r.atkW[s],
                                         &r.cntW[s], &r.atkWall[s]);
    all |= list_class<K_QUEEN, HighFirst>(pos.brdH[s], r.fldH[s], r.atkH[s],
                                          &r.cntH[s], &r.atkHall[s]);

    const int k = pos.ksq[s];
    r.fldK[s] = static_cast<uint8_t>(k);
    r.atkK[s] = king_atk[k];
    r.atkAll[s] = all | king_atk[k];
}

// Adds one checker to the check word; returns 1 when it was the second
// (the scan ends there).
inline int add_checker(uint32_t& word, int cls, int sq) {
    if (word == 0) {
        word = IC_CHECK | (static_cast<uint32_t>(cls) << IC_KIND1_SHIFT) |
               (static_cast<uint32_t>(sq) << IC_SQ1_SHIFT);
        return 0;
    }
    word |= IC_DOUBLE | (static_cast<uint32_t>(cls) << IC_KIND2_SHIFT) |
            (static_cast<uint32_t>(sq) << IC_SQ2_SHIFT);
    return 1;
}

// A bishop, rook, queen, knight or pawn of side e stands on a square of the
// check-square record t (kings aside).
inline bool record_hit(const trgtk_t& t, int e) {
    return (t.brdchkG & (pos.brdG[e] | pos.brdH[e])) || (t.brdchkW & (pos.brdW[e] | pos.brdH[e])) ||
           (t.brdchkS & pos.brdS[e]) || (t.brdchkP & pos.brdP[e]);
}

// Own pieces among cand, on the king's diagonals (Diag) or on its rank and
// file, that alone shield the king on k from an enemy slider of `sliders`
// beyond them on that line.
template <bool Diag>
inline uint64_t pinned_among(uint64_t cand, int k, uint64_t sliders) {
    uint64_t bind = 0;
    for (; cand; cand = clear_lowest(cand)) {
        const int sq = lowest_sq(cand);
        if (!(line_beyond[k][sq] & sliders)) continue;
        uint64_t a;
        if constexpr (Diag)
            a = line_kind[k][sq] == LINE_DIAG_R ? diag45r_attacks(sq, pos.brd45r)
                                                : diag45l_attacks(sq, pos.brd45l);
        else
            a = line_kind[k][sq] == LINE_RANK ? rank_attacks(sq, pos.brd)
                                              : file_attacks(sq, pos.brd90l);
        if (a & line_thru[k][sq] & sliders) bind |= sqbit[sq];
    }
    return bind;
}

}  // namespace

void build_btbat() {
    btbat_t& r = pos.btbat[pos.ply];
    if (r.done == 1) return;
    r.done = 1;
    fill_side<true>(r, WHT);
    fill_side<false>(r, BLK);
    set_game_phase();
}

void build_btbat_side(int side) {
    btbat_t& r = pos.btbat[pos.ply];
    r.done = 1;
    fill_side<true>(r, side);
}

void fill_trgtk(trgtk_t* rec, int sq, int target_side) {
    if (rec->valid == 1) return;
    // squares from which an enemy pawn hits sq: a White pawn attacks
    // upward, so it stands where a Black pawn on sq would attack
    rec->brdchkP = (target_side == BLK) ? pawn_atk_b[sq] : pawn_atk_w[sq];
    rec->brdchkS = knight_atk[sq];
    rec->brdchkG = bishop_from(sq);
    rec->brdchkW = rook_from(sq);
    rec->brdchkAll = rec->brdchkP | rec->brdchkS | rec->brdchkG | rec->brdchkW;
    rec->valid = 1;
}

void fill_trgtk_stm(trgtk_t* rec, int sq) {
    fill_trgtk(rec, sq, pos.stm);
}

void fill_trgtk_king(trgtk_t* rec) {
    fill_trgtk_stm(rec, pos.ksq[pos.stm]);
}

int in_check() {
    trgtk_t* t = &pos.TrgtK[pos.ply];
    if (t->valid != 1) fill_trgtk_king(t);
    return record_hit(*t, 1 - pos.stm) ? 1 : 0;
}

int is_attacked(int sq) {
    trgtk_t t;
    t.valid = 0;
    fill_trgtk_stm(&t, sq);
    const int e = 1 - pos.stm;
    if (record_hit(t, e)) return 1;
    if (king_atk[sq] & pos.brdK[e]) return 1;
    return 0;
}

int check_info(int refresh) {
    const int ply = pos.ply;
    const int s = pos.stm;
    const int e = 1 - s;
    const int k = pos.ksq[s];
    trgtk_t* t = &pos.TrgtK[ply];
    if (refresh == 1) {
        t->valid = 0;
        fill_trgtk_king(t);
    }

    const uint64_t eG = pos.brdG[e] | pos.brdH[e];  // enemy diagonal sliders
    const uint64_t eW = pos.brdW[e] | pos.brdH[e];  // enemy line sliders

    uint32_t word = 0;
    int ended = 0;
    uint64_t sliders = (t->brdchkG & eG) | (t->brdchkW & eW);
    while (sliders) {
        const int sq = lowest_sq(sliders);
        sliders = clear_lowest(sliders);
        int cls;
        if (pos.brdH[e] & sqbit[sq]) cls = QUEEN;
        else if (pos.brdW[e] & sqbit[sq]) cls = ROOK;
        else cls = BISHOP;
        if (add_checker(word, cls, sq)) {
            ended = 1;
            break;
        }
    }
    if (!ended) {
        const uint64_t n = t->brdchkS & pos.brdS[e];
        if (n) ended = add_checker(word, KNIGHT, lowest_sq(n));
    }
    if (!ended) {
        const uint64_t p = t->brdchkP & pos.brdP[e];
        if (p) add_checker(word, PAWN, lowest_sq(p));
    }

    pos.incheck[ply] = word;
    pos.coverbrd[ply] = 0;
    pos.bindbrd[ply] = 0;
    if (word & IC_DOUBLE) return 1;

    if (word) {
        const int c = ic_sq1(word);
        pos.coverbrd[ply] = line_seg[k][c] & sqclr[k];
    }

    const uint64_t own = pos.brdBC[s];
    pos.bindbrd[ply] =
        pinned_among<true>(t->brdchkG & own, k, eG) | pinned_among<false>(t->brdchkW & own, k, eW);
    return word != 0 ? 1 : 0;
}
