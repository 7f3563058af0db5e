#pragma once
// The run-time random generator the engine relies on: a 15-bit linear
// congruential generator giving 0..32767 (the book divides by 32767.0).
// Its state is plain memory: only the main thread draws from it.
#include <cstdint>

void rt_srand(uint32_t seed);
int rt_rand();
