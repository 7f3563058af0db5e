/*
 * Appends formatted pieces into a fixed buffer, each one continuing at len, so the text stays
 * terminated.
 */
#include "diag/dump_text.h"

#include <cstdarg>
#include <cstdio>

dump_text dump_text_in(char* buf, size_t size) {
    if (size > 0) buf[0] = 0;
    return {buf, size, 0};
}

void dump_append(dump_text& t, const char* format, ...) {
    if (t.len + 1 >= t.size) return;
    va_list ap;
    va_start(ap, format);
    const int n = vsnprintf(t.buf + t.len, t.size - t.len, format, ap);
    va_end(ap);
    if (n < 0) {
        t.buf[t.len] = 0;
        return;
    }
    const size_t room = t.size - t.len - 1;
    // vsnprintf reports the uncut length; with size 10, len 5 and n 8, len stops at 9.
    t.len += static_cast<size_t>(n) < room ? static_cast<size_t>(n) : room;
}
