// The index sorter: heap sort in memory, halving and merging through
// temporary files above that, and the sorted index put in place by a rename.

#include "book/index_sorter.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "book/book_files.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/log_files.h"

namespace {

constexpr size_t COPY_BLOCK = 1048576;

void trace(const char* routine, int number) {
    char text[40];
    snprintf(text, sizeof text, "%s() %02d\n", routine, number);
    log_error_keep(text, 1);
}

// Closing what a failed step leaves open must not change the error number
// that its trace and its callers' traces report.
void close_keeping_errno(FILE* f) {
    const int cause = errno;
    fclose(f);
    errno = cause;
}

bool write_entry(FILE* f, const idx_entry& e) {
    unsigned char b[IDX_ENTRY_SIZE];
    encode_idx_entry(e, b);
    return fwrite(b, 1, sizeof b, f) == sizeof b;
}

bool read_entry(FILE* f, idx_entry* e) {
    unsigned char b[IDX_ENTRY_SIZE];
    if (fread(b, 1, sizeof b, f) != sizeof b) return false;
    *e = decode_idx_entry(b);
    return true;
}

// The sorted range of n entries starting at entry a, through a buffer of n + 2
// entries used 1-based. The entries are read and written as one block and
// decoded and encoded in place (an idx_entry has exactly the entry's size).
int sort_in_memory(FILE* idx, int64_t a, int64_t n, FILE** out) {
    FILE* result = tmpfile();
    if (result == nullptr) {
        trace("merge_sort", 1);
        return -1;
    }
    const size_t slots = static_cast<size_t>(n > 0 ? n : 0) + 2;
    idx_entry* e = static_cast<idx_entry*>(malloc(slots * sizeof(idx_entry)));
    if (e == nullptr) {
        close_keeping_errno(result);
        trace("merge_sort", 2);
        return -1;
    }
    const size_t bytes = static_cast<size_t>(n > 0 ? n : 0) * IDX_ENTRY_SIZE;
    int failed = 0;
    if (!book_seek(idx, int64_t{IDX_ENTRY_SIZE} * (a + 1))) failed = 3;
    // An empty range fails here: there is nothing to read.
    else if (n <= 0 || fread(&e[1], 1, bytes, idx) != bytes) failed = 4;
    if (failed == 0) {
        for (int64_t i = 1; i <= n; ++i) {
            unsigned char b[IDX_ENTRY_SIZE];
            memcpy(b, &e[i], sizeof b);
            e[i] = decode_idx_entry(b);
        }
        heap_sort(e, n);
        for (int64_t i = 1; i <= n; ++i) {
            unsigned char b[IDX_ENTRY_SIZE];
            encode_idx_entry(e[i], b);
            memcpy(&e[i], b, sizeof b);
        }
        if (fwrite(&e[1], 1, bytes, result) != bytes) failed = 5;
    }
    const int cause = errno;
    free(e);
    if (failed != 0) {
        close_keeping_errno(result);
        errno = cause;
        trace("merge_sort", failed);
        return -1;
    }
    *out = result;
    return 0;
}

// One half of a merge: its file, current entry, the current entry's 1-based
// number and the half's length.
struct merge_half {
    FILE* f;
    idx_entry e;
    int64_t i;
    int64_t n;
};

// Merges the two sorted halves into result; equal entries take the first
// half first. Each write and read has its own trace number, by the situation
// it happens in (both halves going on, one of them at its last entry, one
// used up).
int merge_halves(merge_half& h1, merge_half& h2, FILE* result) {
    while (h1.i <= h1.n || h2.i <= h2.n) {
        const bool used1 = h1.i > h1.n;
        const bool used2 = h2.i > h2.n;
        const bool last1 = h1.i == h1.n;
        const bool last2 = h2.i == h2.n;
        int failed = 0;
        if (used1) {
            if (last2) {
                if (!write_entry(result, h2.e)) failed = 28;
            } else if (!write_entry(result, h2.e)) failed = 31;
            else if (!read_entry(h2.f, &h2.e)) failed = 32;
            ++h2.i;
        } else if (used2) {
            if (last1) {
                if (!write_entry(result, h1.e)) failed = 24;
            } else if (!write_entry(result, h1.e)) failed = 29;
            else if (!read_entry(h1.f, &h1.e)) failed = 30;
            ++h1.i;
        } else {
            const bool first = compare_idx_entries(h1.e, h2.e) <= 0;
            if (last1 && last2) {
                const idx_entry& lo = first ? h1.e : h2.e;
                const idx_entry& hi = first ? h2.e : h1.e;
                if (!write_entry(result, lo)) failed = first ? 17 : 19;
                else if (!write_entry(result, hi)) failed = first ? 18 : 20;
                ++h1.i;
                ++h2.i;
            } else if (first) {
                if (!write_entry(result, h1.e)) failed = last1 ? 21 : (last2 ? 25 : 13);
                else if (!last1 && !read_entry(h1.f, &h1.e)) failed = last2 ? 26 : 14;
                ++h1.i;
            } else {
                if (!write_entry(result, h2.e)) failed = last2 ? 27 : (last1 ? 22 : 15);
                else if (!last2 && !read_entry(h2.f, &h2.e)) failed = last1 ? 23 : 16;
                ++h2.i;
            }
        }
        if (failed != 0) {
            trace("merge_sort", failed);
            return -1;
        }
    }
    return 0;
}

// The merging level: both halves sorted into files of their own, then merged.
int sort_by_halves(FILE* idx, int64_t a, int64_t b, FILE** out) {
    const int64_t mid = (a + b) / 2;
    merge_half h1 = {nullptr, {}, 1, 0};
    merge_half h2 = {nullptr, {}, 1, 0};
    if (merge_sort(idx, a, mid, &h1.f) != 0) return -1;
    if (merge_sort(idx, mid, b, &h2.f) != 0) {
        close_keeping_errno(h1.f);
        return -1;
    }
    FILE* result = tmpfile();
    int failed = 0;
    int64_t size1 = 0, size2 = 0;
    if (result == nullptr) failed = 6;
    else if (!book_file_size(h1.f, &size1)) failed = 7;
    else if (!book_file_size(h2.f, &size2)) failed = 8;
    else if (!book_seek(h1.f, 0)) failed = 9;
    else if (!book_seek(h2.f, 0)) failed = 10;
    else if (!read_entry(h1.f, &h1.e)) failed = 11;
    else if (!read_entry(h2.f, &h2.e)) failed = 12;
    h1.n = size1 / IDX_ENTRY_SIZE;
    h2.n = size2 / IDX_ENTRY_SIZE;
    if (failed != 0) trace("merge_sort", failed);
    else if (merge_halves(h1, h2, result) != 0) failed = -1;
    if (failed != 0) {
        close_keeping_errno(h1.f);
        close_keeping_errno(h2.f);
        if (result != nullptr) close_keeping_errno(result);
        return -1;
    }
    fclose(h1.f);
    fclose(h2.f);
    write_stdout("o");
    *out = result;
    return 0;
}

// Writes the header and the sorted entries to the sibling file and closes it.
// The trace number of the failing step, or 0; after a failure the error
// number is that of the failing step.
int write_sibling(const char* sibling, FILE* sorted, const idx_header& h) {
    // Only a regular file is written and renamed over the index; a named
    // pipe here would hold the open for good.
    FILE* out = create_regular_file(sibling);
    if (out == nullptr) return 2;
    int failed = 0;
    int cause = 0;
    const auto fail = [&failed, &cause](int step) {
        failed = step;
        cause = errno;
    };
    unsigned char head[IDX_HEADER_SIZE];
    encode_idx_header(h, head);
    unsigned char* buf = nullptr;
    int64_t copied = 0;
    if (!book_seek(sorted, 0)) fail(3);
    else if (fwrite(head, 1, sizeof head, out) != sizeof head) fail(4);
    else if ((buf = static_cast<unsigned char*>(calloc(COPY_BLOCK, 1))) == nullptr) fail(-4);  // 04a
    if (failed == 0) count_book_write();
    while (failed == 0) {
        const size_t got = fread(buf, 1, COPY_BLOCK, sorted);
        if (got == 0) break;
        if (fwrite(buf, 1, got, out) != got) fail(5);
        else count_book_write();
        copied += static_cast<int64_t>(got);
    }
    free(buf);
    // A read error ends the copy like the end of the file: the length tells.
    if (failed == 0 && copied != int64_t{IDX_ENTRY_SIZE} * h.count) fail(6);
    if (fflush(out) != 0 && failed == 0) fail(7);
    if (fclose(out) != 0 && failed == 0) fail(7);
    if (failed == 0) count_book_write();
    else errno = cause;
    return failed;
}

}  // namespace

