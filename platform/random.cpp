/*
 * rt_rand steps the 32-bit state, wrapping, and returns its bits 16 to 30.
 */
#include "platform/random.h"

namespace {
uint32_t rt_state = 1;
}

void rt_srand(uint32_t seed) {
    rt_state = seed;
}

int rt_rand() {
    rt_state = rt_state * 214013u + 2531011u;
    return static_cast<int>((rt_state >> 16) & 0x7fffu);
}
