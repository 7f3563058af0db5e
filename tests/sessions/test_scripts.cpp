// The self-test scripts: their tables, one tick of a script with the clock
// fixed, the challenge text, and the scripts started in the real program.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "board/zobrist.h"
#include "game/command_mailbox.h"
#include "game/self_test_scripts.h"
#include "platform/clock.h"
#include "platform/random.h"
#include "platform/threads.h"
#include "tests/sessions/session.h"

namespace test_scripts {

namespace {

int64_t fixed_ms = 0;
int64_t fixed_clock() {
    return fixed_ms;
}

template <size_t N>
uint64_t total_delay(const std::array<script_entry, N>& script) {
    uint64_t sum = 0;
    for (const auto& e : script) sum += e.delay_ms;
    return sum;
}

// Only the last entry ends the script.
template <size_t N>
void expect_one_end(const std::array<script_entry, N>& script) {
    for (size_t i = 0; i + 1 < N; ++i) EXPECT_NE(script[i].delay_ms, 0u) << i;
    EXPECT_EQ(script[N - 1].delay_ms, 0u);
}

// The test thread plays the script thread (script_step) and the main thread
// (end_command); the mailbox holds the text of the last line read.
class Scripts : public ::testing::Test {
protected:
    void SetUp() override {
        end_command();
        command_code = -1;
        std::memset(command_args, 0, sizeof command_args);
        std::memset(command_text, 0, sizeof command_text);
        std::strcpy(command_text, "autotune\n");
        fixed_ms = 0;
        script_clock_ms = fixed_clock;
        last_input_ms.store(0);
        script_cursor.store(nullptr);
    }
    void TearDown() override {
        end_command();
        script_cursor.store(nullptr);
        script_clock_ms = time_ms;
        last_input_ms.store(0);
    }

