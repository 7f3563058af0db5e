#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "board/release.h"
#include "eval/evaluate.h"
#include "game/command_line.h"
#include "game/speed_index.h"
#include "game/usage.h"
#include "platform/clock.h"
#include "search/hash_tables.h"
#include "tests/support.h"
#include "tests/temp_files.h"

namespace test_startup {

namespace {

// ---------------------------------------------------------------------------
// Golden texts.

const char* const usage_lines[] = {
    "",
    "**************************************************************************",
    "*                                                                        *",
    "*                                                                        *",
    "@TITLE@",
    "*                  Varnoth engine - varnoth@example.org                  *",
    "*                                                                        *",
    "*                                                                        *",
    "* Usage:                                                                 *",
    "* === playing ===                                                        *",
    "*  winboard -fcp \"engine_executable -ht [size]\" -fd \"path_2_engine\"      *",
    "*                                                                        *",
    "* Options                                                                *",
    "*                                                                        *",
    "*  -ht [size] - [size] specifies (megabytes) size of hashtables          *",
    "*     recommended values : 9,24,38,62,67,91,105,120,129,166,225,262,325  *",
    "*  -k  - forces sending kibitz info when playing on ICS                  *",
    "*  -egtb [size] - enables EGTB usage. [size] specifies cache size for    *",
    "*                 EGTB. There should also exist an environment variable  *",
    "*                 EGTB4VARNOTH, which contains path to EGTB files.       *",
    "*                                                                        *",
    "* === book building ===                                                  *",
    "*  engine_executable -ht 1 -a [filename] -d [n]                          *",
    "*                                                                        *",
    "* Options                                                                *",
    "*                                                                        *",
    "*  a - add PGN file to opening book,                                     *",
    "*      filename - name of PGN file                                       *",
    "*  d - scannig games maximum n moves deep                                *",
    "*      (if -d option omitted n=16 by dafault)                            *",
    "*                                                                        *",
    "* === sort index file ===                                                *",
    "*  engine_executable -ht 1 -s                                            *",
    "*                                                                        *",
    "* === help info ===                                                      *",
    "*  engine_executable -h                                                  *",
    "*                                                                        *",
    "*                                                                        *",
    "@SPEED@",
    "*                                                                        *",
    "**************************************************************************",
};

const char* const title_158 = "*          Chess engine Lorvane (Varnoth) ver 1.58   (14-VIII-2006)      *";
const char* const title_147 = "*          Chess engine Lorvane (Varnoth) ver 1.47   (25-VI-2004)        *";
const char* const title_156 = "*          Chess engine Lorvane (Varnoth) ver 1.56   (15-V-2005)         *";
const char* const title_142 = "*          Chess engine Lorvane (Varnoth) ver 1.42c  (17-IX-2003)        *";
const char* const blank_line = "*                                                                        *";

// The box with the given title; the speed line is the blank line, or a
// marker that usage_matches() accepts for any measured index.
std::string usage_text(const char* title, bool with_speed) {
    std::string s;
    for (const char* l : usage_lines) {
        if (strcmp(l, "@TITLE@") == 0) s += title;
        else if (strcmp(l, "@SPEED@") == 0) s += with_speed ? "@SPEED@" : blank_line;
        else s += l;
        s += "\n";
    }
    return s;
}

// A positive multiple of 100, right-aligned in 10 columns.
const std::regex speed_line("\\*  Machine speed index  *[1-9][0-9]*00 {40}\\*");

// Compares the box line by line; the speed marker matches any measured index.
bool usage_matches(const std::string& expected, const std::string& actual, std::string* why) {
    std::istringstream e(expected), a(actual);
    std::string el, al;
    int n = 0;
    while (std::getline(e, el)) {
        ++n;
        if (!std::getline(a, al)) {
            *why = "output ends before line " + std::to_string(n);
            return false;
        }
        const bool ok =
            el == "@SPEED@" ? al.size() == 74 && std::regex_match(al, speed_line) : el == al;
        if (!ok) {
            *why = "line " + std::to_string(n) + ": [" + al + "] expected [" + el + "]";
            return false;
        }
    }
    if (std::getline(a, al)) {
        *why = "extra output: " + al;
        return false;
    }
    if (actual.empty() || actual.back() != '\n') {
        *why = "no final line end";
        return false;
    }
    return true;
}

const std::string missing_ht =
    "\n====>\"-ht\" parameter not specified. You have to define size of hashtables.\n";
const std::string calloc_failed = "calloc failed during hashtables allocation\n";
// "-egtb" without EGTB4VARNOTH in the environment (the tests that start the
// program with it unset the variable).
const std::string egtb_skipped =
    "\n====>Environment variable EGTB4VARNOTH not found!\n"
    "\n====> EGTB usage skipped! TB files not found, or at least 4 piece tables weren't found. \n";

// ---------------------------------------------------------------------------
// Running the real program with a time limit.

struct child_run {
    pid_t pid = -1;
    int out_fd = -1;
    int err_fd = -1;
    std::string out;
    std::string err;
    int code = -1000;
    bool timed_out = false;
};

// Starts bin with args in directory cwd; standard input is the given text
// (then its end), or empty.
child_run spawn(const std::string& bin, const std::vector<std::string>& args, const std::string& cwd,
                const std::string& input) {
    child_run r;
    int out_pipe[2], err_pipe[2], in_pipe[2];
    if (pipe(out_pipe) != 0 || pipe(err_pipe) != 0 || pipe(in_pipe) != 0) return r;
    std::vector<std::string> all;
    all.push_back(bin);
    for (const auto& a : args) all.push_back(a);
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);

