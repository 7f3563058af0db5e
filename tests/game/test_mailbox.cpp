// The mailbox's posting routine: one entry at a time, published whole to the
// thread that takes it, none lost when posters wait for the slot.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "game/command_executor.h"
#include "game/command_line.h"
#include "game/command_mailbox.h"
#include "game/input_thread.h"
#include "platform/clock.h"
#include "platform/file_options.h"
#include "platform/threads.h"
#include "search/search_control.h"
#include "tests/temp_files.h"

namespace test_mailbox {

namespace {

struct entry {
    int code;
    int n;
};

int fill_entry(void* context) {
    const entry* e = static_cast<const entry*>(context);
    command_code = e->code;
    for (int i = 0; i < 4; ++i) command_args[i] = e->n * (i + 1);
    command_move = static_cast<uint32_t>(e->n);
    return 1;
}

class Mailbox : public ::testing::Test {
protected:
    void SetUp() override { end_command(); }
    void TearDown() override { end_command(); }
};

// The real input thread reading a pipe in place of standard input, its
// stdin.1 in a directory of its own; the test's thread takes the entries as
// the main thread does. At the end the thread reads the end of input and
// posts "quit", which nobody runs here.
class input_from_pipe {
public:
    input_from_pipe() {
        dir_ = make_temp_dir("mailbox");
        if (dir_.empty()) return;
        log_dir = strdup(dir_.c_str());  // freed by reset_command_line_options
        // Standard input may be closed: then the pipe's read end is fd 0 at once.
        saved_stdin_ = fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 3);
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) return;
        if (fds[0] != STDIN_FILENO) {
            dup2(fds[0], STDIN_FILENO);
            close(fds[0]);
        }
        write_fd_ = fds[1];
        // As the engine reads it: what the thread has not read is in the pipe.
        clearerr(stdin);
        setvbuf(stdin, nullptr, _IONBF, 0);
        thread_ = std::thread([this] {
            input_thread();
            ended_.store(1);
        });
    }

    ~input_from_pipe() {
        if (write_fd_ >= 0) {
            close(write_fd_);
            while (ended_.load() == 0) {
                if (command_is_pending() != 0) end_command();
                sleep_ms(1);
            }
            thread_.join();
            end_command();
            input_closed.store(0);
            if (saved_stdin_ >= 0) {
                dup2(saved_stdin_, STDIN_FILENO);
            } else {
                close(STDIN_FILENO);
            }
            clearerr(stdin);
        }
        if (saved_stdin_ >= 0) close(saved_stdin_);
        reset_command_line_options();
        if (!dir_.empty()) std::filesystem::remove_all(dir_);
    }

    input_from_pipe(const input_from_pipe&) = delete;
    input_from_pipe& operator=(const input_from_pipe&) = delete;

    bool ready() const { return write_fd_ >= 0; }

    bool send(const std::string& text) {
        return write(write_fd_, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    }

private:
    std::string dir_;
    int saved_stdin_ = -1;
    int write_fd_ = -1;
    std::thread thread_;
    std::atomic<int> ended_{0};
};

}  // namespace

TEST_F(Mailbox, OneEntryAtATime) {
    entry first{CMD_FORCE, 3};
    EXPECT_EQ(post_command(fill_entry, &first, POST_TRY), 1);
    EXPECT_EQ(command_is_pending(), 1);
    EXPECT_EQ(command_run, 0);

    // The slot is taken: a try gives up and leaves the entry alone.
    entry second{CMD_NEW, 5};
    EXPECT_EQ(post_command(fill_entry, &second, POST_TRY), -1);
    EXPECT_EQ(command_code, CMD_FORCE);
    EXPECT_EQ(command_args[3], 12);

    // An entry the executor has not run is not kept, and no "go".
    EXPECT_EQ(kept_command_pending(), 0);
    command_run = 1;
    EXPECT_EQ(kept_command_pending(), 1);
    EXPECT_EQ(take_go_command(), 0);
    end_command();
    EXPECT_EQ(kept_command_pending(), 0);

    // A line dealt with by the filler posts nothing.
    EXPECT_EQ(post_command([](void*) { return 0; }, nullptr, POST_TRY), 0);
    EXPECT_EQ(command_is_pending(), 0);
    EXPECT_EQ(post_command(fill_entry, &second, POST_TRY), 1);
    EXPECT_EQ(command_code, CMD_NEW);
}

