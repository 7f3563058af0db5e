#include "game/command_mailbox.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/console.h"

char command_text[COMMAND_TEXT_SIZE];
std::atomic<int> command_pending{0};
int command_code = 0;
int command_args[4] = {0, 0, 0, 0};
uint32_t command_move = 0;
int command_run = 0;
std::atomic<int64_t> last_input_ms{0};

namespace {

std::mutex mailbox_mutex;

// The waits on the slot. wake_mutex is a leaf lock: taken only to wait (with
// no other lock held) or, after the slot changed, to wake the waiters; so the
// main thread may take it with the root lists locked.
std::mutex wake_mutex;
std::condition_variable slot_changed;

constexpr int SLOT_WAIT_MS = 150;

std::atomic<int> input_open{0};
std::atomic<int> line_begun{0};

// Taking the lock between the change and the wake-up means a waiter that saw
// the old state is already waiting when it is woken.
void wake_waiters() {
    { std::lock_guard<std::mutex> hold(wake_mutex); }
    slot_changed.notify_all();
}

}  // namespace

int post_command(command_filler fill, void* context, post_mode mode) {
    std::unique_lock<std::mutex> hold(mailbox_mutex);
    while (command_is_pending() != 0) {
        if (mode == POST_TRY) return -1;
        hold.unlock();
        wait_slot_free(SLOT_WAIT_MS);
        hold.lock();
    }
    command_run = 0;
    const int post = fill(context);
    if (post != 0) {
        command_pending.store(1, std::memory_order_release);
        wake_waiters();
    }
    return post;
}

void wait_slot_free(int ms) {
    std::unique_lock<std::mutex> hold(wake_mutex);
    slot_changed.wait_for(hold, std::chrono::milliseconds(ms), [] { return command_is_pending() == 0; });
}

void end_command() {
    command_pending.store(0, std::memory_order_release);
    wake_waiters();
}

bool fresh_entry_pending() {
    // command_run is read only once the entry is seen posted: its poster
    // wrote it before, and nobody writes it again until the slot is freed.
    return command_is_pending() != 0 && command_run == 0;
}

void wait_for_entry(int ms) {
    std::unique_lock<std::mutex> hold(wake_mutex);
    slot_changed.wait_for(hold, std::chrono::milliseconds(ms), fresh_entry_pending);
}

void input_opens() {
    input_open.store(1);
}

void input_closes() {
    input_open.store(0);
    line_begun.store(0);
    wake_waiters();
}

void line_begins() {
    line_begun.store(1);
    wake_waiters();
}

void line_handed_over() {
    line_begun.store(0);
    wake_waiters();
}

bool line_on_its_way() {
    return input_open.load() != 0 && (line_begun.load() != 0 || stdin_available());
}

void wait_for_next_line(int ms) {
    std::unique_lock<std::mutex> hold(wake_mutex);
    slot_changed.wait_for(hold, std::chrono::milliseconds(ms),
                          [] { return fresh_entry_pending() || !line_on_its_way(); });
}

int kept_command_pending() {
    return command_is_pending() != 0 && command_run != 0 ? 1 : 0;
}

int take_go_command() {
    if (kept_command_pending() == 0 || command_code != CMD_GO) return 0;
    end_command();
    return 1;
}
