#pragma once
// File paths.
#include <cstddef>

// Writes "dir/name" into out (size bytes). An empty dir means the current
// directory, so the result is then the bare name (never "/name"). False when
// the result does not fit; out then holds an empty text.
bool join_path(char* out, size_t size, const char* dir, const char* name);
