#include "game/engine_main.h"

#include <cerrno>
#include <string>

#include "board/tables.h"
#include "book/add_games.h"
#include "book/book_files.h"
#include "book/index_sorter.h"
#include "eval/eval_tables.h"
#include "eval/evaluate.h"
#include "game/command_executor.h"
#include "game/command_line.h"
#include "game/command_mailbox.h"
#include "game/egtb_init.h"
#include "game/input_thread.h"
#include "game/per_move_driver.h"
#include "game/speed_index.h"
#include "game/thinking_output.h"
#include "game/usage.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/exit_codes.h"
#include "platform/log_files.h"
#include "platform/random.h"
#include "search/clock_poll.h"
#include "search/hash_tables.h"
#include "search/search_control.h"
#include "search/thinking_hook.h"

namespace {

// The system's text for an error number; empty for 0, which is no cause.
std::string cause_text(int cause) {
    if (cause == 0) return "";
    char buf[256];
    buf[0] = '\0';
    return std::string(": ") + error_text(cause, buf, sizeof buf);
}

// A failure of the book, on standard error, for users who cannot read
// err.1 (or when the log folder cannot be written either): the system's
// reason, or when no system call failed the engine's own, when it has one.
void report_book_failure(const std::string& what, int cause, const char* why = nullptr) {
    const std::string reason = cause == 0 && why != nullptr ? std::string(": ") + why : cause_text(cause);
    write_stderr(("\n====>" + what + reason + "\n").c_str());
}

[[noreturn]] void main_loop() {
    for (;;) {
        check_input();
        if (take_go_command() != 0) {
            ctl_thinking = 1;
            evaluate(-32000, 32000);
            think_or_ponder();
        }
        // An idle engine must not use the processor.
        wait_for_entry(100);
    }
}

}  // namespace

int engine_main(int argc, char** argv) {
    // First of all: an interface may interrupt the engine while it starts,
    // and the start takes more than a second (the speed index).
    ignore_interrupt_unless_terminal();
    rt_srand(seconds_now());
    init_tables();
    init_eval_tables();
    parse_command_line(argc, argv);

    if (ht_given == 0) {
        write_stderr("\n====>\"-ht\" parameter not specified. You have to define size of hashtables.\n");
        log_error("====>\"-ht\" parameter not specified. You have to define size of hashtables.\n", 1);
        speed_index = 0;
        print_usage();
        // Only a plain request for help (-h) succeeds without -ht.
        end_process(exit_after_usage != 0 && option_failed == 0 ? EXIT_DONE : EXIT_FAILED);
    }

    alloc_hashtables();
    speed_index = machine_speed_index();

    if (show_usage != 0) print_usage();
    if (exit_after_usage != 0) end_process(option_failed != 0 ? EXIT_FAILED : EXIT_DONE);

    // A failure below reports the error number its first trace saw; none
    // left over from start-up may pass for its cause.
    errno = 0;
    if (init_opening() < 0) {
        const int cause = errno;
        report_book_failure("Opening book cannot be opened (index folder \"" + std::string(idx_dir) +
                                "\", record folder \"" + std::string(dat_dir) + "\")",
                            cause);
        return EXIT_NO_BOOK;
    }

    if (add_pgn_mode != 0) {
        errno = 0;
        const char* why = nullptr;
        const int added = add_pgn_file(&why);
        const int cause = errno;
        close_opening();
        if (added != 0) {
            report_book_failure("Adding \"" + std::string(pgn_file != nullptr ? pgn_file : "") +
                                    "\" to the opening book failed",
                                cause, why);
            return EXIT_MAINTENANCE_FAILED;
        }
        return EXIT_DONE;
    }
    if (sort_mode != 0) {
        errno = 0;
        const int sorted = merge_do(idx_file);
        const int cause = errno;
        if (sorted < 0) log_error("main() 01\n", 1);
        close_opening();
        if (sorted < 0) {
            report_book_failure("Sorting the opening book's index failed", cause);
            return EXIT_MAINTENANCE_FAILED;
        }
        return EXIT_DONE;
    }

    if (egtb_cache_mb != 0) {
        const int pieces = egtb_init();
        if (pieces < 3 || pieces > 6) {
            write_stderr("\n====> EGTB usage skipped! TB files not found, or at least 4 piece tables weren't found. \n");
            log_error("====> EGTB usage skipped! TB files not found, or at least 4 piece tables weren't found. \n", 1);
        }
    }

    // The searches poll the input and report their lines through these hooks
    // (they cannot reach game/).
    check_input_hook = check_input;
    print_pv_hook = print_pv;
    start_input_thread();
    main_loop();
}
