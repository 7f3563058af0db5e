#include "eval/recognizers.h"

#include <cstdint>
#include <cstdlib>

#include "board/bitops.h"
#include "board/position.h"
#include "board/release.h"
#include "board/tables.h"
#include "eval/eval_tables.h"

namespace {

constexpr uint64_t FILE_A = 0x0101010101010101ull;
constexpr uint64_t FILE_H = 0x8080808080808080ull;
constexpr uint64_t RANK_7 = 0x000000000000FF00ull;
constexpr uint64_t RANK_2 = 0x00FF000000000000ull;

// a8 and h1 are light.
inline bool is_light(int sq) { return ((sq_row(sq) + sq_file(sq)) & 1) == 0; }

inline int chebyshev(int a, int b) {
    const int dr = std::abs(sq_row(a) - sq_row(b));
    const int df = std::abs(sq_file(a) - sq_file(b));
    return dr > df ? dr : df;
}

// Pawns of `side`, all on the rook files, the other side without pieces:
// 1 when the defending king holds the promotion corner, else 0. A knight
// can help, and so can a bishop of the promotion square's colour or pawns on
// both rook files.
int rook_pawns(int side) {
    const uint64_t pawns = pos.brdP[side];
    const bool on_a = (pawns & FILE_A) != 0;
    const bool on_h = (pawns & FILE_H) != 0;
    const int pieces = side == WHT ? pos.pcmat_w : pos.pcmat_b;
    if (pos.brdG[side] == 0) {
        if (pieces != 0) return 0;
        if (on_a && on_h) return 0;
    } else {
        // White promotes on a8 (light) and h8 (dark), Black on a1 (dark)
        // and h1 (light).
        const bool light = is_light(lowest_sq(pos.brdG[side]));
        const bool right = side == WHT ? (light ? on_a : on_h) : (light ? on_h : on_a);
        if (right) return 0;
    }
    const int p = side == WHT ? lowest_sq(pawns) : highest_sq(pawns);
    const int k = pos.ksq[side ^ 1];
    if (std::abs(sq_file(k) - sq_file(p)) > 1) return 0;
    const bool ahead = side == WHT ? sq_row(k) <= sq_row(p) : sq_row(k) >= sq_row(p);
    return ahead ? 1 : 0;
}

// Black's pawn on rank 2 and White's two pawns, p the more advanced: the
// White king away from Black's pawn and the Black king on p's file, or on a
// file beside it while p has passed the White king. Black's case mirrored.
bool blocked_two_against_one(int side) {
    const int enemy = side ^ 1;
    const uint64_t lone = pos.brdP[enemy];
    if (!(lone & (side == WHT ? RANK_2 : RANK_7))) return false;
    if (pos.brdP[side] & (side == WHT ? RANK_7 : RANK_2)) return false;
    const int p = side == WHT ? lowest_sq(pos.brdP[side]) : highest_sq(pos.brdP[side]);
    const int own_king = pos.ksq[side];
    const int defender = pos.ksq[enemy];
    if (chebyshev(own_king, lowest_sq(lone)) < 2) return false;
    if (sq_file(defender) == sq_file(p)) return true;
    const bool passed_king = side == WHT ? sq_row(p) < sq_row(own_king) : sq_row(p) > sq_row(own_king);
    return passed_king && std::abs(sq_file(defender) - sq_file(p)) == 1;
}

}  // namespace

int eval_recognizers() {
    const int pw = pos.pcmat_w;
    const int pb = pos.pcmat_b;
    if (pw > 1200 || pb > 1200 || (pw == 1200 && pos.brdG[WHT])) return 0;
    if (pb == 1200 && pos.brdG[BLK]) return 0;

    // Only White's pawns are looked at when White has rook pawns alone.
    const uint64_t rook_files = FILE_A | FILE_H;
    if (pb == 0 && pos.brdP[WHT] && !(pos.brdP[WHT] & ~rook_files)) return rook_pawns(WHT);
    if (pw == 0 && pos.brdP[BLK] && !(pos.brdP[BLK] & ~rook_files)) return rook_pawns(BLK);

    if (pos.brdP[WHT] == 0) {
        // At most one minor piece each, or two knights each.
        if (pos.brdP[BLK] == 0 && (pw < 1000 || pw == 1200) && (pb < 1000 || pb == 1200)) return 1;
        if (pw < 800) return -1;
    }
    if (pos.brdP[BLK] == 0 && pb < 800) return -2;
    return 0;
}

int eval_pawnless() {
    int t = 0;
    if (pos.pcmat_b == 0 && pos.pcmat_w == 1200 && pos.brdG[WHT] && pos.brdS[WHT]) {
        const uint8_t* table = is_light(lowest_sq(pos.brdG[WHT])) ? kbnk_light_table : kbnk_dark_table;
        t = table[pos.ksq[BLK]];
    } else if (pos.pcmat_w == 0 && pos.pcmat_b == 1200 && pos.brdG[BLK] && pos.brdS[BLK]) {
        const uint8_t* table = is_light(lowest_sq(pos.brdG[BLK])) ? kbnk_light_table : kbnk_dark_table;
        t = -table[pos.ksq[WHT]];
    }
    const int d = chebyshev(pos.ksq[WHT], pos.ksq[BLK]);
    if (pos.material > 0) {
        if (t == 0) t = king_edge_table[pos.ksq[BLK]];
        return t + 15 * (3 - d);
    }
    if (pos.material == 0) return t;
    if (t == 0) t = -king_edge_table[pos.ksq[WHT]];
    return t + 15 * (d - 3);
}

int eval_heavy_pawns_special() {
    if (release() == REL_147 || release() == REL_142C) return 0;
    if (pos.heavies_w != 1 || pos.heavies_b != 1 || pos.minors_w != 0 || pos.minors_b != 0) return 0;
    if (pos.pawnmat_w == 400 && pos.pawnmat_b == 200 && blocked_two_against_one(WHT)) return -66;
    if (pos.pawnmat_b == 400 && pos.pawnmat_w == 200 && blocked_two_against_one(BLK)) return 66;
    return 0;
}
