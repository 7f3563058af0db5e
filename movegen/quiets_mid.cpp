#include "movegen/quiets_mid.h"

#include "board/move.h"
#include "board/position.h"
#include "board/tables.h"
#include "movegen/quiets.h"
#include "search/history.h"

const int8_t pref_weight2[6] = {2, 6, 6, 14, 10, 16};

namespace {

inline int highest_sq(uint64_t b) { return 63 - __builtin_clzll(b); }

// Score byte of a generated move: the score plus 32 in the low seven bits.
inline uint32_t score_byte(int score) {
    return static_cast<uint32_t>((score + 32) & 0x7F) << MV_SCORE_SHIFT;
}

inline uint32_t quiet_word(uint32_t kind, int from, int to, uint32_t side_bit) {
    return kind | (static_cast<uint32_t>(from) << MV_FROM_SHIFT) |
           (static_cast<uint32_t>(to) << MV_TO_SHIFT) | side_bit;
}

// History counters of the side at this ply: the first bank serves the first
// half of the iteration, the second the deeper plies.
inline const uint32_t* history_bank(int side) {
    return history[side][pos.ply > iter_depth / 2 ? 1 : 0];
}

inline int phase_of(uint32_t flags) {
    if (flags & F_endgame) return QPHASE_ENDGAME;
    if (flags & F_middlegame) return QPHASE_MIDDLEGAME;
    return QPHASE_OPENING;
}

// Bit and score of a pawn push. m: the to-square is preferred; n: enemy pawns
// attacking it (2 = two or more); pd: an own pawn covers it; ea: an enemy
// piece attacks it; od: an own piece covers it; xr: an own rook or queen
// bears on the from-square, ready to follow up the file.
struct push_outcome {
    uint32_t bit;
    int score;
};

inline push_outcome push_score(bool m, int n, bool pd, bool ea, bool od, bool xr) {
    if (!m) {
        if (n == 0) {
            if (pd || !ea) return {MV_GOOD, -3};
            if (od || xr) return {MV_DOUBT, -4};
            return {MV_BAD, -7};
        }
        if (n == 1) {
            if (pd) return {MV_DOUBT, od ? -3 : -4};
            if (od || xr) return {MV_DOUBT, -4};
            return {MV_BAD, -7};
        }
        return pd ? push_outcome{MV_DOUBT, -7} : push_outcome{MV_BAD, -20};
    }
    if (n == 0) {
        if (pd) return {MV_GOOD, 15};
        if (!ea) return {MV_GOOD, 3};
        if (od || xr) return {MV_DOUBT, -3};
        return {MV_BAD, -4};
    }
    if (n == 1) {
        if (pd) return {MV_DOUBT, od ? 3 : -3};
        if (od || xr) return {MV_DOUBT, -3};
        return {MV_BAD, -4};
    }
    return pd ? push_outcome{MV_DOUBT, -4} : push_outcome{MV_BAD, -7};
}

inline void king_step(int side, int phase, const btbat_t& bt, movlist_t* list,
                      uint32_t side_bit) {
    static const int king_score[3] = {-20, -5, 5};
    const uint32_t* hist = history_bank(side);
    const int from = bt.fldK[side];
    const uint32_t word_bits = MV_GOOD | score_byte(king_score[phase]);
    for (uint64_t b = bt.atkK[side] & ~pos.brd & ~bt.atkAll[side ^ 1]; b; b = clear_lowest(b)) {
        const int to = lowest_sq(b);
        append_move(list->NCP, list->ncp_cnt, quiet_word(MK_K, from, to, side_bit) | word_bits,
                    hist[from + 64 * to]);
    }
}

// Outside the endgame the bishop squares in front of the centre pawns count
// only while those pawns have left, and a fianchetto (pawn on g3 / g6 with the
// g2 / g7 square empty of own pawns) in the opening turns the bishop away from
// the c4-e2 (c5-e7) diagonal. The d-file entry is written twice; the second
// row decides it.
void rewrite_bishop_mask(int8_t* m, int side, int phase) {
    const uint64_t pawns = pos.brdP[side];
    if (side == WHT) {
        m[SQ_E3] = (pawns & sqbit[SQ_E2]) ? 0 : 1;
        m[SQ_D3] = (pawns & sqbit[SQ_D2]) ? 0 : 1;
        const int8_t diag = (!(pawns & sqbit[SQ_G3]) || (pawns & sqbit[SQ_G2]) ||
                             phase != QPHASE_OPENING) ? 1 : 0;
        m[SQ_C4] = diag;
        m[SQ_D3] = diag;
        m[SQ_E2] = diag;
    } else {
        m[SQ_E6] = (pawns & sqbit[SQ_E7]) ? 0 : 1;
        m[SQ_D6] = (pawns & sqbit[SQ_D7]) ? 0 : 1;
        const int8_t diag = (!(pawns & sqbit[SQ_G6]) || (pawns & sqbit[SQ_G7]) ||
                             phase != QPHASE_OPENING) ? 1 : 0;
        m[SQ_C5] = diag;
        m[SQ_D6] = diag;
        m[SQ_E7] = diag;
    }
}

}  // namespace

