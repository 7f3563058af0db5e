#pragma once
// Start-up and main-loop steps whose subsystems are not built yet. Each stands
// for the routine its name gives and goes away when that routine arrives.

// egtb_init: starts the tablebase kit; the largest number of pieces found, 0 when off.
int egtb_init_placeholder();

// start_input_thread: unbuffered standard streams, then the input thread.
// This stand-in reads lines, logs them to stdin.1 and notes "quit" or the end
// of standard input.
void start_input_thread_placeholder();

// check_input: runs a pending command. This stand-in ends the process
// cleanly (book closed, output flushed, code 0) once the input has ended.
void check_input_placeholder();

// command_pending && command_code == 13 ("go").
int go_command_pending_placeholder();
// Clears command_pending and sets ctl_thinking.
void start_thinking_placeholder();
// think_or_ponder: the per-move driver.
void think_or_ponder_placeholder();

// Requests to the book: a move was played (arg: its coordinate text), the
// next book move (arg: a buffer for its coordinate text), a new game, a move
// taken back, an edited position (arg: pos), a game result (arg: the result
// code).
constexpr int OPN_MAKE_MOVE = 1;
constexpr int OPN_NEXT_MOVE = 2;
constexpr int OPN_RESET_GAME = 3;
constexpr int OPN_BACK_MOVE = 4;
constexpr int OPN_SET_POSITION = 5;
constexpr int OPN_RECEIVE_RESULT = 7;
// opening_request: the book's answer to a request. This stand-in is an
// empty book: -1 (no move) for OPN_NEXT_MOVE, 0 for every other request.
int opening_request_placeholder(int request, void* arg);
