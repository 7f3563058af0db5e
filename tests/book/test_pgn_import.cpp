// The PGN import in the test's process: the golden books of one and of five
// games, the progress text, the depth, games without a result, skipped games
// and their error-log entries, the walk's chains and transpositions, the
// damaged-book repair, the file reader, and a corpus of hostile texts.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "book/add_games.h"
#include "book/book_files.h"
#include "book/pgn_import.h"
#include "tests/book/book_golden.h"
#include "tests/book/pgn_fixture.h"

namespace test_pgn_import {

namespace {

using PgnImport = PgnTest;

const std::string FIVE_GAMES = pgn_game("1/2-1/2", "1. e4 e5 2. Nf3 Nc6 1/2-1/2", "a") +
                               pgn_game("1/2-1/2", "1. d4 d5 2. Nf3 Nf6 1/2-1/2", "b") +
                               pgn_game("1/2-1/2", "1. Nf3 d5 2. d4 Nf6 1/2-1/2", "c") +
                               pgn_game("0-1", "1. c4 e5 0-1", "d") + pgn_game("1-0", "1. e4 c5 1-0", "e");

// At any depth: "." for each full move added but the last, so once per game
// of two moves.
const char* const FIVE_GAMES_OUTPUT =
    "\nParsing game 1:\nParsing game 1:.\nParsing game 2:\nParsing game 2:.\nParsing game 3:\nParsing game 3:."
    "\nParsing game 4:\nParsing game 4:\nParsing game 5:\nParsing game 5:";

struct counters {
    int32_t w, b, d;
    bool operator==(const counters& o) const { return w == o.w && b == o.b && d == o.d; }
};

// The first record of the position after the coordinate moves, or -1.
int32_t record_after(const char* moves) {
    book_position p;
    set_start_position(p);
    char text[200];
    strncpy(text, moves, sizeof text - 1);
    text[sizeof text - 1] = '\0';
    for (char* m = strtok(text, " "); m != nullptr; m = strtok(nullptr, " "))
        if (make_move(p, m) != 0) return -1;
    const int32_t n = find_position(idx_file, static_cast<uint32_t>(p.key), static_cast<uint32_t>(p.key >> 32), p.flags);
    return n == POSITION_ABSENT ? -1 : n;
}

counters counters_after(const char* moves) {
    dat_entry d;
    const int32_t n = record_after(moves);
    if (n < 0 || read_dat_entry(dat_file, n, &d) != 0) return {-1, -1, -1};
    return {d.white_wins, d.black_wins, d.draws};
}

// The entries of err.1 in order, each with whether a time stamp preceded it.
struct log_entry {
    bool stamped;
    std::string text;
};
std::vector<log_entry> log_entries(const std::string& raw) {
    const std::string wrapper = "-- perror(): ";
    std::vector<log_entry> out;
    size_t at = raw.find(wrapper);
    bool stamped = at != std::string::npos && raw.substr(0, at).find("===> ") != std::string::npos;
    while (at != std::string::npos) {
        const size_t next = raw.find(wrapper, at + wrapper.size());
        std::string body = raw.substr(at + wrapper.size(), next == std::string::npos ? std::string::npos : next - at - wrapper.size());
        // A stamp line between two entries belongs to the second.
        bool next_stamped = false;
        const size_t stamp = body.rfind("===> ");
        if (next != std::string::npos && stamp != std::string::npos && body.compare(body.size() - 6, 6, " <===\n") == 0) {
            body.erase(stamp);
            next_stamped = true;
        }
        const size_t text = body.find(" -- ");
        body = body.substr(text + 4);
        if (!body.empty() && body.back() == ' ') body.pop_back();
        out.push_back({stamped, body});
        stamped = next_stamped;
        at = next;
    }
    return out;
}

}  // namespace

TEST_F(PgnImport, OneGameGivesTheGoldenBookAndASecondImportOnlyCounts) {
    const std::string game = pgn_game("1-0", "1. e4 e5 1-0");
    std::string out;
    ASSERT_EQ(import(game, 16, &out), 0);
    EXPECT_EQ(out, "\nParsing game 1:\nParsing game 1:");
    close_files();
    EXPECT_EQ(bytes("idx"), text(GOLDEN_E4E5_IDX));
    EXPECT_EQ(bytes("dat"), text(GOLDEN_E4E5_DAT));

    ASSERT_EQ(import(game), 0);
    EXPECT_EQ(idx_hdr.count, 3);
    EXPECT_EQ(counters_after("e2e4"), (counters{2, 0, 0}));
    EXPECT_EQ(counters_after("e2e4 e7e5"), (counters{2, 0, 0}));
    EXPECT_EQ(counters_after(""), (counters{0, 0, 0}));
    EXPECT_EQ(closed_book_fault(), "");
    EXPECT_EQ(bytes("dat").size(), sizeof GOLDEN_E4E5_DAT);
    EXPECT_TRUE(traces().empty());
}

TEST_F(PgnImport, FiveGamesGiveTheGoldenBook) {
    std::string out;
    ASSERT_EQ(import(FIVE_GAMES, 16, &out), 0);
    EXPECT_EQ(out, FIVE_GAMES_OUTPUT);
    EXPECT_EQ(moves_of(3), "g1f3 d7d5 d2d4 g8f6");
    EXPECT_EQ(closed_book_fault(), "");
    EXPECT_EQ(bytes("idx"), text(GOLDEN_FIVE_IDX));
    EXPECT_EQ(bytes("dat"), text(GOLDEN_FIVE_DAT));
    EXPECT_TRUE(traces().empty());
}

// -d 1: two plies per game, one "." per game longer than one move.
TEST_F(PgnImport, DepthLimitsTheAddedMoves) {
    std::string out;
    ASSERT_EQ(import(FIVE_GAMES, 1, &out), 0);
    EXPECT_EQ(out, FIVE_GAMES_OUTPUT);
    EXPECT_EQ(idx_hdr.count, 10);
    EXPECT_EQ(counters_after("e2e4 e7e5"), (counters{0, 0, 1}));
    EXPECT_EQ(record_after("e2e4 e7e5 g1f3"), -1);
    EXPECT_EQ(record_after("g1f3 d7d5"), 7);  // after the root's continuation (5) and Nf3 (6)
    EXPECT_EQ(record_after("g1f3 d7d5 d2d4"), -1);
    // The validation pass still reads every move.
    EXPECT_EQ(moves_of(1), "e2e4 e7e5 g1f3 b8c6");
    EXPECT_EQ(closed_book_fault(), "");
}

// The same position by two move orders: the second adds its move to the
// parent's chain and counts in the existing child; a third move at a full
// record goes through a continuation to a known child.
TEST_F(PgnImport, TranspositionsCountInTheExistingChild) {
    ASSERT_EQ(import(pgn_game("1-0", "1. Nf3 Nf6 2. Nc3 1-0") + pgn_game("0-1", "1. Nc3 Nf6 2. Nf3 0-1")), 0);
    EXPECT_EQ(idx_hdr.count, 6);
    EXPECT_EQ(counters_after("g1f3 g8f6 b1c3"), (counters{1, 1, 0}));
    EXPECT_EQ(record_after("b1c3 g8f6 g1f3"), record_after("g1f3 g8f6 b1c3"));

    ASSERT_EQ(import(pgn_game("1-0", "1. Nf3 Nf6 2. e3 1-0") + pgn_game("1/2-1/2", "1. Nc3 Nf6 2. g3 1/2-1/2") +
                     pgn_game("1/2-1/2", "1. Nc3 Nf6 2. Nf3 1/2-1/2")),
              0);
    const int32_t records = static_cast<int32_t>(std::filesystem::file_size(path("dat")) / 56);
    EXPECT_EQ(idx_hdr.count, 8);
    EXPECT_EQ(counters_after("g1f3 g8f6 b1c3"), (counters{1, 1, 1}));
    EXPECT_EQ(counters_after("b1c3 g8f6"), (counters{0, 1, 2}));
    EXPECT_EQ(records, 8);  // two moves at most per position: no continuation yet

    ASSERT_EQ(import(pgn_game("0-1", "1. Nf3 Nf6 2. d3 0-1") + pgn_game("0-1", "1. Nc3 Nf6 2. d3 Nc6 0-1")), 0);
    // A third move at both positions: two continuations, then the new
    // positions after Nf3 Nf6 d3, Nc3 Nf6 d3 and Nc3 Nf6 d3 Nc6.
    EXPECT_EQ(std::filesystem::file_size(path("dat")) / 56, 8u + 2 + 3);
    EXPECT_EQ(closed_book_fault(), "");
    EXPECT_TRUE(traces().empty());
}

// A game that comes back to the start position counts in the root as in any
// other position it reaches, and its next move joins the root's chain.
TEST_F(PgnImport, AGameBackAtTheStartCountsInTheRoot) {
    ASSERT_EQ(import(pgn_game("1-0", "1. Nf3 Nf6 2. Ng1 Ng8 3. e4 1-0")), 0);
    EXPECT_EQ(record_after("g1f3 g8f6 f3g1 f6g8"), 0);
    EXPECT_EQ(idx_hdr.count, 5);  // the root, Nf3, Nf3 Nf6, Nf3 Nf6 Ng1, e4
    EXPECT_EQ(counters_after(""), (counters{1, 0, 0}));
    EXPECT_EQ(counters_after("g1f3 g8f6 f3g1"), (counters{1, 0, 0}));
    EXPECT_EQ(counters_after("e2e4"), (counters{1, 0, 0}));
    dat_entry root;
    ASSERT_EQ(read_dat_entry(dat_file, 0, &root), 0);
    EXPECT_STREQ(root.moves[0], "g1f3");
    EXPECT_STREQ(root.moves[1], "e2e4");
    EXPECT_EQ(closed_book_fault(), "");
    EXPECT_TRUE(traces().empty());
}

TEST_F(PgnImport, ThirdMoveThroughAContinuationReachesAKnownChild) {
    ASSERT_EQ(import(pgn_game("1-0", "1. Nc3 Nf6 2. Nf3 1-0") + pgn_game("1-0", "1. Nf3 Nf6 2. e3 1-0") +
                     pgn_game("1-0", "1. Nf3 Nf6 2. g3 1-0")),
              0);
    const auto records = std::filesystem::file_size(path("dat")) / 56;
    ASSERT_EQ(import(pgn_game("0-1", "1. Nf3 Nf6 2. Nc3 0-1")), 0);
    EXPECT_EQ(std::filesystem::file_size(path("dat")) / 56, records + 1);  // the continuation only
    EXPECT_EQ(counters_after("b1c3 g8f6 g1f3"), (counters{1, 1, 0}));
    const int32_t parent = record_after("g1f3 g8f6");
    dat_entry d;
    ASSERT_EQ(read_dat_entry(dat_file, parent, &d), 0);
    ASSERT_EQ(slot_kind(d, 2), SLOT_LINK);
    dat_entry cont;
    ASSERT_EQ(read_dat_entry(dat_file, static_cast<int32_t>(slot_link(d)), &cont), 0);
    EXPECT_STREQ(cont.moves[0], "b1c3");
    EXPECT_EQ(cont.key_lo, d.key_lo);
    EXPECT_EQ(cont.flags, d.flags);
    // The counters as the linking record had them when the link was made.
    EXPECT_EQ((counters{cont.white_wins, cont.black_wins, cont.draws}), (counters{2, 1, 0}));
    EXPECT_EQ(closed_book_fault(), "");
}

// An import that ended between writing a parent's slot and creating the
// child: the next import creates the child and completes.
TEST_F(PgnImport, AMoveWhoseChildIsMissingGetsItsChild) {
    const std::string game = pgn_game("1-0", "1. e4 e5 1-0");
    ASSERT_EQ(import(game), 0);
    close_files();
    // Drop the last record and its entry; record 1 still holds "e7e5".
    std::string idx = bytes("idx").substr(0, 48);
    idx[0] = 2;
    put("idx", idx);
    put("dat", bytes("dat").substr(0, 112));

    ASSERT_EQ(import(game), 0);
    EXPECT_EQ(idx_hdr.count, 3);
    EXPECT_EQ(counters_after("e2e4"), (counters{2, 0, 0}));
    EXPECT_EQ(counters_after("e2e4 e7e5"), (counters{1, 0, 0}));
    EXPECT_EQ(record_after("e2e4 e7e5"), 2);
    EXPECT_EQ(closed_book_fault(), "");
    EXPECT_TRUE(traces().empty());
}

TEST_F(PgnImport, GamesWithoutAResultAreSkippedAndTheSearchGoesOn) {
    std::string out;
    ASSERT_EQ(import(pgn_game("*", "1. e4 e5 *") + pgn_game("1-0", "1. d4 d5 2. c4 1-0"), 16, &out), 0);
    EXPECT_EQ(out, "\nParsing game 1:Skipping - no game result\nParsing game 2:\nParsing game 2:.");
    EXPECT_EQ(record_after("e2e4"), -1);
    EXPECT_EQ(counters_after("d2d4 d7d5 c2c4"), (counters{1, 0, 0}));
    EXPECT_EQ(closed_book_fault(), "");
}

// A result word right after White's move ends the game there.
TEST_F(PgnImport, AResultAfterWhitesMoveEndsTheGame) {
    std::string out;
    ASSERT_EQ(import(pgn_game("1-0", "1. e4 1-0") + pgn_game("0-1", "1. d4 0-1"), 16, &out), 0);
    EXPECT_EQ(out, "\nParsing game 1:\nParsing game 1:\nParsing game 2:\nParsing game 2:");
    EXPECT_EQ(idx_hdr.count, 3);
    EXPECT_EQ(counters_after("e2e4"), (counters{1, 0, 0}));
    EXPECT_EQ(counters_after("d2d4"), (counters{0, 1, 0}));
    EXPECT_EQ(closed_book_fault(), "");
}

// A skipped game: "Skipping", the warning with a stamp, then without stamps
// the banner, the 400-character fragment and three newlines; the numbering
// goes on and nothing of the game is in the book.
TEST_F(PgnImport, SkippedGamesLeaveTheirFragmentInTheErrorLog) {
    const std::string bad_white = pgn_game("1-0", "1. e4 e5 2. Nxe5 Nc6 1-0", "white fails");
    const std::string bad_black = pgn_game("0-1", "1. d4 d5 2. c4 Qxa1 0-1", "black fails");
    // A long last game, so that both fragments are whole.
    const std::string text = pgn_game("1-0", "1. e4 e5 1-0") + bad_white + bad_black +
                             pgn_game("1-0", "1. c4 c5 1-0", std::string(300, 'x'));
    std::string out;
    ASSERT_EQ(import(text, 16, &out), 0);
    EXPECT_EQ(out,
              "\nParsing game 1:\nParsing game 1:\nParsing game 2:Skipping\n\nParsing game 3:Skipping\n"
              "\nParsing game 4:\nParsing game 4:");
    EXPECT_EQ(record_after("e2e4 e7e5 g1e5"), -1);
    EXPECT_EQ(record_after("d2d4"), -1);
    EXPECT_EQ(counters_after("c2c4 c7c5"), (counters{1, 0, 0}));

    const auto fragment = [&](const std::string& game) {
        const size_t at = text.find(game);
        return "\n" + text.substr(at, 398) + "\n";
    };
    const std::vector<log_entry> got = log_entries(bytes("err.1"));
    const std::vector<log_entry> want = {
        {true, "parse_pgn_move() BIND 01a\n"},
        {true, "warning : parse_pgn_file() skipping game 01\n"},
        {false, "\n<<<<<<<<<<<<<<<< Game fragment >>>>>>>>>>>>>>>>\n"},
        {false, fragment(bad_white)},
        {false, "\n\n\n"},
        {true, "parse_pgn_move() BIND 01a\n"},
        {true, "warning : parse_pgn_file() skipping game 02\n"},
        {false, "\n<<<<<<<<<<<<<<<< Game fragment >>>>>>>>>>>>>>>>\n"},
        {false, fragment(bad_black)},
        {false, "\n\n\n"},
    };
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].stamped, want[i].stamped) << i;
        EXPECT_EQ(got[i].text, want[i].text) << i;
    }
    EXPECT_EQ(fragment(bad_black).size(), 400u);
    EXPECT_EQ(closed_book_fault(), "");
}

