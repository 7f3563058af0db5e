#include "game/engine_main.h"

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
#include "platform/log_files.h"
#include "platform/random.h"
#include "search/clock_poll.h"
#include "search/hash_tables.h"
#include "search/search_control.h"
#include "search/thinking_hook.h"

namespace {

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
    rt_srand(seconds_now());
    init_tables();
    init_eval_tables();
    parse_command_line(argc, argv);

    if (ht_given == 0) {
        write_stderr("\n====>\"-ht\" parameter not specified. You have to define size of hashtables.\n");
        log_error("====>\"-ht\" parameter not specified. You have to define size of hashtables.\n", 1);
        speed_index = 0;
        print_usage();
        end_process(0);
    }

    alloc_hashtables();
    speed_index = machine_speed_index();

    if (show_usage != 0) print_usage();
    if (exit_after_usage != 0) end_process(0);

    if (init_opening() < 0) return -1;

    if (add_pgn_mode != 0) {
        add_pgn_file();
        close_opening();
        return 0;
    }
    if (sort_mode != 0) {
        if (merge_do(idx_file) < 0) log_error("main() 01\n", 1);
        close_opening();
        return 0;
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
