#include "search/clock_poll.h"

int check_time(int /*reset*/) {
    return 0;
}

void (*check_input_hook)() = nullptr;
