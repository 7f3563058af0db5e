#pragma once
// Bounded assembly of the dumps' texts. A dump_text appends pieces into a
// caller's buffer of known size: what does not fit is cut, and the text is
// always terminated, so no dump writes past the buffer it was given.
// Main thread (a developer at a debugger), like every dump.
#include <cstddef>

struct dump_text {
    char* buf;
    size_t size;  // bytes of buf, the terminating 0 included
    size_t len;   // characters written so far (at most size - 1)
};

// An empty text in buf (nothing is written when size is 0).
dump_text dump_text_in(char* buf, size_t size);

// Appends the formatted piece, cut at the end of the buffer.
void dump_append(dump_text& t, const char* format, ...) __attribute__((format(printf, 2, 3)));
