#include "game/startup_placeholders.h"

#include <cstdio>

int egtb_init_placeholder() {
    return 0;
}

void print_iteration_info_placeholder(int score, int64_t iter_ms, int64_t total_ms, uint32_t all_nodes) {
    (void)score;
    (void)iter_ms;
    (void)total_ms;
    (void)all_nodes;
}

char kibitz_text[KIBITZ_TEXT_SIZE] = "tellall no kibitz info (opening book/mate)\n";
const char KIBITZ_NO_INFO[] = "tellall no kibitz info (opening book/mate)\n";

void reset_kibitz_text() {
    snprintf(kibitz_text, sizeof kibitz_text, "%s", KIBITZ_NO_INFO);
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
