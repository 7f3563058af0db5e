#include "game/startup_placeholders.h"

int egtb_init_placeholder() {
    return 0;
}

void start_script_placeholder(int code) {
    (void)code;
}
