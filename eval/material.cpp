#include "eval/material.h"

#include "board/bitops.h"
#include "board/position.h"
#include "board/release.h"
#include "board/tables.h"

const int minor_vs_pawns_base[6] = {10, 70, 120, 140, 145, 150};
const int minor_vs_pawns_adjust[11] = {100, 80, 50, 20, -40, -50, -40, -30, -70, -100, -120};
const signed char exchange_vs_bishop[9] = {25, 23, 21, 19, 17, 15, 10, 5, 5};
const signed char exchange_vs_knight[9] = {65, 60, 55, 50, 45, 35, 25, 15, 10};

namespace {

// A pawn in pawnmat_w and pawnmat_b.
constexpr int PAWN_MATERIAL = 200;

// Halving toward minus infinity, whatever the sign.
inline int floor_half(int v) { return v >= 0 ? v / 2 : -((1 - v) / 2); }

// Two non-zero differences of opposite / of the same sign.
inline bool opposite(int a, int b) { return a * b < 0; }
inline bool same(int a, int b) { return a * b > 0; }

// +1 for a value given to White, -1 for Black: the side that the positive
// difference d favours (d != 0).
inline int for_side(int d) { return d > 0 ? 1 : -1; }

// Base value of the exchange; release 1.56 rated it lower.
inline int exchange_base() { return release() == REL_156 ? 35 : 55; }

// The extra the rook's side gets against a pawn side by what that side keeps:
// no piece at all, no rook and queen, no queen, else nothing.
int pawn_side_extra(int side, const int* extras) {
    const int minors = popcnt64(pos.brdS[side]) + popcnt64(pos.brdG[side]);
    const int rooks = popcnt64(pos.brdW[side]);
    const int queens = popcnt64(pos.brdH[side]);
    if (minors + rooks + queens == 0) return extras[0];
    if (rooks + queens == 0) return extras[1];
    if (queens == 0) return extras[2];
    return 0;
}

int imbalance() {
    // The counts come from the counters that make and unmake keep (minor
    // and heavy pieces, pawn material at 200 a pawn) rather than from
    // counting board bits at every evaluation; only the queens are counted,
    // and the knights and bishops by name where a rule asks.
    const int q[2] = {popcnt64(pos.brdH[WHT]), popcnt64(pos.brdH[BLK])};
    const int r[2] = {pos.heavies_w - q[WHT], pos.heavies_b - q[BLK]};
    const int p[2] = {pos.pawnmat_w / PAWN_MATERIAL, pos.pawnmat_b / PAWN_MATERIAL};
    const int dq = q[WHT] - q[BLK];
    const int dr = r[WHT] - r[BLK];
    const int dm = pos.minors_w - pos.minors_b;
    const int dp = p[WHT] - p[BLK];
    const int adr = dr < 0 ? -dr : dr;
    const int adm = dm < 0 ? -dm : dm;
    const int adp = dp < 0 ? -dp : dp;

    if (dq == 0) {
        if (dr == 0) {
            if (adm != 1) return 0;
            // A single extra minor piece against pawns (fires whenever the
            // heavy pieces balance, whatever the pawn count).
            const int s = dm > 0 ? WHT : BLK;
            const int own = p[s];
            int d = own - p[s ^ 1];
            if (d > 2) d = 2;
            if (d < -8) d = -8;
            const int v = minor_vs_pawns_base[own > 5 ? 5 : own] + minor_vs_pawns_adjust[d + 8];
            return for_side(dm) * v;
        }
        if (adr == 2) {
            // Two rooks against three minor pieces.
            if (adm == 3 && opposite(dm, dr)) return for_side(dm) * 10;
            return 0;
        }
        if (adr == 1) {
            const int rs = dr > 0 ? WHT : BLK;  // side with the extra rook
            const int ms = rs ^ 1;
            if (adm == 1 && opposite(dm, dr)) {
                // The exchange.
                if (p[rs] == 0) return 0;
                const int mp = p[ms] > 8 ? 8 : p[ms];
                const bool more_knights = popcnt64(pos.brdS[ms]) > popcnt64(pos.brdS[rs]);
                const int v = exchange_base() + (more_knights ? exchange_vs_knight[mp] : exchange_vs_bishop[mp]);
                return for_side(dr) * v;
            }
            if (adm == 2 && opposite(dm, dr)) return for_side(dm) * 40;
            if (adp >= 3 && dm == 0 && opposite(dp, dr)) {
                static const int extras[3] = {100, 66, 33};
                return for_side(dr) * (150 + pawn_side_extra(ms, extras));
            }
            if (adp == 2 && dm == 0 && opposite(dp, dr)) {
                static const int extras[3] = {75, 50, 33};
                return for_side(dr) * (75 + pawn_side_extra(ms, extras));
            }
            return 0;
        }
        return 0;
    }

    if (adr == 2 && opposite(dr, dq)) {
        // Queen against two rooks: the rooks gain as the board empties.
        const int t = pos.pcmat_w + pos.pcmat_b;
        if (t <= 3600) return for_side(dr) * 90;
        if (t <= 4800) return for_side(dr) * 35;
        if (t <= 6000) return 0;
        return for_side(dq) * 35;
    }
    if (adr == 1 && adm == 1 && same(dm, dr) && opposite(dr, dq))
        return for_side(dq) * 35;
    if (adr == 1 && adm == 2 && same(dm, dr) && opposite(dr, dq))
        return for_side(dr) * 80;
    if (adm == 3 && opposite(dm, dq)) {
        const int s = dm > 0 ? WHT : BLK;
        return for_side(dm) * (90 + (popcnt64(pos.brdG[s]) == 2 ? 20 : 0));
    }
    return 0;
}

}  // namespace

int eval_material() {
    return floor_half(pos.material) + imbalance();
}
