// The PGN move resolver: standard algebraic words to the book's coordinate
// texts, by the form of the word and the pieces on the book position.

#include "book/pgn_move.h"

#include <cctype>
#include <cstring>

#include "board/tables.h"
#include "platform/log_files.h"

namespace {

inline int side_to_move(const book_position& p) {
    return (p.flags & F_stm) ? BLK : WHT;
}

uint64_t occupied(const book_position& p) {
    uint64_t all = 0;
    for (int c = WHT; c <= BLK; ++c)
        for (int b = 0; b < 6; ++b) all |= p.boards[c][b];
    return all;
}

inline uint64_t pieces(const book_position& p, int side, int cls) {
    return p.boards[side][book_board(cls)];
}

// ---- Walks out from a square --------------------------------------------------
struct step {
    int rows, files;
};
constexpr step diagonal_steps[4] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
constexpr step straight_steps[4] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};

inline bool on_board(int row, int file) {
    return row >= 0 && row < 8 && file >= 0 && file < 8;
}

// The first occupied square in each direction from `from`, kept when it
// holds the side's piece of class cls.
uint64_t first_pieces(const book_position& p, int side, int cls, int from, const step* steps) {
    const uint64_t occ = occupied(p);
    const uint64_t wanted = pieces(p, side, cls);
    uint64_t found = 0;
    for (int d = 0; d < 4; ++d) {
        int row = sq_row(from) + steps[d].rows;
        int file = sq_file(from) + steps[d].files;
        for (; on_board(row, file); row += steps[d].rows, file += steps[d].files) {
            const uint64_t bit = sqbit[make_sq(row, file)];
            if (occ & bit) {
                found |= wanted & bit;
                break;
            }
        }
    }
    return found;
}

uint64_t bishops_reaching(const book_position& p, int side, int target) {
    return first_pieces(p, side, BISHOP, target, diagonal_steps);
}
uint64_t rooks_reaching(const book_position& p, int side, int target) {
    return first_pieces(p, side, ROOK, target, straight_steps);
}
uint64_t queens_reaching(const book_position& p, int side, int target) {
    return first_pieces(p, side, QUEEN, target, diagonal_steps) | first_pieces(p, side, QUEEN, target, straight_steps);
}

// ---- The table of forms ---------------------------------------------------------
inline bool is_file_letter(char c) { return c >= 'a' && c <= 'h'; }
inline bool is_rank_digit(char c) { return c >= '1' && c <= '8'; }
// Piece letters are upper case only: a small 'b' is the b-file.
inline bool is_piece_letter(char c) { return c == 'K' || c == 'Q' || c == 'R' || c == 'B' || c == 'N'; }

inline bool holds(const char* w, char c) { return strchr(w, c) != nullptr; }

enum origin_finder { PAWN_CAPTURE, PAWN_PUSH, PIECE };

// One form of move word. Character positions count from 0; -1 is none.
struct san_form {
    bool (*matches)(const char* w, size_t n);
    int target;          // the target's file letter; its rank digit follows
    origin_finder finder;
    int narrowing;       // the file or rank the candidates must stand on
    bool pin_test;       // else the lowest candidate
    int promotion;       // the promotion letter, copied as written
    const char* trace;   // when no candidate is left
};

// The first form that matches decides.
constexpr san_form san_forms[] = {
    {[](const char* w, size_t) { return holds(w, '=') && holds(w, 'x'); },
     2, PAWN_CAPTURE, 0, false, 5, "parse_pgn_move() BIND 01h\n"},   // exd8=Q
    {[](const char* w, size_t) { return holds(w, '='); },
     0, PAWN_PUSH, -1, false, 3, "parse_pgn_move() BIND 01g\n"},     // d8=Q
    {[](const char* w, size_t n) { return holds(w, 'x') && is_piece_letter(w[0]) && n == 4; },
     2, PIECE, -1, true, -1, "parse_pgn_move() BIND 01a\n"},         // Nxe5
    {[](const char* w, size_t) { return holds(w, 'x') && is_piece_letter(w[0]); },
     3, PIECE, 1, false, -1, "parse_pgn_move() BIND 01b\n"},         // Nbxd2
    {[](const char* w, size_t) { return holds(w, 'x'); },
     2, PAWN_CAPTURE, 0, false, -1, "parse_pgn_move() BIND 01c\n"},  // exd5
    {[](const char* w, size_t n) { return is_piece_letter(w[0]) && n == 3; },
     1, PIECE, -1, true, -1, "parse_pgn_move() BIND 01d\n"},         // Nf3
    {[](const char* w, size_t) { return is_piece_letter(w[0]); },
     2, PIECE, 1, false, -1, "parse_pgn_move() BIND 01e\n"},         // Nbd2
    {[](const char*, size_t) { return true; },
     0, PAWN_PUSH, 0, false, -1, "parse_pgn_move() BIND 01f\n"},     // e4
};

uint64_t piece_origins(const book_position& p, char letter, int target) {
    switch (letter) {
        case 'K': return king_board(p, target);
        case 'Q': return queen_origins(p, target);
        case 'R': return rook_origins(p, target);
        case 'B': return bishop_origins(p, target);
        default: return knight_origins(p, target);
    }
}

uint64_t candidates(const book_position& p, const san_form& form, const char* w, int target) {
    switch (form.finder) {
        case PAWN_CAPTURE: return pawn_capture_origins(p, target);
        case PAWN_PUSH: return pawn_push_origin(p, target);
        default: return piece_origins(p, w[0], target);
    }
}