// The fragment of the last game stops at the end of the text, without its
// closing newline; with no "[Event" left it starts after `saved`.
TEST_F(PgnImport, AFragmentAtTheEndOfTheTextIsShort) {
    const std::string text = "[Result \"1-0\"]\n1. e4 e5 2. Nxe5 1-0\n";
    ASSERT_EQ(import(text), 0);
    const std::vector<std::string> t = traces();
    ASSERT_EQ(t.size(), 5u);
    EXPECT_EQ(t[1], "warning : parse_pgn_file() skipping game 01\n");
    EXPECT_EQ(t[3], "\n" + text.substr(1));
    EXPECT_EQ(closed_book_fault(), "");
}

TEST_F(PgnImport, AResultTagWithoutAMoveNumberEndsTheImport) {
    std::string out;
    EXPECT_EQ(import(pgn_game("1-0", "1. e4 e5 1-0") + "[Event \"x\"]\n[Result \"0-1\"]\n\ne4 e5\n", 16, &out), -1);
    EXPECT_EQ(out, "\nParsing game 1:\nParsing game 1:\nParsing game 2:");
    EXPECT_EQ(counters_after("e2e4 e7e5"), (counters{1, 0, 0}));
    EXPECT_EQ(traces(), std::vector<std::string>{"parse_pgn_file() 01\n"});
}

