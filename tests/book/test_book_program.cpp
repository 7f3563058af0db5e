// The book through the real program: the sort mode, a book directory that
// does not exist, named pipes in the place of its files, the book written at
// the end of a session. Also the book checker's own faults and the golden
// header's freshness.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <regex>
#include <string>
#include <utility>

#include "tests/book/book_checker.h"
#include "tests/book/book_golden.h"
#include "tests/temp_files.h"

namespace test_book_program {

namespace {

struct engine_run {
    int code = -1000;
    std::string out, err;
};

// Runs the program in dir with the arguments (no quoting needed: temporary
// paths) and the input text, stopping it after the seconds. The shell runs
// `setup` first, in the program's own shell.
engine_run run_engine(const std::string& dir, const std::string& args, const std::string& input, int seconds = 120,
                      const std::string& setup = "") {
    {
        FILE* f = fopen((dir + "/input.txt").c_str(), "wb");
        if (f != nullptr) {
            fwrite(input.data(), 1, input.size(), f);
            fclose(f);
        }
    }
    const std::string program = setup.empty() ? std::string(VARNOTH_BIN) + " " + args
                                              : "sh -c \"" + setup + " exec " + VARNOTH_BIN + " " + args + "\"";
    const std::string cmd = "cd " + dir + " && timeout " + std::to_string(seconds) + " " + program +
                            " < input.txt > out.txt 2> errout.txt";
    const int status = system(cmd.c_str());
    engine_run r;
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = read_file(dir + "/out.txt");
    r.err = read_file(dir + "/errout.txt");
    return r;
}

void put_bytes(const std::string& file, const unsigned char* b, size_t n) {
    FILE* f = fopen(file.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fwrite(b, 1, n, f);
    fclose(f);
}

std::string golden(const unsigned char* b, size_t n) {
    return std::string(reinterpret_cast<const char*>(b), n);
}

class BookProgram : public ::testing::Test {
protected:
    void SetUp() override {
        root = make_temp_dir("bookprog");
        ASSERT_FALSE(root.empty());
        for (const char* d : {"/i", "/d", "/l"}) std::filesystem::create_directory(root + d);
    }
    void TearDown() override { std::filesystem::remove_all(root); }
    std::string dirs() const { return "-fi " + root + "/i -fd " + root + "/d -fe " + root + "/l"; }
    std::string root;
};

}  // namespace

TEST_F(BookProgram, SortModeSortsTheIndexAndEnds) {
    put_bytes(root + "/i/idx", GOLDEN_E4E5_IDX, sizeof GOLDEN_E4E5_IDX);
    put_bytes(root + "/d/dat", GOLDEN_E4E5_DAT, sizeof GOLDEN_E4E5_DAT);
    const engine_run r = run_engine(root, "-ht 1 -s " + dirs(), "");
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, "\nSorting index ");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(read_file(root + "/i/idx"), golden(GOLDEN_E4E5_IDX_SORTED, sizeof GOLDEN_E4E5_IDX_SORTED));
    EXPECT_EQ(read_file(root + "/d/dat"), golden(GOLDEN_E4E5_DAT, sizeof GOLDEN_E4E5_DAT));
    EXPECT_EQ(check_book_files(root + "/i/idx", root + "/d/dat"), "");
    EXPECT_FALSE(std::filesystem::exists(root + "/l/err.1"));
}

// Named pipes nobody reads or writes in the place of the sorter's sibling
// file or of a book file: the program ends at once with the pipe left in
// place (a regression would hang until the timeout). The sort fails before
// its rename and leaves the index as it was (exit code 3); a book file that
// cannot be positioned in is refused when the book opens (exit code 2). Each
// says so on standard error, and the last trace of each names the cause its
// first one saw.
TEST_F(BookProgram, PipesInThePlaceOfBookFilesNeverHoldTheProgram) {
    const std::string book = " (index folder \"" + root + "/i\", record folder \"" + root + "/d\"): ";
    const struct {
        const char* pipe;
        int code;
        std::string err;
        std::string trace;
    } rows[] = {
        {"/i/idx.sort", 3, std::string("\n====>Sorting the opening book's index failed: ") + strerror(ENXIO) + "\n",
         std::string("-- perror(): ") + strerror(ENXIO) + " -- main() 01\n "},
        {"/i/idx", 2, "\n====>Opening book cannot be opened" + book + strerror(ESPIPE) + "\n",
         std::string("-- perror(): ") + strerror(ESPIPE) + " -- init_opening() 01\n "},
        {"/d/dat", 2, "\n====>Opening book cannot be opened" + book + strerror(ESPIPE) + "\n",
         std::string("-- perror(): ") + strerror(ESPIPE) + " -- init_opening() 01\n "},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.pipe);
        for (const char* f : {"/i/idx", "/d/dat", "/l/err.1"}) std::filesystem::remove(root + f);
        std::filesystem::remove(root + "/i/idx.sort");
        put_bytes(root + "/i/idx", GOLDEN_E4E5_IDX, sizeof GOLDEN_E4E5_IDX);
        put_bytes(root + "/d/dat", GOLDEN_E4E5_DAT, sizeof GOLDEN_E4E5_DAT);
        std::filesystem::remove(root + r.pipe);
        ASSERT_EQ(mkfifo((root + r.pipe).c_str(), 0600), 0);
        const engine_run run = run_engine(root, "-ht 1 -s " + dirs(), "", 30);
        EXPECT_EQ(run.code, r.code);
        EXPECT_EQ(run.err, r.err);
        const std::string log = read_file(root + "/l/err.1");
        EXPECT_NE(log.find(r.trace), std::string::npos) << log;
        EXPECT_EQ(std::filesystem::status(root + r.pipe).type(), std::filesystem::file_type::fifo);
        if (r.code == 3) {
            EXPECT_EQ(run.out, "\nSorting index ");
            EXPECT_EQ(read_file(root + "/i/idx"), golden(GOLDEN_E4E5_IDX, sizeof GOLDEN_E4E5_IDX));
            EXPECT_EQ(check_book_files(root + "/i/idx", root + "/d/dat"), "");
        }
    }
}

