// Edited positions: building, validation and castling rights.

#include "game/edit_position.h"

#include <initializer_list>

#include "board/bitops.h"
#include "board/position.h"
#include "board/tables.h"
#include "movegen/attacks.h"

uint64_t edit_board[6][2];

namespace {


constexpr uint64_t bits_of(std::initializer_list<int> squares) {
    uint64_t b = 0;
    for (int sq : squares) b |= 1ull << sq;
    return b;
}

// King squares that count as castled when the king has left its home.
constexpr uint64_t W_SHORT_CORNER = bits_of({SQ_G3, SQ_H3, SQ_G2, SQ_H2, SQ_G1, SQ_H1});
constexpr uint64_t W_LONG_CORNER =
    bits_of({SQ_A3, SQ_B3, SQ_A2, SQ_B2, SQ_C2, SQ_A1, SQ_B1, SQ_C1});
constexpr uint64_t B_SHORT_CORNER = bits_of({SQ_G6, SQ_H6, SQ_G7, SQ_H7, SQ_G8, SQ_H8});
constexpr uint64_t B_LONG_CORNER =
    bits_of({SQ_A6, SQ_B6, SQ_A7, SQ_B7, SQ_C7, SQ_A8, SQ_B8, SQ_C8});

// Castled bits of one side, from its piece count and king square.
uint32_t castled_bits(int side, uint32_t flags) {
    const int n = popcnt64(pos.brdS[side] | pos.brdG[side] | pos.brdW[side] | pos.brdH[side]);
    const int k = pos.ksq[side];
    const uint64_t kbit = 1ull << (k & 63);
    const uint32_t oo = side == WHT ? W_00 : B_00;
    const uint32_t ooo = side == WHT ? W_000 : B_000;
    if (n < 3) return (k & 4) ? oo : ooo;
    const uint32_t king_moved = side == WHT ? F_Ke1 : F_Ke8;
    const uint32_t h_rook = side == WHT ? F_Wh1 : F_Wh8;
    const uint32_t a_rook = side == WHT ? F_Wa1 : F_Wa8;
    const uint64_t short_corner = side == WHT ? W_SHORT_CORNER : B_SHORT_CORNER;
    const uint64_t long_corner = side == WHT ? W_LONG_CORNER : B_LONG_CORNER;
    if (!(flags & king_moved)) return 0;
    if ((flags & h_rook) && (kbit & short_corner)) return oo;
    if ((flags & a_rook) && (kbit & long_corner)) return ooo;
    return 0;
}

}  // namespace

void setup_position() {
    const int32_t stm = pos.stm;
    clear_position(pos);
    pos.stm = stm;
    for (int side = WHT; side <= BLK; ++side) {
        pos.brdH[side] = edit_board[EDIT_QUEEN][side];
        pos.brdW[side] = edit_board[EDIT_ROOK][side];
        pos.brdG[side] = edit_board[EDIT_BISHOP][side];
        pos.brdS[side] = edit_board[EDIT_KNIGHT][side];
        pos.brdP[side] = edit_board[EDIT_PAWN][side];
        pos.brdK[side] = edit_board[EDIT_KING][side];
        // No king on the board: square 64, off the board.
        pos.ksq[side] = pos.brdK[side] ? highest_sq(pos.brdK[side]) : 64;
    }
    rebuild_board_state(pos);
    pos.crntmv[0] = 0;
    pos.root_stm = stm;
    pos.ply = 1;
}

int check_edited_pos() {
    // Two pieces on one square would break every board invariant.
    uint64_t seen = 0;
    for (int side = WHT; side <= BLK; ++side)
        for (int cls = PAWN; cls <= KING; ++cls) {
            const uint64_t b = class_boards(pos, cls)[side];
            if (b & seen) return 0;
            seen |= b;
        }

    if ((pos.brdP[WHT] | pos.brdP[BLK]) & (RANK_8 | RANK_1)) return 0;
    if (popcnt64(pos.brdP[WHT]) > 8 || popcnt64(pos.brdP[BLK]) > 8) return 0;
    if (popcnt64(pos.brdK[WHT]) != 1 || popcnt64(pos.brdK[BLK]) != 1) return 0;
    // The king squares must name the kings (everything below reads them).
    for (int side = WHT; side <= BLK; ++side) {
        const int k = pos.ksq[side];
        if (k < 0 || k > 63 || !(pos.brdK[side] & sqbit[k])) return 0;
    }
    // Kings side by side: one of them would be capturable.
    if (king_atk[pos.ksq[WHT]] & pos.brdK[BLK]) return 0;

    const uint64_t* piece_boards[4] = {pos.brdS, pos.brdG, pos.brdW, pos.brdH};
    for (int c = 0; c < 4; ++c) {
        const int limit = c == 3 ? 9 : 10;
        for (int side = WHT; side <= BLK; ++side)
            if (popcnt64(piece_boards[c][side]) + popcnt64(pos.brdP[side]) > limit) return 0;
    }

    // The side not to move must not be in check. The record is cleared
    // first so that a stale one cannot answer for the other king.
    trgtk_t& rec = pos.TrgtK[pos.ply];
    rec.valid = 0;
    pos.stm ^= 1;
    const int attacked = in_check();
    pos.stm ^= 1;
    rec.valid = 0;
    if (attacked) return 0;

    // No move can answer a check by three pieces, and the check information
    // records only two checkers: evasions would walk the king along the
    // line of the third. It also records one checking knight and one
    // checking pawn at most, so two checking knights or two checking pawns
    // would pass for a single check, answered by taking one of them. No such
    // position can arise in a game.
    trgtk_t own{};
    const int s = pos.stm;
    const int o = s ^ 1;
    fill_trgtk(&own, pos.ksq[s], s);
    const uint64_t knights = own.brdchkS & pos.brdS[o];
    const uint64_t pawns = own.brdchkP & pos.brdP[o];
    const uint64_t checkers = (own.brdchkG & (pos.brdG[o] | pos.brdH[o])) |
                              (own.brdchkW & (pos.brdW[o] | pos.brdH[o])) | knights | pawns;
    return popcnt64(checkers) > 2 || popcnt64(knights) > 1 || popcnt64(pawns) > 1 ? 0 : 1;
}

void set_castling_flags() {
    uint32_t f = pos.flags;
    if (!(pos.brdK[WHT] & sqbit[SQ_E1])) f |= F_Ke1;
    if (!(pos.brdK[BLK] & sqbit[SQ_E8])) f |= F_Ke8;
    if (!(pos.brdW[WHT] & sqbit[SQ_A1])) f |= F_Wa1;
    if (!(pos.brdW[BLK] & sqbit[SQ_A8])) f |= F_Wa8;
    if (!(pos.brdW[WHT] & sqbit[SQ_H1])) f |= F_Wh1;
    if (!(pos.brdW[BLK] & sqbit[SQ_H8])) f |= F_Wh8;
    f |= castled_bits(WHT, f);
    f |= castled_bits(BLK, f);
    pos.flags = f;
}
