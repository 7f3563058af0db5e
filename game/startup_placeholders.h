#pragma once
// Start-up and main-loop steps whose subsystems are not built yet. Each stands
// for the routine its name gives and goes away when that routine arrives.

#include <cstddef>
#include <cstdint>

// egtb_init: starts the tablebase kit; the largest number of pieces found, 0 when off.
int egtb_init_placeholder();

// print_iteration_info: the per-move driver's report after each iteration
// (score, milliseconds of the iteration + 1, milliseconds of the move + 1,
// the nodes of the move), which also fills kibitz_text. This stand-in
// writes nothing.
void print_iteration_info_placeholder(int score, int64_t iter_ms, int64_t total_ms, uint32_t all_nodes);

// The kibitz line the driver sends after its move on a chess server with
// -k, and the text it holds when no iteration reported (a book move, a
// mate). They go with print_iteration_info's stand-in.
constexpr size_t KIBITZ_TEXT_SIZE = 1024;
extern char kibitz_text[KIBITZ_TEXT_SIZE];
extern const char KIBITZ_NO_INFO[];
// kibitz_text = KIBITZ_NO_INFO.
void reset_kibitz_text();

// The "level" handler: the time control from the four values of "level"
// (moves, minutes, increment, seconds). Does nothing yet.
void level_handler_placeholder(const int* args);
// The "time" handler: the engine's clock in centiseconds and the move's
// budget. Does nothing yet.
void time_handler_placeholder(int centiseconds);
// Starts the self-test script of "autotune" or "lapuce2" (the command
// code). Does nothing yet.
void start_script_placeholder(int code);