int merge_do(FILE* idx) {
    write_stdout("\nSorting index ");
    FILE* sorted = nullptr;
    if (merge_sort(idx, 0, idx_hdr.count, &sorted) != 0) {
        log_error_keep("merge_do() 01\n", 1);
        return -1;
    }
    const idx_header h = {idx_hdr.count, IDX_FIRST_OFFSET, 0, idx_hdr.count};
    char sibling[BOOK_PATH_SIZE + 8];
    int failed = 0;
    if (snprintf(sibling, sizeof sibling, "%s%s", idx_path, SORT_SIBLING_SUFFIX) >= static_cast<int>(sizeof sibling))
        failed = 2;
    else failed = write_sibling(sibling, sorted, h);
    if (failed == 0) {
        fclose(sorted);
        if (rename(sibling, idx_path) != 0) failed = 8;
        else count_book_write();
    } else {
        close_keeping_errno(sorted);
    }
    if (failed != 0) {
        const int cause = errno;
        if (failed != 2) remove(sibling);
        errno = cause;
        if (failed == -4) log_error_keep("merge_do() 04a\n", 1);
        else trace("merge_do", failed);
        return -1;
    }

    // The sorted index is in place; only now does the header say so.
    idx_hdr = h;
    FILE* reopened = freopen(idx_path, "r+b", idx);
    if (idx == idx_file) idx_file = reopened;
    if (reopened == nullptr) {
        trace("merge_do", 9);
        return -1;
    }
    if (!book_seek(reopened, IDX_FIRST_OFFSET + int64_t{IDX_ENTRY_SIZE} * h.count)) {
        trace("merge_do", 10);
        return -1;
    }
    return 0;
}

int merge_sort(FILE* idx, int64_t a, int64_t b, FILE** out) {
    if (b - a < SORT_IN_MEMORY) return sort_in_memory(idx, a, b - a, out);
    return sort_by_halves(idx, a, b, out);
}

int compare_idx_entries(const idx_entry& a, const idx_entry& b) {
    return compare_idx_key(a.key_lo, a.key_hi, a.flags, b);
}

void sift_down(idx_entry* e, int64_t i, int64_t n) {
    const idx_entry held = e[i];
    while (i <= n / 2) {
        int64_t c = 2 * i;
        if (c < n && compare_idx_entries(e[c], e[c + 1]) < 0) c = c + 1;
        if (compare_idx_entries(held, e[c]) >= 0) break;
        e[i] = e[c];
        i = c;
    }
    e[i] = held;
}

void heap_sort(idx_entry* e, int64_t n) {
    for (int64_t i = n / 2; i >= 1; --i) sift_down(e, i, n);
    for (int64_t k = n; k >= 2; --k) {
        const idx_entry t = e[1];
        e[1] = e[k];
        e[k] = t;
        sift_down(e, 1, k - 1);
    }
}
