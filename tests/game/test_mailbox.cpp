// The mailbox's posting routine: one entry at a time, published whole to the
// thread that takes it, none lost when posters wait for the slot.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "game/command_mailbox.h"
#include "platform/clock.h"
#include "platform/threads.h"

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

}  // namespace test_mailbox
