#pragma once
// Appending to files.
#include <cstddef>

// Appends the n pieces to the file at path (created when missing) in one
// system write, then closes it. False when the file cannot be opened or the
// write fails.
bool append_to_file(const char* path, const char* const* pieces, const size_t* lengths, int n);
