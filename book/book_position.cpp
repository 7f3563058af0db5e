// The book position's move maker. The key rules here are the book format's:
// change one and the book files no longer find their positions.

#include "book/book_position.h"

#include <cstring>

#include "board/position.h"
#include "board/tables.h"
#include "board/zobrist.h"
#include "platform/log_files.h"

namespace {

inline int side_to_move(const book_position& p) {
    return (p.flags & F_stm) ? BLK : WHT;
}

inline uint64_t side_pieces(const book_position& p, int colour) {
    uint64_t all = 0;
    for (int b = 0; b < 6; ++b) all |= p.boards[colour][b];
    return all;
}

inline bool is_file_letter(char c) { return c >= 'a' && c <= 'h'; }
inline bool is_rank_digit(char c) { return c >= '1' && c <= '8'; }
inline int square_of(char file, char rank) { return (file - 'a') + 8 * (8 - (rank - '0')); }

// Castling is recognised by the king's squares alone; rights, empty squares
// and checks are not the book's business.
struct castling_move {
    int side, king_from, king_to, rook_from, rook_to;
    uint32_t flags;
};
constexpr castling_move castlings[4] = {
    {WHT, SQ_E1, SQ_G1, SQ_H1, SQ_F1, W_00 | F_Wh1},
    {WHT, SQ_E1, SQ_C1, SQ_A1, SQ_D1, W_000 | F_Wa1},
    {BLK, SQ_E8, SQ_G8, SQ_H8, SQ_F8, B_00 | F_Wh8},
    {BLK, SQ_E8, SQ_C8, SQ_A8, SQ_D8, B_000 | F_Wa8},
};

// Steps 5a-5e: every move of a piece that is not a pawn.
int make_piece_move(book_position& p, int cls, int from, int to) {
    const int c = side_to_move(p);
    update_move_hashkey(p, cls, from, to);
    if (cls == KING) {
        p.flags |= c == WHT ? F_Ke1 : F_Ke8;
        for (const castling_move& m : castlings) {
            if (m.side != c || m.king_from != from || m.king_to != to) continue;
            p.key ^= zobrist[c][ROOK][m.rook_from] ^ zobrist[c][ROOK][m.rook_to];
            p.flags |= m.flags;
            clear_square(p, m.king_from);
            clear_square(p, m.king_to);
            clear_square(p, m.rook_from);
            clear_square(p, m.rook_to);
            set_piece_bit(p, c, KING, m.king_to);
            set_piece_bit(p, c, ROOK, m.rook_to);
            return 0;
        }
    }
    int result = 0;
    if (side_pieces(p, c ^ 1) & sqbit[to]) result = update_cap_hashkey(p, to);
    // Only the mover's own rook leaving its corner; a rook taken there sets nothing.
    if (cls == ROOK) {
        if (c == WHT && from == SQ_A1) p.flags |= F_Wa1;
        if (c == WHT && from == SQ_H1) p.flags |= F_Wh1;
        if (c == BLK && from == SQ_A8) p.flags |= F_Wa8;
        if (c == BLK && from == SQ_H8) p.flags |= F_Wh8;
    }
    clear_square(p, from);
    clear_square(p, to);
    set_piece_bit(p, c, cls, to);
    return result;
}

// Step 6: pawn moves. ep is the F_ep square of the position before the move.
int make_pawn_move(book_position& p, int from, int to, int ep, const char* text) {
    const int c = side_to_move(p);
    const int o = c ^ 1;
    const bool victim = (side_pieces(p, o) & sqbit[to]) != 0;
    int result = 0;
    if (strlen(text) > 4) {
        // The promoted piece's term goes in at the from-square and the
        // to-square gets none: the book's key, not compute_hashkey's.
        if (victim) result += update_cap_hashkey(p, to);
        result += update_promotion_hashkey(p, from, text[4]);
        clear_square(p, from);
        clear_square(p, to);
        set_piece_bit(p, c, c2fig(text[4]), to);
    } else if (victim) {
        result = update_cap_hashkey(p, to);
        update_move_hashkey(p, PAWN, from, to);
        clear_square(p, from);
        clear_square(p, to);
        set_piece_bit(p, c, PAWN, to);
    } else if (sq_file(from) != sq_file(to)) {
        // En passant on the F_ep square. The terms below are the stored
        // format: White's capturing pawn keeps its from-square term (its four
        // terms cancel), Black's adds two White-knight terms.
        if (c == WHT) {
            p.key ^= zobrist[BLK][PAWN][ep];
            p.key ^= zobrist[WHT][PAWN][from] ^ zobrist[WHT][PAWN][to];
            p.key ^= zobrist[WHT][PAWN][to] ^ zobrist[WHT][PAWN][from];
        } else {
            p.key ^= zobrist[WHT][PAWN][ep] ^ zobrist[BLK][PAWN][from] ^ zobrist[BLK][PAWN][to];
            p.key ^= zobrist[WHT][KNIGHT][to] ^ zobrist[WHT][KNIGHT][from];
        }
        clear_square(p, ep);
        clear_square(p, from);
        clear_square(p, to);
        set_piece_bit(p, c, PAWN, to);
    } else {
        if (to - from == 16 || from - to == 16) p.flags |= static_cast<uint32_t>(to) << F_EP_SHIFT;
        update_move_hashkey(p, PAWN, from, to);
        clear_square(p, from);
        clear_square(p, to);
        set_piece_bit(p, c, PAWN, to);
    }
    return result;
}

}  // namespace

