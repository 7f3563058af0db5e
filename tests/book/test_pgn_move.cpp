// The PGN move resolver: the forms of the move words, disambiguation and the
// pin test, promotions and castling, the words it cannot read (with their
// traces), and its finders.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "board/tables.h"
#include "book/book_position.h"
#include "book/pgn_move.h"
#include "tests/book/book_fixture.h"

namespace test_pgn_move {

namespace {

using PgnMove = BookTest;

// A book position from a FEN text's placement, side and en-passant fields
// (the en-passant field names the square behind the pawn, as FEN does; the
// book keeps the pawn's own square).
book_position book_from_fen(const char* fen) {
    book_position p;
    memset(&p, 0, sizeof p);
    const char* c = fen;
    int sq = 0;
    for (; *c && *c != ' '; ++c) {
        if (*c == '/') continue;
        if (*c >= '1' && *c <= '8') {
            sq += *c - '0';
            continue;
        }
        const char* letters = strchr("PNBRQK", *c) ? "PNBRQK" : "pnbrqk";
        set_piece_bit(p, letters[0] == 'P' ? WHT : BLK, static_cast<int>(strchr(letters, *c) - letters), sq++);
    }
    if (c[0] == ' ' && c[1] == 'b') p.flags |= F_stm;
    const char* ep = strrchr(fen, ' ');
    if (ep && ep[1] >= 'a' && ep[1] <= 'h') {
        const int behind = (ep[1] - 'a') + 8 * (8 - (ep[2] - '0'));
        p.flags |= static_cast<uint32_t>(behind + ((p.flags & F_stm) ? -8 : 8)) << F_EP_SHIFT;
    }
    compute_hashkey(p);
    return p;
}

std::string resolve(const book_position& p, const char* word) {
    char w[PGN_WORD_SIZE] = {};
    strncpy(w, word, PGN_WORD_SIZE - 1);
    return parse_pgn_move(p, w) == 0 ? std::string(w) : std::string("-");
}

}  // namespace

// Every form of the table, with the choice among several candidates.
TEST_F(PgnMove, WordsResolveToCoordinateTexts) {
    const struct {
        const char* name;
        const char* fen;
        const char* word;
        const char* want;
    } cases[] = {
        {"file disambiguation", "4k3/8/8/8/8/5N2/8/1N2K3 w - -", "Nbd2", "b1d2"},
        {"rank disambiguation", "4k3/8/8/8/8/1N6/8/1N2K3 w - -", "N1d2", "b1d2"},
        {"capture with file", "4k3/8/8/8/8/5N2/3p4/1N2K3 w - -", "Nbxd2", "b1d2"},
        {"pinned knight passed over", "4k3/8/8/8/8/KN5r/8/5N2 w - -", "Nd2", "f1d2"},
        {"both free: the lowest", "4k3/8/8/8/8/1N6/8/K4N2 w - -", "Nd2", "b3d2"},
        {"pinned capture passed over", "4k3/8/8/8/8/KN5r/3p4/5N2 w - -", "Nxd2", "f1d2"},
        // The kept limit: the disambiguation's file also holds a pinned
        // knight that reaches d2, and the lowest is taken.
        {"pinned knight on the named file", "4k3/8/8/8/8/KN5r/8/1N3N2 w - -", "Nbd2", "b3d2"},
        {"no king: nothing is pinned", "4k3/8/8/8/8/1N5r/8/5N2 w - -", "Nd2", "b3d2"},
        {"pinned rook moving along the pin", "4k3/4r3/8/8/r7/8/8/4RK2 b - -", "Re4", "e7e4"},
        {"pinned rook leaving the pin", "4k3/4r3/8/2r5/8/8/8/4RK2 b - -", "Rc7", "c5c7"},
        {"pinned bishop on a diagonal", "2k5/3b4/8/1b6/6B1/8/8/4K3 b - -", "Bc6", "b5c6"},
        {"queen along a diagonal", "4k3/8/8/8/8/8/8/3QK3 w - -", "Qh5", "d1h5"},
        {"queen blocked", "4k3/8/8/8/8/8/4P3/3QK3 w - -", "Qh5", "-"},
        {"king", "4k3/8/8/8/8/8/8/4K3 w - -", "Kd2", "e1d2"},
        {"pawn double step", "4k3/8/8/8/8/8/4P3/4K3 w - -", "e4", "e2e4"},
        {"pawn single step", "4k3/8/8/8/8/8/4P3/4K3 w - -", "e3", "e2e3"},
        {"black pawn double step", "4k3/4p3/8/8/8/8/8/4K3 b - -", "e5", "e7e5"},
        {"black pawn single step", "4k3/4p3/8/8/8/8/8/4K3 b - -", "e6", "e7e6"},
        {"push tests nothing", "4k3/8/8/8/8/8/8/4K3 w - -", "e4", "e2e4"},
        {"pawn capture", "4k3/8/8/3p4/4P3/8/8/4K3 w - -", "exd5", "e4d5"},
        {"black pawn capture", "4k3/8/8/3p4/4P3/8/8/4K3 b - -", "dxe4", "d5e4"},
        {"en passant", "4k3/8/8/3pP3/8/8/8/4K3 w - d6", "exd6", "e5d6"},
        {"promotion", "k7/4P3/8/8/8/8/8/7K w - -", "e8=Q", "e7e8Q"},
        {"promotion letter as written", "k7/4P3/8/8/8/8/8/7K w - -", "e8=q", "e7e8q"},
        {"capture promotion", "k2r4/4P3/8/8/8/8/8/7K w - -", "exd8=N", "e7d8N"},
        {"black promotion with check", "7k/8/8/8/8/8/3p4/K7 b - -", "d1=Q+", "d2d1Q"},
        {"short castling", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "O-O", "e1g1"},
        {"long castling", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "O-O-O", "e1c1"},
        {"black short castling", "r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", "O-O", "e8g8"},
        {"black long castling", "r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", "O-O-O", "e8c8"},
        {"castling with check", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "O-O+", "e1g1"},
        {"check and mate marks", "4k3/8/8/8/8/8/8/3QK3 w - -", "Qd8#", "d1d8"},
        {"'+' after '#' stays", "4k3/8/8/8/8/8/8/3QK3 w - -", "Qd8+#", "-"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(resolve(book_from_fen(c.fen), c.word), c.want) << c.word;
    }
}

// Words the resolver cannot read: the row's trace, never a square computed
// from characters that are not there.
TEST_F(PgnMove, UnreadableWordsFailWithTheirRowsTrace) {
    const book_position start = book_from_fen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
    const book_position bare = book_from_fen("4k3/8/8/8/8/8/8/8 w - -");
    const book_position queens = book_from_fen("4k3/8/8/8/7Q/8/8/4K2Q w - -");
    const struct {
        const char* word;
        const book_position& p;
        const char* trace;
    } cases[] = {
        {"Qh4xe1", queens, "01b"},   // double disambiguation
        {"Qh4e1", queens, "01e"},
        {"Nx", start, "01b"},        // too short for its row
        {"x=Q", start, "01h"},
        {"exd8=", start, "01h"},
        {"d8=", start, "01g"},
        {"e1", start, "01f"},        // White's push to the first rank: origin off the board
        {"e2", bare, "01f"},         // one behind empty, two behind off the board
        {"$1", start, "01f"},
        {"{a", start, "01f"},
        {"1...", start, "01f"},
        {"", start, "01f"},
        {"Nf3!", start, "01e"},
        {"nf3", start, "01f"},       // piece letters are upper case only
        {"O-O!", start, "01f"},
        {"Kd5", bare, "01d"},        // no White king
        {"Nxe5", start, "01a"},
        {"Bh4", start, "01d"},
        {"axb1=Q", start, "01h"},    // White's capture onto its first rank
        {"exd8=1", start, "01h"},    // a promotion is written with a letter
        {"d8=\x1c", start, "01g"},
        {"Rz9", start, "01d"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        clear_log();
        EXPECT_EQ(resolve(c.p, c.word), "-");
        EXPECT_EQ(traces(), std::vector<std::string>{std::string("parse_pgn_move() BIND ") + c.trace + "\n"});
    }
}

// The finders test nothing beyond the squares they name.
TEST_F(PgnMove, FindersAndMasks) {
    const book_position p = book_from_fen("4k3/8/8/8/8/8/8/4K3 w - -");
    EXPECT_EQ(pawn_capture_origins(p, SQ_B3), sqbit[SQ_A2] | sqbit[SQ_C2]);
    EXPECT_EQ(pawn_capture_origins(p, SQ_A3), sqbit[SQ_B2]);
    EXPECT_EQ(pawn_capture_origins(p, SQ_H3), sqbit[SQ_G2]);
    EXPECT_EQ(pawn_capture_origins(p, SQ_C1), 0u);
    EXPECT_EQ(pawn_push_origin(p, SQ_E1), 0u);
    EXPECT_EQ(pawn_push_origin(p, SQ_E4), sqbit[SQ_E2]);
    book_position b = p;
    b.flags |= F_stm;
    EXPECT_EQ(pawn_capture_origins(b, SQ_B6), sqbit[SQ_A7] | sqbit[SQ_C7]);
    EXPECT_EQ(pawn_capture_origins(b, SQ_C8), 0u);
    EXPECT_EQ(pawn_push_origin(b, SQ_E8), 0u);
    EXPECT_EQ(pawn_push_origin(b, SQ_E5), sqbit[SQ_E7]);
    EXPECT_EQ(king_board(b, SQ_A1), sqbit[SQ_E8]);

    // The first piece of each direction counts, of either colour.
    const book_position r = book_from_fen("4k3/8/8/8/R2r3R/8/8/R3K3 w - -");
    EXPECT_EQ(rook_origins(r, SQ_A3), sqbit[SQ_A4] | sqbit[SQ_A1]);
    EXPECT_EQ(rook_origins(r, SQ_E4), sqbit[SQ_H4]);
    EXPECT_EQ(queen_origins(r, SQ_E4), 0u);

    EXPECT_EQ(char2mask('a'), file_line[SQ_A1]);
    EXPECT_EQ(char2mask('h'), file_line[SQ_H8]);
    EXPECT_EQ(char2mask('1'), rank_line[SQ_A1]);
    EXPECT_EQ(char2mask('8'), rank_line[SQ_H8]);
    for (char c : {'i', '0', '9', 'A', 'x', '\0'}) EXPECT_EQ(char2mask(c), 0u) << c;
}

TEST_F(PgnMove, PinsNeedAKingAndAClearLine) {
    // White king e1, knight e2, Black rook e8: pinned unless the move stays
    // on the file (a knight never does).
    const book_position pinned = book_from_fen("4r1k1/8/8/8/8/8/4N3/4K3 w - -");
    EXPECT_NE(is_pinned_origin(pinned, SQ_E2, SQ_C3), 0);
    const book_position blocked = book_from_fen("4r1k1/8/8/8/4p3/8/4N3/4K3 w - -");
    EXPECT_EQ(is_pinned_origin(blocked, SQ_E2, SQ_C3), 0);
    const book_position between = book_from_fen("4r1k1/8/8/8/8/8/4N3/4Q2K w - -");
    EXPECT_EQ(is_pinned_origin(between, SQ_E2, SQ_C3), 0);  // the queen is no king
    const book_position kingless = book_from_fen("4r1k1/8/8/8/8/8/4N3/8 w - -");
    EXPECT_EQ(is_pinned_origin(kingless, SQ_E2, SQ_C3), 0);
    const book_position rook = book_from_fen("4r1k1/8/8/8/8/8/4R3/4K3 w - -");
    EXPECT_EQ(is_pinned_origin(rook, SQ_E2, SQ_E8), 0);     // taking the pinner
    EXPECT_EQ(is_pinned_origin(rook, SQ_E2, SQ_E5), 0);
    EXPECT_NE(is_pinned_origin(rook, SQ_E2, SQ_D2), 0);
    const book_position no_pinner = book_from_fen("4r1k1/8/8/8/8/8/8/3NK3 w - -");
    EXPECT_EQ(is_pinned_origin(no_pinner, SQ_D1, SQ_C3), 0);
}

}  // namespace test_pgn_move
