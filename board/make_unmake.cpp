#include "board/make_unmake.h"

#include <cassert>
#include <cstring>

#include "board/move.h"
#include "board/position.h"
#include "board/repetition.h"
#include "board/tables.h"
#include "board/zobrist.h"

// Every routine below is straight-line code generated from a handful of
// templates over the mover's colour and the classes of mover, victim and
// promotion: all class-dependent choices (which boards, which counters, which
// key words, which flag masks) are resolved at compile time, and the only
// run-time branches are the mover's colour, the corner and home squares and
// the double step.

#define MU_INLINE inline __attribute__((always_inline))

namespace {

constexpr int NO_PROMO = -1;

// Search-unit values of P S G W H, built in rather than read from piece_value.
constexpr int32_t VAL[5] = {200, 600, 600, 900, 1800};

MU_INLINE uint64_t bit(int sq) { return 1ull << sq; }

// ---- Keys --------------------------------------------------------------------

// hk1 and hk2 terms of a piece; pawn-key term of a pawn.
MU_INLINE uint64_t zk1(int side, int cls, int sq) { return zobrist[side][cls][sq]; }
MU_INLINE uint32_t zk2(int side, int cls, int sq) { return zobrist32(side * 384 + cls * 64 + sq); }
MU_INLINE uint32_t zpk(int side, int sq) { return zobrist32(side * 64 + sq); }

// ---- Boards and counters --------------------------------------------------------

template <int C>
MU_INLINE uint64_t* boards() {
    static_assert(C >= PAWN && C <= KING, "piece class");
    if constexpr (C == PAWN) return pos.brdP;
    else if constexpr (C == KNIGHT) return pos.brdS;
    else if constexpr (C == BISHOP) return pos.brdG;
    else if constexpr (C == ROOK) return pos.brdW;
    else if constexpr (C == QUEEN) return pos.brdH;
    else return pos.brdK;
}

template <int S> MU_INLINE int32_t& pawnmat() {
    if constexpr (S == WHT) return pos.pawnmat_w; else return pos.pawnmat_b;
}
template <int S> MU_INLINE int32_t& pcmat() {
    if constexpr (S == WHT) return pos.pcmat_w; else return pos.pcmat_b;
}
template <int S> MU_INLINE int32_t& minors() {
    if constexpr (S == WHT) return pos.minors_w; else return pos.minors_b;
}
template <int S> MU_INLINE int32_t& heavies() {
    if constexpr (S == WHT) return pos.heavies_w; else return pos.heavies_b;
}

// Material of the side `S` gains; positive for White.
template <int S> constexpr int32_t signed_val(int32_t v) { return S == WHT ? v : -v; }

// The mover S takes a piece of class V from the other side.
template <int S, int V>
MU_INLINE void take_material() {
    constexpr int O = S ^ 1;
    pos.material += signed_val<S>(VAL[V]);
    if constexpr (V == PAWN) {
        pawnmat<O>() -= VAL[PAWN];
    } else {
        pcmat<O>() -= VAL[V];
        if constexpr (V == KNIGHT || V == BISHOP) minors<O>() -= 1;
        else heavies<O>() -= 1;
    }
}
template <int S, int V>
MU_INLINE void untake_material() {
    constexpr int O = S ^ 1;
    pos.material -= signed_val<S>(VAL[V]);
    if constexpr (V == PAWN) {
        pawnmat<O>() += VAL[PAWN];
    } else {
        pcmat<O>() += VAL[V];
        if constexpr (V == KNIGHT || V == BISHOP) minors<O>() += 1;
        else heavies<O>() += 1;
    }
}

// A pawn of S becomes a piece of class P.
template <int S, int P>
MU_INLINE void promote_material() {
    pos.material += signed_val<S>(VAL[P] - VAL[PAWN]);
    pawnmat<S>() -= VAL[PAWN];
    pcmat<S>() += VAL[P];
    if constexpr (P == KNIGHT || P == BISHOP) minors<S>() += 1;
    else heavies<S>() += 1;
}
template <int S, int P>
MU_INLINE void unpromote_material() {
    pos.material -= signed_val<S>(VAL[P] - VAL[PAWN]);
    pawnmat<S>() += VAL[PAWN];
    pcmat<S>() -= VAL[P];
    if constexpr (P == KNIGHT || P == BISHOP) minors<S>() -= 1;
    else heavies<S>() -= 1;
}

// ---- Occupancy boards -------------------------------------------------------------

MU_INLINE void occ_clear(int sq) {
    pos.brd &= ~bit(sq);
    pos.brd45r &= ~bit(rot45r_map[sq]);
    pos.brd45l &= ~bit(rot45l_map[sq]);
    pos.brd90l &= ~bit(rot90_map[sq]);
}
MU_INLINE void occ_set(int sq) {
    pos.brd |= bit(sq);
    pos.brd45r |= bit(rot45r_map[sq]);
    pos.brd45l |= bit(rot45l_map[sq]);
    pos.brd90l |= bit(rot90_map[sq]);
}

// ---- Flags ---------------------------------------------------------------------------

constexpr uint32_t LAST_MOVE_BITS = F_Pawn2 | F_capt | F_null;   // 0x3800

// The castling-history bit of a rook on each corner (0 elsewhere).
constexpr uint8_t CORNER_BIT[64] = {
    F_Wa8, 0, 0, 0, 0, 0, 0, F_Wh8,
    0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0,
    F_Wa1, 0, 0, 0, 0, 0, 0, F_Wh1,
};
// Corner bits of side S's own rooks (a1/h1 for White, a8/h8 for Black).
template <int S> constexpr uint32_t own_corners() {
    return S == WHT ? (F_Wa1 | F_Wh1) : (F_Wa8 | F_Wh8);
}

// Bits a rook of S sets by leaving `from`: only its own corners count.
template <int S> MU_INLINE uint32_t rook_leaves(int from) {
    return CORNER_BIT[from] & own_corners<S>();
}
// Bits a capture by S of a rook on `to` sets: only the other side's corners.
template <int S> MU_INLINE uint32_t rook_taken(int to) {
    return CORNER_BIT[to] & own_corners<S ^ 1>();
}
// Bit a king of S sets by leaving `from`: only its home square counts.
template <int S> MU_INLINE uint32_t king_leaves(int from) {
    constexpr int home = S == WHT ? SQ_E1 : SQ_E8;
    constexpr uint32_t flag = S == WHT ? F_Ke1 : F_Ke8;
    return from == home ? flag : 0u;
}

// ---- Common steps ------------------------------------------------------------------

MU_INLINE undo& begin_make() {
    // The undo stack and crntmv have MAX_PLY entries: a make at ply 47 is the
    // deepest one that fits.
    assert(pos.ply >= 0 && pos.ply < MAX_PLY);
    undo& e = pos.undo_stack[pos.ply];
    e.hk1 = pos.hk1;
    e.hk2 = pos.hk2;
    e.flags = pos.flags;
    e.fifty = pos.fifty;
    return e;
}

MU_INLINE void save_occupancy(undo& e) {
    e.brd = pos.brd;
    e.brd45r = pos.brd45r;
    e.brd45l = pos.brd45l;
    e.brd90l = pos.brd90l;
}

// Record the word, advance ply and side, count the new position. Runs after
// every board, key and flag change of the make, before fifty is set.
MU_INLINE void end_make(uint32_t mv, int to_move) {
    pos.crntmv[pos.ply] = mv;
    pos.ply += 1;
    pos.stm = to_move;
    rep_count_side(to_move);
}

// Restores what every unmake restores; the position being left is taken out
// of the repetition table first, under its own key and side to move.
MU_INLINE const undo& begin_unmake(int mover, bool occupancy) {
    const undo& e = pos.undo_stack[pos.ply];
    rep_uncount_side(mover ^ 1);
    pos.hk1 = e.hk1;
    pos.hk2 = e.hk2;
    pos.fifty = e.fifty;
    pos.flags = e.flags;
    if (occupancy) {
        pos.brd = e.brd;
        pos.brd45r = e.brd45r;
        pos.brd45l = e.brd45l;
        pos.brd90l = e.brd90l;
    }
    return e;
}

// ---- Captures: pawn (1-5), capture-promotions (7-22), pieces (23-47) -----------------
// M moves from `from` to `to` and takes the piece of class V on `to`; with
// P != NO_PROMO the pawn arrives as a piece of class P.

template <int S, int M, int V, int P>
MU_INLINE int32_t make_capture(uint32_t mv) {
    constexpr int O = S ^ 1;
    constexpr int PL = P == NO_PROMO ? M : P;   // class arriving on `to`
    const int from = static_cast<int>(mv_from(mv));
    const int to = static_cast<int>(mv_to(mv));

    undo& e = begin_make();
    save_occupancy(e);

    pos.hk1 ^= zk1(S, M, from) ^ zk1(S, PL, to) ^ zk1(O, V, to);
    pos.hk2 ^= zk2(S, M, from) ^ zk2(S, PL, to) ^ zk2(O, V, to);
    if constexpr (M == PAWN || V == PAWN) {
        e.phk = pos.phk;
        uint32_t d = 0;
        if constexpr (M == PAWN) d ^= zpk(S, from);
        if constexpr (PL == PAWN) d ^= zpk(S, to);
        if constexpr (V == PAWN) d ^= zpk(O, to);
        pos.phk ^= d;
    }

    take_material<S, V>();
    if constexpr (P != NO_PROMO) promote_material<S, P>();

    uint64_t* vb = boards<V>() + O;
    uint64_t* mb = boards<M>() + S;
    e.saved_boards[0] = *vb;
    e.saved_boards[1] = *mb;
    e.saved_boards[2] = pos.brdBC[S];
    e.saved_boards[3] = pos.brdBC[O];
    if constexpr (P != NO_PROMO) e.saved_boards[4] = boards<P>()[S];
    *vb &= ~bit(to);
    *mb &= ~bit(from);
    boards<PL>()[S] |= bit(to);
    pos.brdBC[S] = (pos.brdBC[S] & ~bit(from)) | bit(to);
    pos.brdBC[O] &= ~bit(to);
    occ_clear(from);   // `to` stays occupied

    if constexpr (M == KING) {
        e.king_from = static_cast<uint8_t>(from);
        pos.ksq[S] = to;
    }

    // Rook and king moves keep F_null; every other capture clears it.
    uint32_t f = pos.flags;
    if constexpr (M == ROOK || M == KING) f &= ~F_Pawn2;
    else f &= ~(F_Pawn2 | F_null);
    f |= F_capt;
    if constexpr (M == ROOK) f |= rook_leaves<S>(from);
    if constexpr (M == KING) f |= king_leaves<S>(from);
    if constexpr (V == ROOK) f |= rook_taken<S>(to);
    pos.flags = f;

    end_make(mv, O);
    pos.fifty = 0;
    return 0;
}

template <int S, int M, int V, int P>
MU_INLINE int32_t unmake_capture() {
    constexpr int O = S ^ 1;
    const undo& e = begin_unmake(S, true);
    if constexpr (M == PAWN || V == PAWN) pos.phk = e.phk;
    if constexpr (M == KING) pos.ksq[S] = e.king_from;
    boards<V>()[O] = e.saved_boards[0];
    boards<M>()[S] = e.saved_boards[1];
    pos.brdBC[S] = e.saved_boards[2];
    pos.brdBC[O] = e.saved_boards[3];
    if constexpr (P != NO_PROMO) boards<P>()[S] = e.saved_boards[4];
    untake_material<S, V>();
    if constexpr (P != NO_PROMO) unpromote_material<S, P>();
    return 0;
}

// ---- En passant (6): the taken pawn stands one row behind `to` -----------------

template <int S>
MU_INLINE int32_t make_en_passant(uint32_t mv) {
    constexpr int O = S ^ 1;
    const int from = static_cast<int>(mv_from(mv));
    const int to = static_cast<int>(mv_to(mv));
    const int vsq = S == WHT ? to + 8 : to - 8;

    undo& e = begin_make();
    save_occupancy(e);
    e.phk = pos.phk;

    pos.hk1 ^= zk1(S, PAWN, from) ^ zk1(S, PAWN, to) ^ zk1(O, PAWN, vsq);
    pos.hk2 ^= zk2(S, PAWN, from) ^ zk2(S, PAWN, to) ^ zk2(O, PAWN, vsq);
    pos.phk ^= zpk(S, from) ^ zpk(S, to) ^ zpk(O, vsq);

    take_material<S, PAWN>();

    e.saved_boards[0] = pos.brdP[O];
    e.saved_boards[1] = pos.brdP[S];
    e.saved_boards[2] = pos.brdBC[S];
    e.saved_boards[3] = pos.brdBC[O];
    pos.brdP[O] &= ~bit(vsq);
    pos.brdP[S] = (pos.brdP[S] & ~bit(from)) | bit(to);
    pos.brdBC[S] = (pos.brdBC[S] & ~bit(from)) | bit(to);
    pos.brdBC[O] &= ~bit(vsq);
    occ_clear(from);
    occ_clear(vsq);
    occ_set(to);

    pos.flags = (pos.flags & ~(F_Pawn2 | F_null)) | F_capt;

    end_make(mv, O);
    pos.fifty = 0;
    return 0;
}

template <int S>
MU_INLINE int32_t unmake_en_passant() {
    constexpr int O = S ^ 1;
    const undo& e = begin_unmake(S, true);
    pos.phk = e.phk;
    pos.brdP[O] = e.saved_boards[0];
    pos.brdP[S] = e.saved_boards[1];
    pos.brdBC[S] = e.saved_boards[2];
    pos.brdBC[O] = e.saved_boards[3];
    untake_material<S, PAWN>();
    return 0;
}

// ---- Castling (48, 49): the word carries no squares ------------------------------

template <int S, bool QUEEN_SIDE>
MU_INLINE int32_t make_castle(uint32_t mv) {
    constexpr int O = S ^ 1;
    constexpr int kf = S == WHT ? SQ_E1 : SQ_E8;
    constexpr int kt = QUEEN_SIDE ? kf - 2 : kf + 2;
    constexpr int rf = QUEEN_SIDE ? kf - 4 : kf + 3;
    constexpr int rt = QUEEN_SIDE ? kf - 1 : kf + 1;
    constexpr uint32_t set = S == WHT ? (QUEEN_SIDE ? (F_Ke1 | F_Wa1 | W_000) : (F_Ke1 | F_Wh1 | W_00))
                                      : (QUEEN_SIDE ? (F_Ke8 | F_Wa8 | B_000) : (F_Ke8 | F_Wh8 | B_00));

    undo& e = begin_make();
    save_occupancy(e);
    e.king_from = static_cast<uint8_t>(kf);

    pos.hk1 ^= zk1(S, KING, kf) ^ zk1(S, KING, kt) ^ zk1(S, ROOK, rf) ^ zk1(S, ROOK, rt);
    pos.hk2 ^= zk2(S, KING, kf) ^ zk2(S, KING, kt) ^ zk2(S, ROOK, rf) ^ zk2(S, ROOK, rt);

    e.saved_boards[0] = pos.brdK[S];
    e.saved_boards[1] = pos.brdW[S];
    e.saved_boards[2] = pos.brdBC[S];
    pos.brdK[S] = (pos.brdK[S] & ~bit(kf)) | bit(kt);
    pos.brdW[S] = (pos.brdW[S] & ~bit(rf)) | bit(rt);
    pos.brdBC[S] = (pos.brdBC[S] & ~(bit(kf) | bit(rf))) | bit(kt) | bit(rt);
    occ_clear(kf);
    occ_clear(rf);
    occ_set(kt);
    occ_set(rt);
    pos.ksq[S] = kt;

    pos.flags = (pos.flags & ~LAST_MOVE_BITS) | set;

    end_make(mv, O);
    pos.fifty = static_cast<uint16_t>(pos.fifty + 1);
    return 0;
}

template <int S>
MU_INLINE int32_t unmake_castle() {
    const undo& e = begin_unmake(S, true);
    pos.ksq[S] = e.king_from;
    pos.brdK[S] = e.saved_boards[0];
    pos.brdW[S] = e.saved_boards[1];
    pos.brdBC[S] = e.saved_boards[2];
    return 0;
}

// ---- Promotions without capture (50-53) ----------------------------------------

template <int S, int P>
MU_INLINE int32_t make_promotion(uint32_t mv) {
    constexpr int O = S ^ 1;
    const int from = static_cast<int>(mv_from(mv));
    const int to = static_cast<int>(mv_to(mv));

    undo& e = begin_make();
    save_occupancy(e);
    e.phk = pos.phk;

    pos.hk1 ^= zk1(S, PAWN, from) ^ zk1(S, P, to);
    pos.hk2 ^= zk2(S, PAWN, from) ^ zk2(S, P, to);
    pos.phk ^= zpk(S, from);

    promote_material<S, P>();

    e.saved_boards[0] = pos.brdP[S];
    e.saved_boards[1] = boards<P>()[S];
    e.saved_boards[2] = pos.brdBC[S];
    pos.brdP[S] &= ~bit(from);
    boards<P>()[S] |= bit(to);
    pos.brdBC[S] = (pos.brdBC[S] & ~bit(from)) | bit(to);
    occ_clear(from);
    occ_set(to);

    pos.flags &= ~LAST_MOVE_BITS;

    end_make(mv, O);
    pos.fifty = 0;
    return 0;
}

template <int S, int P>
MU_INLINE int32_t unmake_promotion() {
    const undo& e = begin_unmake(S, true);
    pos.phk = e.phk;
    pos.brdP[S] = e.saved_boards[0];
    boards<P>()[S] = e.saved_boards[1];
    pos.brdBC[S] = e.saved_boards[2];
    unpromote_material<S, P>();
    return 0;
}

// ---- Quiet moves: pawn push (54), pieces (55-59) --------------------------------

template <int S, int M>
MU_INLINE int32_t make_quiet(uint32_t mv) {
    constexpr int O = S ^ 1;
    const int from = static_cast<int>(mv_from(mv));
    const int to = static_cast<int>(mv_to(mv));

    undo& e = begin_make();
    save_occupancy(e);

    pos.hk1 ^= zk1(S, M, from) ^ zk1(S, M, to);
    pos.hk2 ^= zk2(S, M, from) ^ zk2(S, M, to);
    if constexpr (M == PAWN) {
        e.phk = pos.phk;
        pos.phk ^= zpk(S, from) ^ zpk(S, to);
    }

    uint64_t* mb = boards<M>() + S;
    e.saved_boards[0] = *mb;
    e.saved_boards[1] = pos.brdBC[S];
    *mb = (*mb & ~bit(from)) | bit(to);
    pos.brdBC[S] = (pos.brdBC[S] & ~bit(from)) | bit(to);
    occ_clear(from);
    occ_set(to);

    if constexpr (M == KING) {
        e.king_from = static_cast<uint8_t>(from);
        pos.ksq[S] = to;
    }

    uint32_t f = pos.flags;
    if constexpr (M == PAWN) {
        // A double step (the squares more than one row apart) sets F_Pawn2.
        const bool dbl = S == WHT ? from - to > 8 : to - from > 8;
        f = (f & ~LAST_MOVE_BITS) | (dbl ? F_Pawn2 : 0u);
    } else if constexpr (M == ROOK) {
        f = (f & ~(F_Pawn2 | F_capt)) | rook_leaves<S>(from);
    } else if constexpr (M == KING) {
        f = (f & ~(F_Pawn2 | F_capt)) | king_leaves<S>(from);
    } else {
        f &= ~LAST_MOVE_BITS;
    }
    pos.flags = f;

    end_make(mv, O);
    if constexpr (M == PAWN) pos.fifty = 0;
    else pos.fifty = static_cast<uint16_t>(pos.fifty + 1);
    return 0;
}

template <int S, int M>
MU_INLINE int32_t unmake_quiet() {
    const undo& e = begin_unmake(S, true);
    if constexpr (M == PAWN) pos.phk = e.phk;
    if constexpr (M == KING) pos.ksq[S] = e.king_from;
    boards<M>()[S] = e.saved_boards[0];
    pos.brdBC[S] = e.saved_boards[1];
    return 0;
}

// ---- Colour dispatch -------------------------------------------------------------
// A make takes the mover from the word's Black bit; an unmake lowers ply,
// hands the move back to the mover and takes it from stm.

MU_INLINE int unmake_turn() {
    pos.ply -= 1;
    const int s = pos.stm ^ 1;
    pos.stm = s;
    return s;
}

}  // namespace

