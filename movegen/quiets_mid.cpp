#include "movegen/quiets_mid.h"

#include "board/bitops.h"
#include "board/move.h"
#include "board/position.h"
#include "board/tables.h"
#include "movegen/attacks.h"
#include "movegen/history_bank.h"
#include "movegen/quiets.h"

const int8_t pref_weight2[6] = {2, 6, 6, 14, 10, 16};

namespace {

inline int phase_of(uint32_t flags) {
    if (flags & F_endgame) return QPHASE_ENDGAME;
    if (flags & F_middlegame) return QPHASE_MIDDLEGAME;
    return QPHASE_OPENING;
}

inline void king_step(int side, int phase, const btbat_t& bt, movlist_t* list,
                      uint32_t side_bit) {
    static const int king_score[3] = {-20, -5, 5};
    const uint32_t* hist = history_bank(side, pos.ply);
    const int from = bt.fldK[side];
    const uint32_t word_bits = MV_GOOD | quiet_score_byte(king_score[phase]);
    for (uint64_t b = bt.atkK[side] & ~pos.brd & ~bt.atkAll[side ^ 1]; b; b = clear_lowest(b)) {
        const int to = lowest_sq(b);
        append_move(list->NCP, list->ncp_cnt, move_word(MK_K, from, to) | side_bit | word_bits,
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
    // White's square, or its rank mirror for Black.
    const int flip = side == WHT ? 0 : 56;
    auto bit_at = [&](int white_sq) { return sqbit[white_sq ^ flip]; };
    m[SQ_E3 ^ flip] = (pawns & bit_at(SQ_E2)) ? 0 : 1;
    m[SQ_D3 ^ flip] = (pawns & bit_at(SQ_D2)) ? 0 : 1;
    const int8_t diag =
        (!(pawns & bit_at(SQ_G3)) || (pawns & bit_at(SQ_G2)) || phase != QPHASE_OPENING) ? 1 : 0;
    m[SQ_C4 ^ flip] = diag;
    m[SQ_D3 ^ flip] = diag;
    m[SQ_E2 ^ flip] = diag;
}

}  // namespace

void add_piece_quiets(int side, int cls, int count, const int8_t* mask, const uint64_t* levels,
                      const moved_masks_t* moved, int phase, uint64_t rq_atk, uint64_t rq_brd,
                      uint64_t bq_atk, uint64_t bq_brd, movlist_t* list, uint32_t side_bit,
                      const trgtk_t* rec) {
    const int o = side ^ 1;
    const btbat_t& bt = pos.btbat[pos.ply];
    const class_list cl = class_list_of(bt, side, cls);
    uint64_t other_cover;  // own attacks outside the mover's class
    uint64_t check_squares;
    switch (cls) {
        case KNIGHT:
            other_cover = bt.atkGall[side] | bt.atkWall[side] | bt.atkHall[side];
            check_squares = rec->brdchkS;
            break;
        case BISHOP:
            other_cover = bt.atkSall[side] | bt.atkWall[side] | bt.atkHall[side];
            check_squares = rec->brdchkG;
            break;
        case ROOK:
            other_cover = bt.atkSall[side] | bt.atkGall[side] | bt.atkHall[side];
            check_squares = rec->brdchkW;
            break;
        case QUEEN:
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
    const uint32_t* hist = history_bank(side, pos.ply);

    const int w = pref_weight[cls];
    const int w2 = pref_weight2[cls];
    const int escape = w * 3 / 4;
    const int safe_pref = (18 - w2) / 2;
    const int safe_plain = -(w2 / 3);

    for (int i = count - 1; i >= 0; --i) {
        const int from = cl.fld[i];
        const uint64_t fb = sqbit[from];
        const uint64_t dests = cl.atk[i] & empty;
        if (!dests) continue;
        // E: the piece stands attacked, undefended or by something cheaper.
        const int e = ((o_all & fb) && (!(s_all & fb) || (cheaper & fb))) ? escape : 0;
        // P: the piece has already moved on this path. It also carries the
        // quarter escape bonus of every earlier destination that only the
        // mover's own class covers, so it is not reset per destination.
        int p = (moved_set & fb) ? -w : 0;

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
                p += e / 4;
                const bool backed =
                    straight ? ((rq_atk & fb) && (beyond & rq_brd))
                             : diagonal && (bq_atk & fb) && (beyond & bq_brd);
                if (backed) {
                    bit = MV_DOUBT;
                    score = p - (m ? 0 : w / 2);
                } else {
                    bit = MV_BAD;
                    score = p - 2 * w;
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
            uint32_t sb = quiet_score_byte(score);  // raised to -31 at the least
            if (bit != MV_BAD && (check_squares & tb))
                sb = static_cast<uint32_t>(bit == MV_GOOD ? 96 : 64) << MV_SCORE_SHIFT;
            append_move(list->NCP, list->ncp_cnt, move_word(kind, from, to) | side_bit | bit | sb,
                        hist[from + 64 * to]);
        }
    }
}

void add_pawn_pushes(movlist_t* list, uint64_t to_squares, int side, int from_offset,
                     const int8_t* mask, const uint64_t* u, uint64_t rq_atk, const btbat_t* bt,
                     uint32_t side_bit) {
    const int o = side ^ 1;
    // The enemy pawns attacking a square, counted through the two diagonals
    // they attack along (pawns toward White's side for a White push).
    constexpr uint64_t FILE_A = 0x0101010101010101ull;
    constexpr uint64_t FILE_H = 0x8080808080808080ull;
    const uint64_t enemy_pawns = pos.brdP[o];
    const uint64_t hit_a = side == WHT ? (enemy_pawns << 9) & ~FILE_A : (enemy_pawns >> 9) & ~FILE_H;
    const uint64_t hit_b = side == WHT ? (enemy_pawns << 7) & ~FILE_H : (enemy_pawns >> 7) & ~FILE_A;
    const uint64_t own_pawn_cover = bt->atkP[side];
    const uint32_t* hist = history_bank(side, pos.ply);
    while (to_squares) {
        const int to = highest_sq(to_squares);
        to_squares &= sqclr[to];
        const int from = to + from_offset;
        if (from < 0 || from > 63) continue;
        const auto at = [to](uint64_t b) { return ((b >> to) & 1) != 0; };
        const push_outcome r =
            push_score(mask[to] != 0, static_cast<int>(at(hit_a)) + static_cast<int>(at(hit_b)),
                       at(own_pawn_cover), at(u[o]), at(u[side]), ((rq_atk >> from) & 1) != 0);
        // Rook pawns: a small nudge, they open a file without loosening the
        // centre.
        const int file = sq_file(to);
        const int score = r.score + ((file == 0 || file == 7) ? 1 : 0);
        append_move(list->NCP, list->ncp_cnt,
                    move_word(MK_PUSH, from, to) | side_bit | r.bit | quiet_score_byte(score),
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
    const uint32_t side_bit = side_bit_of(s);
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

    add_castling(ml, s, flags, o_all, history_bank(s, pos.ply)[0]);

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
        const uint64_t last_rank = promotion_rank(s);
        add_pawn_pushes(ml, bt.movP2[s], s, s == WHT ? 16 : -16, mask, u, rq_atk, &bt, side_bit);
        add_pawn_pushes(ml, bt.movP1[s] & ~last_rank, s, s == WHT ? 8 : -8, mask, u, rq_atk, &bt,
                        side_bit);
    }

    king_step(s, phase, bt, ml, side_bit);
}
