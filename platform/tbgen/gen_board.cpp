/*
 * Builds the generator's geometry and line tables once, on first use, and answers reach, attack,
 * check and legality questions from them. gen_geo and lines are function statics, and the line
 * table is derived from the geometry table. Attack tests walk the position's man list and look up
 * each man's type in the tables. The occupancy passed in decides whether a sliding line is
 * blocked.
 */
#include "platform/tbgen/gen_board.h"

namespace {

int file_of(int sq) { return sq & 7; }
int rank_of(int sq) { return sq >> 3; }

gen_geometry build_geometry() {
    gen_geometry g{};
    const int df[8] = {0, 0, 1, -1, 1, -1, 1, -1};
    const int dr[8] = {1, -1, 0, 0, 1, 1, -1, -1};
    // Directions 0-3 are straight and 4-7 diagonal; a step is rank * 8 + file, so NE is 8 + 1 = 9.
    for (int d = 0; d < 8; ++d) g.ray_step[d] = dr[d] * 8 + df[d];
    const int kf[8] = {1, 2, 2, 1, -1, -2, -2, -1};
    const int kr[8] = {2, 1, -1, -2, -2, -1, 1, 2};
    for (int sq = 0; sq < 64; ++sq) {
        const int f = file_of(sq), r = rank_of(sq);
        for (int d = 0; d < 8; ++d) {
            int n = 0;
            // Counts the steps before the ray leaves the board, so from a1 (0) the NE ray has 7
            // and the S ray has 0.
            while (f + df[d] * (n + 1) >= 0 && f + df[d] * (n + 1) < 8 && r + dr[d] * (n + 1) >= 0 &&
                   r + dr[d] * (n + 1) < 8)
                ++n;
            g.ray_len[d][sq] = n;
            // The king's squares are the first step of each ray that has one.
            if (n > 0) g.king[sq] |= 1ull << (sq + g.ray_step[d]);
        }
        for (int k = 0; k < 8; ++k) {
            const int tf = f + kf[k], tr = r + kr[k];
            if (tf >= 0 && tf < 8 && tr >= 0 && tr < 8) g.knight[sq] |= 1ull << (tr * 8 + tf);
        }
        for (int c = 0; c < 2; ++c) {
            // Colour 0 attacks one rank up and colour 1 one rank down; a pawn square on the far
            // edge gets no attacks.
            const int tr = r + (c == 0 ? 1 : -1);
            if (tr < 0 || tr > 7) continue;
            if (f > 0) g.pawn_attack[c][sq] |= 1ull << (tr * 8 + f - 1);
            if (f < 7) g.pawn_attack[c][sq] |= 1ull << (tr * 8 + f + 1);
        }
    }
    return g;
}

// Squares strictly between two squares on a line, and whether they share a
// straight (rook) or diagonal (bishop) line.
struct line_table {
    uint64_t between[64][64];
    uint8_t kind[64][64];  // 0 none, 1 straight, 2 diagonal
};

line_table build_lines(const gen_geometry& g) {
    line_table t{};
    for (int sq = 0; sq < 64; ++sq)
        for (int d = 0; d < 8; ++d) {
            uint64_t path = 0;
            for (int n = 1; n <= g.ray_len[d][sq]; ++n) {
                const int to = sq + g.ray_step[d] * n;
                // Each square reached stores the squares passed before it: from a1 along NE, d4
                // stores b2 and c3. Pairs with no common line keep kind 0.
                t.between[sq][to] = path;
                t.kind[sq][to] = d < 4 ? 1 : 2;
                path |= 1ull << to;
            }
        }
    return t;
}

const line_table& lines() {
    static const line_table t = build_lines(gen_geo());
    return t;
}

}  // namespace

const gen_geometry& gen_geo() {
    static const gen_geometry g = build_geometry();
    return g;
}

uint64_t gen_reach(int type, int sq, uint64_t occupied) {
    const gen_geometry& g = gen_geo();
    if (type == GEN_KING) return g.king[sq];
    if (type == GEN_KNIGHT) return g.knight[sq];
    uint64_t reach = 0;
    for (int d = type == GEN_BISHOP ? 4 : 0; d < (type == GEN_ROOK ? 4 : 8); ++d)
        for (int n = 1; n <= g.ray_len[d][sq]; ++n) {
            const int to = sq + g.ray_step[d] * n;
            reach |= 1ull << to;
            // The first occupied square is included, and then the ray stops.
            if (occupied >> to & 1) break;
        }
    return reach;
}

uint64_t gen_occupied(const gen_pos& p) {
    uint64_t occ = 0;
    for (int k = 0; k < p.men; ++k) occ |= 1ull << p.man[k].sq;
    return occ;
}

bool gen_attacked(const gen_pos& p, uint64_t occupied, int sq, int by) {
    const gen_geometry& g = gen_geo();
    const line_table& l = lines();
    const uint64_t target = 1ull << sq;
    for (int k = 0; k < p.men; ++k) {
        const gen_man& m = p.man[k];
        // A man standing on the tested square is not counted as attacking it.
        if (m.colour != by || m.sq == sq) continue;
        switch (m.type) {
            case GEN_KING:
                if (g.king[m.sq] & target) return true;
                break;
            case GEN_KNIGHT:
                if (g.knight[m.sq] & target) return true;
                break;
            case GEN_PAWN:
                if (g.pawn_attack[by][m.sq] & target) return true;
                break;
            default: {
                const int kind = l.kind[m.sq][sq];
                // A queen passes both tests; kind 0 (no shared line) passes neither.
                const bool can = (kind == 1 && m.type != GEN_BISHOP) || (kind == 2 && m.type != GEN_ROOK);
                if (can && (l.between[m.sq][sq] & occupied) == 0) return true;
            }
        }
    }
    return false;
}

int gen_king_sq(const gen_pos& p, int c) {
    for (int k = 0; k < p.men; ++k)
        if (p.man[k].type == GEN_KING && p.man[k].colour == c) return p.man[k].sq;
    return -1;
}

bool gen_in_check(const gen_pos& p) {
    return gen_attacked(p, gen_occupied(p), gen_king_sq(p, p.stm), 1 - p.stm);
}

bool gen_is_legal(const gen_pos& p) {
    uint64_t occ = 0;
    for (int k = 0; k < p.men; ++k) {
        const int sq = p.man[k].sq;
        // Off-board squares, two men on one square, and pawns on the first or last rank are all
        // illegal.
        if (sq < 0 || sq > 63 || (occ >> sq & 1)) return false;
        if (p.man[k].type == GEN_PAWN && (sq < 8 || sq > 55)) return false;
        occ |= 1ull << sq;
    }
    const int wk = gen_king_sq(p, 0), bk = gen_king_sq(p, 1);
    if (wk < 0 || bk < 0 || (gen_geo().king[wk] >> bk & 1)) return false;
    // The side to move must not be able to take the other king.
    return !gen_attacked(p, occ, gen_king_sq(p, 1 - p.stm), p.stm);
}
