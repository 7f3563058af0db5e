#include "game/startup_placeholders.h"

#include <atomic>
#include <cstring>

#include "book/book_files.h"
#include "game/log_files.h"
#include "platform/console.h"
#include "platform/threads.h"

namespace {

std::atomic<int> input_finished{0};

void input_thread_placeholder() {
    char line[100];
    for (;;) {
        if (read_line(line, 98) == nullptr) break;
        const size_t n = strlen(line);
        if (n > 0) line[n - 1] = '\0';  // the line end
        log_stdin(line, 1);
        log_stdin("\n", 0);
        if (strcmp(line, "quit") == 0) break;
    }
    input_finished.store(1);
}

}  // namespace

int egtb_init_placeholder() {
    return 0;
}

void start_input_thread_placeholder() {
    set_std_streams_unbuffered();
    if (!start_thread(input_thread_placeholder)) input_finished.store(1);
}

void check_input_placeholder() {
    if (input_finished.load() != 0) {
        close_opening();
        end_process(0);
    }
}

int go_command_pending_placeholder() {
    return 0;
}

void start_thinking_placeholder() {}

void think_or_ponder_placeholder() {}

int opening_request_placeholder(int request, void* arg) {
    (void)arg;
    return request == OPN_NEXT_MOVE ? -1 : 0;
}