    const pid_t pid = fork();
    if (pid == 0) {
        dup2(in_pipe[0], 0);
        dup2(out_pipe[1], 1);
        dup2(err_pipe[1], 2);
        close(in_pipe[0]);
        close(in_pipe[1]);
        close(out_pipe[0]);
        close(out_pipe[1]);
        close(err_pipe[0]);
        close(err_pipe[1]);
        if (chdir(cwd.c_str()) != 0) _exit(126);
        execv(bin.c_str(), argv.data());
        _exit(127);
    }
    close(in_pipe[0]);
    close(out_pipe[1]);
    close(err_pipe[1]);
    if (!input.empty()) {
        // Small texts fit the pipe; the program reads them later.
        ssize_t w = write(in_pipe[1], input.data(), input.size());
        (void)w;
    }
    close(in_pipe[1]);
    r.pid = pid;
    r.out_fd = out_pipe[0];
    r.err_fd = err_pipe[0];
    return r;
}

// Reads both outputs to their end and waits for the exit, killing the
// program when it runs past the deadline.
void collect(child_run& r, int64_t deadline_ms) {
    if (r.pid < 0) return;
    bool out_open = true, err_open = true;
    char buf[4096];
    while (out_open || err_open) {
        const int64_t left = deadline_ms - time_ms();
        if (left <= 0) {
            r.timed_out = true;
            kill(r.pid, SIGKILL);
            break;
        }
        pollfd fds[2];
        int n = 0;
        if (out_open) fds[n++] = {r.out_fd, POLLIN, 0};
        if (err_open) fds[n++] = {r.err_fd, POLLIN, 0};
        if (poll(fds, n, static_cast<int>(left < 1000 ? left : 1000)) <= 0) continue;
        for (int i = 0; i < n; ++i) {
            if (fds[i].revents == 0) continue;
            const ssize_t got = read(fds[i].fd, buf, sizeof buf);
            const bool is_out = fds[i].fd == r.out_fd;
            if (got <= 0) {
                (is_out ? out_open : err_open) = false;
            } else {
                (is_out ? r.out : r.err).append(buf, static_cast<size_t>(got));
            }
        }
    }
    close(r.out_fd);
    close(r.err_fd);
    int status = 0;
    waitpid(r.pid, &status, 0);
    if (WIFEXITED(status)) r.code = WEXITSTATUS(status);
    else if (WIFSIGNALED(status)) r.code = -WTERMSIG(status);
}

constexpr int64_t run_limit_ms = 90000;

enum usage_kind { NO_USAGE, USAGE_BLANK, USAGE_SPEED };

struct program_case {
    const char* bin;
    std::vector<std::string> args;
    int code;
    usage_kind usage;
    std::string err;
    const char* title = title_158;
    std::string input = "";
    std::string err_log_has = "";  // a text err.1 in the working directory must hold
};

// Runs every case at once (each in a directory of its own) and checks
// exit code, standard output and standard error.
void run_cases(const std::vector<program_case>& cases) {
    std::vector<child_run> runs;
    std::vector<std::string> dirs;
    const int64_t deadline = time_ms() + run_limit_ms;
    for (const auto& c : cases) {
        dirs.push_back(make_temp_dir("startup"));
        runs.push_back(spawn(c.bin, c.args, dirs.back(), c.input));
    }
    for (size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[i];
        auto& r = runs[i];
        collect(r, deadline);
        std::string label = c.bin;
        for (const auto& a : c.args) label += " [" + a + "]";
        SCOPED_TRACE(label);
        ASSERT_GE(r.pid, 0);
        ASSERT_FALSE(r.timed_out);
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(r.err, c.err);
        if (c.usage == NO_USAGE) {
            EXPECT_EQ(r.out, "");
        } else {
            std::string why;
            EXPECT_TRUE(usage_matches(usage_text(c.title, c.usage == USAGE_SPEED), r.out, &why)) << why;
        }
        if (!c.err_log_has.empty()) {
            const std::string log = read_file(dirs[i] + "/err.1");
            EXPECT_NE(log.find(c.err_log_has), std::string::npos) << log;
        }
        std::filesystem::remove_all(dirs[i]);
    }
}

// ---------------------------------------------------------------------------
// In-process parsing: each test runs in a fresh working directory, since
// option errors write to the error log there.

class CommandLine : public ::testing::Test {
protected:
    void SetUp() override {
        reset_command_line_options();
        unsetenv("VARNOTH_WONT_RESIGN");
        ASSERT_NE(getcwd(old_cwd, sizeof old_cwd), nullptr);
        dir = make_temp_dir("startup");
        ASSERT_FALSE(dir.empty());
        ASSERT_EQ(chdir(dir.c_str()), 0);
    }
    void TearDown() override {
        reset_command_line_options();
        unsetenv("VARNOTH_WONT_RESIGN");
        ASSERT_EQ(chdir(old_cwd), 0);
        std::filesystem::remove_all(dir);
    }
    // Parses the arguments and returns what went to standard error.
    std::string parse(std::vector<std::string> args) {
        args.insert(args.begin(), "varnoth");
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        testing::internal::CaptureStderr();
        parse_command_line(static_cast<int>(args.size()), argv.data());
        return testing::internal::GetCapturedStderr();
    }

