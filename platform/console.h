#pragma once
// Standard input, standard output and ending the process.
//
// Standard output is shared by the main thread and the input thread: every
// write goes through write_stdout, which holds one process-wide lock for the
// write and its flush, so lines never mix and the streams stay race free.
#include <cstddef>
#include <cstdio>

// Switches standard output, then standard input, to unbuffered mode.
void set_std_streams_unbuffered();

// Ignores SIGINT when standard input is not a terminal: an interface that
// sends it (xboard does, before it hands a pondering engine the opponent's
// move) must not kill the engine. A console user keeps Ctrl-C.
void ignore_interrupt_unless_terminal();

// Reads one line (at most size - 1 characters) like fgets; a line ending in
// "\r\n" is returned ending in "\n" only, since some interfaces send CRLF.
// Returns nullptr at the end of input or on a read error.
char* read_line(char* buf, int size);
// The same from any stream.
char* read_line_from(FILE* in, char* buf, int size);

// Writes the text to standard output and flushes it, under the output lock.
// Neither writer changes errno: a message written before its trace (a closed
// or full standard error) must not replace the cause the trace reports.
void write_stdout(const char* text);

// Writes "\n" to standard output when the last text written there did not
// end its line (nothing when nothing was written yet), under the output lock.
void end_stdout_line();

// Writes the text to standard error (unbuffered by nature), under the output lock.
void write_stderr(const char* text);

// Flushes standard output and standard error, then ends the process at once
// with the code, without running exit handlers: a thread blocked reading
// standard input cannot hold up or abort the exit.
[[noreturn]] void end_process(int code);