    // One tick at the time; its answer.
    int tick(int64_t at) {
        fixed_ms = at;
        return script_step();
    }
};

}  // namespace

TEST_F(Scripts, AutotuneTable) {
    EXPECT_EQ(autotune_script.size(), 20u);
    EXPECT_EQ(total_delay(autotune_script), 4855000u);
    expect_one_end(autotune_script);
    // Ten minutes of thought after each load, and after the new game's "go".
    std::vector<int> loads;
    for (size_t i = 0; i + 1 < autotune_script.size(); ++i) {
        const script_entry& e = autotune_script[i];
        if (e.command_code == CMD_LOAD) loads.push_back(e.args[0]);
        const bool thinks = e.command_code == CMD_LOAD || e.command_code == CMD_GO;
        if (thinks) {
            EXPECT_EQ(autotune_script[i + 1].delay_ms, 600000u) << i;
            EXPECT_EQ(autotune_script[i + 1].command_code, CMD_FORCE) << i;
        }
    }
    EXPECT_EQ(loads, (std::vector<int>{13, 31, 42, 50, 62, 2, 2}));
    EXPECT_EQ(autotune_script[0].command_code, CMD_FORCE);
    EXPECT_EQ(autotune_script[12].args[0], 62);
    EXPECT_EQ(autotune_script[15].command_code, CMD_NEW);
    EXPECT_EQ(autotune_script[16].command_code, CMD_GO);
    EXPECT_EQ(autotune_script[18].command_code, CMD_QUIT);
}

TEST_F(Scripts, Lapuce2Table) {
    const auto& s = lapuce2_script;
    EXPECT_EQ(s.size(), 74u);
    EXPECT_EQ(total_delay(s), 35285000u);
    expect_one_end(s);
    EXPECT_EQ(s[0].delay_ms, 5000u);
    EXPECT_EQ(s[0].command_code, CMD_FORCE);
    EXPECT_EQ(s[1].delay_ms, 2500u);
    EXPECT_EQ(s[1].command_code, CMD_ST);
    EXPECT_EQ(s[1].args[0], 1000000);
    EXPECT_EQ(s[2].delay_ms, 2500u);

    // Each position loaded, thought on for its time, stopped; the next one
    // loaded 5 s later.
    uint64_t think_ms = 0;
    size_t i = 2;
    std::vector<uint64_t> think_of(66, 0);
    for (int p = 31; p <= 65; ++p) {
        SCOPED_TRACE(p);
        ASSERT_EQ(s[i].command_code, CMD_LOAD);
        EXPECT_EQ(s[i].args[0], p);
        EXPECT_EQ(s[i].delay_ms, p > 31 ? 5000u : 2500u);
        ASSERT_EQ(s[i + 1].command_code, CMD_FORCE);
        think_of[p] = s[i + 1].delay_ms;
        think_ms += think_of[p];
        i += 2;
    }
    EXPECT_EQ(think_ms, 35100u * 1000);
    EXPECT_EQ(s[i].command_code, CMD_QUIT);
    EXPECT_EQ(s[i].delay_ms, 5000u);
    EXPECT_EQ(i + 2, s.size());
    // Each position's time, in seconds, by runs of positions.
    const struct {
        int first, last;
        uint64_t seconds;
    } runs[] = {
        {31, 34, 900}, {35, 35, 1500}, {36, 36, 900}, {37, 38, 1500}, {39, 39, 900},  {40, 40, 1500},
        {41, 42, 900}, {43, 44, 1500}, {45, 45, 300}, {46, 47, 150},  {48, 52, 900},  {53, 53, 1500},
        {54, 54, 900}, {55, 56, 1500}, {57, 57, 900}, {58, 58, 300},  {59, 59, 600},  {60, 63, 900},
        {64, 65, 1500},
    };
    int next = 31;
    for (const auto& r : runs) {
        ASSERT_EQ(r.first, next);
        for (int p = r.first; p <= r.last; ++p) EXPECT_EQ(think_of[p], r.seconds * 1000) << "position " << p;
        next = r.last + 1;
    }
    EXPECT_EQ(next, 66);
}

TEST_F(Scripts, StepPostsEachEntryWhenDue) {
    EXPECT_EQ(tick(100000), 0);  // no script
    EXPECT_EQ(command_is_pending(), 0);

    script_cursor.store(autotune_script.data());
    // Not yet due: nothing changes.
    EXPECT_EQ(tick(4999), 0);
    EXPECT_EQ(command_is_pending(), 0);
    EXPECT_EQ(script_cursor.load(), autotune_script.data());
    EXPECT_EQ(last_input_ms.load(), 0);

    // Due: the entry is posted, the delay restarts, the text is left alone.
    EXPECT_EQ(tick(5000), 1);
    EXPECT_EQ(command_is_pending(), 1);
    EXPECT_EQ(command_code, CMD_FORCE);
    EXPECT_EQ(script_cursor.load(), &autotune_script[1]);
    EXPECT_EQ(last_input_ms.load(), 5000);
    EXPECT_STREQ(command_text, "autotune\n");
    EXPECT_EQ(command_run, 0);

    // The next entry falls due with the slot taken: nothing is posted, the
    // pending entry stays as it was, and the entry is posted at the first
    // tick after the slot is free.
    command_run = 1;
    EXPECT_EQ(tick(10000), 0);
    EXPECT_EQ(tick(11000), 0);
    EXPECT_EQ(command_code, CMD_FORCE);
    EXPECT_EQ(command_run, 1);
    EXPECT_EQ(script_cursor.load(), &autotune_script[1]);
    EXPECT_EQ(last_input_ms.load(), 5000);
    end_command();
    EXPECT_EQ(tick(12000), 1);
    EXPECT_EQ(command_code, CMD_LOAD);
    EXPECT_EQ(command_args[0], 13);
    EXPECT_EQ(last_input_ms.load(), 12000);
    end_command();

    // The input thread coming round to read a line holds the script back.
    last_input_ms.store(20000);
    EXPECT_EQ(tick(619999), 0);
    EXPECT_EQ(tick(620000), 1);
    EXPECT_EQ(command_code, CMD_FORCE);
    end_command();
}

// A script and the input thread posting at once: every entry of each
// arrives whole and in order.
TEST_F(Scripts, ScriptAndInputShareTheSlot) {
    // Each reading of this clock is a thousand seconds on: every entry is due.
    static std::atomic<int64_t> racing_ms{0};
    script_clock_ms = [] { return racing_ms.fetch_add(1000000); };
    script_cursor.store(autotune_script.data());
    constexpr int lines = 6;
    std::thread script([] {
        while (script_cursor.load() != nullptr) {
            script_step();
            sleep_ms(1);
        }
    });
    std::thread input([] {
        for (int n = 1; n <= lines; ++n) {
            post_command(
                [](void* c) {
                    command_code = CMD_HINT;
                    command_args[0] = *static_cast<int*>(c);
                    return 1;
                },
                &n, POST_WAIT);
        }
    });
    std::vector<int> scripted;
    int last_line = 0;
    while (scripted.size() < AUTOTUNE_ENTRIES - 1 || last_line < lines) {
        if (command_is_pending() == 0) {
            sleep_ms(1);
            continue;
        }
        if (command_code == CMD_HINT) {
            EXPECT_EQ(command_args[0], last_line + 1);
            last_line = command_args[0];
        } else {
            scripted.push_back(command_code);
        }
        end_command();
    }
    script.join();
    input.join();
    std::vector<int> expected;
    for (size_t i = 0; i + 1 < AUTOTUNE_ENTRIES; ++i) expected.push_back(autotune_script[i].command_code);
    EXPECT_EQ(scripted, expected);
}

TEST_F(Scripts, TheEntryBeforeTheEndEndsTheScript) {
    script_cursor.store(&autotune_script[18]);
    EXPECT_EQ(tick(5000), 1);
    EXPECT_EQ(command_code, CMD_QUIT);
    EXPECT_EQ(script_cursor.load(), nullptr);
    end_command();
    EXPECT_EQ(tick(1000000), 0);
    EXPECT_EQ(command_is_pending(), 0);

    script_cursor.store(&lapuce2_script[LAPUCE2_ENTRIES - 2]);
    EXPECT_EQ(tick(1010000), 1);
    EXPECT_EQ(command_code, CMD_QUIT);
    EXPECT_EQ(script_cursor.load(), nullptr);
}

TEST_F(Scripts, IcsChallengeText) {
    // The run-time generator from seed 1 draws 41 and 18467 (opponents 8 and
    // 9); the key generator from its seed draws seed[54] + seed[23] (low bits
    // 3: 25 minutes), then seed[53] + seed[22] (low bits 0: 8 minutes).
    rt_srand(1);
    seed_random();
    char text[64];
    format_ics_challenge(text, sizeof text);
    EXPECT_STREQ(text, "tellics match LambChop 25 10 r");
    format_ics_challenge(text, sizeof text);
    EXPECT_STREQ(text, "tellics match Francesca 8 10 r");
    // A short buffer gets a cut, terminated text.
    char shorter[8];
    format_ics_challenge(shorter, sizeof shorter);
    EXPECT_STREQ(shorter, "tellics");
    rt_srand(1);
}

namespace {

int xboard_entries(const engine_session& s) {
    const std::string log = s.log("stdout.1");
    int n = 0;
    for (size_t at = log.find("Xboard : "); at != std::string::npos; at = log.find("Xboard : ", at + 1)) ++n;
    return n;
}

// Waits until stdout.1 holds `count` executed entries; false when the wait
// limit passes first.
bool wait_for_entries(const engine_session& s, int count) {
    const int64_t deadline = time_ms() + SESSION_LINE_MS;
    while (xboard_entries(s) < count) {
        if (time_ms() > deadline) return false;
        sleep_ms(100);
    }
    return true;
}

}  // namespace

TEST(Session, AutotuneScriptStartsOnce) {
    engine_session s(VARNOTH_BIN);
    ASSERT_TRUE(s.started());
    s.send("e2e4");
    EXPECT_TRUE(s.expect_exact("telluser <<*>> Error (unknown command): e2e4 <<*>>"));
    s.send("autotune");
    EXPECT_TRUE(s.expect_exact("Auto Tune Mode Set"));
    s.send("autotune");
    // The delay counts from the last line read: the probe's.
    const int64_t last_line = time_ms();
    EXPECT_TRUE(s.expect_quiet());

    // The scripted "force" is logged with the text of the last line read.
    ASSERT_TRUE(wait_for_entries(s, 4));
    EXPECT_GE(time_ms() - last_line, 5000);
    EXPECT_EQ(s.log("stdout.1", "@"),
              "@Xboard : autotune\n@Xboard : autotune\n@Xboard : hint\n@Xboard : hint\n\n");
    // Force mode: a move is played without a reply.
    EXPECT_TRUE(s.expect_played("e2e4"));

    // 5 s after the last line read the script loads stored position 13 and
    // the engine thinks on it; "quit" ends it at once.
    EXPECT_EQ(s.log("flow.1").find("Marker_"), std::string::npos);
    const int entries = xboard_entries(s);
    const int64_t probe = time_ms();
    ASSERT_TRUE(wait_for_entries(s, entries + 1));
    EXPECT_GE(time_ms() - probe, 4000);
    EXPECT_TRUE(s.expect_in_log("flow.1", "Marker_0\n"));
    // A search reads the input at its clock poll, which the speed index
    // paces: a second or more on a fast machine.
    s.send("quit");
    EXPECT_EQ(s.wait_exit(SEARCH_POLL_MS), 0);
    EXPECT_EQ(s.error_output(), "");
}

TEST(Session, Lapuce2ScriptSetsTheMoveTime) {
    engine_session s(VARNOTH_BIN);
    ASSERT_TRUE(s.started());
    const int64_t start = time_ms();
    s.send("lapuce2");
    EXPECT_TRUE(s.expect_exact("Lapuce2 Test Mode Set"));
    EXPECT_TRUE(s.expect_exact("Current set - 600s/move"));
    EXPECT_TRUE(s.expect_exact("New set - 1000000s/move"));
    EXPECT_GE(time_ms() - start, 7500);
    // One script at a time.
    s.send("lapuce2");
    s.send("autotune");
    EXPECT_TRUE(s.expect_quiet());
    s.send("quit");
    EXPECT_EQ(s.wait_exit(2000), 0);
    EXPECT_EQ(s.error_output(), "");
}

}  // namespace test_scripts