#define MU_BY_COLOUR(call_w, call_b) \
    return (mv & MV_BLACK) ? call_b : call_w;
#define MU_UNDO_BY_COLOUR(call_w, call_b) \
    return unmake_turn() == BLK ? call_b : call_w;

#define MU_CAPTURE(suffix, M, V, P)                                                      \
    int32_t make_##suffix(uint32_t mv) {                                                 \
        MU_BY_COLOUR((make_capture<WHT, M, V, P>(mv)), (make_capture<BLK, M, V, P>(mv))) \
    }                                                                                    \
    int32_t unmake_##suffix() {                                                          \
        MU_UNDO_BY_COLOUR((unmake_capture<WHT, M, V, P>()), (unmake_capture<BLK, M, V, P>())) \
    }

#define MU_QUIET(suffix, M)                                                              \
    int32_t make_##suffix(uint32_t mv) {                                                 \
        MU_BY_COLOUR((make_quiet<WHT, M>(mv)), (make_quiet<BLK, M>(mv)))                 \
    }                                                                                    \
    int32_t unmake_##suffix() {                                                          \
        MU_UNDO_BY_COLOUR((unmake_quiet<WHT, M>()), (unmake_quiet<BLK, M>()))            \
    }

#define MU_PROMOTION(suffix, P)                                                          \
    int32_t make_##suffix(uint32_t mv) {                                                 \
        MU_BY_COLOUR((make_promotion<WHT, P>(mv)), (make_promotion<BLK, P>(mv)))         \
    }                                                                                    \
    int32_t unmake_##suffix() {                                                          \
        MU_UNDO_BY_COLOUR((unmake_promotion<WHT, P>()), (unmake_promotion<BLK, P>()))    \
    }