// A book folder that does not exist ends the program with exit code 2 and
// one line on standard error, also when the log folder is missing as well
// and err.1 cannot say why.
TEST_F(BookProgram, AMissingBookDirectoryEndsWithTwoAndSaysWhy) {
    const std::string expected_err = "\n====>Opening book cannot be opened (index folder \"" + root +
                                     "/missing\", record folder \".\"): " + strerror(ENOENT) + "\n";
    for (const std::string logs : {"/l", "/no-logs"}) {
        SCOPED_TRACE(logs);
        const engine_run r = run_engine(root, "-ht 1 -fi " + root + "/missing -fe " + root + logs, "quit\n");
        EXPECT_EQ(r.code, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, expected_err);
    }
    const std::string log = read_file(root + "/l/err.1");
    for (const char* trace : {"open_files() 01a\n ", "init_opening() 01\n "})
        EXPECT_NE(log.find(std::string("-- perror(): ") + strerror(ENOENT) + " -- " + trace), std::string::npos) << log;
    EXPECT_FALSE(std::filesystem::exists(root + "/no-logs"));
}

// A session creates the book in its directories and writes the header when
// it ends, by "quit" or by the end of its input.
TEST_F(BookProgram, SessionsCreateTheBookAndCloseItAtTheEnd) {
    for (const char* input : {"xboard\nquit\n", "xboard\n"}) {
        SCOPED_TRACE(input);
        std::filesystem::remove(root + "/i/idx");
        std::filesystem::remove(root + "/d/dat");
        const engine_run r = run_engine(root, "-ht 1 " + dirs(), input);
        EXPECT_EQ(r.code, 0);
        const std::string idx = read_file(root + "/i/idx");
        EXPECT_EQ(idx.substr(0, 16), golden(GOLDEN_CLOSED_HEADER, sizeof GOLDEN_CLOSED_HEADER));
        EXPECT_EQ(idx.substr(16), golden(GOLDEN_NEW_IDX + 16, 16));
        EXPECT_EQ(read_file(root + "/d/dat"), golden(GOLDEN_NEW_DAT, sizeof GOLDEN_NEW_DAT));
        EXPECT_FALSE(std::filesystem::exists(root + "/idx"));
    }
}

