// The book through the real program, in sessions where nothing thinks: the
// game's end rewrites the index header and ends the book's game until a new
// game or an edited position; a book made by -a follows a game played in
// force mode, castling and en passant included, without a trace.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/book_golden.h"
#include "tests/session.h"
#include "tests/temp_files.h"

namespace {

std::string golden(const unsigned char* b, size_t n) {
    return std::string(reinterpret_cast<const char*>(b), n);
}

size_t count_of(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

const std::string refused_move = "opening_request() 02 - OPN_MAKE_MOVE!\n";

}  // namespace

TEST(BookSession, ResultEndsTheBooksGameUntilTheNextOne) {
    engine_session s(VARNOTH_BIN);
    ASSERT_TRUE(s.started());
    s.send("xboard");
    EXPECT_TRUE(s.expect_quiet());
    const std::string idx = s.dir() + "/idx";
    // A new book's header counts no entry until it is written.
    EXPECT_EQ(read_file(idx).substr(0, 16), golden(GOLDEN_NEW_IDX, 16));

    // Start-up leaves the book in a new game (the speed measurement's): the
    // result ends it.
    s.send("result 1-0");
    EXPECT_TRUE(s.expect_quiet());
    EXPECT_EQ(read_file(idx).substr(0, 16), golden(GOLDEN_CLOSED_HEADER, sizeof GOLDEN_CLOSED_HEADER));
    EXPECT_NE(s.log("flow.1").find("Dolaczam gre do ksiazki otwarc.\n"), std::string::npos);

    // The book refuses the moves of the ended game...
    s.send("force");
    EXPECT_TRUE(s.expect_played("e2e4"));
    EXPECT_EQ(count_of(s.log("err.1"), refused_move), 1u);
    // ...but follows the next one,
    for (const char* line : {"new", "force"}) s.send(line);
    EXPECT_TRUE(s.expect_played("d2d4"));
    EXPECT_EQ(count_of(s.log("err.1"), refused_move), 1u);
    // and an edited position.
    s.send("result 0-1");
    for (const char* line : {"edit", "#", "Ke1", "c", "Ke8", "."}) s.send(line);
    EXPECT_TRUE(s.expect_played("e8d8"));  // Black to move, as after 1. d4
    EXPECT_EQ(count_of(s.log("err.1"), refused_move), 1u);
    s.send("quit");
    EXPECT_EQ(s.wait_exit(2000), 0);
}

TEST(BookSession, ABookMadeByTheProgramFollowsAGameInForceMode) {
    const std::string book = make_temp_dir("bookline");
    ASSERT_FALSE(book.empty());
    {
        FILE* f = fopen((book + "/game.pgn").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        fputs("[Event \"?\"]\n[Result \"1/2-1/2\"]\n\n"
              "1. e4 Nf6 2. e5 d5 3. exd6 exd6 4. Nf3 Be7 5. Bc4 O-O 6. O-O 1/2-1/2\n",
              f);
        fclose(f);
    }
    const std::string add = std::string("cd ") + book + " && " + VARNOTH_BIN + " -ht 1 -a game.pgn -fi " + book +
                            " -fd " + book + " -fe " + book + " > /dev/null 2>&1";
    ASSERT_EQ(system(add.c_str()), 0);
    const std::string header = read_file(book + "/idx").substr(0, 16);

    engine_session s(VARNOTH_BIN, {"-fi", book, "-fd", book});
    ASSERT_TRUE(s.started());
    for (const char* line : {"xboard", "new", "force"}) s.send(line);
    for (const char* move : {"e2e4", "g8f6", "e4e5", "d7d5", "e5d6", "e7d6", "g1f3", "f8e7", "f1c4", "e8g8", "e1g1"})
        s.send(move);
    EXPECT_TRUE(s.expect_quiet());
    s.send("result 1/2-1/2");
    EXPECT_TRUE(s.expect_quiet());
    EXPECT_EQ(s.log("err.1"), "");
    s.send("quit");
    EXPECT_EQ(s.wait_exit(2000), 0);
    // Play wrote nothing but the header, which says what it said.
    EXPECT_EQ(read_file(book + "/idx").substr(0, 16), header);
    std::filesystem::remove_all(book);
}
