#pragma once
// Start-up and main-loop steps whose subsystems are not built yet. Each stands
// for the routine its name gives and goes away when that routine arrives.


// egtb_init: starts the tablebase kit; the largest number of pieces found, 0 when off.
int egtb_init_placeholder();

// The "level" handler: the time control from the four values of "level"
// (moves, minutes, increment, seconds). Does nothing yet.
void level_handler_placeholder(const int* args);
// The "time" handler: the engine's clock in centiseconds and the move's
// budget. Does nothing yet.
void time_handler_placeholder(int centiseconds);
// Starts the self-test script of "autotune" or "lapuce2" (the command
// code). Does nothing yet.
void start_script_placeholder(int code);
