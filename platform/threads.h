#pragma once
// Threads and sleeping.

// Starts fn on a detached thread of its own; false when the system refuses.
bool start_thread(void (*fn)());

void sleep_ms(int ms);
