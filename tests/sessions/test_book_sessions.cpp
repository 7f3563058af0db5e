// The book through the real program. Sessions where nothing thinks: the
// game's end rewrites the index header and ends the book's game until a new
// game or an edited position; a book made by -a follows a game played in
// force mode, castling and en passant included, without a trace. Sessions
// where the engine plays: a book made by -a from a few games gives the
// engine its moves at once up to the import's depth, then the search plays;
// the game's end, an edited and a loaded position steer the book.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/book/book_golden.h"
#include "tests/sessions/session.h"
#include "tests/temp_files.h"

namespace test_book_sessions {

namespace {

std::string golden(const unsigned char* b, size_t n) {
    return std::string(reinterpret_cast<const char*>(b), n);
}

size_t count_of(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

bool has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

const std::string refused_move = "opening_request() 02 - OPN_MAKE_MOVE!\n";
const std::string refused_request = "opening_request() 10 - OPN_NEXT_MOVE!\n";
const std::string from_book = "Ruch pochodzacy z ksiazki otwarc.\n";
const std::string book_left = "Kolejny ruch nie zostal znaleziony w ksiazce otwarc.\n";
// A pick's draw of 32767 chooses nothing (one draw in 32768): the engine
// then leaves the book with this warning, and a session may be tried again.
const std::string nothing_drawn = "warning : opening_request() 14 - OPN_NEXT_MOVE!\n";

// A new directory with a book made by the program's -a from the PGN text,
// with the further arguments (such as "-d 3"); "" when that failed.
std::string make_book(const char* tag, const char* pgn, const std::string& args = "") {
    const std::string book = make_temp_dir(tag);
    if (book.empty()) return book;
    FILE* f = fopen((book + "/game.pgn").c_str(), "wb");
    if (f == nullptr) return "";
    fputs(pgn, f);
    fclose(f);
    const std::string add = "cd " + book + " && " + VARNOTH_BIN + " -ht 1 " + args + " -a game.pgn -fi " + book +
                            " -fd " + book + " -fe " + book + " > /dev/null 2>&1";
    if (system(add.c_str()) != 0) {
        std::filesystem::remove_all(book);
        return "";
    }
    return book;
}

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

// The empty book made at start-up has no move for the start position. No
// system call failed there, so the first look-up's warning names no system
// reason: neither a left-over of an earlier call (the terminal test's
// "Inappropriate ioctl for device") nor "Success".
TEST(BookSession, AnEmptyBooksWarningNamesNoSystemReason) {
    engine_session s(VARNOTH_BIN);
    ASSERT_TRUE(s.started());
    for (const char* line : {"st 1", "new", "go"}) s.send(line);
    EXPECT_TRUE(s.expect_line("move [a-h][1-8][a-h][1-8]"));
    s.send("quit");
    EXPECT_EQ(s.wait_exit(5000), 0);
    EXPECT_EQ(s.log("err.1"), "-- perror():  -- warning : opening_request() 13 - OPN_NEXT_MOVE!\n ");
}

TEST(BookSession, ABookMadeByTheProgramFollowsAGameInForceMode) {
    const std::string book = make_book("bookline",
                                       "[Event \"?\"]\n[Result \"1/2-1/2\"]\n\n"
                                       "1. e4 Nf6 2. e5 d5 3. exd6 exd6 4. Nf3 Be7 5. Bc4 O-O 6. O-O 1/2-1/2\n");
    ASSERT_FALSE(book.empty());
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

// ---- sessions where the engine plays from the book ----

namespace {

// The book of the playing sessions, imported to three full moves. The drawn
// games open differently; beyond the import's depth each went on where the
// search finds better. The decisive games make 1. f3 and 1... f6 moves that
// only lost: they weigh 0.01 and are never chosen.
const char* const played_games =
    "[Event \"?\"]\n[Result \"1/2-1/2\"]\n\n"
    "1. e4 e5 2. Bc4 Nc6 3. Qh5 Nf6 4. Qe2 Be7 5. Nf3 O-O 1/2-1/2\n\n"
    "[Event \"?\"]\n[Result \"1/2-1/2\"]\n\n"
    "1. e3 f6 2. a3 g5 3. a4 a6 4. Nc3 h6 1/2-1/2\n\n"
    "[Event \"?\"]\n[Result \"0-1\"]\n\n"
    "1. f3 e5 2. g4 Qh4# 0-1\n\n"
    "[Event \"?\"]\n[Result \"1-0\"]\n\n"
    "1. e4 f6 2. d4 g5 3. Qh5# 1-0\n";
const char* const import_depth = "-d 3";

// A drawn game's first three full moves, and the search's move after them
// (each mates).
struct drawn_line {
    std::vector<std::string> moves;
    const char* search_move;
};
const std::vector<drawn_line> drawn_lines = {
    {{"e2e4", "e7e5", "f1c4", "b8c6", "d1h5", "g8f6"}, "h5f7"},
    {{"e2e3", "f7f6", "a2a3", "g7g5", "a3a4", "a7a6"}, "d1h5"},
};

const drawn_line* line_opened_by(const std::string& move) {
    for (const drawn_line& l : drawn_lines)
        if (l.moves[0] == move) return &l;
    return nullptr;
}

// Sends the lines and expects the engine's answer from the book: flow.1
// counts one more book move, then the move line comes. *drew_nothing tells
// a failure that a draw chose nothing.
::testing::AssertionResult book_reply(engine_session& s, std::initializer_list<const char*> lines, std::string* move,
                                      bool* drew_nothing) {
    const size_t given = count_of(s.log("flow.1"), from_book);
    const size_t left = count_of(s.log("flow.1"), book_left);
    for (const char* line : lines) s.send(line);
    const bool given_one = s.wait_for_log("flow.1", [&](const std::string& flow) {
        return count_of(flow, from_book) > given || count_of(flow, book_left) > left;
    });
    if (!given_one || count_of(s.log("flow.1"), from_book) == given) {
        *drew_nothing = has(s.log("err.1"), nothing_drawn);
        return ::testing::AssertionFailure() << "no book move; flow.1:\n"
                                             << s.log("flow.1") << "err.1:\n" << s.log("err.1");
    }
    std::string line;
    const ::testing::AssertionResult sent = s.expect_line("move .*", SESSION_LINE_MS, &line);
    if (sent) *move = line.substr(5);
    return sent;
}

// From move `first` on, the line's moves of the engine's opponent are sent,
// and the book answers each with the line's next move.
::testing::AssertionResult book_follows(engine_session& s, const drawn_line& line, size_t first, bool* drew_nothing) {
    std::string move;
    for (size_t k = first; k + 1 < line.moves.size(); k += 2) {
        const ::testing::AssertionResult r = book_reply(s, {line.moves[k].c_str()}, &move, drew_nothing);
        if (!r) return r;
        if (move != line.moves[k + 1])
            return ::testing::AssertionFailure() << move << " in place of " << line.moves[k + 1];
    }
    return ::testing::AssertionSuccess();
}

// The engine's book move after the lines opens one of the drawn games;
// *line gets that game.
::testing::AssertionResult opens_a_drawn_game(engine_session& s, std::initializer_list<const char*> lines,
                                              const drawn_line** line, bool* drew_nothing) {
    std::string move;
    const ::testing::AssertionResult r = book_reply(s, lines, &move, drew_nothing);
    if (!r) return r;
    *line = line_opened_by(move);
    if (*line == nullptr) return ::testing::AssertionFailure() << move << " opens no drawn game";
    return ::testing::AssertionSuccess();
}

// Runs a session with the book's directories in a fresh program (`before`
// each start), once more when a draw chose nothing (one draw in 32768).
template <class Session>
void with_one_retry(const std::vector<std::string>& args, Session session, void (*before)(const std::string&) = nullptr,
                    const std::string& book = "") {
    for (int attempt = 0;; ++attempt) {
        if (before != nullptr) before(book);
        engine_session s(VARNOTH_BIN, args);
        ASSERT_TRUE(s.started());
        bool drew_nothing = false;
        const ::testing::AssertionResult r = session(s, &drew_nothing);
        if (!r && drew_nothing && attempt == 0) continue;
        EXPECT_TRUE(r);
        return;
    }
}

::testing::AssertionResult ends_cleanly(engine_session& s) {
    s.send("quit");
    const int code = s.wait_exit(5000);
    if (code != 0) return ::testing::AssertionFailure() << "exit code " << code;
    if (!s.error_output().empty()) return ::testing::AssertionFailure() << "standard error: " << s.error_output();
    return ::testing::AssertionSuccess();
}

// The book's index header counts no entry, as a killed import leaves it.
void make_header_stale(const std::string& book) {
    FILE* f = fopen((book + "/idx").c_str(), "r+b");
    ASSERT_NE(f, nullptr);
    const unsigned char count[4] = {0, 0, 0, 0};
    ASSERT_EQ(fwrite(count, 1, 4, f), 4u);
    fclose(f);
}

class BookPlaySession : public ::testing::Test {
protected:
    void SetUp() override {
        book = make_book("bookplay", played_games, import_depth);
        ASSERT_FALSE(book.empty());
        header = read_file(book + "/idx").substr(0, 16);
    }
    void TearDown() override {
        if (!book.empty()) std::filesystem::remove_all(book);
    }
    std::vector<std::string> book_args() const { return {"-fi", book, "-fd", book}; }
    std::string idx_header() const { return read_file(book + "/idx").substr(0, 16); }

    std::string book;
    std::string header;  // as the import left it
};

}  // namespace

// As White the engine opens one of the drawn games at once and plays it up
// to the import's depth; then the search plays (and mates).
TEST_F(BookPlaySession, WhitePlaysADrawnGameUpToTheImportDepth) {
    with_one_retry(book_args(), [&](engine_session& s, bool* drew_nothing) -> ::testing::AssertionResult {
        s.send("xboard");
        s.send("nopost");  // moves only: thinking lines are not this test's
        const drawn_line* line = nullptr;
        ::testing::AssertionResult r = opens_a_drawn_game(s, {"new", "go"}, &line, drew_nothing);
        if (!r) return r;
        if (!(r = book_follows(s, *line, 1, drew_nothing))) return r;
        s.send(line->moves.back());
        if (!(r = s.expect_in_log("flow.1", book_left))) return r;
        if (!(r = s.expect_exact(std::string("move ") + line->search_move))) return r;
        if (!(r = s.expect_exact("1-0 {White mates}"))) return r;
        const size_t given = count_of(s.log("flow.1"), from_book);
        if (given != 3) return ::testing::AssertionFailure() << given << " book moves";
        if (!(r = ends_cleanly(s))) return r;
        if (idx_header() != header) return ::testing::AssertionFailure() << "the index header changed";
        return ::testing::AssertionSuccess();
    });
}

// As Black after 1. e4 the engine follows the drawn game, never the lost
// 1... f6; out of the book it has one legal move, which the search plays
// after its eighth iteration.
TEST_F(BookPlaySession, BlackAnswersFromTheBookUpToTheImportDepth) {
    with_one_retry(book_args(), [&](engine_session& s, bool* drew_nothing) -> ::testing::AssertionResult {
        for (const char* line : {"xboard", "nopost", "new"}) s.send(line);
        ::testing::AssertionResult r = book_follows(s, drawn_lines[0], 0, drew_nothing);
        if (!r) return r;
        s.send("c4f7");  // check: only Ke7 is left
        if (!(r = s.expect_in_log("flow.1", book_left))) return r;
        // Eight iterations of a middle-game position: slow under the sanitizers.
        if (!(r = s.expect_exact("move e8e7", 10 * SESSION_LINE_MS))) return r;
        if (!has(s.log("flow.1"), "       one_move_avail\n"))
            return ::testing::AssertionFailure() << "no one_move_avail";
        return ends_cleanly(s);
    });
}

// "result" while the engine plays rewrites the index header; the book then
// refuses the game's moves and requests, and the search plays, until a new
// game, whose first move comes from the book again. "quit" writes the header
// too. The header on disk is made stale first (count 0, as a killed import
// leaves it), so that each write shows.
TEST_F(BookPlaySession, ResultEndsTheBooksGameWhileTheEnginePlays) {
    const auto session = [&](engine_session& s, bool* drew_nothing) -> ::testing::AssertionResult {
        s.send("xboard");
        s.send("nopost");  // moves only: thinking lines are not this test's
        const drawn_line* line = nullptr;
        ::testing::AssertionResult r = opens_a_drawn_game(s, {"new", "go"}, &line, drew_nothing);
        if (!r) return r;
        if (idx_header() == header) return ::testing::AssertionFailure() << "the header was written before the result";

        s.send("result 1/2-1/2");
        if (!(r = s.expect_quiet())) return r;
        if (idx_header() != header) return ::testing::AssertionFailure() << "the result wrote no header";

        s.send(line->moves[1]);
        if (!(r = s.expect_in_log("flow.1", book_left))) return r;
        if (!(r = s.expect_in_log("flow.1", "       zapisano PV  4\n"))) return r;
        s.send("force");
        if (!(r = s.expect_quiet())) return r;
        const std::string err = s.log("err.1");
        if (count_of(err, refused_move) != 1 || count_of(err, refused_request) != 1)
            return ::testing::AssertionFailure() << "err.1:\n" << err;

        make_header_stale(book);
        if (!(r = opens_a_drawn_game(s, {"new", "go"}, &line, drew_nothing))) return r;
        if (!(r = ends_cleanly(s))) return r;
        if (idx_header() != header) return ::testing::AssertionFailure() << "quit wrote no header";
        return ::testing::AssertionSuccess();
    };
    with_one_retry(book_args(), session, make_header_stale, book);
}

// An edited position that the book holds gets its book move.
TEST_F(BookPlaySession, AnEditedPositionIsLookedUpInTheBook) {
    with_one_retry(book_args(), [&](engine_session& s, bool* drew_nothing) -> ::testing::AssertionResult {
        // The position after 1. e4 e5 2. Bc4 Nc6, White to move.
        for (const char* line : {"xboard", "nopost", "new", "force", "edit", "#", "Ra1", "Nb1", "Bc1", "Qd1", "Ke1", "Bc4", "Ng1",
                                 "Rh1", "Pa2", "Pb2", "Pc2", "Pd2", "Pe4", "Pf2", "Pg2", "Ph2", "c", "Ra8", "Bc8", "Qd8",
                                 "Ke8", "Bf8", "Ng8", "Rh8", "Nc6", "Pa7", "Pb7", "Pc7", "Pd7", "Pe5", "Pf7", "Pg7", "Ph7",
                                 "."})
            s.send(line);
        std::string move;
        ::testing::AssertionResult r = book_reply(s, {"go"}, &move, drew_nothing);
        if (!r) return r;
        if (move != "d1h5") return ::testing::AssertionFailure() << move << " in place of d1h5";
        return ends_cleanly(s);
    });
}

// After "load 27" the book answers for the start position, not for the game
// played before: there 1. e3 f6 would have given 2. a3, a move that is legal
// at the start but no book move of it.
TEST_F(BookPlaySession, ALoadedStartPositionIsLookedUpInTheBook) {
    with_one_retry(book_args(), [&](engine_session& s, bool* drew_nothing) -> ::testing::AssertionResult {
        // "load" is a console command.
        for (const char* line : {"new", "force", "e2e3", "f7f6"}) s.send(line);
        const drawn_line* line = nullptr;
        const ::testing::AssertionResult r = opens_a_drawn_game(s, {"load 27"}, &line, drew_nothing);
        return r ? ends_cleanly(s) : r;
    });
}

}  // namespace test_book_sessions
