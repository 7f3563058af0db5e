/*
 * Reports zero as the largest tablebase piece count, which means tablebases are off.
 */
#include "game/startup_placeholders.h"

int egtb_init_placeholder() {
    return 0;
}
