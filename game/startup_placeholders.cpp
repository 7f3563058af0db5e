#include "game/startup_placeholders.h"

int egtb_init_placeholder() {
    return 0;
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