void set_start_position(book_position& p) {
    memset(&p, 0, sizeof p);
    static const int back_rank[8] = {ROOK, KNIGHT, BISHOP, QUEEN, KING, BISHOP, KNIGHT, ROOK};
    for (int f = 0; f < 8; ++f) {
        set_piece_bit(p, WHT, back_rank[f], SQ_A1 + f);
        set_piece_bit(p, WHT, PAWN, SQ_A2 + f);
        set_piece_bit(p, BLK, back_rank[f], SQ_A8 + f);
        set_piece_bit(p, BLK, PAWN, SQ_A7 + f);
    }
    p.flags = 0;
    compute_hashkey(p);
}

void compute_hashkey(book_position& p) {
    p.key = 0;
    for (int c = WHT; c <= BLK; ++c)
        for (int cls = PAWN; cls <= KING; ++cls)
            for (uint64_t b = p.boards[c][book_board(cls)]; b != 0; b &= b - 1)
                p.key ^= zobrist[c][cls][lowest_sq(b)];
}

int make_move(book_position& p, const char* text) {
    const book_position kept = p;
    // The four characters are checked in turn; nothing changes on a failure.
    static const struct {
        bool (*valid)(char);
        const char* trace;
    } characters[4] = {
        {is_file_letter, "make_move() 01\n"},
        {is_rank_digit, "make_move() 02\n"},
        {is_file_letter, "make_move() 03\n"},
        {is_rank_digit, "make_move() 04\n"},
    };
    for (int i = 0; i < 4; ++i) {
        if (!characters[i].valid(text[i])) {
            log_error(characters[i].trace, 1);
            return -1;
        }
    }
    const int from = square_of(text[0], text[1]);
    const int to = square_of(text[2], text[3]);

    // The piece is looked for in both colours; the mover is the side to move
    // whatever colour it has.
    int cls = -1;
    for (int k = PAWN; k <= KING && cls < 0; ++k)
        if ((p.boards[WHT][book_board(k)] | p.boards[BLK][book_board(k)]) & sqbit[from]) cls = k;
    if (cls < 0) {
        log_error("make_move() 05\n", 1);
        return -1;
    }

    const int ep = book_ep_square(p.flags);
    p.flags &= ~F_ep;
    const int result = cls == PAWN ? make_pawn_move(p, from, to, ep, text) : make_piece_move(p, cls, from, to);
    p.flags ^= F_stm;

    if (result < 0) {
        p = kept;
        log_error("make_move() 50\n", 1);
        return result;
    }
    return 0;
}

int pos2pos(book_position& p, const position* engine) {
    if (engine == nullptr) {
        log_error("pos2pos() 01\n", 1);
        return -1;
    }
    p.key = engine->hk1;
    for (int c = WHT; c <= BLK; ++c)
        for (int cls = PAWN; cls <= KING; ++cls) p.boards[c][book_board(cls)] = class_boards(*engine, cls)[c];
    if (engine->stm == BLK) p.flags |= F_stm;
    p.flags |= engine->flags & F_CASTLING_BITS;
    return 0;
}

int c2fig(char letter) {
    switch (letter) {
        case 'B': case 'G': case 'b': case 'g': return BISHOP;
        case 'H': case 'Q': case 'h': case 'q': return QUEEN;
        case 'N': case 'S': case 'n': case 's': return KNIGHT;
        case 'R': case 'W': case 'r': case 'w': return ROOK;
        default:
            log_error("c2fig() 01\n", 1);
            return -1;
    }
}

void update_move_hashkey(book_position& p, int cls, int from, int to) {
    const int c = side_to_move(p);
    p.key ^= zobrist[c][cls][from] ^ zobrist[c][cls][to];
}

int update_cap_hashkey(book_position& p, int sq) {
    const int o = side_to_move(p) ^ 1;
    for (int cls = PAWN; cls <= QUEEN; ++cls) {
        if (p.boards[o][book_board(cls)] & sqbit[sq]) {
            p.key ^= zobrist[o][cls][sq];
            return 0;
        }
    }
    log_error(o == BLK ? "update_cap_hashkey() 01\n" : "update_cap_hashkey() 02\n", 1);
    return -1;
}

int update_promotion_hashkey(book_position& p, int sq, char letter) {
    const int k = c2fig(letter);
    if (k < 0) {
        log_error("update_promotion_hashkey() 01\n", 1);
        return -1;
    }
    const int c = side_to_move(p);
    p.key ^= zobrist[c][PAWN][sq] ^ zobrist[c][k][sq];
    return 0;
}

void set_piece_bit(book_position& p, int colour, int cls, int sq) {
    if (cls < PAWN || cls > KING) return;
    p.boards[colour][book_board(cls)] |= sqbit[sq];
}

void clear_square(book_position& p, int sq) {
    for (int c = WHT; c <= BLK; ++c)
        for (int b = 0; b < 6; ++b) p.boards[c][b] &= ~sqbit[sq];
}

int pop_lowest_bit(uint64_t& b) {
    if (b == 0) return 0;
    const int sq = lowest_sq(b);
    b &= b - 1;
    return sq;
}