    char old_cwd[4096];
    std::string dir;
};

}  // namespace

TEST(HashSizing, EntryCountsFollowTheMegabytes) {
    const struct {
        long long mb;
        int ht, pht, eht;
    } cases[] = {
        {16, 553856, 60149, 227703},
        {5, 86075, 9687, 35464},
        {128, 5316721, 573952, 2185045},
        {4, 43549, 5099, 17988},
        // 1 to 4 all size like 4.
        {1, 43549, 5099, 17988},
        {2, 43549, 5099, 17988},
        {3, 43549, 5099, 17988},
    };
    for (const auto& c : cases) {
        size_hashtables(c.mb);
        EXPECT_EQ(ht_entries, c.ht) << c.mb;
        EXPECT_EQ(pht_entries, c.pht) << c.mb;
        EXPECT_EQ(eht_entries, c.eht) << c.mb;
        EXPECT_EQ(aux_entries, 1024) << c.mb;
        EXPECT_EQ(hash_sizes_too_large, 0) << c.mb;
    }
}

TEST(HashSizing, CountsBeyondAnIntAreMarkedTooLarge) {
    // The largest that fits, then the first sizes whose ht count leaves 31 bits.
    size_hashtables(50000);
    EXPECT_EQ(hash_sizes_too_large, 0);
    EXPECT_GT(ht_entries, 2000000000);
    for (long long mb : {51000LL, 100000LL, 1000000000000LL, LLONG_MAX}) {
        size_hashtables(mb);
        EXPECT_EQ(hash_sizes_too_large, 1) << mb;
    }
}

TEST(HashTables, StartIsTheNextMultipleOf32StrictlyAbove) {
    const struct {
        uintptr_t block, start;
    } cases[] = {
        {0x1000, 0x1020}, {0x1001, 0x1020}, {0x1010, 0x1020}, {0x101f, 0x1020}, {0x1020, 0x1040}, {0x1008, 0x1020},
    };
    for (const auto& c : cases) EXPECT_EQ(hash_table_start(c.block), c.start) << std::hex << c.block;
}

