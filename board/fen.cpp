#include "board/fen.h"

#include <cstring>

#include "board/move.h"
#include "board/position.h"
#include "board/stored_positions.h"
#include "board/tables.h"

namespace {

// A castling letter is believed only when the king stands on its home square
// and the rook on its corner; otherwise that right stays off, so castling can
// never move a king or rook that is not where castling expects it.
uint32_t castling_clear_mask(char letter, const char* board) {
    switch (letter) {
        case 'K': return board[SQ_E1] == 'K' && board[SQ_H1] == 'W' ? (F_Ke1 | F_Wh1) : 0;
        case 'Q': return board[SQ_E1] == 'K' && board[SQ_A1] == 'W' ? (F_Ke1 | F_Wa1) : 0;
        case 'k': return board[SQ_E8] == 'k' && board[SQ_H8] == 'w' ? (F_Ke8 | F_Wh8) : 0;
        case 'q': return board[SQ_E8] == 'k' && board[SQ_A8] == 'w' ? (F_Ke8 | F_Wa8) : 0;
        default: return 0;
    }
}

}  // namespace

int fen2pos(const char* text) {
    // Filling the table later would overwrite this text's slot with the
    // stored test position, which would then load in its place.
    if (!positions_ready) init_positions();
    stored_pos& rec = stored_positions[POS_FEN];
    std::memset(&rec, 0, sizeof(rec));
    std::memset(rec.board, ' ', 64);
    rec.flags = F_CASTLE_HISTORY;  // no castling right until a letter grants one

    // Placement.
    const char* p = fen_placement_to_board(text, rec.board);
    if (!p) return -1;
    ++p;

    // Side to move, followed by a blank.
    if (*p == 'w') rec.side = WHT;
    else if (*p == 'b') rec.side = BLK;
    else return -1;
    if (p[1] != ' ') return -1;
    p += 2;

    // Castling: "-" or a run of KQkq, followed by a blank.
    if (*p == '-') {
        ++p;
    } else {
        // The field itself says which castlings remain, so load_position
        // must not derive them from the placement.
        rec.castling_explicit = 1;
        for (; *p == 'K' || *p == 'Q' || *p == 'k' || *p == 'q'; ++p)
            rec.flags &= ~castling_clear_mask(*p, rec.board);
    }
    if (*p != ' ') return -1;
    ++p;

    // En passant.
    if (*p == '-') return 0;
    if (*p < 'a' || *p > 'h' || (p[1] != '3' && p[1] != '6')) return -1;
    const int file = *p - 'a';
    const bool rank6 = p[1] == '6';
    // The double step that made the square: on rank 6 a Black pawn from
    // rank 7 to rank 5 (White to move), on rank 3 a White pawn from rank 2 to
    // rank 4 (Black to move).
    const int passed = make_sq(rank6 ? 2 : 5, file);
    const int from = make_sq(rank6 ? 1 : 6, file);
    const int to = make_sq(rank6 ? 3 : 4, file);
    const int mover = rank6 ? BLK : WHT;
    // The square is believed only when it fits the board: the side to move is
    // the mover's opponent, the mover's pawn stands on the to-square, and the
    // passed and start squares are empty. Otherwise it counts as "-".
    const char pawn = mover == WHT ? 'P' : 'p';
    if (rec.side == mover || rec.board[to] != pawn || rec.board[passed] != ' ' ||
        rec.board[from] != ' ')
        return 0;
    rec.flags |= F_Pawn2;
    rec.last_move = make_move_word(MK_PUSH, from, to, mover) | 0x20000000u;
    return 0;
}