void add_piece_quiets(int side, int cls, int count, const int8_t* mask, const uint64_t* levels,
                      const moved_masks_t* moved, int phase, uint64_t rq_atk, uint64_t rq_brd,
                      uint64_t bq_atk, uint64_t bq_brd, movlist_t* list, uint32_t side_bit,
                      const trgtk_t* rec) {
    const int o = side ^ 1;
    const btbat_t& bt = pos.btbat[pos.ply];
    const uint8_t* fld;
    const uint64_t* atk;
    uint64_t other_cover;  // own attacks outside the mover's class
    uint64_t check_squares;
    switch (cls) {
        case KNIGHT:
            fld = bt.fldS[side]; atk = bt.atkS[side];
            other_cover = bt.atkGall[side] | bt.atkWall[side] | bt.atkHall[side];
            check_squares = rec->brdchkS;
            break;
        case BISHOP:
            fld = bt.fldG[side]; atk = bt.atkG[side];
            other_cover = bt.atkSall[side] | bt.atkWall[side] | bt.atkHall[side];
            check_squares = rec->brdchkG;
            break;
        case ROOK:
            fld = bt.fldW[side]; atk = bt.atkW[side];
            other_cover = bt.atkSall[side] | bt.atkGall[side] | bt.atkHall[side];
            check_squares = rec->brdchkW;
            break;
        case QUEEN:
            fld = bt.fldH[side]; atk = bt.atkH[side];
            other_cover = bt.atkSall[side] | bt.atkGall[side] | bt.atkWall[side];
            check_squares = rec->brdchkG | rec->brdchkW;
            break;
        default:
            return;
    }
    if (count > MAX_CLASS_PIECES) count = MAX_CLASS_PIECES;
    other_cover |= bt.atkP[side] | bt.atkK[side];

    const uint64_t o_all = levels[5];
    const uint64_t s_all = bt.atkAll[side];
    // Attacks by enemy pieces cheaper than the mover; for a bishop only the
    // pawns count, an attack by a knight or bishop being an even trade.
    const uint64_t cheaper = levels[cls == BISHOP ? 0 : cls - 1];
    const uint64_t o_line = pos.brdW[o] | pos.brdH[o];
    const uint64_t o_diag = pos.brdG[o] | pos.brdH[o];
    const uint64_t empty = ~pos.brd;
    const uint64_t moved_set = moved->mask[side][cls];
    const uint32_t kind = quiet_kind[cls];
    const uint32_t* hist = history_bank(side);

    const int w = pref_weight[cls];
    const int w2 = pref_weight2[cls];
    const int escape = w * 3 / 4;
    const int safe_pref = (18 - w2) / 2;
    const int safe_plain = -(w2 / 3);

    for (int i = count - 1; i >= 0; --i) {
        const int from = fld[i];
        const uint64_t fb = sqbit[from];
        const uint64_t dests = atk[i] & empty;
        if (!dests) continue;
        // E: the piece stands attacked, undefended or by something cheaper.
        const int e = ((o_all & fb) && (!(s_all & fb) || (cheaper & fb))) ? escape : 0;
        // P: the piece has already moved on this path.
        const int p = (moved_set & fb) ? -w : 0;

        for (uint64_t b = dests; b; b = clear_lowest(b)) {
            const int to = lowest_sq(b);
            const uint64_t tb = sqbit[to];
            const int m = mask[to] ? 1 : 0;
            const uint8_t lk = line_kind[to][from];
            const bool straight = lk == LINE_RANK || lk == LINE_FILE;
            const bool diagonal = lk == LINE_DIAG_L || lk == LINE_DIAG_R;
            const uint64_t beyond = line_beyond[to][from];
            uint32_t bit;
            int score;
            if (!(o_all & tb)) {
                // Safe now; but fleeing along the line of an enemy slider
                // behind the piece keeps it in that slider's path.
                bit = MV_GOOD;
                if (e != 0 && ((straight && (beyond & o_line)) || (diagonal && (beyond & o_diag))))
                    bit = MV_DOUBT;
                score = p + e + (m ? safe_pref : safe_plain);
            } else if (!(other_cover & tb)) {
                // Only the mover's own class covers the square, unless an own
                // slider behind the mover follows it onto the square.
                const int pe = p + e / 4;
                const bool backed =
                    straight ? ((rq_atk & fb) && (beyond & rq_brd))
                             : diagonal && (bq_atk & fb) && (beyond & bq_brd);
                if (backed) {
                    bit = MV_DOUBT;
                    score = pe - (m ? 0 : w / 2);
                } else {
                    bit = MV_BAD;
                    score = pe - 2 * w;
                }
            } else {
                int a = 0;
                while (a < 5 && !(levels[a] & tb)) ++a;
                if (a < cls) {
                    bit = MV_BAD;
                    score = p + e / 2 + 2 * pref_weight[a] - 2 * w - m;
                } else {
                    bit = MV_DOUBT;
                    if (phase == QPHASE_OPENING)
                        score = p + e - (m ? 0 : w / 2);
                    else
                        score = p + e + 5 * m - 5 + (16 - w) / 4;
                }
            }
            if (score < -31) score = -31;
            uint32_t sb = score_byte(score);
            if (bit != MV_BAD && (check_squares & tb))
                sb = static_cast<uint32_t>(bit == MV_GOOD ? 96 : 64) << MV_SCORE_SHIFT;
            append_move(list->NCP, list->ncp_cnt, quiet_word(kind, from, to, side_bit) | bit | sb,
                        hist[from + 64 * to]);
        }
    }
}

