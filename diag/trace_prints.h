#pragma once
// Prints for a developer at a debugger: a text shown at one node of one
// iteration only, and a mark per wide entry of a table. Both write to
// standard output through the output lock.
// Main thread only; nothing in the engine calls these routines.
#include <cstdint>

// Prints text when the running iteration is `depth` (iter_depth) and pos
// stands at `ply`.
void trace_at(const char* text, int depth, int ply);

// For the n entries, last to first, prints "@" on a line of its own for each
// entry above 0xFFFFFFFF.
void print_marks(const uint64_t* entries, int n);
