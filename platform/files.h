#pragma once
// Opening files that must be regular files, never waiting: a named pipe with
// no peer would hold a blocking open(2) for good, and a device or pipe is no
// file the engine can append to, read whole or rename into place. Every
// opener here opens with O_NONBLOCK, keeps only a regular file (fstat after
// the open) and makes its descriptor blocking again.
#include <cstddef>
#include <cstdio>

// open(2) with flags (an access mode, and O_CREAT, O_APPEND, O_TRUNC as
// wished; created files get `mode` less the umask), O_CLOEXEC added. The
// descriptor of a regular file, or -1: with *not_regular set when the path
// named something else (closed again at once; errno EISDIR for a directory,
// 0 for another kind), clear when it could not be opened at all (errno
// tells). not_regular may be null.
int open_regular(const char* path, int flags, unsigned mode, bool* not_regular);

// Appends the n pieces to the file at path (created when missing) in one
// system write, then closes it. False when the file cannot be opened, is no
// regular file, or the write fails.
bool append_to_file(const char* path, const char* const* pieces, const size_t* lengths, int n);

// Opens an existing regular file for reading in binary mode. A directory,
// FIFO or device is opened without waiting for a writer, then refused:
// nullptr with *not_regular set. nullptr with *not_regular clear when the
// path cannot be opened at all.
FILE* open_regular_file(const char* path, bool* not_regular);

// Creates a regular file, or empties an existing one, for writing in binary
// mode, as fopen(path, "wb") does; nullptr when that fails or the path names
// something else (which is left as it is).
FILE* create_regular_file(const char* path);
