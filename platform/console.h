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
// move) must not kill the engine. A console user keeps Ctrl-C. Called first
// thing at start-up. errno is left as it was: the test's answer is no
// failure that a later trace could take for its cause.
void ignore_interrupt_unless_terminal();

// Reads one line to its end, however long it is: its first size - 1
// characters (the line end among them) go into buf, zero-terminated, and the
// rest is read and dropped, so that no piece of a long line is ever taken for
// the next line. A line ending in "\r\n" that fits is returned ending in
// "\n" only, since some interfaces send CRLF. *length, when given, gets the
// whole line's length, its line end included: more than size - 1 means the
// line was cut. Memory stays bounded by buf whatever the line's length.
// Returns nullptr at the end of input or on a read error before the line's
// first character.
char* read_line(char* buf, int size, size_t* length = nullptr);
// The same from any stream.
char* read_line_from(FILE* in, char* buf, int size, size_t* length = nullptr);

// Waits until `in` has a character to read or ends, without taking it:
// false at the end of input or on a read error.
bool wait_for_input(FILE* in);

// Standard input has bytes that nobody has read yet (the stream must be
// unbuffered: its own buffer is not seen), or its end is there to read.
// Does not wait.
bool stdin_available();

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