TEST(HashTables, AllocationGivesAlignedZeroedTablesOfFullSize) {
    for (long long mb : {1LL, 5LL, 1LL}) {  // the second call replaces the first tables
        size_hashtables(mb);
        alloc_hashtables();
        const struct {
            unsigned char* table;
            int entries, size;
        } tables[] = {
            {ht, ht_entries, HT_ENTRY_SIZE},
            {pht, pht_entries, PHT_ENTRY_SIZE},
            {eht, eht_entries, EHT_ENTRY_SIZE},
            {aux_table, aux_entries, AUX_ENTRY_SIZE},
        };
        for (const auto& t : tables) {
            ASSERT_NE(t.table, nullptr);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(t.table) % 32, 0u);
            const size_t bytes = static_cast<size_t>(t.entries) * static_cast<size_t>(t.size);
            size_t nonzero = 0;
            for (size_t i = 0; i < bytes; ++i) nonzero += t.table[i] != 0;
            EXPECT_EQ(nonzero, 0u);
            // The last entry lies inside the block (the sanitizer run checks it).
            memset(t.table + bytes - static_cast<size_t>(t.size), 0xA5, static_cast<size_t>(t.size));
            memset(t.table + bytes - static_cast<size_t>(t.size), 0, static_cast<size_t>(t.size));
        }
    }
}

TEST_F(CommandLine, OptionsSetTheirGlobals) {
    EXPECT_EQ(parse({"-k", "-ncl", "-nts", "-s", "-egtb", "8", "-d", "5", "-a", "games.pgn", "-fi", "book/i",
                     "-fd", "book/d", "-ht", "16"}),
              "");
    EXPECT_EQ(kibitz_on_ics, 1);
    EXPECT_EQ(clear_after_move, 0);
    EXPECT_EQ(time_move_choice, 0);
    EXPECT_EQ(sort_mode, 1);
    EXPECT_EQ(egtb_cache_mb, 8);
    EXPECT_EQ(pgn_depth, 5);
    EXPECT_EQ(add_pgn_mode, 1);
    EXPECT_STREQ(pgn_file, "games.pgn");
    EXPECT_STREQ(idx_dir, "book/i");
    EXPECT_STREQ(dat_dir, "book/d");
    EXPECT_STREQ(log_dir, ".");
    EXPECT_EQ(ht_given, 1);
    EXPECT_EQ(ht_entries, 553856);
    EXPECT_EQ(show_usage, 0);
    EXPECT_EQ(exit_after_usage, 0);
    EXPECT_EQ(resign_allowed, 1);
}

TEST_F(CommandLine, UnknownArgumentStopsParsingSilently) {
    EXPECT_EQ(parse({"-ht", "16", "-x", "-k"}), "");
    EXPECT_EQ(ht_given, 1);
    EXPECT_EQ(kibitz_on_ics, 0);
    // Words match whole and case-sensitively.
    reset_command_line_options();
    EXPECT_EQ(parse({"-HT", "16"}), "");
    EXPECT_EQ(ht_given, 0);
    reset_command_line_options();
    EXPECT_EQ(parse({"-kk", "-k"}), "");
    EXPECT_EQ(kibitz_on_ics, 0);
}

TEST_F(CommandLine, HelpDoesNotStopParsingAndValuesAreTakenWhateverTheyLookLike) {
    EXPECT_EQ(parse({"-h", "-k", "-fe", "-ncl", "-a", "-s"}), "");
    EXPECT_EQ(show_usage, 1);
    EXPECT_EQ(exit_after_usage, 1);
    EXPECT_EQ(kibitz_on_ics, 1);
    EXPECT_STREQ(log_dir, "-ncl");
    EXPECT_EQ(clear_after_move, 1);
    EXPECT_STREQ(pgn_file, "-s");
    EXPECT_EQ(sort_mode, 0);
}

TEST_F(CommandLine, NumbersAreReadLenientlyAndSaturate) {
    EXPECT_EQ(read_decimal("16"), 16);
    EXPECT_EQ(read_decimal(" 16abc"), 16);
    EXPECT_EQ(read_decimal("abc"), 0);
    EXPECT_EQ(read_decimal("-7"), -7);
    EXPECT_EQ(read_decimal("99999999999999999999999"), LLONG_MAX);
    EXPECT_EQ(read_decimal("-99999999999999999999999"), LLONG_MIN);

    EXPECT_EQ(parse({"-ht", "16abc", "-d", "99999999999", "-egtb", "99999999999999999999"}), "");
    EXPECT_EQ(ht_given, 1);
    EXPECT_EQ(ht_entries, 553856);
    EXPECT_EQ(pgn_depth, INT_MAX);
    EXPECT_EQ(egtb_cache_mb, INT_MAX);

    reset_command_line_options();
    EXPECT_EQ(parse({"-ht", "99999999999999999999999"}), "");
    EXPECT_EQ(ht_given, 1);
    EXPECT_EQ(hash_sizes_too_large, 1);
}