void add_pawn_pushes(movlist_t* list, uint64_t to_squares, int side, int from_offset,
                     const int8_t* mask, const uint64_t* u, uint64_t rq_atk, const btbat_t* bt,
                     uint32_t side_bit) {
    const int o = side ^ 1;
    // The squares from which an enemy pawn attacks a square are those a pawn
    // of the own colour would attack from it.
    const uint64_t* enemy_pawn_from = side == WHT ? pawn_atk_w2 : pawn_atk_b2;
    const uint64_t enemy_pawns = pos.brdP[o];
    const uint32_t* hist = history_bank(side);
    while (to_squares) {
        const int to = highest_sq(to_squares);
        to_squares &= sqclr[to];
        const int from = to + from_offset;
        if (from < 0 || from > 63) continue;
        const uint64_t tb = sqbit[to];
        int n = popcnt64(enemy_pawn_from[to] & enemy_pawns);
        if (n > 2) n = 2;
        push_outcome r = push_score(mask[to] != 0, n, (bt->atkP[side] & tb) != 0,
                                    (u[o] & tb) != 0, (u[side] & tb) != 0,
                                    (rq_atk & sqbit[from]) != 0);
        // Rook pawns: a small nudge, they open a file without loosening the
        // centre.
        const int file = sq_file(to);
        if (file == 0 || file == 7) ++r.score;
        append_move(list->NCP, list->ncp_cnt,
                    quiet_word(MK_PUSH, from, to, side_bit) | r.bit | score_byte(r.score),
                    hist[from + 64 * to]);
    }
}

void add_king_quiets(int side, int phase, const btbat_t* bt, movlist_t* list, uint32_t side_bit) {
    king_step(side, phase, *bt, list, side_bit);
}