// The checker accepts the sorted one-game book and names each planted fault.
TEST(BookChecker, NamesTheFaultsOfDamagedBooks) {
    book_image good;
    const std::string dir = make_temp_dir("checker");
    put_bytes(dir + "/idx", GOLDEN_E4E5_IDX_SORTED, sizeof GOLDEN_E4E5_IDX_SORTED);
    put_bytes(dir + "/dat", GOLDEN_E4E5_DAT, sizeof GOLDEN_E4E5_DAT);
    ASSERT_EQ(read_book_image(dir + "/idx", dir + "/dat", &good), "");
    std::filesystem::remove_all(dir);
    ASSERT_EQ(check_book_image(good, GOLDEN_START_KEY), "");
    EXPECT_EQ(slot_move(good.records[0], 0), "e2e4");
    EXPECT_EQ(slot_link_of(good.records[0]), -1);

    const struct {
        const char* name;
        void (*damage)(book_image&);
    } cases[] = {
        {"count", [](book_image& b) { b.count = 2; }},
        {"sorted past count", [](book_image& b) { b.sorted_count = 4; }},
        {"unsorted", [](book_image& b) { std::swap(b.entries[0], b.entries[1]); }},
        {"negative counter", [](book_image& b) { b.records[2].draws = -1; }},
        {"entry key", [](book_image& b) { b.entries[2].flags ^= 1; }},
        {"entry past the file", [](book_image& b) { b.entries[2].dat_index = 3; }},
        {"malformed slot", [](book_image& b) { b.records[1].slots[0][4] = '#'; }},
        {"move after an empty slot", [](book_image& b) { memcpy(b.records[2].slots[1], "a2a3\0", 6); }},
        {"move in slot 2",
         [](book_image& b) {
             memcpy(b.records[2].slots[0], "a2a3\0", 6);
             memcpy(b.records[2].slots[1], "b2b3\0", 6);
             memcpy(b.records[2].slots[2], "c2c3\0", 6);
         }},
        {"backward link",
         [](book_image& b) {
             memcpy(b.records[2].slots[0], "a2a3\0", 6);
             memcpy(b.records[2].slots[1], "b2b3\0", 6);
             memcpy(b.records[2].slots[2], "!\1\0\0\0", 6);
         }},
        {"link to an entry's record",
         [](book_image& b) {
             memcpy(b.records[1].slots[1], "b2b3\0", 6);
             memcpy(b.records[1].slots[2], "!\2\0\0\0", 6);
         }},
        {"padding", [](book_image& b) { b.records[1].padding[1] = 1; }},
        {"orphan record",
         [](book_image& b) {
             b.records.push_back(b.records[2]);
             b.dat_size += 56;
         }},
    };
    for (const auto& c : cases) {
        book_image b = good;
        c.damage(b);
        EXPECT_NE(check_book_image(b, GOLDEN_START_KEY), "") << c.name;
    }
}

// The committed golden header is what the script writes (when python3 is at hand).
TEST(BookGolden, TheCommittedHeaderIsTheScriptsOutput) {
#ifdef VARNOTH_SANITIZED
    GTEST_SKIP() << "the script's output does not depend on the build: the optimised run checks it";
#endif
    if (system("python3 -c pass > /dev/null 2>&1") != 0) GTEST_SKIP() << "python3 not found";
    const std::filesystem::path here = std::filesystem::path(VARNOTH_SOURCE_DIR) / "tests" / "book";
    const std::string dir = make_temp_dir("golden");
    const std::string cmd = "python3 " + (here / "book_golden.py").string() + " " + dir + "/book_golden.h";
    ASSERT_EQ(system(cmd.c_str()), 0);
    EXPECT_TRUE(read_file(dir + "/book_golden.h") == read_file((here / "book_golden.h").string()));
    std::filesystem::remove_all(dir);
}

