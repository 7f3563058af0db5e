#include "platform/files.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

int open_regular(const char* path, int flags, unsigned mode, bool* not_regular) {
    if (not_regular != nullptr) *not_regular = false;
    int fd;
    do {
        fd = open(path, flags | O_NONBLOCK | O_CLOEXEC, static_cast<mode_t>(mode));
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return -1;
    struct stat st;
    const bool known = fstat(fd, &st) == 0;
    if (!known || !S_ISREG(st.st_mode)) {
        // Of the other kinds only a directory has a system reason of its
        // own; refusing a FIFO or a device is the engine's choice, no failed
        // call.
        const int cause = !known ? errno : S_ISDIR(st.st_mode) ? EISDIR : 0;
        if (not_regular != nullptr) *not_regular = true;
        close(fd);
        errno = cause;
        return -1;
    }
    // Linux ignores O_NONBLOCK on a regular file; it is cleared all the
    // same, so that the caller gets an ordinary blocking descriptor.
    const int fl = fcntl(fd, F_GETFL);
    if (fl < 0 || fcntl(fd, F_SETFL, fl & ~O_NONBLOCK) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

bool append_to_file(const char* path, const char* const* pieces, const size_t* lengths, int n) {
    if (n < 0 || n > 8) return false;
    const int fd = open_regular(path, O_WRONLY | O_APPEND | O_CREAT, 0644, nullptr);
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
    const int fd = open_regular(path, O_RDONLY, 0, not_regular);
    if (fd < 0) return nullptr;
    FILE* f = fdopen(fd, "rb");
    if (f == nullptr) close(fd);
    return f;
}

FILE* create_regular_file(const char* path) {
    const int fd = open_regular(path, O_WRONLY | O_CREAT | O_TRUNC, 0666, nullptr);
    if (fd < 0) return nullptr;
    FILE* f = fdopen(fd, "wb");
    if (f == nullptr) close(fd);
    return f;
}
