/*
 * Walks a position's moves forward, backward and through en passant for the generator. Forward
 * moves and en passant both go through make_child, which copies the men minus any victim, moves
 * one man, and rejects the result if the mover's king is then attacked. Unmoves instead shift one
 * man of the side not to move back to an empty origin in a reused copy. Only the forward walk lets
 * the visitor stop early.
 */
#pragma once
// The move walks of gen_board.h (templates; included from there).

namespace gen_detail {

// Linear search over the men; answers -1 for an empty square.
inline int man_at(const gen_pos& p, int sq) {
    for (int k = 0; k < p.men; ++k)
        if (p.man[k].sq == sq) return k;
    return -1;
}

// Makes the move of man k to t (promoting to promo when non-zero); answers
// false when it leaves the mover's king attacked or would take a king.
inline bool make_child(const gen_pos& p, int k, int t, int promo, gen_pos& child, int& moved,
                       bool& captured) {
    const int victim = man_at(p, t);
    // A king is never taken: such a target ends the move before the child is touched.
    if (victim >= 0 && p.man[victim].type == GEN_KING) return false;
    child.stm = 1 - p.stm;
    child.men = 0;
    moved = -1;
    // Copies the men in the parent's order, so the mover's index falls by one when the victim
    // comes before it: victim 1 and mover 3 give moved = 2.
    for (int j = 0; j < p.men; ++j) {
        if (j == victim) continue;
        if (j == k) moved = child.men;
        child.man[child.men++] = p.man[j];
    }
    child.man[moved].sq = t;
    if (promo) child.man[moved].type = promo;
    captured = victim >= 0;
    // Tests the mover's king (p.stm) against the child's side to move.
    return !gen_attacked(child, gen_occupied(child), gen_king_sq(child, p.stm), child.stm);
}

}  // namespace gen_detail

template <typename F>
bool gen_for_each_move(const gen_pos& p, F&& visit) {
    const gen_geometry& g = gen_geo();
    const uint64_t occ = gen_occupied(p);
    uint64_t own = 0;
    for (int k = 0; k < p.men; ++k)
        if (p.man[k].colour == p.stm) own |= 1ull << p.man[k].sq;
    const uint64_t enemy = occ & ~own;
    gen_pos child;
    int moved;
    bool captured;

    auto step = [&](int k, int t, int promo, bool double_push) {
        // An illegal move is skipped and the walk goes on.
        if (!gen_detail::make_child(p, k, t, promo, child, moved, captured)) return true;
        // Capture is tested first, so a promotion that takes a man reports GEN_CAPTURE.
        const gen_move_kind kind = captured ? GEN_CAPTURE
                                   : promo  ? GEN_PROMOTION
                                   : double_push ? GEN_DOUBLE_PUSH
                                                 : GEN_QUIET;
        return visit(child, kind, moved);
    };
    auto each = [&](int k, uint64_t targets) {
        for (; targets; targets &= targets - 1)
            if (!step(k, __builtin_ctzll(targets), 0, false)) return false;
        return true;
    };

    for (int k = 0; k < p.men; ++k) {
        const gen_man& m = p.man[k];
        if (m.colour != p.stm) continue;
        switch (m.type) {
            case GEN_PAWN: {
                const int dir = p.stm == 0 ? 8 : -8;
                const int t = m.sq + dir;
                // A t below 8 or above 55 is on the far rank, where each target becomes four
                // promotions, from queen down to knight.
                const bool last = t < 8 || t > 55;
                uint64_t targets = g.pawn_attack[p.stm][m.sq] & enemy;
                // The push needs an empty square; the diagonal targets need an enemy man there.
                if (!(occ >> t & 1)) targets |= 1ull << t;
                for (; targets; targets &= targets - 1) {
                    const int to = __builtin_ctzll(targets);
                    if (!last) {
                        if (!step(k, to, 0, false)) return false;
                        continue;
                    }
                    for (int promo = GEN_QUEEN; promo >= GEN_KNIGHT; --promo)
                        if (!step(k, to, promo, false)) return false;
                }
                const int home = p.stm == 0 ? 1 : 6;
                // A double step starts only from the home rank and needs both squares ahead to be
                // empty.
                if ((m.sq >> 3) == home && !(occ >> t & 1) && !(occ >> (t + dir) & 1))
                    if (!step(k, t + dir, 0, true)) return false;
                break;
            }
            default:
                if (!each(k, gen_reach(m.type, m.sq, occ) & ~own)) return false;
        }
    }
    return true;
}

template <typename F>
void gen_for_each_unmove(const gen_pos& p, F&& visit) {
    const uint64_t occ = gen_occupied(p);
    const int mover = 1 - p.stm;
    gen_pos pred = p;
    pred.stm = mover;
    auto from = [&](int k, int sq) {
        // pred is edited in place and restored after each visit, so the visitor's reference is
        // valid only during its call.
        pred.man[k].sq = sq;
        visit(static_cast<const gen_pos&>(pred));
        pred.man[k].sq = p.man[k].sq;
    };
    for (int k = 0; k < p.men; ++k) {
        const gen_man& m = p.man[k];
        if (m.colour != mover) continue;
        uint64_t origins = 0;
        if (m.type != GEN_PAWN) {
            // A piece's origins are the empty squares it reaches over the current occupancy; no
            // uncaptures are produced.
            origins = gen_reach(m.type, m.sq, occ) & ~occ;
        } else {
            const int dir = mover == 0 ? 8 : -8;
            const int o = m.sq - dir;
            if (o >= 8 && o <= 55 && !(occ >> o & 1)) {
                origins |= 1ull << o;
                const int four = mover == 0 ? 3 : 4;
                // A white pawn on e4 (28) also gets e2 (12) as an origin when e3 and e2 are both
                // empty.
                if ((m.sq >> 3) == four && !(occ >> (o - dir) & 1)) origins |= 1ull << (o - dir);
            }
        }
        for (; origins; origins &= origins - 1) from(k, __builtin_ctzll(origins));
    }
}

template <typename F>
void gen_for_each_en_passant(const gen_pos& p, int pushed, F&& visit) {
    const int sq = p.man[pushed].sq;
    const int passed = sq + (p.man[pushed].colour == 0 ? -8 : 8);
    gen_pos child;
    int moved;
    bool captured;
    for (int k = 0; k < p.men; ++k) {
        const gen_man& m = p.man[k];
        // The rank test keeps sq ± 1 from wrapping to the edge file of another rank.
        if (m.colour != p.stm || m.type != GEN_PAWN || (m.sq >> 3) != (sq >> 3)) continue;
        if (m.sq != sq - 1 && m.sq != sq + 1) continue;
        // Take the pushed pawn as if it stood on the square it passed.
        gen_pos shifted = p;
        shifted.man[pushed].sq = passed;
        if (gen_detail::make_child(shifted, k, passed, 0, child, moved, captured)) visit(static_cast<const gen_pos&>(child));
    }
}