// -a through the program: the one-game book, byte for byte, and a second
// run that only counts.
TEST_F(BookProgram, AddModeImportsAFileIntoTheBook) {
    const std::string pgn = root + "/game.pgn";
    {
        FILE* f = fopen(pgn.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        fputs("[Event \"?\"]\n[Result \"1-0\"]\n\n1. e4 e5 1-0\n", f);
        fclose(f);
    }
    engine_run r = run_engine(root, "-ht 1 -a " + pgn + " " + dirs(), "");
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, "\nParsing game 1:\nParsing game 1:");
    EXPECT_EQ(read_file(root + "/i/idx"), golden(GOLDEN_E4E5_IDX, sizeof GOLDEN_E4E5_IDX));
    EXPECT_EQ(read_file(root + "/d/dat"), golden(GOLDEN_E4E5_DAT, sizeof GOLDEN_E4E5_DAT));
    EXPECT_FALSE(std::filesystem::exists(root + "/l/err.1"));

    r = run_engine(root, "-ht 1 -a " + pgn + " -d 1 " + dirs(), "");
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(read_file(root + "/i/idx"), golden(GOLDEN_E4E5_IDX, sizeof GOLDEN_E4E5_IDX));
    std::string dat = golden(GOLDEN_E4E5_DAT, sizeof GOLDEN_E4E5_DAT);
    dat[56 + 12] = 2;       // white_wins of the position after e4
    dat[2 * 56 + 12] = 2;   // and after e5
    EXPECT_EQ(read_file(root + "/d/dat"), dat);
    EXPECT_EQ(check_book_files(root + "/i/idx", root + "/d/dat"), "");
}

// Every -a that is no plain success ends with exit code 3 and one line on
// standard error saying why: the system's reason when a system call failed
// (a missing file, a directory), else the engine's own (a file that holds
// no game, empty or not, is nothing to import; a FIFO or device is no file
// to read whole). The new book is closed, and err.1 holds the reader's traces,
// each naming the failed call's cause or none, never "Success". The FIFO is
// fed by a writer that gives up after a few seconds.
TEST_F(BookProgram, AddModeSaysWhyWhenItAddsNothing) {
    for (const auto& [name, text] : {std::pair<const char*, const char*>{"/empty.pgn", ""},
                                     {"/nogame.pgn", "Games of the club, 2026.\n"},
                                     {"/cut.pgn", "[Event \"?\"]\n[Result \"1-0\"]\n"},
                                     {"/unfinished.pgn", "[Result \"*\"]\n1. e4 *\n[Result \"*\"]\n1. d4 *\n"},
                                     // White's first move cannot be made.
                                     {"/illegal.pgn", "[Event \"?\"]\n[Result \"1-0\"]\n1. e5 1-0\n[Result \"*\"]\n1. d4 *\n"}}) {
        FILE* f = fopen((root + name).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        fputs(text, f);
        fclose(f);
    }
    ASSERT_EQ(mkfifo((root + "/fifo").c_str(), 0600), 0);
    const std::string no_reason = "-- perror():  -- ";
    const std::string not_regular = ": Not a regular file";
    const struct {
        std::string file;
        std::string out;
        std::string reason;  // after "failed" on standard error
        std::string traces;  // err.1 without its stamps
    } cases[] = {
        {root + "/missing.pgn", "", std::string(": ") + strerror(ENOENT),
         std::string("-- perror(): ") + strerror(ENOENT) + " -- load_pgn_file() 01\n -- perror(): " +
             strerror(ENOENT) + " -- add_pgn_file() 01\n "},
        {root + "/i", "", std::string(": ") + strerror(EISDIR),
         std::string("-- perror(): ") + strerror(EISDIR) + " -- load_pgn_file() 02\n -- perror(): " +
             strerror(EISDIR) + " -- add_pgn_file() 01\n "},
        {root + "/empty.pgn", "", ": No game in the file",
         no_reason + "load_pgn_file() 02\n " + no_reason + "add_pgn_file() 01\n "},
        {root + "/nogame.pgn", "", ": No game in the file", ""},
        {root + "/cut.pgn", "\nParsing game 1:", ": A result tag without moves after it",
         no_reason + "parse_pgn_file() 01\n " + no_reason + "add_pgn_file() 02\n "},
        {root + "/unfinished.pgn", "\nParsing game 1:Skipping - no game result\nParsing game 2:Skipping - no game result",
         ": No finished game in the file", ""},
        {root + "/illegal.pgn", "\nParsing game 1:Skipping\n\nParsing game 2:Skipping - no game result",
         ": No game in the file could be added",
         no_reason + "make_move() 05\n " + no_reason + "warning : parse_pgn_file() skipping game 01\n " + no_reason +
             "\n<<<<<<<<<<<<<<<< Game fragment >>>>>>>>>>>>>>>>\n " + no_reason +
             "\n[Event \"?\"]\n[Result \"1-0\"]\n1. e5 1-0\n[Result \"*\"]\n1. d4 *\n " + no_reason + "\n\n\n "},
        {root + "/fifo", "", not_regular, no_reason + "load_pgn_file() 02\n " + no_reason + "add_pgn_file() 01\n "},
        {"/dev/null", "", not_regular, no_reason + "load_pgn_file() 02\n " + no_reason + "add_pgn_file() 01\n "},
    };
    const std::regex stamp("===> [0-9:.]+ <===\n");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        std::filesystem::remove(root + "/i/idx");
        std::filesystem::remove(root + "/d/dat");
        std::filesystem::remove(root + "/l/err.1");
        const std::string feed = "timeout 5 sh -c 'printf \"[Result \\\"1-0\\\"] 1. e4 e5 1-0\" > " + root + "/fifo' 2>/dev/null & ";
        if (c.file == root + "/fifo") {
            ASSERT_EQ(system(feed.c_str()), 0);
        }
        const engine_run r = run_engine(root, "-ht 1 -a " + c.file + " " + dirs(), "");
        EXPECT_EQ(r.code, 3);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, "\n====>Adding \"" + c.file + "\" to the opening book failed" + c.reason + "\n");
        const std::string idx = read_file(root + "/i/idx");
        EXPECT_EQ(idx.substr(0, 16), golden(GOLDEN_CLOSED_HEADER, sizeof GOLDEN_CLOSED_HEADER));
        EXPECT_EQ(std::regex_replace(read_file(root + "/l/err.1"), stamp, ""), c.traces);
    }
}

