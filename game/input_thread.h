#pragma once
// The input thread: reads the interface's commands so that the search can go
// on while a line is on its way. It reads a line, logs it to stdin.1 and
// posts it through the pre-parser (game/command_parser.h), waiting while the
// mailbox slot is taken; it reads one line ahead, so that a line that came
// behind others is posted as soon as the slot is freed. At the end of
// standard input, or on a read error, it posts "quit" and stops reading.
//
// The thread owns standard input; it never touches pos.
#include <cstddef>
#include <cstdio>

#include "game/command_mailbox.h"

// Room for a line as read: what command_text keeps, a line end of up to two
// characters ("\r\n") and the zero.
constexpr size_t INPUT_LINE_SIZE = COMMAND_LINE_ROOM + 3;

// Standard output, then standard input, unbuffered; then the thread. When
// the system refuses a thread the engine ends as at the end of input.
void start_input_thread();

// The thread's body.
void input_thread();

// Reads one line from `in` to its end, however long, into `line` (of
// INPUT_LINE_SIZE bytes) and drops its line end; the input's last line may
// have none, or only a carriage return, and is kept whole. A line longer than
// COMMAND_LINE_ROOM characters keeps that many and sets *cut; the rest of it
// is read and dropped, so it can never be taken for a line of its own.
// False at the end of input or on a read error.
bool read_input_line(FILE* in, char* line, bool* cut);
