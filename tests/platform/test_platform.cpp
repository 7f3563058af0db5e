/*
 * Tests the platform layer one behaviour at a time: the seeded random generator, path joining,
 * appending to files, reading lines, clocks and local time, starting a thread and environment
 * variables. Each test is independent. The file test works in its own temporary directory and
 * removes it at the end. The thread test shares an atomic flag with the function it starts.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/env.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/random.h"
#include "platform/threads.h"
#include "tests/temp_files.h"

namespace test_platform {

TEST(Platform, RandomGeneratorMatchesTheClassicSequence) {
    // Seed 1 pins five exact values, so any change in the generator's arithmetic fails here; the
    // loop below then checks the range over 100000 draws from another seed.
    rt_srand(1);
    EXPECT_EQ(rt_rand(), 41);
    EXPECT_EQ(rt_rand(), 18467);
    EXPECT_EQ(rt_rand(), 6334);
    EXPECT_EQ(rt_rand(), 26500);
    EXPECT_EQ(rt_rand(), 19169);
    // Reseeding restarts the sequence; every value stays in 0..32767.
    rt_srand(1);
    EXPECT_EQ(rt_rand(), 41);
    rt_srand(0xdeadbeefu);
    for (int i = 0; i < 100000; ++i) {
        const int r = rt_rand();
        ASSERT_GE(r, 0);
        ASSERT_LE(r, 32767);
    }
}

TEST(Platform, JoinPathUsesSlashAndKeepsAnEmptyDirectoryLocal) {
    char out[64];
    EXPECT_TRUE(join_path(out, sizeof out, "logs", "err.1"));
    EXPECT_STREQ(out, "logs/err.1");
    EXPECT_TRUE(join_path(out, sizeof out, "", "err.1"));
    EXPECT_STREQ(out, "err.1");  // never "/err.1"
    EXPECT_TRUE(join_path(out, sizeof out, ".", "flow.1"));
    EXPECT_STREQ(out, "./flow.1");
    const std::string long_dir(100, 'd');
    // The output buffer is 64 bytes, so a 100-character directory cannot fit; the failed join must
    // leave an empty string, not a cut-off path.
    EXPECT_FALSE(join_path(out, sizeof out, long_dir.c_str(), "err.1"));
    EXPECT_STREQ(out, "");
}

TEST(Platform, AppendToFileAppendsAllPiecesAndWritesOnlyRegularFiles) {
    const std::string dir = make_temp_dir("platform");
    ASSERT_FALSE(dir.empty());
    const std::string path = dir + "/f.txt";
    const char* pieces[3] = {"ab", "", "cd\n"};
    const size_t lengths[3] = {2, 0, 3};
    // Three pieces write "ab", nothing and "cd\n", and the second call with a count of 1 writes
    // only "ab", giving "abcd\nab"; a zero-length piece must be accepted.
    EXPECT_TRUE(append_to_file(path.c_str(), pieces, lengths, 3));
    EXPECT_TRUE(append_to_file(path.c_str(), pieces, lengths, 1));
    EXPECT_EQ(read_file(path), "abcd\nab");
    EXPECT_FALSE(append_to_file((dir + "/missing/f.txt").c_str(), pieces, lengths, 3));

    // Only a regular file is written: a named pipe, here with a reader so
    // that it opens at all, gets nothing.
    const std::string fifo = dir + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Opening the read end with O_NONBLOCK returns without waiting for a writer, and with a reader
    // present a writer's open does not block either.
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_FALSE(append_to_file(fifo.c_str(), pieces, lengths, 3));
    char got[8];
    // A read of 0 means no bytes ever reached the pipe.
    EXPECT_EQ(read(reader, got, sizeof got), 0) << "no writer ever came";
    close(reader);
    std::filesystem::remove_all(dir);
}

TEST(Platform, ReadLineDropsTheCarriageReturnOfCrlf) {
    FILE* f = tmpfile();
    ASSERT_NE(f, nullptr);
    // The text mixes a CRLF line, an LF line, an empty CRLF line and a final "last\r" with no line
    // end.
    fputs("xboard\r\nnew\n\r\nlast\r", f);
    rewind(f);
    char buf[100];
    ASSERT_NE(read_line_from(f, buf, sizeof buf), nullptr);
    EXPECT_STREQ(buf, "xboard\n");
    ASSERT_NE(read_line_from(f, buf, sizeof buf), nullptr);
    EXPECT_STREQ(buf, "new\n");
    ASSERT_NE(read_line_from(f, buf, sizeof buf), nullptr);
    EXPECT_STREQ(buf, "\n");
    ASSERT_NE(read_line_from(f, buf, sizeof buf), nullptr);
    EXPECT_STREQ(buf, "last\r");  // no line end: left as read
    EXPECT_EQ(read_line_from(f, buf, sizeof buf), nullptr);
    fclose(f);
}

TEST(Platform, ClocksAdvanceAndTimeOfDayIsInRange) {
    const int64_t t0 = time_ms();
    const uint64_t c0 = cpu_ticks();
    sleep_ms(20);
    // The test allows 19 rather than 20 ms, to tolerate millisecond rounding in the clock.
    EXPECT_GE(time_ms() - t0, 19);
    EXPECT_GT(cpu_ticks(), c0);
    const wall_time w = local_time_now();
    EXPECT_GE(w.hour, 0);
    EXPECT_LE(w.hour, 23);
    EXPECT_GE(w.minute, 0);
    EXPECT_LE(w.minute, 59);
    EXPECT_GE(w.second, 0);
    // The limit is 60 rather than 59, so a leap second passes.
    EXPECT_LE(w.second, 60);
    EXPECT_LE(w.millisecond, 999u);
    EXPECT_GT(seconds_now(), 1000000000u);
}

namespace {
std::atomic<int> thread_ran{0};
void mark_thread_ran() { thread_ran.store(1); }
}  // namespace

TEST(Platform, StartThreadRunsTheFunction) {
    thread_ran.store(0);
    ASSERT_TRUE(start_thread(mark_thread_ran));
    // The test polls for up to about 5 seconds (500 × 10 ms) before giving up; the flag is atomic,
    // so the worker's store is seen here.
    for (int i = 0; i < 500 && thread_ran.load() == 0; ++i) sleep_ms(10);
    EXPECT_EQ(thread_ran.load(), 1);
}

TEST(Platform, EnvironmentVariableExistsEvenWhenEmpty) {
    const char* name = "VARNOTH_PLATFORM_TEST_VAR";
    unsetenv(name);
    EXPECT_FALSE(env_exists(name));
    EXPECT_EQ(env_value(name), nullptr);
    // A variable set to the empty string must count as existing, and its value must be "" rather
    // than nullptr.
    setenv(name, "", 1);
    EXPECT_TRUE(env_exists(name));
    EXPECT_STREQ(env_value(name), "");
    unsetenv(name);
}

}  // namespace test_platform