// An import cut short because the book's files cannot grow (the file size
// limit stands in for a full disk): exit code 3, the standard output as far
// as the import came, the reason on standard error, and every trace of the
// failure in err.1 with the write's own error.
TEST_F(BookProgram, AnImportCutShortByAFullDiskFailsAndSaysWhy) {
    const std::string pgn = root + "/long.pgn";
    {
        FILE* f = fopen(pgn.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        // 40 plies of new positions: 41 records of 56 bytes outgrow the
        // limit of 2 blocks (1024 or 2048 bytes, by the shell), while the
        // logs and the outputs stay below it.
        fputs("[Event \"?\"]\n[Result \"0-1\"]\n\n"
              "1. Nf3 Nf6 2. c4 g6 3. Nc3 Bg7 4. d4 O-O 5. Bf4 d5 6. Qb3 dxc4 7. Qxc4 c6 "
              "8. e4 Nbd7 9. Rd1 Nb6 10. Qc5 Bg4 11. Bg5 Na4 12. Qa3 Nxc3 13. bxc3 Nxe4 "
              "14. Bxe7 Qb6 15. Bc4 Nxc3 16. Bc5 Rfe8+ 17. Kf1 Be6 18. Bxb6 Bxc4+ 19. Kg1 Ne2+ "
              "20. Kf1 Nxd4+ 0-1\n",
              f);
        fclose(f);
    }
    const engine_run r = run_engine(root, "-ht 1 -a " + pgn + " -d 40 " + dirs(), "", 120, "trap '' XFSZ; ulimit -f 2;");
    EXPECT_EQ(r.code, 3);
    EXPECT_EQ(r.out.rfind("\nParsing game 1:\nParsing game 1:.", 0), 0u) << r.out;
    EXPECT_EQ(r.out.find_first_not_of('.', strlen("\nParsing game 1:\nParsing game 1:")), std::string::npos) << r.out;
    EXPECT_EQ(r.err, "\n====>Adding \"" + pgn + "\" to the opening book failed: " + strerror(EFBIG) + "\n");
    const std::string log = read_file(root + "/l/err.1");
    for (const char* trace : {"create_dat_entry() 02\n ", "walk_next_node() 17\n ", "add_pgn_file() 02\n "})
        EXPECT_NE(log.find(std::string("-- perror(): ") + strerror(EFBIG) + " -- " + trace), std::string::npos) << log;
}

}  // namespace test_book_program