TEST_F(CommandLine, ErrorsPrintTheirTextSetUsageAndStop) {
    const struct {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"-a"}, "\n====>missing_shelter_pawns filename in \"-a\" switch\n"},
        {{"-d"}, "\n====>mising value in \"-d\" switch\n"},
        {{"-d", "0", "-k"}, "\n====>value in \"-d\" switch must be >0\n"},
        {{"-fi"}, "\n====>missing_shelter_pawns path in \"-fi\" switch\n"},
        {{"-fd"}, "\n====>missing_shelter_pawns path in \"-fd\" switch\n"},
        {{"-fe"}, "\n====>missing_shelter_pawns path in \"-fe\" switch\n"},
        {{"-ht"}, "\n====>missing_shelter_pawns value in \"-ht\" switch\n"},
        {{"-ht", "0", "-k"}, "\n====>value in \"-ht\" must be >=1\n"},
        {{"-ht", "-1"}, "\n====>value in \"-ht\" must be >=1\n"},
        {{"-ht", "x"}, "\n====>value in \"-ht\" must be >=1\n"},
        {{"-egtb"}, "\n====>missing EGTB cache size value in \"-egtb\" switch\n"},
        {{"-egtb", "0", "-k"}, "\n====>value in \"-egtb\" switch must be >=1\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0]);
        reset_command_line_options();
        std::filesystem::remove("err.1");
        EXPECT_EQ(parse(c.args), c.err);
        EXPECT_EQ(show_usage, 1);
        EXPECT_EQ(exit_after_usage, 1);
        EXPECT_EQ(ht_given, 0);        // a refused -ht does not count as given
        EXPECT_EQ(kibitz_on_ics, 0);   // parsing stopped
        // The error log holds the text without its first line end.
        const std::string log = read_file("err.1");
        const std::string logged = " -- " + c.err.substr(1) + " ";
        ASSERT_GE(log.size(), logged.size());
        EXPECT_EQ(log.substr(log.size() - logged.size()), logged);
        EXPECT_EQ(log.compare(0, 5, "===> "), 0);
    }
    // -a marks the mode before it looks for its file name.
    reset_command_line_options();
    parse({"-a"});
    EXPECT_EQ(add_pgn_mode, 1);
    EXPECT_EQ(pgn_file, nullptr);
}

TEST_F(CommandLine, OneTrailingBackslashIsTrimmedFromEachDirectory) {
    EXPECT_EQ(parse({"-fi", "book\\", "-fd", "data\\\\", "-fe", "\\"}), "");
    EXPECT_STREQ(idx_dir, "book");
    EXPECT_STREQ(dat_dir, "data\\");
    EXPECT_STREQ(log_dir, "");  // the current directory, never the root
    // Not when parsing stopped on an error.
    reset_command_line_options();
    parse({"-fi", "book\\", "-d", "0"});
    EXPECT_STREQ(idx_dir, "book\\");
    // The defaults stay as they are.
    reset_command_line_options();
    EXPECT_EQ(parse({"-k"}), "");
    EXPECT_STREQ(idx_dir, ".");
    EXPECT_STREQ(dat_dir, ".");
    EXPECT_STREQ(log_dir, ".");
}

TEST_F(CommandLine, WontResignIsReadOnlyWithArguments) {
    setenv("VARNOTH_WONT_RESIGN", "", 1);
    parse({});
    EXPECT_EQ(resign_allowed, 1);
    parse({"-k"});
    EXPECT_EQ(resign_allowed, 0);
}

