// The text canvas and the position pictures of the 1.47 build's dumps.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "board/position.h"
#include "board/tables.h"
#include "book/book_position.h"
#include "diag/canvas.h"
#include "diag/position_dumps.h"
#include "game/command_line.h"
#include "tests/game/err_log.h"
#include "tests/diag/heap_canvas.h"
#include "tests/support.h"
#include "tests/temp_files.h"

namespace test_canvas_dumps {

namespace {

// Puts a block and checks the column it returns and leaves.
void put(heap_canvas& c, const char* block, uint32_t expected_col) {
    // canvas_put both returns the column where the next block would start and stores it in the
    // global canvas_col, so the helper checks that the two agree.
    const uint32_t col = canvas_put(c.data(), c.size, block);
    EXPECT_EQ(col, expected_col) << block;
    EXPECT_EQ(col, canvas_col);
}

// Pads s to a canvas line without its line end, 79 characters by default; s must be no longer than
// n, since n - s.size() is unsigned.
std::string blanks_after(const std::string& s, size_t n = 79) {
    return s + std::string(n - s.size(), ' ');
}

// The picture of an empty bitboard: rank 1 on top, file h on the left.
const char* const EMPTY_PICTURE =
    "  h g f e d c b a \n"
    " -----------------\n"
    "1| | | | | | | | |\n"
    " |---------------|\n"
    "2| | | | | | | | |\n"
    " |---------------|\n"
    "3| | | | | | | | |\n"
    " |---------------|\n"
    "4| | | | | | | | |\n"
    " |---------------|\n"
    "5| | | | | | | | |\n"
    " |---------------|\n"
    "6| | | | | | | | |\n"
    " |---------------|\n"
    "7| | | | | | | | |\n"
    " |---------------|\n"
    "8| | | | | | | | |\n"
    " -----------------\n";

// Index of a square's cell in a picture: 38 characters of heading, 38 per
// rank (cells and separator line), h first.
size_t cell_index(int sq) {
    // The heading is two lines of 19 characters each. Each rank takes its cell line and a
    // separator line, 38 more. The 2 skips the rank digit and the '|'. For h1 the test below
    // expects index 40, so 7 - sq_row and 7 - sq_file are both 0 there.
    return 38 + static_cast<size_t>(7 - sq_row(sq)) * 38 + 2 + static_cast<size_t>(7 - sq_file(sq)) * 2;
}

}  // namespace

TEST(Canvas, ClearPutsLineEndsBelowTheSizeAndTheNulAtIt) {
    heap_canvas c(240);
    canvas_col = 7;
    band_top = 3;
    band_bottom = 9;
    // Clearing must also zero the column and band globals. Otherwise the first put would continue
    // from the stale column 7 and band 3 to 9.
    canvas_clear(c.data(), c.size);
    for (size_t i = 0; i < 240; ++i) EXPECT_EQ(c.at(i), i == 79 || i == 159 ? '\n' : ' ') << i;
    EXPECT_EQ(c.at(240), 0);
    EXPECT_EQ(canvas_col, 0u);
    EXPECT_EQ(band_top, 0u);
    EXPECT_EQ(band_bottom, 0u);

    heap_canvas d(241);
    canvas_clear(d.data(), d.size);
    EXPECT_EQ(d.at(239), '\n');
    EXPECT_EQ(d.at(240), ' ');
    EXPECT_EQ(d.at(241), 0);
}

TEST(Canvas, TextExtentCountsLinesAndTheLongestLine) {
    const struct {
        const char* text;
        uint32_t width;
        uint32_t lines;
    } cases[] = {
        {"", 0, 0},          {"abc", 3, 1},          {"abc\n", 3, 1},     {"a\n\nbcd", 3, 3},
        {"ab\ncde\n\n", 3, 3}, {";e", 2, 1},          {"\n", 0, 1},        {"x\ny;z\n", 3, 2},
    };
    for (const auto& c : cases) {
        // Both outputs start at 99, so each case proves that text_extent writes them, including
        // the empty string that gives 0 and 0.
        uint32_t width = 99;
        uint32_t lines = 99;
        text_extent(c.text, &width, &lines);
        EXPECT_EQ(width, c.width) << c.text;
        EXPECT_EQ(lines, c.lines) << c.text;
    }
}

TEST(Canvas, BlocksStandSideBySideAndASemicolonStartsARowBelow) {
    heap_canvas c(400);
    canvas_clear(c.data(), c.size);
    put(c, "ab", 2);
    put(c, "cd", 4);
    put(c, ";e", 2);
    EXPECT_EQ(c.line(0), blanks_after("abcd"));
    EXPECT_EQ(c.line(1), blanks_after("e"));
    EXPECT_EQ(band_top, 1u);
    EXPECT_EQ(band_bottom, 2u);

    // The run after the ';' leaves a column free; a block ending in ';'
    // sends the next one to column 0 below everything.
    put(c, "fg\nh;", 0);
    put(c, "i", 1);
    EXPECT_EQ(c.line(1), blanks_after("e fg"));
    EXPECT_EQ(c.line(2), blanks_after("  h"));
    EXPECT_EQ(c.line(3), blanks_after("i"));
    EXPECT_EQ(band_top, 3u);
    EXPECT_EQ(band_bottom, 4u);
}

TEST(Canvas, ABlockTooWideForTheBandStartsBelowEverything) {
    heap_canvas c(800);
    canvas_clear(c.data(), c.size);
    put(c, "aa\naa\naa", 2);
    put(c, "b", 3);
    // 77 more columns fit exactly: the block's last character overwrites the
    // line end of line 0.
    const std::string wide(77, 'w');
    // The columns run 3 + 77 = 80, one past the last column. A following block on this band has no
    // room.
    put(c, wide.c_str(), 80);
    EXPECT_EQ(c.at(79), 'w');
    put(c, "ccccc", 5);
    EXPECT_EQ(band_top, 3u);
    EXPECT_EQ(band_bottom, 4u);
    EXPECT_EQ(c.line(3), blanks_after("ccccc"));
    EXPECT_EQ(c.line(1), blanks_after("aa"));
}

// The canvas routines are told the canvas's size: a block reaching past it
// is cut there, and the 0 at index size stays.
TEST(Canvas, NothingIsWrittenAtOrBeyondTheSize) {
    heap_canvas c(85);
    canvas_clear(c.data(), c.size);
    put(c, "0123456789\n0123456789\n0123456789\n0123456789", 10);
    EXPECT_EQ(c.at(79), '\n');
    EXPECT_EQ(c.at(80), '0');
    EXPECT_EQ(c.at(84), '4');
    EXPECT_EQ(c.at(85), 0);
    put(c, ";0123456789012345678901234567890123456789", 41);
    EXPECT_EQ(band_top, 4u);
    EXPECT_EQ(band_bottom, 5u);
    EXPECT_EQ(c.at(85), 0);
}

TEST(BoardPicture, EmptyBoardAndSingleSquares) {
    char text[BOARD_TEXT_SIZE];
    board2str(0, text, sizeof text);
    EXPECT_STREQ(text, EMPTY_PICTURE);
    // BOARD_TEXT_SIZE is exactly the picture plus its terminating 0. A full picture therefore
    // fills the buffer.
    EXPECT_EQ(strlen(EMPTY_PICTURE) + 1, BOARD_TEXT_SIZE);

    for (int sq : {SQ_H1, SQ_A8, SQ_H2, SQ_E4}) {
        std::string want = EMPTY_PICTURE;
        // An occupied square shows as the byte 0xDB in its cell, and every other character stays
        // as in the empty picture.
        want[cell_index(sq)] = '\xDB';
        board2str(1ull << sq, text, sizeof text);
        EXPECT_EQ(text, want) << sqname[sq];
    }
    // h1 is the first cell of the top row.
    board2str(1ull << SQ_H1, text, sizeof text);
    EXPECT_EQ(std::string(text).substr(38, 4), "1|\xDB|");
}

TEST(BoardPicture, IsCutAtTheBuffersSize) {
    char text[12];
    memset(text, 'x', sizeof text);
    // Only 10 of the 12 bytes are offered. The routine writes 9 characters and a 0, and the 'x' at
    // index 10 shows it wrote nothing beyond.
    board2str(~0ull, text, 10);
    EXPECT_STREQ(text, "  h g f e");
    EXPECT_EQ(text[10], 'x');
}

TEST(PositionPicture, StartPositionWithPieceLetters) {
    SET_FEN("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    char text[BOARD_TEXT_SIZE];
    // The picture reads from h to a, as in the empty one. Rank 1 lies on top with upper-case
    // letters, and rank 8 lies at the bottom with lower-case letters.
    pos2str(pos, text, sizeof text);
    EXPECT_STREQ(text,
                 "  h g f e d c b a \n"
                 " -----------------\n"
                 "1|W|S|G|K|H|G|S|W|\n"
                 " |---------------|\n"
                 "2|P|P|P|P|P|P|P|P|\n"
                 " |---------------|\n"
                 "3| | | | | | | | |\n"
                 " |---------------|\n"
                 "4| | | | | | | | |\n"
                 " |---------------|\n"
                 "5| | | | | | | | |\n"
                 " |---------------|\n"
                 "6| | | | | | | | |\n"
                 " |---------------|\n"
                 "7|p|p|p|p|p|p|p|p|\n"
                 " |---------------|\n"
                 "8|w|s|g|k|h|g|s|w|\n"
                 " -----------------\n");
}

// An occupied square in no piece board is a fatal inconsistency: it is
// logged, and the process ends with code 1, not as a success.
TEST(PositionPicture, InconsistentRecordEndsTheProcessWithCode1) {
    const std::string dir = make_temp_dir("pos2str");
    ASSERT_FALSE(dir.empty());
    SET_FEN("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
    position bad = pos;
    // d4 is set in the occupancy and in White's board, but in no piece board. This is the
    // inconsistency pos2str treats as fatal.
    bad.brd |= 1ull << SQ_D4;
    bad.brdBC[WHT] |= 1ull << SQ_D4;
    char text[BOARD_TEXT_SIZE];
    // The statement block runs in a child process. log_dir is set there, so the child's log files
    // land in the temporary directory. The exit(0) after pos2str would make the test fail if
    // pos2str returned.
    EXPECT_EXIT(
        {
            reset_command_line_options();
            log_dir = strdup(dir.c_str());
            pos2str(bad, text, sizeof text);
            std::exit(0);
        },
        ::testing::ExitedWithCode(1), "");
    // Exactly one trace must be logged, and the error file must contain the "===> " marker.
    const std::vector<std::string> traces = logged_traces(dir);
    ASSERT_EQ(traces.size(), 1u);
    EXPECT_EQ(traces[0], "Fatal error in 'logs' (pos2str())\n");
    EXPECT_NE(read_file(dir + "/err.1").find("===> "), std::string::npos);
    std::filesystem::remove_all(dir);
}

TEST(PositionFen, PlacementThenSideAndTwoDashes) {
    const struct {
        const char* fen;
        const char* text;
    } cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
         "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - - "},
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
         "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w - - "},
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", "4k3/8/8/8/8/8/8/4K3 w - - "},
        {"7k/8/8/8/8/8/8/K7 b - - 0 1", "7k/8/8/8/8/8/8/K7 b - - "},
        {"nnnnknnn/qqqqqqqq/8/8/8/8/QQQQQQQQ/RRRRKRRR w - - 0 1",
         "nnnnknnn/qqqqqqqq/8/8/8/8/QQQQQQQQ/RRRRKRRR w - - "},
    };
    for (const auto& c : cases) {
        SET_FEN(c.fen);
        char text[FEN_TEXT_SIZE];
        // pos2fen reads the global position. The castling field is always "-", even for KQkq, and
        // no move counters are written.
        pos2fen(text, sizeof text);
        EXPECT_STREQ(text, c.text);
        EXPECT_LT(strlen(text), FEN_TEXT_SIZE);
    }
    char cut[8];
    // An 8-byte buffer takes 7 characters of the last FEN and the terminating 0.
    pos2fen(cut, sizeof cut);
    EXPECT_STREQ(cut, "nnnnknn");
}

