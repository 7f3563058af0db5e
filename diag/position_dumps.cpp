#include "diag/position_dumps.h"

#include "board/position.h"
#include "board/tables.h"
#include "book/book_files.h"
#include "book/book_position.h"
#include "diag/dump_text.h"
#include "platform/console.h"
#include "platform/exit_codes.h"
#include "platform/log_files.h"

namespace {

constexpr char SET_SQUARE = '\xDB';

// The frame shared by the bitboard and position pictures: squares from h1
// (63) down to a8 (0), so rank 1 is on top and file h on the left; cell[sq]
// is the character shown on the square.
void draw_picture(const char cell[64], char* out, size_t size) {
    dump_text t = dump_text_in(out, size);
    dump_append(t, "  h g f e d c b a \n -----------------\n");
    dump_append(t, "%d|", 1);
    for (int sq = 63; sq >= 0; --sq) {
        if (sq_file(sq) == 7 && sq != 63) {
            dump_append(t, "\n |");
            dump_append(t, "---------------|\n");
            dump_append(t, "%d|", 8 - sq_row(sq));
        }
        dump_append(t, "%c|", cell[sq]);
    }
    dump_append(t, "\n -----------------\n");
}

// The side's letter of the piece on sq (upper case; the caller lowers it
// for Black), looked for in the order pawn, knight, bishop, rook, queen,
// king; 0 when no piece board of the side holds the square.
char piece_on(const position& p, int side, uint64_t bit) {
    static constexpr char letters[6] = {'P', 'S', 'G', 'W', 'H', 'K'};
    for (int cls = PAWN; cls <= KING; ++cls)
        if (class_boards(p, cls)[side] & bit) return letters[cls];
    return 0;
}

}  // namespace

void board2str(uint64_t board, char* out, size_t size) {
    char cell[64];
    for (int sq = 0; sq < 64; ++sq) cell[sq] = (board >> sq) & 1 ? SET_SQUARE : ' ';
    draw_picture(cell, out, size);
}

void pos2str(const position& p, char* out, size_t size) {
    char cell[64];
    for (int sq = 0; sq < 64; ++sq) {
        const uint64_t bit = 1ull << sq;
        cell[sq] = ' ';
        if (!(p.brd & bit)) continue;
        const int side = (p.brdBC[WHT] & bit) ? WHT : BLK;
        const char letter = piece_on(p, side, bit);
        if (letter == 0) {
            // The picture would lie about the record: stop before anyone
            // trusts it, as a failure.
            log_error("Fatal error in 'logs' (pos2str())\n", 1);
            close_opening();
            end_process(EXIT_FAILED);
        }
        cell[sq] = side == WHT ? letter : static_cast<char>(letter - 'A' + 'a');
    }
    draw_picture(cell, out, size);
}

void pos2fen(char* out, size_t size) {
    static constexpr char white[6] = {'P', 'N', 'B', 'R', 'Q', 'K'};
    dump_text t = dump_text_in(out, size);
    int empty = 0;
    auto flush_empty = [&] {
        if (empty >= 1 && empty <= 8) dump_append(t, "%d", empty);
        empty = 0;
    };
    for (int sq = 0; sq < 64; ++sq) {
        if (sq > 0 && sq_file(sq) == 0) {
            flush_empty();
            dump_append(t, "/");
        }
        const uint64_t bit = 1ull << sq;
        if (!(pos.brd & bit)) {
            ++empty;
            continue;
        }
        flush_empty();
        const int side = (pos.brdBC[WHT] & bit) ? WHT : BLK;
        int cls = PAWN;  // a square in no other board of its side reads as a pawn
        if (pos.brdK[side] & bit)
            cls = KING;
        else if (pos.brdS[side] & bit)
            cls = KNIGHT;
        else if (pos.brdG[side] & bit)
            cls = BISHOP;
        else if (pos.brdW[side] & bit)
            cls = ROOK;
        else if (pos.brdH[side] & bit)
            cls = QUEEN;
        dump_append(t, "%c", side == WHT ? white[cls] : static_cast<char>(white[cls] - 'A' + 'a'));
    }
    flush_empty();
    dump_append(t, "%s", pos.stm == 0 ? " w" : " b");
    dump_append(t, " - - ");
}

void print_book_position(const book_position& p) {
    // Black's boards before White's, each king .. pawn as the book keeps them.
    static constexpr char letters[2][7] = {"KHWGSP", "khwgsp"};
    char text[1024];
    dump_text t = dump_text_in(text, sizeof text);
    dump_append(t, "\n  abcdefgh");
    dump_append(t, "\n ----------\n");
    for (int sq = 0; sq < 64; ++sq) {
        if (sq_file(sq) == 0) dump_append(t, "%d|", 7 - sq_row(sq));
        char letter = ' ';
        for (int colour = BLK; colour >= WHT && letter == ' '; --colour)
            for (int slot = 0; slot < 6; ++slot)
                if ((p.boards[colour][slot] >> sq) & 1) {
                    letter = letters[colour][slot];
                    break;
                }
        dump_append(t, "%c", letter);
        if (sq_file(sq) == 7) dump_append(t, "|\n");
    }
    dump_append(t, " ----------\n");
    dump_append(t, "%d\n", book_ep_square(p.flags));
    dump_append(t, "hash_key=%X%X  \n", static_cast<unsigned>(p.key >> 32), static_cast<unsigned>(p.key & 0xFFFFFFFFu));
    dump_append(t, "B_000 W_000 B_00  W_00   F_Wh8 F_Wh1 F_Wa8 F_Wa1 F_Ke8 F_Ke1 F_stm\n\n");
    for (uint32_t bit = 0x400; bit != 0; bit >>= 1) dump_append(t, "%s", (p.flags & bit) ? "  1   " : "  0   ");
    dump_append(t, "\n");
    write_stdout(text);
}
