/*
 * Tests the logging and output layer: clock stamps, the per-stream log files stdin.1, flow.1,
 * stdout.1 and err.1 under log_dir, the once-a-move error counting, and the lines sent to the
 * interface on stdout. Each Logs test points log_dir at a heap copy of a fresh temporary
 * directory, then reads the files back by name. TearDown nulls log_dir before resetting the
 * options and only then frees the copy. Stamps depend on the clock, so they are matched with
 * stamp_pattern rather than exact text. Output tests capture stdout through gtest.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>

#include "game/command_line.h"
#include "platform/log_files.h"
#include "platform/output.h"
#include "tests/temp_files.h"

namespace test_logs {

namespace {

// Hours and minutes are two digits and milliseconds carry no leading zeros: 7 ms reads ".7", 42 ms
// ".42", 100 ms ".100". The ranges are looser than a real clock, so this checks the shape only.
const char* const stamp_pattern = "===> [0-2][0-9]:[0-5][0-9]:[0-6][0-9]\\.([0-9]|[1-9][0-9]|[1-9][0-9][0-9]) <===\n";

// Every log goes into a fresh directory for the test.
class Logs : public ::testing::Test {
protected:
    void SetUp() override {
        reset_command_line_options();
        dir = make_temp_dir("logs");
        ASSERT_FALSE(dir.empty());
        // log_dir gets its own heap copy, so it stays valid for the whole test and TearDown can
        // free it.
        dir_copy = strdup(dir.c_str());
        log_dir = dir_copy;
    }
    void TearDown() override {
        // log_dir points at our copy, not at an option value: put the
        // default back before the options are reset.
        log_dir = nullptr;
        reset_command_line_options();
        free(dir_copy);
        std::filesystem::remove_all(dir);
    }
    std::string file(const char* name) const { return read_file(dir + "/" + name); }

    std::string dir;
    char* dir_copy = nullptr;
};

}  // namespace

// A wall_time is given as hour, minute, second, millisecond: {9, 8, 7, 7} becomes "09:08:07.7".
// The first three are zero-padded to two digits; the milliseconds are not.
TEST(LogStamp, FormatsTimeOfDayAndMillisecondsWithoutLeadingZeros) {
    const struct {
        wall_time t;
        const char* expected;
    } cases[] = {
        {{12, 0, 5, 42}, "===> 12:00:05.42 <===\n"},
        {{9, 8, 7, 7}, "===> 09:08:07.7 <===\n"},
        {{0, 0, 0, 0}, "===> 00:00:00.0 <===\n"},
        {{23, 59, 59, 999}, "===> 23:59:59.999 <===\n"},
        {{1, 2, 3, 100}, "===> 01:02:03.100 <===\n"},
    };
    for (const auto& c : cases) {
        char buf[TIME_STAMP_SIZE];
        format_time_stamp(buf, sizeof buf, c.t);
        EXPECT_STREQ(buf, c.expected);
    }
    char now[TIME_STAMP_SIZE];
    time_stamp(now, sizeof now);
    EXPECT_TRUE(std::regex_match(now, std::regex(stamp_pattern))) << now;
}

// A second argument of 1 puts a stamp line before the text, and 0 writes the text alone. So each
// file holds one stamp, and err.1 exists but stays empty.
TEST_F(Logs, EachFileHasItsOwnLayout) {
    log_stdin("xboard", 1);
    log_stdin("\n", 0);
    log_flow("thinking\n", 1);
    log_flow("no end", 0);
    log_stdout("Xboard : ", 1);
    log_stdout("new\n", 0);

    const std::string st = "(" + std::string(stamp_pattern) + ")";
    EXPECT_TRUE(std::regex_match(file("stdin.1"), std::regex(st + "xboard\n\n\n"))) << file("stdin.1");
    EXPECT_TRUE(std::regex_match(file("flow.1"), std::regex(st + "thinking\nno end"))) << file("flow.1");
    EXPECT_TRUE(std::regex_match(file("stdout.1"), std::regex(st + "Xboard : new\n"))) << file("stdout.1");
    EXPECT_EQ(file("err.1"), "");
}

// The error number is the trace's cause; 0, no cause, is written as no
// text at all (not "Success").
TEST_F(Logs, ErrorLogCarriesTheKeptErrorTextAndClearsIt) {
    errno = ENOENT;
    log_error("open_files() 01\n", 0);
    // log_error consumes errno after writing its cause. The second entry therefore shows an empty
    // cause between "perror(): " and " --".
    EXPECT_EQ(errno, 0);
    log_error("main() 01\n", 1);  // errno is 0 now
    const std::string expected_first =
        std::string("-- perror(): ") + strerror(ENOENT) + " -- open_files() 01\n ";
    const std::string expected_second = "-- perror():  -- main() 01\n ";
    const std::string text = file("err.1");
    ASSERT_EQ(text.compare(0, expected_first.size(), expected_first), 0) << text;
    const std::string rest = text.substr(expected_first.size());
    // The second call passed 1, so a stamp line sits between the two entries. Its end is the first
    // newline after the first entry.
    const size_t stamp_end = rest.find('\n') + 1;
    EXPECT_TRUE(std::regex_match(rest.substr(0, stamp_end), std::regex(stamp_pattern))) << rest;
    EXPECT_EQ(rest.substr(stamp_end), expected_second);
}

// A warning a search repeats at node after node is written once a move; the
// move's end writes how often each text came again, and the next move
// writes it anew. Texts count apart, by their contents. No system call
// failed: whatever errno an earlier call left is no reason of theirs.
TEST_F(Logs, RepeatedErrorsWrittenOnceAMoveWithTheirCounts) {
    forget_repeated_errors();
    errno = ENOTTY;
    const std::string limit = "Warning: limit.\n";
    // The same text at another address must share one count. Limit is then written 1000 + 500 =
    // 1500 times, giving "Repeated 1499 more times". "other" comes 500 times, giving 499. "once"
    // comes once and gets no Repeated line.
    const std::string same_limit = limit;  // the same text at another address
    for (int i = 0; i < 1000; ++i) {
        log_error_once_a_move(limit.c_str(), 0);
        log_error_once_a_move(i % 2 == 0 ? "Warning: other.\n" : same_limit.c_str(), 0);
    }
    log_error_once_a_move("Warning: once.\n", 0);
    log_repeated_errors();
    log_repeated_errors();  // counting started afresh: nothing to add
    log_error_once_a_move(limit.c_str(), 0);
    log_repeated_errors();
    std::string expected;
    for (const char* text : {"Warning: limit.\n", "Warning: other.\n", "Warning: once.\n",
                             "Repeated 1499 more times: Warning: limit.\n",
                             "Repeated 499 more times: Warning: other.\n", "Warning: limit.\n"})
        expected += std::string("-- perror():  -- ") + text + " ";
    EXPECT_EQ(file("err.1"), expected);
}

TEST_F(Logs, OutsideTextIsNeverAFormat) {
    // The text would read memory for %s and write it for %n if used as a format. It must reach the
    // file byte for byte.
    log_flow("%s %n %d%%", 0);
    EXPECT_EQ(file("flow.1"), "%s %n %d%%");
}

TEST_F(Logs, MissingDirectoryLosesTheWriteSilently) {
    // The nested path must not be created. The final is_empty check shows that no file, err.1
    // included, landed in the test directory either.
    const std::string missing = dir + "/no/such/dir";
    char* copy = strdup(missing.c_str());
    log_dir = copy;
    errno = EACCES;
    log_error("lost\n", 1);
    log_stdin("lost", 1);
    log_flow("lost", 1);
    log_stdout("lost", 1);
    log_dir = dir_copy;
    free(copy);
    EXPECT_FALSE(std::filesystem::exists(missing));
    EXPECT_TRUE(std::filesystem::is_empty(dir));
}

TEST_F(Logs, EmptyDirectoryMeansTheCurrentDirectory) {
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    // The array is writable because log_dir is a char pointer. With an empty log_dir, files land
    // in the current directory, so the test enters the temporary directory first and returns
    // before asserting.
    char empty[] = "";
    log_dir = empty;
    log_flow("here\n", 0);
    log_dir = dir_copy;
    ASSERT_EQ(chdir(cwd), 0);
    EXPECT_EQ(file("flow.1"), "here\n");
}

TEST_F(Logs, WritesOfTwoThreadsNeverMix) {
    const int lines = 300;
    // Each thread writes 300 lines of 300 letters and stamps every third. Any interleaving inside
    // a line shows as a line that is neither all 'a' nor all 'b'.
    auto writer = [](const char* text) {
        for (int i = 0; i < lines; ++i) log_flow(text, i % 3 == 0);
    };
    const std::string a = std::string(300, 'a') + "\n";
    const std::string b = std::string(300, 'b') + "\n";
    std::thread t1(writer, a.c_str());
    std::thread t2(writer, b.c_str());
    t1.join();
    t2.join();
    std::istringstream in(file("flow.1"));
    std::string line;
    int count_a = 0, count_b = 0;
    while (std::getline(in, line)) {
        if (line.rfind("===> ", 0) == 0) continue;
        if (line == a.substr(0, 300)) ++count_a;
        else if (line == b.substr(0, 300)) ++count_b;
        else ADD_FAILURE() << "mixed line: " << line.substr(0, 40);
    }
    EXPECT_EQ(count_a, lines);
    EXPECT_EQ(count_b, lines);
}

TEST(OutputLines, TellUserAndTellErrorFormatTheirLines) {
    testing::internal::CaptureStdout();
    send_line("move e2e4\n");
    tell_user("Calloc failed!");
    // The detail is passed as data, so "%s %n" appears literally.
    tell_error("unknown command", "foo %s %n");
    send_line("%d%n\n");
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out,
              "move e2e4\n"
              "telluser Calloc failed!\n"
              "telluser <<*>> Error (unknown command): foo %s %n <<*>>\n"
              "%d%n\n");
}

TEST(OutputLines, OverlongTellUserTextIsCutButKeepsItsLineEnd) {
    const std::string long_text(2000, 'x');
    testing::internal::CaptureStdout();
    tell_user(long_text.c_str());
    tell_error(long_text.c_str(), "detail");
    const std::string out = testing::internal::GetCapturedStdout();
    const size_t first = out.find('\n');
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(first + 1, 511u);  // 512-byte buffer with its terminating zero
    EXPECT_EQ(out.compare(0, 9, "telluser "), 0);
    // tell_error's line is cut to the same 511 bytes, newline kept, so the output is two equal
    // lines.
    EXPECT_EQ(out.size(), 2 * 511u);
    EXPECT_EQ(out.back(), '\n');
}

}  // namespace test_logs
