#include "game/self_test_scripts.h"

#include <cstdio>

#include "board/zobrist.h"
#include "game/command_mailbox.h"
#include "platform/clock.h"
#include "platform/log_files.h"
#include "platform/output.h"
#include "platform/random.h"
#include "platform/threads.h"

// Ten minutes on each of five test positions, then on a new game.
const std::array<script_entry, AUTOTUNE_ENTRIES> autotune_script = {{
    {5000, CMD_FORCE, {0, 0, 0, 0}},
    {5000, CMD_LOAD, {13, 0, 0, 0}},
    {600000, CMD_FORCE, {0, 0, 0, 0}},
    {5000, CMD_LOAD, {31, 0, 0, 0}},
    {600000, CMD_FORCE, {0, 0, 0, 0}},
    {5000, CMD_LOAD, {42, 0, 0, 0}},
    {600000, CMD_FORCE, {0, 0, 0, 0}},
    {5000, CMD_LOAD, {50, 0, 0, 0}},
    {600000, CMD_FORCE, {0, 0, 0, 0}},
    {5000, CMD_LOAD, {62, 0, 0, 0}},
    {600000, CMD_FORCE, {0, 0, 0, 0}},
    {5000, CMD_LOAD, {2, 0, 0, 0}},
    {600000, CMD_FORCE, {62, 0, 0, 0}},  // "force" reads no value
    {5000, CMD_LOAD, {2, 0, 0, 0}},
    {600000, CMD_FORCE, {0, 0, 0, 0}},
    {5000, CMD_NEW, {0, 0, 0, 0}},
    {5000, CMD_GO, {0, 0, 0, 0}},
    {600000, CMD_FORCE, {0, 0, 0, 0}},
    {5000, CMD_QUIT, {0, 0, 0, 0}},
    {0, 0, {0, 0, 0, 0}},
}};

namespace {

constexpr int LAPUCE2_FIRST = 31;
constexpr int LAPUCE2_LAST = 65;

// Seconds of thought on each stored position from 31 to 65.
constexpr int32_t lapuce2_think_s[LAPUCE2_LAST - LAPUCE2_FIRST + 1] = {
    900, 900, 900, 900, 1500, 900, 1500, 1500, 900, 1500,   // 31-40
    900, 900, 1500, 1500, 300, 150, 150, 900, 900, 900,     // 41-50
    900, 900, 1500, 900, 1500, 1500, 900, 300, 600, 900,    // 51-60
    900, 900, 900, 1500, 1500,                              // 61-65
};

// Force mode and a move time long enough never to end a think early; then
// each position in turn, stopped by "force" when its time is up.
constexpr std::array<script_entry, LAPUCE2_ENTRIES> build_lapuce2() {
    std::array<script_entry, LAPUCE2_ENTRIES> s{};
    size_t n = 0;
    s[n++] = {5000, CMD_FORCE, {0, 0, 0, 0}};
    s[n++] = {2500, CMD_ST, {1000000, 0, 0, 0}};
    s[n++] = {2500, CMD_LOAD, {LAPUCE2_FIRST, 0, 0, 0}};
    for (int p = LAPUCE2_FIRST; p <= LAPUCE2_LAST; ++p) {
        s[n++] = {static_cast<uint64_t>(lapuce2_think_s[p - LAPUCE2_FIRST]) * 1000, CMD_FORCE, {0, 0, 0, 0}};
        if (p < LAPUCE2_LAST) s[n++] = {5000, CMD_LOAD, {p + 1, 0, 0, 0}};
    }
    s[n++] = {5000, CMD_QUIT, {0, 0, 0, 0}};
    s[n++] = {0, 0, {0, 0, 0, 0}};
    return s;
}

constexpr int SCRIPT_TICK_MS = 1000;

// script_thread_id while the thread is being started: never a thread's id.
constexpr uint64_t SCRIPT_STARTING = ~uint64_t{0};

struct due_entry {
    const script_entry* entry;
    int64_t now;
};

// Called under the mailbox lock with the slot free.
int fill_script_entry(void* context) {
    const due_entry* due = static_cast<const due_entry*>(context);
    const script_entry* e = due->entry;
    command_code = e->command_code;
    for (int i = 0; i < 4; ++i) command_args[i] = e->args[i];
    const script_entry* next = e + 1;
    script_cursor.store(next->delay_ms != 0 ? next : nullptr);
    last_input_ms.store(due->now);
    return 1;
}

}  // namespace

const std::array<script_entry, LAPUCE2_ENTRIES> lapuce2_script = build_lapuce2();

std::atomic<const script_entry*> script_cursor{nullptr};
std::atomic<uint64_t> script_thread_id{0};
int64_t (*script_clock_ms)() = time_ms;

int script_step() {
    // Only this thread moves the cursor while the script runs.
    const script_entry* e = script_cursor.load();
    if (e == nullptr) return 0;
    const int64_t now = script_clock_ms();
    if (now < last_input_ms.load() + static_cast<int64_t>(e->delay_ms)) return 0;
    due_entry due{e, now};
    return post_command(fill_script_entry, &due, POST_TRY) == 1 ? 1 : 0;
}

void script_thread() {
    while (script_cursor.load() != nullptr) {
        sleep_ms(SCRIPT_TICK_MS);
        script_step();
    }
    script_thread_id.store(0);
}

void start_script(int code) {
    if (script_thread_id.load() != 0) return;
    const bool autotune = code == CMD_AUTOTUNE;
    script_cursor.store(autotune ? autotune_script.data() : lapuce2_script.data());
    script_thread_id.store(SCRIPT_STARTING);
    uint64_t id = 0;
    if (!start_thread(script_thread, &id)) {
        script_cursor.store(nullptr);
        script_thread_id.store(0);
        log_error("start_script(): no script thread\n", 1);
        return;
    }
    // A thread that has already finished its script has cleared the claim;
    // its id must not be stored then.
    uint64_t claim = SCRIPT_STARTING;
    script_thread_id.compare_exchange_strong(claim, id);
    send_line(autotune ? "Auto Tune Mode Set\n" : "Lapuce2 Test Mode Set\n");
}

void format_ics_challenge(char* buf, size_t size) {
    static const char* const opponents[11] = {
        "Crafty", "GNUChess", "Phalanx", "Amy", "Yace", "Comet",
        "Gromit", "Pepito", "LambChop", "Francesca", "Ruffian",
    };
    static const int minutes[4] = {8, 15, 20, 25};
    const char* name = opponents[rt_rand() % 11];
    const int m = minutes[next_random() & 3];
    snprintf(buf, size, "tellics match %s %d 10 r", name, m);
}
