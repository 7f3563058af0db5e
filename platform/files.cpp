#include "platform/files.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

bool append_to_file(const char* path, const char* const* pieces, const size_t* lengths, int n) {
    if (n < 0 || n > 8) return false;
    const int fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    iovec iov[8];
    size_t total = 0;
    for (int i = 0; i < n; ++i) {
        iov[i].iov_base = const_cast<char*>(pieces[i]);
        iov[i].iov_len = lengths[i];
        total += lengths[i];
    }
    // One writev keeps the pieces together; a short write (rare on regular
    // files) is finished piece by piece.
    bool ok = true;
    size_t done = 0;
    ssize_t w;
    do {
        w = writev(fd, iov, n);
    } while (w < 0 && errno == EINTR);
    if (w < 0) {
        ok = false;
    } else {
        done = static_cast<size_t>(w);
        size_t skip = done;
        for (int i = 0; i < n && ok && done < total; ++i) {
            if (skip >= lengths[i]) {
                skip -= lengths[i];
                continue;
            }
            const char* p = pieces[i] + skip;
            size_t left = lengths[i] - skip;
            skip = 0;
            while (left > 0) {
                const ssize_t r = write(fd, p, left);
                if (r < 0) {
                    if (errno == EINTR) continue;
                    ok = false;
                    break;
                }
                p += r;
                left -= static_cast<size_t>(r);
                done += static_cast<size_t>(r);
            }
        }
    }
    close(fd);
    return ok;
}

FILE* open_regular_file(const char* path, bool* not_regular) {
    *not_regular = false;
    // O_NONBLOCK: opening a FIFO nobody writes to must not hang the caller.
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        *not_regular = true;
        close(fd);
        return nullptr;
    }
    FILE* f = fdopen(fd, "rb");
    if (f == nullptr) close(fd);
    return f;
}
