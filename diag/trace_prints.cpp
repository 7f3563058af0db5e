/*
 * Two debugger prints to standard output: one gated on the iteration depth and ply, one marking
 * table entries that have high bits set.
 */
#include "diag/trace_prints.h"

#include "board/position.h"
#include "platform/console.h"
#include "search/history.h"

void trace_at(const char* text, int depth, int ply) {
    if (iter_depth == depth && pos.ply == ply) write_stdout(text);
}

void print_marks(const uint64_t* entries, int n) {
    for (int i = n - 1; i >= 0; --i)
        if (entries[i] >> 32) write_stdout("@\n");
}
