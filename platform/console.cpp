#include "platform/console.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include <poll.h>
#include <signal.h>
#include <unistd.h>

namespace {
std::mutex& output_mutex() {
    static std::mutex m;
    return m;
}
}  // namespace

void set_std_streams_unbuffered() {
    std::lock_guard<std::mutex> hold(output_mutex());
    fflush(stdout);
    setvbuf(stdout, nullptr, _IONBF, 0);
    setvbuf(stdin, nullptr, _IONBF, 0);
}

void ignore_interrupt_unless_terminal() {
    const int kept = errno;
    if (isatty(STDIN_FILENO) == 0) signal(SIGINT, SIG_IGN);
    errno = kept;
}

char* read_line(char* buf, int size, size_t* length) {
    return read_line_from(stdin, buf, size, length);
}

char* read_line_from(FILE* in, char* buf, int size, size_t* length) {
    if (size < 2) return nullptr;
    const size_t room = static_cast<size_t>(size) - 1;
    size_t n = 0;
    int c = EOF;
    // One lock for the whole line: the stream may be unbuffered, and a huge
    // line is read a character at a time.
    flockfile(in);
    while ((c = getc_unlocked(in)) != EOF) {
        if (n < room) buf[n] = static_cast<char>(c);
        ++n;
        if (c == '\n') break;
    }
    funlockfile(in);
    if (n == 0) return nullptr;
    const size_t kept = n < room ? n : room;
    buf[kept] = '\0';
    if (n == kept && n >= 2 && buf[n - 2] == '\r' && buf[n - 1] == '\n') {
        buf[n - 2] = '\n';
        buf[n - 1] = '\0';
    }
    if (length != nullptr) *length = n;
    return buf;
}

bool wait_for_input(FILE* in) {
    const int c = getc(in);
    if (c == EOF) return false;
    return ungetc(c, in) != EOF;
}

bool stdin_available() {
    pollfd p{};
    p.fd = STDIN_FILENO;
    p.events = POLLIN;
    return poll(&p, 1, 0) > 0;
}

namespace {

// The last text written to standard output left its line open (under the
// output lock).
bool stdout_line_open = false;

}  // namespace

void write_stdout(const char* text) {
    std::lock_guard<std::mutex> hold(output_mutex());
    const int kept = errno;
    fputs(text, stdout);
    fflush(stdout);
    errno = kept;
    const size_t n = strlen(text);
    if (n != 0) stdout_line_open = text[n - 1] != '\n';
}

void end_stdout_line() {
    std::lock_guard<std::mutex> hold(output_mutex());
    if (!stdout_line_open) return;
    fputs("\n", stdout);
    fflush(stdout);
    stdout_line_open = false;
}

void write_stderr(const char* text) {
    std::lock_guard<std::mutex> hold(output_mutex());
    const int kept = errno;
    fputs(text, stderr);
    fflush(stderr);
    errno = kept;
}

void end_process(int code) {
    // The lock is taken and never released: no other thread can start a
    // line that the end would cut in half.
    output_mutex().lock();
    fflush(stdout);
    fflush(stderr);
    std::_Exit(code);
}
