/*
 * Formats protocol lines and passes each through send_line to the console's write_stdout; a null
 * text goes out as an empty one.
 */
#include "platform/output.h"

#include <cstdio>

#include "platform/console.h"

void send_line(const char* text) {
    write_stdout(text != nullptr ? text : "");
}

void end_open_line() {
    end_stdout_line();
}

namespace {

// A text too long for the buffer is cut, but the line keeps its end.
void keep_line_end(char* buf, size_t size, int written) {
    // snprintf returns the length it wanted; at 512 or more the text was cut, so buf[510] becomes
    // the line end before the final NUL.
    if (written >= 0 && static_cast<size_t>(written) >= size) buf[size - 2] = '\n';
}

}  // namespace

void tell_user(const char* text) {
    char buf[512];
    const int n = snprintf(buf, sizeof buf, "telluser %s\n", text != nullptr ? text : "");
    keep_line_end(buf, sizeof buf, n);
    send_line(buf);
}

void tell_error(const char* what, const char* detail) {
    char buf[512];
    const int n = snprintf(buf, sizeof buf, "telluser <<*>> Error (%s): %s <<*>>\n", what != nullptr ? what : "",
                           detail != nullptr ? detail : "");
    keep_line_end(buf, sizeof buf, n);
    send_line(buf);
}