// A walk that cannot write ends the import with the walk's and the
// importer's traces.
TEST_F(PgnImport, AFailedWalkEndsTheImport) {
    ASSERT_EQ(open_book(), 0);
    flush_book();
    FILE* writable = dat_file;
    dat_file = fopen(path("dat").c_str(), "rb");
    ASSERT_NE(dat_file, nullptr);
    EXPECT_EQ(import(pgn_game("1-0", "1. e4 e5 1-0")), -1);
    fclose(dat_file);
    dat_file = writable;
    EXPECT_EQ(traces(), (std::vector<std::string>{"write_dat_entry() 02\n", "walk_next_node() 16\n", "parse_pgn_file() 02\n"}));
}

TEST_F(PgnImport, FilesAreReadWholeOrRefused) {
    char* t = nullptr;
    put("games.pgn", "1. e4");
    ASSERT_EQ(load_pgn_file(path("games.pgn").c_str(), &t), 0);
    EXPECT_EQ(std::string(t), "1. e4");
    for (int i = 5; i < 15; ++i) EXPECT_EQ(t[i], '\0');
    free(t);

    put("empty.pgn", "");
    ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
    const struct {
        std::string name;
        const char* trace;
    } refused[] = {
        {path("missing.pgn"), "load_pgn_file() 01\n"},
        {path("empty.pgn"), "load_pgn_file() 02\n"},
        {dir, "load_pgn_file() 02\n"},
        {path("fifo"), "load_pgn_file() 02\n"},  // nobody writes to it: no wait
        {"/dev/null", "load_pgn_file() 02\n"},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.name);
        clear_log();
        t = reinterpret_cast<char*>(1);
        EXPECT_EQ(load_pgn_file(r.name.c_str(), &t), -1);
        EXPECT_EQ(t, nullptr);
        EXPECT_EQ(traces(), std::vector<std::string>{r.trace});
    }

    // add_pgn_file adds its own trace.
    clear_log();
    ASSERT_EQ(open_book(), 0);
    char* saved = pgn_file;
    std::string name = dir;
    pgn_file = name.data();
    EXPECT_EQ(add_pgn_file(), -1);
    pgn_file = saved;
    EXPECT_EQ(traces(), (std::vector<std::string>{"load_pgn_file() 02\n", "add_pgn_file() 01\n"}));
}

