#include "game/startup_placeholders.h"

#include "search/search_control.h"

int egtb_init_placeholder() {
    return 0;
}

void think_or_ponder_placeholder() {
    ctl_thinking = 0;
    ctl_pondering.store(0);
    ctl_waiting = 0;
    ctl_stopnow = 0;
}

void level_handler_placeholder(const int* args) {
    (void)args;
}

void time_handler_placeholder(int centiseconds) {
    (void)centiseconds;
}

void start_script_placeholder(int code) {
    (void)code;
}
