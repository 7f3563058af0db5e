#pragma once
// The search's clock poll. Every node type that may react to time or to
// input calls check_time; when it answers 1 the caller runs the input poll,
// which may set the stop flags (search/search_control.h) the nodes test
// right afterwards. Main thread only; the input poll runs nested inside the
// search.
//
// Until the root search builds the real poll, check_time is a seam that
// never stops a search and never asks for input, so the input poll is never
// reached. The real check_time replaces the body in search/clock_poll.cpp
// and keeps this declaration.

// 1 when the caller may look at the input now, else 0. With reset 1 the
// poll restarts its node clock (once per iteration, from the root).
int check_time(int reset);

// The input poll the searches run when check_time answers 1. Game control
// points it at check_input at start-up (the search cannot reach game/
// itself); it is empty until then.
extern void (*check_input_hook)();

// The nodes' poll: the clock, then the input when the clock allows it.
inline void poll_clock_and_input() {
    if (check_time(0) != 0 && check_input_hook != nullptr) check_input_hook();
}