TEST(Usage, BoxFollowsReleaseAndSpeedIndex) {
    const release_t saved_release = release();
    const int saved_speed = speed_index;
    const struct {
        release_t r;
        const char* title;
    } cases[] = {{REL_158, title_158}, {REL_156, title_156}, {REL_147, title_147}, {REL_142C, title_142}};
    for (const auto& c : cases) {
        set_release(c.r);
        char buf[USAGE_TEXT_SIZE];
        speed_index = 0;
        format_usage(buf, sizeof buf);
        EXPECT_EQ(std::string(buf), usage_text(c.title, false));
        speed_index = 1234500;
        format_usage(buf, sizeof buf);
        std::string expected = usage_text(c.title, false);
        const std::string speed = "*  Machine speed index    1234500                                        *\n";
        const size_t at = expected.rfind(std::string(blank_line) + "\n" + blank_line + "\n***");
        expected.replace(at, speed.size(), speed);
        EXPECT_EQ(std::string(buf), expected);
    }
    // Every box line is 74 characters wide.
    std::istringstream in(usage_text(title_158, false));
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) EXPECT_EQ(line.size(), 74u) << line;
    set_release(saved_release);
    speed_index = saved_speed;
}

// A machine too fast for an int still gets an index that is a multiple of
// 100, and the usage box shows it in its format.
TEST(Usage, SpeedIndexClampsToAMultipleOf100) {
    const struct {
        long long evaluations;
        int index;
    } cases[] = {
        {100, 100},
        {250000, 250000},
        {2147483600LL, 2147483600},
        {2147483700LL, 2147483600},
        {100LL * INT_MAX, 2147483600},
    };
    for (const auto& c : cases) EXPECT_EQ(speed_index_of(c.evaluations), c.index) << c.evaluations;

    const release_t saved_release = release();
    const int saved_speed = speed_index;
    set_release(REL_158);
    speed_index = speed_index_of(100LL * INT_MAX);
    char buf[USAGE_TEXT_SIZE];
    format_usage(buf, sizeof buf);
    speed_index = saved_speed;
    set_release(saved_release);
    std::string why;
    EXPECT_TRUE(usage_matches(usage_text(title_158, true), buf, &why)) << why;
    EXPECT_NE(std::string(buf).find("index 2147483600 "), std::string::npos);
}

// The index counts the evaluations of at least 1200 ms. Only the lower end
// is checked on the real clock: how far a loaded machine overruns it is not
// the engine's.
TEST(Usage, SpeedIndexMeasuresForAtLeast1200Ms) {
    const std::string dir = begin_game_test("speed-index");
    ASSERT_FALSE(dir.empty());
    const int64_t before = time_ms();
    const int index = machine_speed_index();
    const int64_t took = time_ms() - before;
    end_game_test(dir);
    EXPECT_GE(took, 1200);
    EXPECT_GT(index, 0);
    EXPECT_EQ(index % 100, 0);
    EXPECT_EQ(speed_test, 0);
}

// On a clock that moves a fixed step per reading, the batches stop at the
// first reading 1200 ms or more after the start: 1199 ms still measures.
int64_t fake_speed_ms = 0;
int64_t fake_speed_step = 0;
int64_t fake_speed_clock() { return fake_speed_ms += fake_speed_step; }

TEST(Usage, SpeedIndexStopsAtTheFirstReadingOf1200Ms) {
    const std::string dir = begin_game_test("speed-clock");
    ASSERT_FALSE(dir.empty());
    const struct {
        int64_t step;
        int index;
    } cases[] = {{100, 1200}, {400, 300}, {1199, 200}, {1200, 100}, {5000, 100}};
    for (const auto& c : cases) {
        fake_speed_ms = 0;
        fake_speed_step = c.step;
        speed_clock_ms = fake_speed_clock;
        EXPECT_EQ(machine_speed_index(), c.index) << c.step;
    }
    speed_clock_ms = time_ms;
    end_game_test(dir);
}

