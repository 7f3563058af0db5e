#include "game/command_mailbox.h"

#include <mutex>

#include "platform/threads.h"

char command_text[COMMAND_TEXT_SIZE];
std::atomic<int> command_pending{0};
int command_code = 0;
int command_args[4] = {0, 0, 0, 0};
uint32_t command_move = 0;
int command_run = 0;
std::atomic<int64_t> last_input_ms{0};

namespace {

std::mutex mailbox_mutex;

constexpr int SLOT_WAIT_MS = 150;

}  // namespace

int post_command(command_filler fill, void* context, post_mode mode) {
    std::unique_lock<std::mutex> hold(mailbox_mutex);
    while (command_is_pending() != 0) {
        if (mode == POST_TRY) return -1;
        hold.unlock();
        sleep_ms(SLOT_WAIT_MS);
        hold.lock();
    }
    command_run = 0;
    const int post = fill(context);
    if (post != 0) command_pending.store(1, std::memory_order_release);
    return post;
}

void end_command() {
    command_pending.store(0, std::memory_order_release);
}

int kept_command_pending() {
    return command_is_pending() != 0 && command_run != 0 ? 1 : 0;
}

int take_go_command() {
    if (kept_command_pending() == 0 || command_code != CMD_GO) return 0;
    end_command();
    return 1;
}
