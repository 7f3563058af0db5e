#include "game/input_thread.h"

#include <cstring>

#include "game/command_mailbox.h"
#include "game/command_parser.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/log_files.h"
#include "platform/threads.h"
#include "search/search_control.h"

namespace {

struct line_read {
    const char* text;
    bool cut;
};

// The line becomes command_text and is pre-parsed.
int fill_from_line(void* context) {
    const line_read* line = static_cast<const line_read*>(context);
    return parse_input_line(line->text, line->cut);
}

// The end of input ends the engine at its next poll, like "quit".
int fill_quit(void*) {
    std::memset(command_text, 0, sizeof command_text);
    command_code = CMD_QUIT;
    return 1;
}

// A search that runs lets the entry in at its next clock poll.
void post_end_of_input() {
    post_command(fill_quit, nullptr, POST_WAIT);
    input_closed.store(1);
}

}  // namespace

bool read_input_line(FILE* in, char* line, bool* cut) {
    size_t length = 0;
    if (read_line_from(in, line, static_cast<int>(INPUT_LINE_SIZE), &length) == nullptr) return false;
    // A line that filled the buffer has no line end in it to drop.
    *cut = length > INPUT_LINE_SIZE - 1;
    if (!*cut) {
        size_t n = strlen(line);
        // The input's last line may end without a line end, or with only
        // the carriage return of a CRLF whose LF never came.
        if (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r')) line[--n] = '\0';
        *cut = n > COMMAND_LINE_ROOM;
    }
    if (*cut) line[COMMAND_LINE_ROOM] = '\0';
    return true;
}

void input_thread() {
    char text[INPUT_LINE_SIZE];
    line_read line{text, false};
    input_opens();
    for (;;) {
        last_input_ms.store(time_ms());
        // The next line is read while the last one may still wait in the
        // slot, so that it is there to post the moment the slot is freed;
        // from its first character on it counts as waiting, so the main
        // thread that frees the slot waits for it.
        const bool more = wait_for_input(stdin);
        line_begins();
        if (!more || !read_input_line(stdin, text, &line.cut)) {
            post_end_of_input();
            input_closes();
            return;
        }
        // A cut line is logged as far as it was kept.
        log_stdin(text, 1);
        log_stdin("\n", 0);
        post_command(fill_from_line, &line, POST_WAIT);
        line_handed_over();
    }
}

void start_input_thread() {
    set_std_streams_unbuffered();
    if (!start_thread(input_thread)) post_end_of_input();
}
