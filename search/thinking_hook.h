#pragma once
// The root search's account of an iteration in progress. Ply 1 of
// search_top reports each root move before it searches it (full 0) and each
// new best line it has just put into pv row 1 (full 1); game control turns
// these into the interface's thinking lines or the console's lines
// (print_pv, game/thinking_output.h).
//
// The search cannot reach game/, so it reports through this hook, which
// start-up points at print_pv. It is empty until then: searches run by tests
// or tools stay silent unless they set it. Main thread only.
//
// Arguments, as print_pv takes them: the score in search units as the root
// chooses to pass it, the full-line flag, the root move about to be searched
// (ignored with a full line), the root node's own entry counter (print_pv
// counts the progress entries in it and zeroes it with a full line), and the
// flip flag (the printed score is negated once more).
#include <cstdint>

extern void (*print_pv_hook)(int score, int full, uint32_t move, int* counter, int flip);

inline void report_pv(int score, int full, uint32_t move, int* counter, int flip) {
    if (print_pv_hook != nullptr) print_pv_hook(score, full, move, counter, flip);
}
