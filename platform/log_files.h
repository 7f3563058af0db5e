#pragma once
// The four append-only logs in the log directory (log_dir):
//   "err.1"    error traces: the system's text for the last error, then the message
//   "stdin.1"  every input line as read
//   "flow.1"   the narrative of the game
//   "stdout.1" the commands executed, reports, copies of some output lines
// The system text of an err.1 entry names the cause of the traced failure:
// the error number that the failed system call left, read when the trace is
// written. A failure that no system call caused (a warning, damaged data,
// a request refused) has no cause, and the text is then empty:
// "-- perror():  -- <text> ", never the library's "Success" for 0. So
// errno must hold the failure's own cause or 0 when a trace is written:
// whoever starts a piece of work that traces its failures (a book request,
// an import, a sort, the book's opening) clears it first, and a call that
// answers a question rather than failing leaves it as it was.
// Each write opens its file, appends, and closes it, so a log survives a
// crash up to its last line. A directory that cannot be written loses the
// write silently. Both threads log: each write (stamp and text) is one
// system write made under one lock, so entries never mix.
#include <cstddef>

#include "platform/clock.h"

// Size that always holds a time-stamp line.
constexpr size_t TIME_STAMP_SIZE = 64;

// Formats "===> hh:mm:ss.ms <===\n" (milliseconds without leading zeros).
void format_time_stamp(char* buf, size_t size, const wall_time& t);
// The stamp line for the current time of day.
void time_stamp(char* buf, size_t size);

// The run-time library's text for an error number, as err.1 writes it (buf
// may hold it); empty for 0, no cause.
const char* error_text(int error_number, char* buf, size_t size);

// A non-zero stamp flag writes the time-stamp line before the text.
// log_error keeps the current error number, clears it, and writes
// "-- perror(): <system text> -- <text> ".
void log_error(const char* text, int stamp);
// log_error for a failure that is passed up to callers which trace it again
// (or report it on standard error): the error number is left as it was, so
// that every trace of the failure names its cause, not "Success".
void log_error_keep(const char* text, int stamp);
// Writes the text and a line end.
void log_stdin(const char* text, int stamp);
// These write the text as it is; callers supply the line ends.
void log_flow(const char* text, int stamp);
void log_stdout(const char* text, int stamp);

// For a warning that a search may meet at nearly every node of a tree (a
// freak position): the first time within a move it is written as log_error
// writes it, but with no cause (no system call fails in a search) and errno
// untouched; later ones are only counted, so that one move cannot fill the
// disk. log_repeated_errors, called where a move's search ends, writes for
// each such text that came again "Repeated <n> more times: <text>" (the same
// way, no stamp) and starts counting afresh; forget_repeated_errors
// starts afresh without writing. Texts are told apart by their contents and
// must live as long as the program (literals); a few distinct texts are
// tracked, any beyond them are written every time.
void log_error_once_a_move(const char* text, int stamp);
void log_repeated_errors();
void forget_repeated_errors();
