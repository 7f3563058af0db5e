#pragma once
// Threads and sleeping.
#include <cstdint>

// Starts fn on a detached thread of its own; false when the system refuses.
// *id, when given, gets the thread's id (never 0).
bool start_thread(void (*fn)(), uint64_t* id = nullptr);

void sleep_ms(int ms);
