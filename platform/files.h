#pragma once
// Appending to files, and opening an input file that must be a plain file.
#include <cstddef>
#include <cstdio>

// Appends the n pieces to the file at path (created when missing) in one
// system write, then closes it. False when the file cannot be opened or the
// write fails.
bool append_to_file(const char* path, const char* const* pieces, const size_t* lengths, int n);

// Opens an existing regular file for reading in binary mode. A directory,
// FIFO or device is opened without waiting for a writer, then refused:
// nullptr with *not_regular set. nullptr with *not_regular clear when the
// path cannot be opened at all.
FILE* open_regular_file(const char* path, bool* not_regular);