// Pawn captures 1-5.
MU_CAPTURE(PxH, PAWN, QUEEN, NO_PROMO)
MU_CAPTURE(PxW, PAWN, ROOK, NO_PROMO)
MU_CAPTURE(PxG, PAWN, BISHOP, NO_PROMO)
MU_CAPTURE(PxS, PAWN, KNIGHT, NO_PROMO)
MU_CAPTURE(PxP, PAWN, PAWN, NO_PROMO)

// En passant 6.
int32_t make_PxP_ep(uint32_t mv) {
    MU_BY_COLOUR(make_en_passant<WHT>(mv), make_en_passant<BLK>(mv))
}
int32_t unmake_PxP_ep() {
    MU_UNDO_BY_COLOUR(unmake_en_passant<WHT>(), unmake_en_passant<BLK>())
}

// Capture-promotions 7-22.
MU_CAPTURE(PHxH, PAWN, QUEEN, QUEEN)
MU_CAPTURE(PWxH, PAWN, QUEEN, ROOK)
MU_CAPTURE(PGxH, PAWN, QUEEN, BISHOP)
MU_CAPTURE(PSxH, PAWN, QUEEN, KNIGHT)
MU_CAPTURE(PHxW, PAWN, ROOK, QUEEN)
MU_CAPTURE(PWxW, PAWN, ROOK, ROOK)
MU_CAPTURE(PGxW, PAWN, ROOK, BISHOP)
MU_CAPTURE(PSxW, PAWN, ROOK, KNIGHT)
MU_CAPTURE(PHxG, PAWN, BISHOP, QUEEN)
MU_CAPTURE(PWxG, PAWN, BISHOP, ROOK)
MU_CAPTURE(PGxG, PAWN, BISHOP, BISHOP)
MU_CAPTURE(PSxG, PAWN, BISHOP, KNIGHT)
MU_CAPTURE(PHxS, PAWN, KNIGHT, QUEEN)
MU_CAPTURE(PWxS, PAWN, KNIGHT, ROOK)
MU_CAPTURE(PGxS, PAWN, KNIGHT, BISHOP)
MU_CAPTURE(PSxS, PAWN, KNIGHT, KNIGHT)

