// Legality tests.
//
// Generated moves are pseudo-legal: king moves and castling were checked by
// the generators, so only pins and en passant remain. Stored moves may come
// from another position altogether and are first checked for being moves at
// all here.

#include "movegen/legality.h"

#include "board/move.h"
#include "board/position.h"
#include "board/tables.h"
#include "movegen/attacks.h"

namespace {

// A pinned piece may move only along the line through its king.
inline int pin_rule(int from, int to, int king) {
    if (!(pos.bindbrd[pos.ply] & sqbit[from])) return 1;
    return (line_thru[king][from] & sqbit[to]) ? 1 : 0;
}

// Square of the pawn taken en passant.
inline int ep_victim_square(int to, int side) {
    return side == WHT ? to + 8 : to - 8;
}

// The captured pawn shields the king from a bishop or queen on a diagonal.
inline bool ep_opens_diagonal(int cap, int king, int opp) {
    const uint64_t look = bishop_attacks(cap, pos.brd45r, pos.brd45l) & line_thru[cap][king];
    return (look & sqbit[king]) && (look & (pos.brdG[opp] | pos.brdH[opp]));
}

// En passant takes two pawns off one rank at once: with the king on that
// rank, a rook or queen may be waiting behind the pair.
inline bool ep_opens_rank(int from, int cap, int king, int opp) {
    if (sq_row(king) != sq_row(from)) return false;
    const uint64_t occ = pos.brd & sqclr[from] & sqclr[cap];
    return (rank_atk[king][(occ >> row_shift[king]) & 255] & (pos.brdW[opp] | pos.brdH[opp])) != 0;
}

// En passant of the side to move. A rook or queen on the moving pawn's line
// with its king turns a generated move away only when it sees the king along
// that line; a stored move (Stored) is stricter: any such piece does.
template <bool Stored>
inline int ep_rule(int from, int to, int king) {
    const int opp = pos.stm ^ 1;
    const int cap = ep_victim_square(to, pos.stm);
    if (ep_opens_diagonal(cap, king, opp)) return 0;
    const uint64_t look = rook_attacks(from, pos.brd, pos.brd90l) & line_thru[from][king];
    if ((look & (pos.brdW[opp] | pos.brdH[opp])) && (Stored || (look & sqbit[king]))) return 0;
    if (ep_opens_rank(from, cap, king, opp)) return 0;
    return pin_rule(from, to, king);
}

inline int null_move_allowed() {
    return (pos.incheck[pos.ply] == 0 && !(pos.flags & F_null)) ? 1 : 0;
}

struct castling_rule {
    uint32_t forbidding;   // any of these set: no castling
    uint64_t empty;        // squares that must be empty
    int rook;              // the rook's corner
    int crossed[2];        // squares besides the king's that must be safe
};

// [side][0 king side, 1 queen side]. The b-file square need only be empty.
const castling_rule castling_rules[2][2] = {
    {{F_Ke1 | W_00 | W_000 | F_Wh1, (1ull << SQ_F1) | (1ull << SQ_G1), SQ_H1, {SQ_F1, SQ_G1}},
     {F_Ke1 | W_00 | W_000 | F_Wa1, (1ull << SQ_B1) | (1ull << SQ_C1) | (1ull << SQ_D1), SQ_A1,
      {SQ_D1, SQ_C1}}},
    {{F_Ke8 | B_00 | B_000 | F_Wh8, (1ull << SQ_F8) | (1ull << SQ_G8), SQ_H8, {SQ_F8, SQ_G8}},
     {F_Ke8 | B_00 | B_000 | F_Wa8, (1ull << SQ_B8) | (1ull << SQ_C8) | (1ull << SQ_D8), SQ_A8,
      {SQ_D8, SQ_C8}}},
};

int castling_valid(int kind, position& p) {
    const int side = p.stm;
    const int opp = side ^ 1;
    trgtk_t& own = p.TrgtK[p.ply];
    if (!own.valid) fill_trgtk_king(&own);

    const castling_rule& rule = castling_rules[side][kind == MK_OOO ? 1 : 0];
    if (p.flags & rule.forbidding) return 0;
    if (p.brd & rule.empty) return 0;
    if (!(p.brdW[side] & sqbit[rule.rook])) return 0;

    trgtk_t a = {};
    trgtk_t b = {};
    fill_trgtk_stm(&a, rule.crossed[0]);
    fill_trgtk_stm(&b, rule.crossed[1]);
    const uint64_t chkP = own.brdchkP | a.brdchkP | b.brdchkP;
    const uint64_t chkS = own.brdchkS | a.brdchkS | b.brdchkS;
    const uint64_t chkG = own.brdchkG | a.brdchkG | b.brdchkG;
    const uint64_t chkW = own.brdchkW | a.brdchkW | b.brdchkW;
    // A king next to the three squares stands on one of their pawn squares.
    if (chkP & (p.brdP[opp] | p.brdK[opp])) return 0;
    if (chkS & p.brdS[opp]) return 0;
    if (chkG & (p.brdG[opp] | p.brdH[opp])) return 0;
    if (chkW & (p.brdW[opp] | p.brdH[opp])) return 0;
    return 1;
}

}  // namespace