TEST_F(Mailbox, WaitingPostersLoseNoEntry) {
    // Two posters (the input thread and a script, say) against one taker.
    constexpr int per_poster = 4;
    std::atomic<int> posted{0};
    auto poster = [&posted](int code) {
        for (int n = 1; n <= per_poster; ++n) {
            entry e{code, n};
            if (post_command(fill_entry, &e, POST_WAIT) == 1) posted.fetch_add(1);
        }
    };
    std::thread a(poster, CMD_FORCE);
    std::thread b(poster, CMD_UNDO);

    std::vector<int> last(64, 0);
    int taken = 0;
    while (taken < 2 * per_poster) {
        if (command_is_pending() == 0) {
            sleep_ms(1);
            continue;
        }
        // The fields are those of one entry, in each poster's order.
        const int n = static_cast<int>(command_move);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(command_args[i], n * (i + 1));
        if (command_code != CMD_FORCE && command_code != CMD_UNDO) ADD_FAILURE() << command_code;
        int& prev = last[command_code & 63];
        EXPECT_EQ(n, prev + 1);
        prev = n;
        ++taken;
        end_command();
    }
    a.join();
    b.join();
    EXPECT_EQ(posted.load(), 2 * per_poster);
    EXPECT_EQ(last[CMD_FORCE], per_poster);
    EXPECT_EQ(last[CMD_UNDO], per_poster);
}

// The waits end when the slot changes, not at their limit: a poster waiting
// on a taken slot is woken as the main thread frees it, and the idle main
// thread as an entry is posted. The limits here are a minute; a wait that
// ran to its limit would fail the test long before.
TEST_F(Mailbox, WaitsEndWhenTheSlotChanges) {
    entry first{CMD_FORCE, 1};
    ASSERT_EQ(post_command(fill_entry, &first, POST_TRY), 1);
    std::atomic<int> freed_seen{0};
    std::thread poster([&freed_seen] {
        wait_slot_free(60000);
        freed_seen.store(command_is_pending() == 0 ? 1 : 2);
    });
    sleep_ms(20);
    const int64_t start = time_ms();
    end_command();
    poster.join();
    EXPECT_EQ(freed_seen.load(), 1);
    EXPECT_LT(time_ms() - start, 30000);

    std::thread taker([] { wait_for_entry(60000); });
    sleep_ms(20);
    entry second{CMD_UNDO, 2};
    const int64_t posted_at = time_ms();
    ASSERT_EQ(post_command(fill_entry, &second, POST_TRY), 1);
    taker.join();
    EXPECT_LT(time_ms() - posted_at, 30000);
    EXPECT_EQ(command_is_pending(), 1);
}

// A look that has run a line with nothing behind it ends at once: as the
// input thread hands the line over, nothing is on its way any more, and the
// look does not wait out its bound for a line that is not coming; on a fast
// clock each "time" and "otim" would cost the search that much. The thread
// may hand over a moment after the look ran the line, and on a loaded
// machine a look may now and then wait out its bound for a thread that did
// not get a core that long; the fault makes every look wait.
TEST_F(Mailbox, ALookWithNothingBehindItsLineEndsAtOnce) {
    // The longest look (command_executor.cpp).
    constexpr int LOOK_BOUND_MS = 100;
    constexpr int LOOKS = 20;
    // A post and a hand-over are a few steps of the input thread: it gets
    // this long for each post, and for all the hand-overs together.
    constexpr int THREAD_LIMIT_MS = 5000;
    input_from_pipe input;
    ASSERT_TRUE(input.ready());
    const int64_t hand_over_deadline = time_ms() + THREAD_LIMIT_MS;
    int waited_out = 0, still_on_its_way = 0;
    for (int i = 0; i < LOOKS; ++i) {
        ASSERT_TRUE(input.send("otim " + std::to_string(i) + "\n"));
        const int64_t post_deadline = time_ms() + THREAD_LIMIT_MS;
        while (!fresh_entry_pending() && time_ms() < post_deadline) wait_for_entry(LOOK_BOUND_MS);
        ASSERT_TRUE(fresh_entry_pending()) << i;
        ASSERT_EQ(command_args[0], i);
        const auto start = std::chrono::steady_clock::now();
        check_input();
        if (std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(LOOK_BOUND_MS / 2)) ++waited_out;
        EXPECT_EQ(command_is_pending(), 0) << i;
        // Before the next line: the look above must not be able to take it.
        while (line_on_its_way() && time_ms() < hand_over_deadline) sleep_ms(1);
        if (line_on_its_way()) ++still_on_its_way;
    }
    EXPECT_EQ(still_on_its_way, 0) << "lines handed over, yet one on its way";
    EXPECT_LT(waited_out, LOOKS / 2) << "looks of one line that waited out half their bound";
}

}  // namespace test_mailbox