TEST(BookPositionPrint, StartPosition) {
    init_test_tables();
    book_position p;
    set_start_position(p);
    // The key prints as two unpadded %X halves, high half first, so the expected line is built the
    // same way.
    char key[64];
    snprintf(key, sizeof key, "hash_key=%X%X  \n", static_cast<unsigned>(p.key >> 32),
             static_cast<unsigned>(p.key & 0xFFFFFFFFu));
    testing::internal::CaptureStdout();
    // Unlike pos2str, ranks are labelled 7 down to 0 and files run a to h. The "0" line is the
    // en-passant field, and every flag column reads 0.
    print_book_position(p);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              std::string("\n  abcdefgh\n ----------\n"
                          "7|wsghkgsw|\n"
                          "6|pppppppp|\n"
                          "5|        |\n"
                          "4|        |\n"
                          "3|        |\n"
                          "2|        |\n"
                          "1|PPPPPPPP|\n"
                          "0|WSGHKGSW|\n"
                          " ----------\n"
                          "0\n") +
                  key +
                  "B_000 W_000 B_00  W_00   F_Wh8 F_Wh1 F_Wa8 F_Wa1 F_Ke8 F_Ke1 F_stm\n\n"
                  "  0     0     0     0     0     0     0     0     0     0     0   \n");
}