int is_move_legal_full(uint32_t move) {
    const uint32_t kind = move & MV_KIND;
    const int from = static_cast<int>(mv_from(move));
    const int to = static_cast<int>(mv_to(move));
    const int stm = pos.stm;
    const int king = pos.ksq[stm];

    switch (legal_class[kind]) {
        case LC_EP:
            return ep_rule<false>(from, to, king);
        case LC_KING:
        case LC_CASTLE:
            return 1;
        case LC_NULL:
            return null_move_allowed();
        default:
            return pin_rule(from, to, king);
    }
}

int is_move_valid(uint32_t move, position& p) {
    const int side = p.stm;
    if (((move & MV_BLACK) ? BLK : WHT) != side) return 0;

    const uint32_t kind = move & MV_KIND;
    const int from = static_cast<int>(mv_from(move));
    const int to = static_cast<int>(mv_to(move));
    const int opp = side ^ 1;
    const uint8_t flags = kind_flags[kind];
    const uint64_t from_bit = sqbit[from];
    const uint64_t to_bit = sqbit[to];

    if (flags & KF_QUIET) {
        const int cls = kind_class[kind];
        if (!(class_boards(p, cls)[side] & from_bit)) return 0;
        uint64_t reach;
        if (cls == PAWN) {
            const uint64_t empty = ~p.brd;
            if (side == WHT) {
                reach = (from_bit >> 8) & empty;
                if (from >= 48) reach |= (reach >> 8) & empty;
            } else {
                reach = (from_bit << 8) & empty;
                if (from < 16) reach |= (reach << 8) & empty;
            }
        } else {
            reach = piece_attack_set(p, cls, from, side);
        }
        return ((reach & to_bit) && !(p.brd & to_bit)) ? 1 : 0;
    }
    if (flags & KF_CAPT) {
        const int cls = kind_class[kind];
        const int victim = victim_class[kind];
        if (!(class_boards(p, cls)[side] & from_bit)) return 0;
        if (!(piece_attack_set(p, cls, from, side) & to_bit)) return 0;
        if (victim > QUEEN) return 0;
        return (class_boards(p, victim)[opp] & to_bit) ? 1 : 0;
    }
    if (flags & KF_NULL) return (p.flags & F_null) ? 0 : 1;
    if (flags & KF_CASTLE) return castling_valid(static_cast<int>(kind), p);
    if (flags & KF_EP) {
        if (!(p.flags & F_Pawn2)) return 0;
        if (!(p.brdP[side] & from_bit)) return 0;
        const int passed = static_cast<int>(mv_to(p.crntmv[p.ply - 1])) + (side == WHT ? -8 : 8);
        return to == passed ? 1 : 0;
    }
    if (flags & KF_PROMO) {
        if (!(p.brdP[side] & from_bit)) return 0;
        if (flags & KF_PSPECIAL) {
            const int victim = victim_class[kind];
            if (victim < KNIGHT || victim > QUEEN) return 0;
            return (class_boards(p, victim)[opp] & to_bit) ? 1 : 0;
        }
        return (p.brd & to_bit) ? 0 : 1;
    }
    return 0;
}

int is_stored_move_legal(uint32_t move) {
    const uint32_t kind = move & MV_KIND;
    const int from = static_cast<int>(mv_from(move));
    const int to = static_cast<int>(mv_to(move));
    const int stm = pos.stm;
    const int opp = stm ^ 1;
    const int king = pos.ksq[stm];

    switch (legal_class[kind]) {
        case LC_EP:
            return ep_rule<true>(from, to, king);
        case LC_KING: {
            if (bishop_attacks(to, pos.brd45r, pos.brd45l) & (pos.brdG[opp] | pos.brdH[opp])) return 0;
            if (rook_attacks(to, pos.brd, pos.brd90l) & (pos.brdW[opp] | pos.brdH[opp])) return 0;
            if (knight_atk[to] & pos.brdS[opp]) return 0;
            // Where a pawn of the mover would attack, an enemy pawn attacks
            // from; the plain tables keep the first rank's squares.
            const uint64_t pawn_sq = stm == WHT ? pawn_atk_w[to] : pawn_atk_b[to];
            if (pawn_sq & pos.brdP[opp]) return 0;
            if (king_atk[to] & pos.brdK[opp]) return 0;
            return 1;
        }
        case LC_CASTLE:
            return 1;
        case LC_NULL:
            return null_move_allowed();
        default:
            return pin_rule(from, to, king);
    }
}

int is_evasion_legal(uint32_t move) {
    const uint32_t kind = move & MV_KIND;
    const int from = static_cast<int>(mv_from(move));
    const int to = static_cast<int>(mv_to(move));
    const int ply = pos.ply;
    const uint32_t check = pos.incheck[ply];

    switch (legal_class[kind]) {
        case LC_ORDINARY:
            if (check & IC_DOUBLE) return 0;
            if (pos.bindbrd[ply] & sqbit[from]) return 0;
            return (pos.coverbrd[ply] & sqbit[to]) ? 1 : 0;
        case LC_KING: {
            if (is_attacked(to)) return 0;
            // The king still blocks the checking line on the board, so a step
            // back along it looks safe to is_attacked.
            const int king = pos.ksq[pos.stm];
            const int sq1 = ic_sq1(check);
            if ((line_thru[king][sq1] & sqbit[to]) && to != sq1) return 0;
            if (check & IC_DOUBLE) {
                const int sq2 = ic_sq2(check);
                if ((line_thru[king][sq2] & sqbit[to]) && to != sq2) return 0;
            }
            return 1;
        }
        default:   // en passant, castling and the null move
            return 0;
    }
}
