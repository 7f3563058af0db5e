#pragma once
// The exchange evaluation as first written, with the whole list of balances
// stored and resolved from White's side: the reference that movegen/see.cpp
// must equal on every position and every move word, made-up ones included.
// Test code only; it leaves see_calls alone.

#include <cstdint>

#include "board/bitops.h"
#include "board/move.h"
#include "board/position.h"
#include "board/tables.h"

namespace see_reference_detail {

// Every piece that ever captures stands on one of the lines through the
// destination or a knight's move from it: at most 27 + 8 = 35 squares, one
// of them the mover's (a pushed pawn's square lies on the file). So at most
// 34 recaptures follow the move, whatever the set-up allowed on the board:
// entry 0, the move, 34 recaptures and the two repeats at the end. A
// made-up word whose from-square does not hold the mover leaves all 35 to
// capture, on a board crowded beyond 32 pieces such as the table's longest
// exchange: one entry more. (movegen/see.cpp keeps no list.)
constexpr int SWAP_MAX = 39;

constexpr int PINNED_MOVER = 3600;

// The lines along which a piece of each class, leaving its square, can
// uncover a slider behind it (line_kind bits): pawns and bishops the
// diagonals, rooks the rank and file, queens all four; knights and kings
// none. A pawn that only pushes also looks along its file (and rank).
constexpr uint8_t DIAGONALS = LINE_DIAG_L | LINE_DIAG_R;
constexpr uint8_t STRAIGHTS = LINE_RANK | LINE_FILE;
constexpr uint8_t xray_lines[6] = {DIAGONALS, 0, DIAGONALS, STRAIGHTS, DIAGONALS | STRAIGHTS, 0};

struct exchange {
    uint64_t atk[2][6];   // attackers of the destination by side and class
    uint64_t all[2];      // their union per side
    int next[2];          // no attacker below this class
    uint64_t hidden;      // squares not yet counted as attackers
    uint64_t straight;    // rooks and queens of both sides
    uint64_t diagonal;    // bishops and queens of both sides
};

// A piece that may uncover along `lines` has just left `s`: the slider
// behind it on the line toward `to`, if any and not yet counted, joins its
// side's attackers. The look from s along their common line, cut to the
// part beyond s, meets at most one piece.
inline void add_xray(exchange& ex, int to, int s, unsigned lines) {
    const unsigned lk = line_kind[to][s];
    if (!(lk & lines)) return;
    uint64_t look;
    switch (lk) {
        case LINE_RANK: look = rank_attacks(s, pos.brd) & ex.straight; break;
        case LINE_FILE: look = file_attacks(s, pos.brd90l) & ex.straight; break;
        case LINE_DIAG_L: look = diag45l_attacks(s, pos.brd45l) & ex.diagonal; break;
        default: look = diag45r_attacks(s, pos.brd45r) & ex.diagonal; break;
    }
    const uint64_t found = look & line_beyond[to][s] & ex.hidden;
    if (!found) return;
    ex.hidden &= ~found;
    const int side = (found & pos.brdBC[WHT]) ? WHT : BLK;
    int cls_found;
    if (found & pos.brdG[side])
        cls_found = BISHOP;
    else if (found & pos.brdW[side])
        cls_found = ROOK;
    else
        cls_found = QUEEN;
    ex.atk[side][cls_found] |= found;
    ex.all[side] |= found;
    if (cls_found < ex.next[side]) ex.next[side] = cls_found;
}

inline int see_reference(uint32_t move) {
    const int kind = static_cast<int>(move & MV_KIND);
    const int from = static_cast<int>(mv_from(move));
    const int to = static_cast<int>(mv_to(move));
    const int stm = pos.stm;
    const int king = pos.ksq[stm];
    const uint64_t pinned = pos.bindbrd[pos.ply];

    // A pinned piece that does not stay on the far side of itself on its pin
    // line is priced as a loss too large for any search to play, even when
    // it moves toward its own king.
    if ((pinned & sqbit[from]) && (line_seg[to][from] & ~line_seg[to][king]))
        return stm == WHT ? -PINNED_MOVER : PINNED_MOVER;

    // What the move itself wins. A plain promotion carries the capture bit
    // but takes nothing.
    int balance = 0;
    if (move & MV_CAPT) {
        const int victim = victim_class[kind];
        if (victim <= QUEEN) balance = stm == WHT ? piece_value[victim] : -piece_value[victim];
    }

    // King moves and castling are never answered: a king only goes where it
    // is not attacked. (The null move and the empty kinds have no mover.)
    const int mover = kind_class[kind];
    if (mover >= KING) return balance;

    exchange ex;
    const uint64_t straight_lines = rank_attacks(to, pos.brd) | file_attacks(to, pos.brd90l);
    const uint64_t diagonal_lines = diag45r_attacks(to, pos.brd45r) | diag45l_attacks(to, pos.brd45l);
    ex.atk[WHT][PAWN] = pos.brdP[WHT] & pawn_atk_b2[to];
    ex.atk[BLK][PAWN] = pos.brdP[BLK] & pawn_atk_w2[to];
    for (int side = WHT; side <= BLK; ++side) {
        uint64_t* a = ex.atk[side];
        a[KNIGHT] = pos.brdS[side] & knight_atk[to];
        a[BISHOP] = pos.brdG[side] & diagonal_lines;
        a[ROOK] = pos.brdW[side] & straight_lines;
        a[QUEEN] = pos.brdH[side] & (straight_lines | diagonal_lines);
        a[KING] = pos.brdK[side] & king_atk[to];
        ex.all[side] = a[PAWN] | a[KNIGHT] | a[BISHOP] | a[ROOK] | a[QUEEN] | a[KING];
        ex.next[side] = PAWN;
    }
    ex.hidden = ~(ex.all[WHT] | ex.all[BLK]);
    ex.straight = pos.brdW[WHT] | pos.brdW[BLK] | pos.brdH[WHT] | pos.brdH[BLK];
    ex.diagonal = pos.brdG[WHT] | pos.brdG[BLK] | pos.brdH[WHT] | pos.brdH[BLK];

    // The mover now stands on the destination; what it leaves behind may
    // uncover a slider. A pawn that only pushes may uncover one on its file.
    int at_risk = stm == WHT ? -piece_value[mover] : piece_value[mover];
    ex.atk[stm][mover] &= sqclr[from];
    ex.all[stm] &= sqclr[from];
    unsigned lines = xray_lines[mover];
    if (mover == PAWN && victim_class[kind] > QUEEN) lines |= STRAIGHTS;
    add_xray(ex, to, from, lines);

    int list[SWAP_MAX];
    list[0] = 0;
    list[1] = balance;
    int n = 2;
    int side = stm ^ 1;
    while (ex.all[side]) {
        // The least valuable attacker; within a class the highest square.
        int cls = ex.next[side];
        while (!ex.atk[side][cls]) ++cls;
        ex.next[side] = cls;
        const int sq = highest_sq(ex.atk[side][cls]);
        ex.atk[side][cls] &= sqclr[sq];
        ex.all[side] &= sqclr[sq];
        // Only the side to move has pins on record; its pinned pieces
        // capture only along their pin line, beyond themselves.
        if ((pinned & sqbit[sq]) && (line_seg[to][sq] & ~line_seg[to][king])) continue;

        balance += at_risk;
        at_risk = side == WHT ? -piece_value[cls] : piece_value[cls];
        if (cls == KING) {
            if (!ex.all[side ^ 1]) list[n++] = balance;
            break;
        }
        add_xray(ex, to, sq, xray_lines[cls]);
        side ^= 1;
        list[n++] = balance;
    }

    // Each side may stop the exchange: the mover's opponent after any of the
    // mover's captures (odd entries), the mover after any of the replies (even
    // entries). The earlier of the two best stopping points decides.
    list[n] = list[n - 1];
    list[n + 1] = list[n - 1];
    int odd = 1;
    int even = 2;
    if (stm == WHT) {
        for (int i = 3; i <= n; i += 2)
            if (list[i] < list[odd]) odd = i;
        for (int i = 4; i <= n; i += 2)
            if (list[i] > list[even]) even = i;
    } else {
        for (int i = 3; i <= n; i += 2)
            if (list[i] > list[odd]) odd = i;
        for (int i = 4; i <= n; i += 2)
            if (list[i] < list[even]) even = i;
    }
    return even < odd ? list[even] : list[odd];
}

}  // namespace see_reference_detail

using see_reference_detail::see_reference;
