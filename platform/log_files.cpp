#include "platform/log_files.h"

#include <cerrno>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "platform/file_options.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace {

std::mutex& log_mutex() {
    static std::mutex m;
    return m;
}

// strerror_r comes in two flavours; both end up as a text here.
[[maybe_unused]] const char* strerror_r_text(int result, const char* buf) {
    return result == 0 ? buf : "Unknown error";
}
[[maybe_unused]] const char* strerror_r_text(const char* result, const char*) {
    return result;
}

// Appends up to six pieces to the named log, preceded by the stamp line when
// asked. The time is read inside the lock, so stamps follow the file order.
void append_log(const char* file, int stamp, const char* const* pieces, int n) {
    char path[4096];
    if (!join_path(path, sizeof path, log_dir, file)) return;
    std::lock_guard<std::mutex> hold(log_mutex());
    const char* all[8];
    size_t lengths[8];
    int k = 0;
    char stamp_line[TIME_STAMP_SIZE];
    if (stamp != 0) {
        time_stamp(stamp_line, sizeof stamp_line);
        all[k] = stamp_line;
        lengths[k++] = strlen(stamp_line);
    }
    for (int i = 0; i < n && k < 8; ++i) {
        all[k] = pieces[i] != nullptr ? pieces[i] : "";
        lengths[k] = strlen(all[k]);
        ++k;
    }
    append_to_file(path, all, lengths, k);
}

// The texts log_error_once_a_move has written since the last
// log_repeated_errors, and how often each came again.
struct repeated_error {
    const char* text;
    uint64_t repeats;
};
constexpr int REPEATED_ERROR_SLOTS = 8;

struct repeated_errors {
    std::mutex lock;
    repeated_error slots[REPEATED_ERROR_SLOTS];
    int used = 0;
};

repeated_errors& repeated() {
    static repeated_errors r;
    return r;
}

// Empties the table; the entries it held go to `taken` (room for all).
int take_repeated_errors(repeated_error* taken) {
    repeated_errors& r = repeated();
    std::lock_guard<std::mutex> hold(r.lock);
    const int n = r.used;
    for (int i = 0; i < n; ++i) taken[i] = r.slots[i];
    r.used = 0;
    return n;
}

}  // namespace

void format_time_stamp(char* buf, size_t size, const wall_time& t) {
    char clock_text[16];
    snprintf(clock_text, sizeof clock_text, "%02d:%02d:%02d", t.hour, t.minute, t.second);
    snprintf(buf, size, "===> %.8s.%hu <===\n", clock_text, static_cast<unsigned short>(t.millisecond));
}

void time_stamp(char* buf, size_t size) {
    format_time_stamp(buf, size, local_time_now());
}

const char* error_text(int error_number, char* buf, size_t size) {
    if (size > 0) buf[0] = '\0';
    // The library's text for 0, "Success", would name a cause where there
    // is none.
    if (error_number == 0) return "";
    return strerror_r_text(strerror_r(error_number, buf, size), buf);
}

namespace {

// One err.1 entry with the text of `cause` (0: none); errno is left as it was.
void write_error(int cause, const char* text, int stamp) {
    const int kept = errno;
    char buf[256];
    const char* message = error_text(cause, buf, sizeof buf);
    const char* pieces[5] = {"-- perror(): ", message, " -- ", text, " "};
    append_log("err.1", stamp, pieces, 5);
    errno = kept;
}

}  // namespace

void log_error_keep(const char* text, int stamp) {
    write_error(errno, text, stamp);
}

void log_error(const char* text, int stamp) {
    log_error_keep(text, stamp);
    errno = 0;
}

void log_error_once_a_move(const char* text, int stamp) {
    {
        repeated_errors& r = repeated();
        std::lock_guard<std::mutex> hold(r.lock);
        for (int i = 0; i < r.used; ++i) {
            if (r.slots[i].text == text || strcmp(r.slots[i].text, text) == 0) {
                ++r.slots[i].repeats;
                return;
            }
        }
        if (r.used < REPEATED_ERROR_SLOTS) r.slots[r.used++] = {text, 0};
    }
    write_error(0, text, stamp);
}

void log_repeated_errors() {
    repeated_error taken[REPEATED_ERROR_SLOTS];
    const int n = take_repeated_errors(taken);
    for (int i = 0; i < n; ++i) {
        if (taken[i].repeats == 0) continue;
        char line[512];
        snprintf(line, sizeof line, "Repeated %" PRIu64 " more times: %s", taken[i].repeats, taken[i].text);
        write_error(0, line, 0);
    }
}

void forget_repeated_errors() {
    repeated_error taken[REPEATED_ERROR_SLOTS];
    take_repeated_errors(taken);
}

void log_stdin(const char* text, int stamp) {
    const char* pieces[2] = {text, "\n"};
    append_log("stdin.1", stamp, pieces, 2);
}

void log_flow(const char* text, int stamp) {
    const char* pieces[1] = {text};
    append_log("flow.1", stamp, pieces, 1);
}

void log_stdout(const char* text, int stamp) {
    const char* pieces[1] = {text};
    append_log("stdout.1", stamp, pieces, 1);
}