// Ascending, the first candidate that is not pinned; the last one untested.
int first_unpinned(const book_position& p, uint64_t from, int target) {
    for (;;) {
        const int sq = lowest_sq(from);
        from = clear_lowest(from);
        if (from == 0 || is_pinned_origin(p, sq, target) == 0) return sq;
    }
}

}  // namespace

uint64_t king_board(const book_position& p, int) {
    return pieces(p, side_to_move(p), KING);
}

uint64_t knight_origins(const book_position& p, int target) {
    return knight_atk[target] & pieces(p, side_to_move(p), KNIGHT);
}

uint64_t bishop_origins(const book_position& p, int target) {
    return bishops_reaching(p, side_to_move(p), target);
}

uint64_t rook_origins(const book_position& p, int target) {
    return rooks_reaching(p, side_to_move(p), target);
}

uint64_t queen_origins(const book_position& p, int target) {
    return queens_reaching(p, side_to_move(p), target);
}

uint64_t pawn_push_origin(const book_position& p, int target) {
    const int side = side_to_move(p);
    const int back = side == WHT ? 1 : -1;  // rows toward the side's own back rank
    const int row = sq_row(target), file = sq_file(target);
    if (!on_board(row + back, file)) return 0;
    const int one = make_sq(row + back, file);
    if (pieces(p, side, PAWN) & sqbit[one]) return sqbit[one];
    if (!on_board(row + 2 * back, file)) return 0;
    return sqbit[make_sq(row + 2 * back, file)];
}

uint64_t pawn_capture_origins(const book_position& p, int target) {
    const int row = sq_row(target) + (side_to_move(p) == WHT ? 1 : -1);
    const int file = sq_file(target);
    uint64_t from = 0;
    if (on_board(row, file - 1)) from |= sqbit[make_sq(row, file - 1)];
    if (on_board(row, file + 1)) from |= sqbit[make_sq(row, file + 1)];
    return from;
}

int is_pinned_origin(const book_position& p, int origin, int target) {
    const int side = side_to_move(p);
    const uint64_t king = pieces(p, side, KING);
    if (king == 0) return 0;
    const int ksq = lowest_sq(king);
    if (line_seg[ksq][origin] & ~sqbit[ksq] & ~sqbit[origin] & occupied(p)) return 0;

    // Only a slider of the opponent on the line through king and origin pins.
    const int them = side ^ 1;
    const int kind = line_kind[ksq][origin];
    if (kind != LINE_RANK && kind != LINE_FILE && kind != LINE_DIAG_R && kind != LINE_DIAG_L) return 0;
    const uint64_t line = kind == LINE_RANK     ? rank_line[origin]
                          : kind == LINE_FILE   ? file_line[origin]
                          : kind == LINE_DIAG_R ? diag45r_line[origin]
                                                : diag45l_line[origin];
    const bool straight = kind == LINE_RANK || kind == LINE_FILE;
    const uint64_t sliders = straight ? rooks_reaching(p, them, origin) : bishops_reaching(p, them, origin);
    const uint64_t pinners = (sliders | queens_reaching(p, them, origin)) & line;
    if (pinners == 0) return 0;
    // A move along the pin line (the pinner's capture included) stays legal.
    return (line_thru[origin][lowest_sq(pinners)] & sqbit[target]) ? 0 : 1;
}

uint64_t char2mask(char c) {
    if (is_file_letter(c)) return file_line[make_sq(0, c - 'a')];
    if (is_rank_digit(c)) return rank_line[make_sq(8 - (c - '0'), 0)];
    return 0;
}

int parse_pgn_move(const book_position& p, char* word) {
    size_t n = strlen(word);
    while (n > 0 && word[n - 1] == '+') word[--n] = '\0';
    while (n > 0 && word[n - 1] == '#') word[--n] = '\0';

    const bool white = side_to_move(p) == WHT;
    if (strcmp(word, "O-O") == 0) {
        strcpy(word, white ? "e1g1" : "e8g8");
        return 0;
    }
    if (strcmp(word, "O-O-O") == 0) {
        strcpy(word, white ? "e1c1" : "e8c8");
        return 0;
    }

    const san_form* form = san_forms;
    while (!form->matches(word, n)) ++form;

    // Nothing is computed from characters the word does not have or that
    // name no square.
    const size_t t = static_cast<size_t>(form->target);
    const bool long_enough = t + 2 <= n && (form->promotion < 0 || static_cast<size_t>(form->promotion) < n);
    // A promotion is written with a letter. The book stores the character
    // as it stands, and the piece on the origin is not tested: a piece move
    // read from a pawn's word would otherwise carry any byte into the file.
    const bool letter = form->promotion < 0 || (long_enough && isalpha(static_cast<unsigned char>(word[form->promotion])));
    if (!long_enough || !letter || !is_file_letter(word[t]) || !is_rank_digit(word[t + 1])) {
        log_error(form->trace, 1);
        return -1;
    }
    const int target = make_sq(8 - (word[t + 1] - '0'), word[t] - 'a');
    uint64_t from = candidates(p, *form, word, target);
    if (form->narrowing >= 0) from &= char2mask(word[form->narrowing]);
    if (from == 0) {
        log_error(form->trace, 1);
        return -1;
    }

    const int origin = form->pin_test ? first_unpinned(p, from, target) : lowest_sq(from);
    const char promotion = form->promotion >= 0 ? word[form->promotion] : '\0';
    memcpy(word, sqname[origin], 2);
    memcpy(word + 2, sqname[target], 2);
    word[4] = promotion;
    word[5] = '\0';
    return 0;
}
