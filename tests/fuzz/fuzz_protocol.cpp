// Protocol lines: the bytes as the engine's standard input, read line by
// line by the input thread's reader, each line pre-parsed into the mailbox
// and run by the executor, both on this thread. No search runs: a pending
// "go" is dropped, as are "quit" (it ends the process) and the self-test
// modes (they start a script thread). After every line pos must be
// consistent and the root lists hold exactly the legal moves. Each read
// takes exactly one line of the bytes, however long, and posts at most one
// command.

#include <cstdio>
#include <cstring>

#include "board/stored_positions.h"
#include "game/command_executor.h"
#include "game/command_mailbox.h"
#include "game/command_parser.h"
#include "game/edit_position.h"
#include "game/game_record.h"
#include "game/input_thread.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/game/command_state.h"

namespace {

struct line_read {
    const char* text;
    bool cut;
    int posted;  // commands posted from this line
};

// The input thread's filler: the line becomes command_text and is pre-parsed.
int fill_from_line(void* context) {
    line_read* line = static_cast<line_read*>(context);
    const int post = parse_input_line(line->text, line->cut);
    line->posted += post;
    return post;
}

// The main thread's turn: run the entry, then drop what would need a search
// or end the process.
void run_entry() {
    if (command_is_pending() == 0) return;
    if (command_code == CMD_QUIT || command_code == CMD_AUTOTUNE || command_code == CMD_LAPUCE2) {
        end_command();
        return;
    }
    check_input();
    take_go_command();
    // Nothing is active, so nothing may be kept.
    if (command_is_pending() != 0) fuzz_fail("executor", "an entry stayed pending with no driver running");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_init("fuzz_protocol");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    reset_command_state();
    memset(edit_board, 0, sizeof edit_board);
    positions_ready = 0;
    init_positions();
    new_game();

    // fmemopen refuses an empty buffer.
    if (size == 0) return 0;
    FILE* in = fmemopen(const_cast<uint8_t*>(data), size, "r");
    if (in == nullptr) fuzz_fail("fmemopen", "no stream");
    char text[INPUT_LINE_SIZE];
    line_read line{text, false, 0};
    long start = 0;
    while (read_input_line(in, text, &line.cut)) {
        // One read takes one line of the input, to its end and no further:
        // no piece of a line can pass for a line of its own.
        const long end = ftell(in);
        if (end <= start || static_cast<size_t>(end) > size) fuzz_fail("reader", "no progress");
        const void* line_end = memchr(data + start, '\n', static_cast<size_t>(end - start));
        const bool whole = line_end == nullptr ? static_cast<size_t>(end) == size : line_end == data + end - 1;
        if (!whole) fuzz_fail("reader", "a line was read in pieces, or two as one");
        start = end;

        line.posted = 0;
        if (post_command(fill_from_line, &line, POST_TRY) < 0) fuzz_fail("mailbox", "the slot was taken");
        if (line.posted > 1) fuzz_fail("pre-parser", std::string(text) + ": one line, two commands");
        run_entry();
        const std::string fault = check_game_root();
        if (!fault.empty()) fuzz_fail("after a line", std::string(text) + ": " + fault);
    }
    fclose(in);
    free_game_history();
    fuzz_clear_logs();
    return 0;
}