// Piece captures 23-47.
MU_CAPTURE(SxH, KNIGHT, QUEEN, NO_PROMO)
MU_CAPTURE(SxW, KNIGHT, ROOK, NO_PROMO)
MU_CAPTURE(SxG, KNIGHT, BISHOP, NO_PROMO)
MU_CAPTURE(SxS, KNIGHT, KNIGHT, NO_PROMO)
MU_CAPTURE(SxP, KNIGHT, PAWN, NO_PROMO)
MU_CAPTURE(GxH, BISHOP, QUEEN, NO_PROMO)
MU_CAPTURE(GxW, BISHOP, ROOK, NO_PROMO)
MU_CAPTURE(GxG, BISHOP, BISHOP, NO_PROMO)
MU_CAPTURE(GxS, BISHOP, KNIGHT, NO_PROMO)
MU_CAPTURE(GxP, BISHOP, PAWN, NO_PROMO)
MU_CAPTURE(WxH, ROOK, QUEEN, NO_PROMO)
MU_CAPTURE(WxW, ROOK, ROOK, NO_PROMO)
MU_CAPTURE(WxG, ROOK, BISHOP, NO_PROMO)
MU_CAPTURE(WxS, ROOK, KNIGHT, NO_PROMO)
MU_CAPTURE(WxP, ROOK, PAWN, NO_PROMO)
MU_CAPTURE(HxH, QUEEN, QUEEN, NO_PROMO)
MU_CAPTURE(HxW, QUEEN, ROOK, NO_PROMO)
MU_CAPTURE(HxG, QUEEN, BISHOP, NO_PROMO)
MU_CAPTURE(HxS, QUEEN, KNIGHT, NO_PROMO)
MU_CAPTURE(HxP, QUEEN, PAWN, NO_PROMO)
MU_CAPTURE(KxH, KING, QUEEN, NO_PROMO)
MU_CAPTURE(KxW, KING, ROOK, NO_PROMO)
MU_CAPTURE(KxG, KING, BISHOP, NO_PROMO)
MU_CAPTURE(KxS, KING, KNIGHT, NO_PROMO)
MU_CAPTURE(KxP, KING, PAWN, NO_PROMO)