void gen_quiets_mid(const trgtk_t* rec) {
    const int s = pos.stm;
    const int o = s ^ 1;
    const int ply = pos.ply;
    const btbat_t& bt = pos.btbat[ply];
    movlist_t* ml = &pos.movlist[ply];
    const uint32_t side_bit = s == WHT ? 0u : MV_BLACK;
    const uint32_t flags = pos.flags;
    const int phase = phase_of(flags);
    const uint64_t o_all = bt.atkAll[o];

    // The opponent's attack levels: level c - 1 holds the squares attacked by
    // an enemy piece worth less than class c.
    uint64_t levels[6];
    levels[0] = bt.atkP[o];
    levels[1] = levels[0] | bt.atkSall[o] | bt.atkGall[o];
    levels[2] = levels[1];
    levels[3] = levels[2] | bt.atkWall[o];
    levels[4] = levels[3] | bt.atkHall[o];
    levels[5] = o_all;

    uint64_t u[2];
    for (int side = WHT; side <= BLK; ++side)
        u[side] = bt.atkK[side] | bt.atkSall[side] | bt.atkGall[side] | bt.atkWall[side] |
                  bt.atkHall[side];

    const uint64_t rq_atk = bt.atkWall[s] | bt.atkHall[s];
    const uint64_t rq_brd = pos.brdW[s] | pos.brdH[s];
    const uint64_t bq_atk = bt.atkGall[s] | bt.atkHall[s];
    const uint64_t bq_brd = pos.brdG[s] | pos.brdH[s];
    const moved_masks_t* moved = &pos.moved_masks[ply + 1];

    // Castling: the king's square itself is not looked at (not in check); b1
    // (b8) only has to be empty.
    {
        const uint32_t castle_key = history_bank(s)[0];
        if (s == WHT) {
            if (!(flags & (F_Ke1 | W_00 | W_000))) {
                const uint64_t f1g1 = sqbit[SQ_F1] | sqbit[SQ_G1];
                const uint64_t c1d1 = sqbit[SQ_C1] | sqbit[SQ_D1];
                if (!(flags & F_Wh1) && !(pos.brd & f1g1) && (pos.brdW[WHT] & sqbit[SQ_H1]) &&
                    !(o_all & f1g1))
                    append_move(ml->NCP, ml->ncp_cnt, MV_W_OO, castle_key);
                if (!(flags & F_Wa1) && !(pos.brd & (c1d1 | sqbit[SQ_B1])) &&
                    (pos.brdW[WHT] & sqbit[SQ_A1]) && !(o_all & c1d1))
                    append_move(ml->NCP, ml->ncp_cnt, MV_W_OOO, castle_key);
            }
        } else {
            if (!(flags & (F_Ke8 | B_00 | B_000))) {
                const uint64_t f8g8 = sqbit[SQ_F8] | sqbit[SQ_G8];
                const uint64_t c8d8 = sqbit[SQ_C8] | sqbit[SQ_D8];
                if (!(flags & F_Wh8) && !(pos.brd & f8g8) && (pos.brdW[BLK] & sqbit[SQ_H8]) &&
                    !(o_all & f8g8))
                    append_move(ml->NCP, ml->ncp_cnt, MV_B_OO, castle_key);
                if (!(flags & F_Wa8) && !(pos.brd & (c8d8 | sqbit[SQ_B8])) &&
                    (pos.brdW[BLK] & sqbit[SQ_A8]) && !(o_all & c8d8))
                    append_move(ml->NCP, ml->ncp_cnt, MV_B_OOO, castle_key);
            }
        }
    }

    // Knights, bishops, rooks, queens.
    const uint8_t counts[5] = {0, bt.cntS[s], bt.cntG[s], bt.cntW[s], bt.cntH[s]};
    for (int cls = KNIGHT; cls <= QUEEN; ++cls) {
        if (counts[cls] == 0) continue;
        int8_t* mask = pref_piece_mask(cls, s, flags);
        if (cls == BISHOP && phase != QPHASE_ENDGAME) rewrite_bishop_mask(mask, s, phase);
        add_piece_quiets(s, cls, counts[cls], mask, levels, moved, phase, rq_atk, rq_brd, bq_atk,
                         bq_brd, ml, side_bit, rec);
    }

    // Pawn pushes: double steps, then single steps short of the last rank
    // (promotions come from gen_captures).
    {
        const int8_t* mask = pref_pawn_mask(s, flags, pos.ksq[s]);
        const uint64_t last_rank = s == WHT ? 0xFFull : 0xFF00000000000000ull;
        add_pawn_pushes(ml, bt.movP2[s], s, s == WHT ? 16 : -16, mask, u, rq_atk, &bt, side_bit);
        add_pawn_pushes(ml, bt.movP1[s] & ~last_rank, s, s == WHT ? 8 : -8, mask, u, rq_atk, &bt,
                        side_bit);
    }

    king_step(s, phase, bt, ml, side_bit);
}
