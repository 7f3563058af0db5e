// Opening, middlegame or endgame for the position at the current ply.

#include "movegen/game_phase.h"

#include <cstdint>

#include "board/position.h"
#include "board/tables.h"

namespace {

// Start of the development count by which of the c-, d-, e- and f-pawns are
// still at home (bit 0 c-pawn, bit 1 d, bit 2 e, bit 3 f).
constexpr int dev_start[16] = {7, 6, 5, 4, 5, 4, 3, 2, 5, 4, 3, 2, 3, 2, 1, 0};

// Squares the development count looks at, for White and for Black.
struct home_squares {
    int c, d, e, f;            // pawns
    int knight_g, knight_b;
    int bishop_c, bishop_f;
    int king;
    uint32_t castled;
};
constexpr home_squares homes[2] = {
    {SQ_C2, SQ_D2, SQ_E2, SQ_F2, SQ_G1, SQ_B1, SQ_C1, SQ_F1, SQ_E1, W_00 | W_000},
    {SQ_C7, SQ_D7, SQ_E7, SQ_F7, SQ_G8, SQ_B8, SQ_C8, SQ_F8, SQ_E8, B_00 | B_000},
};

inline void set_phase(uint32_t phase) {
    pos.flags = (pos.flags & ~F_PHASE) | phase;
}

// Non-pawn material of both sides at least 4400: middlegame.
inline void material_test() {
    set_phase((pos.pcmat_w + pos.pcmat_b) / 200 > 21 ? F_middlegame : F_endgame);
}

// How far the side to move is from finishing its development; lower is
// less developed.
int development_count() {
    const int s = pos.stm;
    const home_squares& h = homes[s];
    const uint64_t pawns = pos.brdP[s];
    int idx = 0;
    if (pawns & sqbit[h.c]) idx |= 1;
    if (pawns & sqbit[h.d]) idx |= 2;
    if (pawns & sqbit[h.e]) idx |= 4;
    if (pawns & sqbit[h.f]) idx |= 8;
    int count = dev_start[idx];
    if (!(pos.brdS[s] & sqbit[h.knight_g])) count += 4;
    if (!(pos.brdS[s] & sqbit[h.knight_b])) count += 2;
    if (!(pos.brdG[s] & sqbit[h.bishop_c])) count += 2;
    if (!(pos.brdG[s] & sqbit[h.bishop_f])) count += 3;
    if (!(pos.brdK[s] & sqbit[h.king])) count += 3;
    if (!(pos.flags & h.castled)) count -= 4;
    return count;
}

}  // namespace

void set_game_phase() {
    const int ply = pos.ply;
    // The same side was to move two plies back; its phase keeps the line
    // from sliding back to an earlier phase.
    const uint32_t prev = ply > 2 ? pos.undo_stack[ply - 2].flags : 0;
    if (ply <= 2 || !(prev & (F_middlegame | F_endgame))) {
        if (development_count() < 14) {
            set_phase(F_opening);
            return;
        }
        material_test();
        return;
    }
    if (prev & F_endgame) {
        set_phase(F_endgame);
        return;
    }
    material_test();
}