// Castling 48, 49.
int32_t make_OO(uint32_t mv) {
    MU_BY_COLOUR((make_castle<WHT, false>(mv)), (make_castle<BLK, false>(mv)))
}
int32_t unmake_OO() {
    MU_UNDO_BY_COLOUR(unmake_castle<WHT>(), unmake_castle<BLK>())
}
int32_t make_OOO(uint32_t mv) {
    MU_BY_COLOUR((make_castle<WHT, true>(mv)), (make_castle<BLK, true>(mv)))
}
int32_t unmake_OOO() {
    MU_UNDO_BY_COLOUR(unmake_castle<WHT>(), unmake_castle<BLK>())
}

// Promotions 50-53.
MU_PROMOTION(PH, QUEEN)
MU_PROMOTION(PW, ROOK)
MU_PROMOTION(PG, BISHOP)
MU_PROMOTION(PS, KNIGHT)

// Pawn push 54 and quiet piece moves 55-59.
MU_QUIET(P, PAWN)
MU_QUIET(S, KNIGHT)
MU_QUIET(G, BISHOP)
MU_QUIET(W, ROOK)
MU_QUIET(H, QUEEN)
MU_QUIET(K, KING)

// Null move 60: the side to move passes. The word's colour bit is ignored;
// no key and no board changes, and the new position is counted under the
// other side to move.
int32_t make_null(uint32_t mv) {
    begin_make();
    pos.flags = (pos.flags & ~(F_Pawn2 | F_capt)) | F_null;
    end_make(mv, pos.stm ^ 1);
    pos.fifty = static_cast<uint16_t>(pos.fifty + 1);
    return 0;
}
int32_t unmake_null() {
    const int s = unmake_turn();
    begin_unmake(s, false);
    return 0;
}

#undef MU_CAPTURE
#undef MU_QUIET
#undef MU_PROMOTION
#undef MU_BY_COLOUR
#undef MU_UNDO_BY_COLOUR

void init_make_tables() {
#define MU_REGISTER(kind, suffix)          \
    make_tab[kind] = make_##suffix;        \
    unmake_tab[kind] = unmake_##suffix;
    VARNOTH_MOVE_KINDS(MU_REGISTER)
#undef MU_REGISTER
}
