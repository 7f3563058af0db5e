#pragma once
// The input thread: reads the interface's commands so that the search can go
// on while a line is on its way. It waits while the mailbox slot is taken,
// reads one line, logs it to stdin.1 and posts it through the pre-parser
// (game/command_parser.h). At the end of standard input, or on a read error,
// it posts "quit" and stops reading.
//
// The thread owns standard input; it never touches pos.
#include <cstddef>
#include <cstdio>

// Room for a line as read: 97 characters and the terminating zero.
constexpr size_t INPUT_LINE_SIZE = 98;

// Standard output, then standard input, unbuffered; SIGINT ignored unless
// standard input is a terminal (xboard interrupts a pondering engine before
// each move); then the thread. When the system refuses a thread the engine
// ends as at the end of input.
void start_input_thread();

// The thread's body.
void input_thread();

// Reads one line of at most 97 characters from `in` and drops its last
// character, whatever it is (the line end of a short line). A longer line
// arrives in pieces, the character at the cut lost. False at the end of
// input or on a read error.
bool read_input_line(FILE* in, char* line);