// Every row of the README's exit codes that the command line can reach: 0
// for -h and for what did its work, 1 for an option error or a missing -ht
// (with the box all the same), 3 for a maintenance mode that failed, the
// allocation failures non-zero.
TEST(Program, UsageErrorsAndAllocationEndWithTheirExitCodes) {
    unsetenv("EGTB4VARNOTH");
    const char* v = VARNOTH_BIN;
    const char* v147 = VARNOTH147_BIN;
    const std::string ht_log = "-- ====>\"-ht\" parameter not specified. You have to define size of hashtables.\n ";
    std::vector<program_case> cases = {
        {v, {}, 1, USAGE_BLANK, missing_ht, title_158, "", ht_log},
        {v, {"-h"}, 0, USAGE_BLANK, missing_ht},
        {v, {"-h", "-ht", "16"}, 0, USAGE_SPEED, ""},
        {v, {"-ht", "16", "-h"}, 0, USAGE_SPEED, ""},
        {v147, {"-h", "-ht", "16"}, 0, USAGE_SPEED, "", title_147},
        {v147, {}, 1, USAGE_BLANK, missing_ht, title_147},
        // Errors before -ht: the error line, then the missing -ht message.
        {v, {"-a"}, 1, USAGE_BLANK, "\n====>missing_shelter_pawns filename in \"-a\" switch\n" + missing_ht},
        {v, {"-d"}, 1, USAGE_BLANK, "\n====>mising value in \"-d\" switch\n" + missing_ht},
        {v, {"-fi"}, 1, USAGE_BLANK, "\n====>missing_shelter_pawns path in \"-fi\" switch\n" + missing_ht},
        {v, {"-fd"}, 1, USAGE_BLANK, "\n====>missing_shelter_pawns path in \"-fd\" switch\n" + missing_ht},
        {v, {"-fe"}, 1, USAGE_BLANK, "\n====>missing_shelter_pawns path in \"-fe\" switch\n" + missing_ht},
        {v, {"-ht"}, 1, USAGE_BLANK, "\n====>missing_shelter_pawns value in \"-ht\" switch\n" + missing_ht},
        {v, {"-egtb"}, 1, USAGE_BLANK, "\n====>missing EGTB cache size value in \"-egtb\" switch\n" + missing_ht},
        {v, {"-d", "0", "-ht", "16"}, 1, USAGE_BLANK, "\n====>value in \"-d\" switch must be >0\n" + missing_ht},
        {v, {"-ht", "0"}, 1, USAGE_BLANK, "\n====>value in \"-ht\" must be >=1\n" + missing_ht},
        {v, {"-ht", "abc"}, 1, USAGE_BLANK, "\n====>value in \"-ht\" must be >=1\n" + missing_ht},
        {v, {"-egtb", "0"}, 1, USAGE_BLANK, "\n====>value in \"-egtb\" switch must be >=1\n" + missing_ht},
        // Help asked for does not make an error a success.
        {v, {"-h", "-fi"}, 1, USAGE_BLANK, "\n====>missing_shelter_pawns path in \"-fi\" switch\n" + missing_ht},
        {v, {"-HT", "16"}, 1, USAGE_BLANK, missing_ht},
        // Errors after -ht: tables allocated, speed measured, then the box.
        {v, {"-ht", "16", "-d", "-3"}, 1, USAGE_SPEED, "\n====>value in \"-d\" switch must be >0\n"},
        {v, {"-ht", "16", "-egtb"}, 1, USAGE_SPEED, "\n====>missing EGTB cache size value in \"-egtb\" switch\n"},
        {v, {"-ht", "16", "-fe", "/nonexistent/varnoth/logs", "-a"}, 1, USAGE_SPEED,
         "\n====>missing_shelter_pawns filename in \"-a\" switch\n"},
        {v, {"-ht", "16", "-h", "-d", "0"}, 1, USAGE_SPEED, "\n====>value in \"-d\" switch must be >0\n"},
        // Normal starts end cleanly at the end of standard input; unknown
        // options are still passed over.
        {v, {"-ht", "16", "-x", "-k"}, 0, NO_USAGE, ""},
        {v, {"-ht", "2"}, 0, NO_USAGE, ""},
        {v, {"-ht", "16", "-egtb", "32"}, 0, NO_USAGE, egtb_skipped, title_158, "",
         "-- ====> EGTB usage skipped! TB files not found, or at least 4 piece tables weren't found. \n "},
        {v, {"-ht", "16"}, 0, NO_USAGE, "", title_158, "xboard\r\nquit\r\n"},
        // A PGN file that is not there: the maintenance mode fails before any
        // input is read, says so on standard error, and every trace of the
        // failure names its cause (the sort mode and the import: the book's
        // own tests).
        {v, {"-ht", "16", "-a", "games.pgn", "-d", "4"}, 3, NO_USAGE,
         std::string("\n====>Adding \"games.pgn\" to the opening book failed: ") + strerror(ENOENT) + "\n", title_158,
         "", std::string("-- perror(): ") + strerror(ENOENT) + " -- add_pgn_file() 01\n "},
        // Sizes the allocation refuses: a failure, so a non-zero code.
        {v, {"-ht", "100000"}, 1, NO_USAGE, calloc_failed, title_158, "",
         "-- calloc failed during hashtables allocation\n "},
        // A size refused before calloc is asked logs the error calloc would give.
        {v, {"-ht", "99999999999999999999999999"}, 1, NO_USAGE, calloc_failed, title_158, "",
         std::string("-- perror(): ") + strerror(ENOMEM) + " -- calloc failed during hashtables allocation\n "},
        {v, {"-h", "-ht", "100000"}, 1, NO_USAGE, calloc_failed},
    };
    run_cases(cases);
}