// Texts a user might hand the importer: none crashes, hangs or reads past
// the text; each is read as described and leaves a sound book.
TEST_F(PgnImport, HostileTextsAreReadSafely) {
    const std::string long_word(5000, 'N');
    const struct {
        const char* name;
        std::string text;
        const char* added;      // a move line the book must hold, or ""
        const char* skipped;    // a position the book must lack, or ""
        int result;
    } cases[] = {
        {"no quote after the tag", "[Result 1-0]\n1. e4 e5 1-0\n", "e2e4 e7e5", "", 0},
        {"no quote, then a quoted tag", "[Result 1-0]\n1. d4 d5 1-0\n" + pgn_game("1-0", "1. c4 1-0"), "d2d4 d7d5", "", 0},
        {"star", pgn_game("*", "1. e4 *"), "", "e2e4", 0},
        {"zero byte", pgn_game("1-0", std::string("1. e4 e5\0 2. Nf3 Nc6 1-0", 24)) + pgn_game("1-0", "1. d4 1-0"),
         "e2e4 e7e5", "d2d4", 0},
        {"zero byte inside a word", pgn_game("1-0", std::string("1. e4 e5 2. N\0f3 1-0", 20)), "", "e2e4", 0},
        {"zero byte after a move number", pgn_game("1-0", std::string("1.\0 e4", 6)), "", "e2e4", 0},
        {"annotation glyph", pgn_game("1-0", "1. Nf3! d5 1-0"), "", "g1f3", 0},
        {"numeric annotation", pgn_game("1-0", "1. e4 $1 e5 1-0"), "", "e2e4", 0},
        {"comment", pgn_game("1-0", "1. e4 {a comment} e5 1-0"), "", "e2e4", 0},
        {"black's move number", pgn_game("1-0", "1. e4 1... e5 1-0"), "", "e2e4", 0},
        {"capture without target", pgn_game("1-0", "1. Nx e5 1-0"), "", "", 0},
        {"promotion without pawn", pgn_game("1-0", "1. e4 x=Q 1-0"), "", "e2e4", 0},
        {"double disambiguation", pgn_game("1-0", "1. e4 e5 2. Qh4xe1 1-0"), "", "e2e4", 0},
        {"white pawn to its first rank", pgn_game("1-0", "1. e1 1-0"), "", "", 0},
        {"word over nine characters", pgn_game("1-0", "1. e4xxxxxxxxxxxxx e5 1-0"), "", "e2e4", 0},
        {"a very long word", pgn_game("1-0", "1. " + long_word + " 1-0"), "", "", 0},
        {"no blank after the move numbers", pgn_game("1-0", "1.e4 e5 2.Nf3 Nc6 1-0"), "e2e4 e7e5 g1f3 b8c6", "", 0},
        {"blanks, tabs and line ends", pgn_game("1-0", "1.  e4\t\r\ne5\r\n2.\tNf3 Nc6\r\n1-0"), "e2e4 e7e5 g1f3 b8c6", "", 0},
        // Then no White king: the two knights' pin test passes.
        {"a queen capturing its own king", pgn_game("1-0", "1. d4 e5 2. Qd2 e4 3. Qxe1 d5 4. Nf3 d4 5. Nd2 d3 1-0"),
         "d2d4 e7e5 d1d2 e5e4 d2e1 d7d5 g1f3 d5d4 f3d2 d4d3", "", 0},
        {"capturing the opponent's king", pgn_game("1-0", "1. e4 f6 2. Qh5 Kf7 3. Qxf7 1-0"), "", "e2e4", 0},
        {"text ends after a move", "[Result \"1-0\"]\n1. e4", "", "e2e4", 0},
        {"text ends after the result tag", "[Result \"1-0\"]", "", "", -1},
        {"text ends inside the tag", "[Result \"", "", "", -1},
        {"empty text", "", "", "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        close_files();
        std::filesystem::remove(path("idx"));
        std::filesystem::remove(path("dat"));
        EXPECT_EQ(import(c.text), c.result);
        if (*c.added) {
            EXPECT_NE(record_after(c.added), -1);
        }
        if (*c.skipped) {
            EXPECT_EQ(record_after(c.skipped), -1);
        }
        EXPECT_EQ(closed_book_fault(), "");
    }
}

// Games in standard notation reach the book positions of the golden lines:
// the key quirks of en passant and promotion through the importer.
TEST_F(PgnImport, GamesInStandardNotationReachTheGoldenLines) {
    const struct {
        const char* line;
        const char* movetext;
    } games[] = {
        {"white en passant", "1. e4 a6 2. e5 d5 3. exd6 1-0"},
        {"black en passant", "1. Nf3 d5 2. Ng1 d4 3. e4 dxe3 1-0"},
        {"promotion with capture", "1. a4 b5 2. axb5 a6 3. bxa6 Bb7 4. axb7 Nc6 5. bxa8=Q 1-0"},
        {"promotion without capture", "1. h4 g5 2. hxg5 Nf6 3. g6 e6 4. g7 Ke7 5. g8=N+ 1-0"},
        {"promotion, small letter", "1. h4 g5 2. hxg5 Nf6 3. g6 e6 4. g7 Ke7 5. g8=q 1-0"},
        {"black promotion with capture", "1. Nf3 h5 2. a3 h4 3. a4 h3 4. a5 hxg2 5. a6 gxh1=Q 1-0"},
        {"white short castling", "1. e4 e5 2. Nf3 Nc6 3. Bc4 Bc5 4. O-O 1-0"},
        {"black short castling", "1. e4 e5 2. Nf3 Nc6 3. Bc4 Bc5 4. O-O Nf6 5. d3 O-O 1-0"},
        {"white long castling", "1. d4 d5 2. Nc3 Nc6 3. Bf4 Bf5 4. Qd2 Qd7 5. O-O-O 1-0"},
        {"black long castling", "1. d4 d5 2. Nc3 Nc6 3. Bf4 Bf5 4. Qd2 Qd7 5. O-O-O O-O-O 1-0"},
        {"rook taken on a8", "1. g3 b6 2. Bg2 e6 3. Bxa8 1-0"},
    };
    std::string text;
    for (const auto& g : games) text += pgn_game("1-0", g.movetext, g.line);
    ASSERT_EQ(import(text), 0);
    int number = 0;
    for (const auto& g : games) {
        ++number;
        SCOPED_TRACE(g.line);
        const golden_line* want = nullptr;
        for (const golden_line& l : GOLDEN_LINES)
            if (strcmp(l.name, g.line) == 0) want = &l;
        ASSERT_NE(want, nullptr);
        ASSERT_FALSE(seen()[number].empty());
        EXPECT_EQ(moves_of(number), want->moves);
        const book_position& p = seen()[number].back().after;
        EXPECT_EQ(p.key, want->key);
        EXPECT_EQ(p.flags, want->flags);
        for (int b = 0; b < 12; ++b) EXPECT_EQ(p.boards[b / 6][b % 6], want->boards[b]) << b;
        EXPECT_NE(record_after(want->moves), -1);
    }
    EXPECT_EQ(closed_book_fault(), "");
    EXPECT_TRUE(traces().empty());
}

// A result tag without a quote gives a drawn game; a full counter stays full.
TEST_F(PgnImport, ResultsCountAsDrawnWithoutAQuoteAndCountersNeverWrap) {
    ASSERT_EQ(import("[Result 1-0]\n1. e4 e5 1-0\n"), 0);
    EXPECT_EQ(counters_after("e2e4 e7e5"), (counters{0, 0, 1}));

    const int32_t n = record_after("e2e4");
    dat_entry d;
    ASSERT_EQ(read_dat_entry(dat_file, n, &d), 0);
    d.white_wins = INT32_MAX;
    ASSERT_EQ(write_dat_entry(dat_file, n, d), 0);
    ASSERT_EQ(import(pgn_game("1-0", "1. e4 e5 1-0")), 0);
    EXPECT_EQ(counters_after("e2e4"), (counters{INT32_MAX, 0, 1}));
    EXPECT_EQ(counters_after("e2e4 e7e5"), (counters{1, 0, 1}));
    EXPECT_TRUE(traces().empty());
}

}  // namespace test_pgn_import