// The en-passant square, the flag bits from 0x400 down to 0x1, and the key's
// two halves in hex without zero padding.
TEST(BookPositionPrint, FlagsEnPassantAndKeyHalves) {
    init_test_tables();
    book_position p;
    set_start_position(p);
    // After e2e4 the en-passant field reads 36, and Black to move sets F_stm.
    ASSERT_EQ(make_move(p, "e2e4"), 0);
    p.flags |= B_000 | W_00 | F_Wh1 | F_Ke8;
    // The halves 0xA and 0xB0C print as "A" and "B0C", which is why the key line reads "AB0C".
    p.key = 0x0000000A00000B0Cull;
    testing::internal::CaptureStdout();
    print_book_position(p);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("3|    P   |\n2|        |\n1|PPPP PPP|\n"), std::string::npos) << out;
    EXPECT_NE(out.find(" ----------\n36\nhash_key=AB0C  \n"), std::string::npos) << out;
    // The column order B_000, W_000, B_00, W_00, F_Wh8, F_Wh1, F_Wa8, F_Wa1, F_Ke8, F_Ke1, F_stm
    // gives 1 for B_000, W_00, F_Wh1, F_Ke8 and F_stm.
    EXPECT_NE(out.find("F_stm\n\n  1     0     0     1     0     1     0     0     1     0     1   \n"),
              std::string::npos)
        << out;
}

}  // namespace test_canvas_dumps