// The allocation failure's message goes to standard error before its trace
// goes to err.1: a standard error that is full or closed must not lend the
// trace its own cause.
TEST(Program, TracesKeepTheirCauseWhenStandardErrorFails) {
    const std::string expected =
        std::string("-- perror(): ") + strerror(ENOMEM) + " -- calloc failed during hashtables allocation\n ";
    for (const char* err : {"2> /dev/full", "2>&-"}) {
        SCOPED_TRACE(err);
        const std::string dir = make_temp_dir("startup");
        ASSERT_FALSE(dir.empty());
        const std::string cmd = "cd " + dir + " && " + VARNOTH_BIN +
                                " -ht 99999999999999999999999999 < /dev/null > /dev/null " + err;
        const int status = system(cmd.c_str());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 1);
        const std::string log = read_file(dir + "/err.1");
        EXPECT_NE(log.find(expected), std::string::npos) << log;
        std::filesystem::remove_all(dir);
    }
}

TEST(Program, LogsGoToTheTrimmedLogDirectory) {
    unsetenv("EGTB4VARNOTH");
    const std::string root = make_temp_dir("startup");
    ASSERT_FALSE(root.empty());
    const std::string one = root + "/one";
    const std::string two = root + "/two\\";  // a directory whose name ends in a backslash
    std::filesystem::create_directory(one);
    std::filesystem::create_directory(two);
    const std::vector<std::string> egtb = {"-ht", "16", "-egtb", "32"};

    std::vector<child_run> runs;
    const int64_t deadline = time_ms() + run_limit_ms;
    std::vector<std::string> a1 = {"-fe", one + "\\"};
    std::vector<std::string> a2 = {"-fe", two + "\\"};
    std::vector<std::string> a3 = {"-fe", root + "/missing"};
    // The three run at once: each opens a book of its own.
    int book = 0;
    for (auto* a : {&a1, &a2, &a3}) {
        const std::string books = root + "/book" + std::to_string(++book);
        std::filesystem::create_directory(books);
        a->insert(a->end(), {"-fi", books, "-fd", books});
        a->insert(a->end(), egtb.begin(), egtb.end());
    }
    runs.push_back(spawn(VARNOTH_BIN, a1, root, "xboard\nquit\n"));
    runs.push_back(spawn(VARNOTH_BIN, a2, root, "new\r\n"));
    runs.push_back(spawn(VARNOTH_BIN, a3, root, "quit\n"));
    for (auto& r : runs) {
        collect(r, deadline);
        ASSERT_FALSE(r.timed_out);
        EXPECT_EQ(r.code, 0);
        EXPECT_EQ(r.err, egtb_skipped);
        EXPECT_EQ(r.out, "");
    }
    const std::regex stamp("===> [0-9]{2}:[0-9]{2}:[0-9]{2}\\.[0-9]{1,3} <===\n");
    const std::string egtb_log =
        "-- ====> EGTB usage skipped! TB files not found, or at least 4 piece tables weren't found. \n ";
    for (const std::string& d : {one, two}) {
        const std::string err = read_file(d + "/err.1");
        EXPECT_NE(err.find(egtb_log), std::string::npos) << d << ": " << err;
        EXPECT_NE(err.find("-- ====>Environment variable EGTB4VARNOTH not found!\n "), std::string::npos) << err;
    }
    // Each input line with a stamp, then two empty lines; CRLF read as LF.
    const std::string in_one = std::regex_replace(read_file(one + "/stdin.1"), stamp, "@");
    EXPECT_EQ(in_one, "@xboard\n\n\n@quit\n\n\n");
    const std::string in_two = std::regex_replace(read_file(two + "/stdin.1"), stamp, "@");
    EXPECT_EQ(in_two, "@new\n\n\n");
    // A missing log directory loses the logs, and nothing lands elsewhere.
    EXPECT_FALSE(std::filesystem::exists(root + "/missing"));
    EXPECT_FALSE(std::filesystem::exists(root + "/err.1"));
    EXPECT_FALSE(std::filesystem::exists(root + "/stdin.1"));
    std::filesystem::remove_all(root);
}

}  // namespace test_startup
