// The book files: opening and creating the book, the index lookup and the
// record primitives.

#include "book/book_files.h"

#include <sys/types.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "book/book_position.h"
#include "platform/file_options.h"
#include "platform/log_files.h"
#include "platform/paths.h"

static_assert(sizeof(off_t) >= 8, "book offsets need 64-bit file positions");

idx_header idx_hdr;
FILE* idx_file = nullptr;
FILE* dat_file = nullptr;
dat_entry cur_dat;
int32_t cur_dat_index = 0;
char idx_path[BOOK_PATH_SIZE];
int64_t book_writes = 0;
void (*book_write_hook)(int64_t count) = nullptr;

namespace {

// Entries of the index tail read at once by find_position (16 KB).
constexpr int64_t TAIL_BLOCK_ENTRIES = 1024;

int64_t idx_entry_offset(int64_t i) {
    return static_cast<int64_t>(idx_hdr.first_offset) + int64_t{IDX_ENTRY_SIZE} * i;
}

int64_t dat_offset(int64_t index) {
    return int64_t{DAT_ENTRY_SIZE} * index;
}

bool read_bytes(FILE* f, unsigned char* buf, size_t n) {
    return fread(buf, 1, n, f) == n;
}

// Written and flushed, so that the file sees the writes of both streams in
// the order they were made.
bool write_bytes(FILE* f, const unsigned char* buf, size_t n) {
    const bool ok = fwrite(buf, 1, n, f) == n && fflush(f) == 0;
    if (ok) count_book_write();
    return ok;
}

bool read_idx_entry(FILE* idx, idx_entry* e) {
    unsigned char b[IDX_ENTRY_SIZE];
    if (!read_bytes(idx, b, sizeof b)) return false;
    *e = decode_idx_entry(b);
    return true;
}

bool write_idx_header(FILE* idx, const idx_header& h) {
    unsigned char b[IDX_HEADER_SIZE];
    encode_idx_header(h, b);
    return book_seek(idx, 0) && write_bytes(idx, b, sizeof b);
}

// Creates an absent file; an existing one is left as it is.
bool touch(const char* path) {
    FILE* f = fopen(path, "a+b");
    if (f == nullptr) return false;
    fclose(f);
    return true;
}

// Writes a record at its place; the two traces for the positioning and the write.
int write_record(FILE* dat, int64_t index, const dat_entry& rec, const char* seek_trace, const char* write_trace) {
    if (index < 0 || !book_seek(dat, dat_offset(index))) {
        log_error_keep(seek_trace, 1);
        return -1;
    }
    unsigned char b[DAT_ENTRY_SIZE];
    encode_dat_entry(rec, b);
    if (!write_bytes(dat, b, sizeof b)) {
        log_error_keep(write_trace, 1);
        return -1;
    }
    return 0;
}

void close_both() {
    if (idx_file != nullptr) fclose(idx_file);
    if (dat_file != nullptr) fclose(dat_file);
    idx_file = nullptr;
    dat_file = nullptr;
}

// On the way out of a failed open: the trace that follows names the failure
// that refused the book, not whatever the closing did.
void close_both_keeping_errno() {
    const int cause = errno;
    close_both();
    errno = cause;
}

// A new book: the root record, then the index header (count 0 on disk until
// the first close) and the root's entry in one write. A process killed on
// the way leaves an empty index, which the next open takes for a new book
// again, never an index without its root or a root entry without its record.
bool create_book(const book_position& start) {
    const uint32_t key_lo = static_cast<uint32_t>(start.key);
    const uint32_t key_hi = static_cast<uint32_t>(start.key >> 32);
    cur_dat = blank_dat_entry(key_lo, key_hi, 0);
    cur_dat_index = 0;
    if (write_dat_entry(dat_file, 0, cur_dat) != 0) return false;
    idx_hdr = {0, IDX_FIRST_OFFSET, 0, 0};
    unsigned char b[IDX_HEADER_SIZE + IDX_ENTRY_SIZE];
    encode_idx_header(idx_hdr, b);
    encode_idx_entry({0, 0, key_lo, key_hi}, b + IDX_HEADER_SIZE);
    if (!book_seek(idx_file, 0) || !write_bytes(idx_file, b, sizeof b)) return false;
    idx_hdr.count = 1;
    return true;
}

// An existing book. The header is trusted only where the file agrees: its
// fixed fields must hold their values, count is the number of whole entries
// in the file (entries an unclean end left uncounted are adopted, a count
// past the file or below 0 cannot reach the sorter), and the sorted part
// lies inside the entries.
bool adopt_book(const book_position& start, int64_t size) {
    unsigned char b[IDX_HEADER_SIZE];
    if (size < IDX_HEADER_SIZE || !book_seek(idx_file, 0) || !read_bytes(idx_file, b, sizeof b)) return false;
    idx_header h = decode_idx_header(b);
    if (h.first_offset != IDX_FIRST_OFFSET || h.sorted_begin != 0) return false;
    const int64_t whole = (size - IDX_HEADER_SIZE) / IDX_ENTRY_SIZE;
    if (whole > INT32_MAX) return false;
    if (h.count != whole) {
        log_error("warning : open_files() 04 - index count corrected\n", 1);
        h.count = static_cast<int32_t>(whole);
    }
    if (h.sorted_count < 0 || h.sorted_count > h.count) {
        log_error("warning : open_files() 05 - sorted count corrected\n", 1);
        h.sorted_count = h.sorted_count < 0 ? 0 : h.count;
    }
    idx_hdr = h;
    const uint32_t key_lo = static_cast<uint32_t>(start.key);
    const uint32_t key_hi = static_cast<uint32_t>(start.key >> 32);
    if (find_position(idx_file, key_lo, key_hi, 0) != 0) return false;
    if (read_dat_entry(dat_file, 0, &cur_dat) != 0) return false;
    cur_dat_index = 0;
    return true;
}

}  // namespace

void count_book_write() {
    ++book_writes;
    if (book_write_hook != nullptr) book_write_hook(book_writes);
}

bool book_seek(FILE* f, int64_t offset) {
    return offset >= 0 && fseeko(f, static_cast<off_t>(offset), SEEK_SET) == 0;
}

bool book_file_size(FILE* f, int64_t* size) {
    if (fseeko(f, 0, SEEK_END) != 0) return false;
    const off_t end = ftello(f);
    if (end < 0) return false;
    *size = static_cast<int64_t>(end);
    return true;
}

int init_opening() {
    if (open_files(idx_dir, dat_dir) != 0) {
        log_error_keep("init_opening() 01\n", 1);
        return -1;
    }
    return 0;
}

int open_files(const char* index_dir, const char* record_dir) {
    char dat_path[BOOK_PATH_SIZE];
    if (!join_path(idx_path, sizeof idx_path, index_dir, "idx") || !touch(idx_path)) {
        log_error_keep("open_files() 01a\n", 1);
        return -1;
    }
    if (!join_path(dat_path, sizeof dat_path, record_dir, "dat") || !touch(dat_path)) {
        log_error_keep("open_files() 01b\n", 1);
        return -1;
    }
    idx_file = fopen(idx_path, "r+b");
    if (idx_file == nullptr) {
        log_error_keep("open_files() 02\n", 1);
        return -1;
    }
    dat_file = fopen(dat_path, "r+b");
    if (dat_file == nullptr) {
        close_both_keeping_errno();
        log_error_keep("open_files() 01\n", 1);
        return -1;
    }

    book_position start;
    set_start_position(start);
    // Only an empty index makes a new book: a short or unreadable one is
    // refused rather than written over.
    int64_t size = 0;
    bool ok = book_file_size(idx_file, &size);
    if (ok) ok = size == 0 ? create_book(start) : adopt_book(start, size);
    if (!ok) {
        close_both_keeping_errno();
        log_error_keep("open_files() 03\n", 1);
        return -1;
    }
    return 0;
}

int close_files() {
    if (idx_file != nullptr) write_idx_header(idx_file, idx_hdr);
    close_both();
    return 0;
}

int compare_idx_key(uint32_t key_lo, uint32_t key_hi, uint32_t flags, const idx_entry& e) {
    if (key_hi != e.key_hi) return key_hi < e.key_hi ? -1 : 1;
    if (key_lo != e.key_lo) return key_lo < e.key_lo ? -1 : 1;
    if (flags != e.flags) return flags < e.flags ? -1 : 1;
    return 0;
}

int32_t find_position(FILE* idx, uint32_t key_lo, uint32_t key_hi, uint32_t flags) {
    idx_entry e;
    // Entry 0 is probed even when the sorted part is empty.
    int64_t lo = idx_hdr.sorted_begin;
    int64_t hi = idx_hdr.sorted_count - 1 > 0 ? idx_hdr.sorted_count - 1 : 0;
    while (hi >= lo) {
        const int64_t mid = (lo + hi) / 2;
        if (!book_seek(idx, idx_entry_offset(mid))) {
            log_error_keep("find_position() 01\n", 1);
            return -1;
        }
        if (!read_idx_entry(idx, &e)) {
            log_error_keep("find_position() 02\n", 1);
            return -1;
        }
        const int c = compare_idx_key(key_lo, key_hi, flags, e);
        if (c == 0) return e.dat_index;
        if (c < 0) hi = mid - 1;
        else lo = mid + 1;
    }
    if (!book_seek(idx, idx_entry_offset(idx_hdr.sorted_count))) {
        log_error_keep("find_position() 03\n", 1);
        return -1;
    }
    // The tail is read a block of entries at a time: one read per entry made
    // the import's lookups cost more in the library than in the comparisons.
    // Entries are still compared in file order, and those a short read
    // delivered are compared before the failure counts.
    const int64_t tail = int64_t{idx_hdr.count} - idx_hdr.sorted_count + idx_hdr.sorted_begin;
    unsigned char block[TAIL_BLOCK_ENTRIES * IDX_ENTRY_SIZE];
    for (int64_t done = 0; done < tail;) {
        const size_t want = static_cast<size_t>(tail - done < TAIL_BLOCK_ENTRIES ? tail - done : TAIL_BLOCK_ENTRIES);
        const size_t got = fread(block, IDX_ENTRY_SIZE, want, idx);
        for (size_t i = 0; i < got; ++i) {
            e = decode_idx_entry(block + IDX_ENTRY_SIZE * i);
            if (compare_idx_key(key_lo, key_hi, flags, e) == 0) return e.dat_index;
        }
        if (got != want) {
            log_error_keep("find_position() 04\n", 1);
            return -1;
        }
        done += static_cast<int64_t>(got);
    }
    return POSITION_ABSENT;
}

int read_dat_entry(FILE* dat, int32_t index, dat_entry* rec) {
    unsigned char b[DAT_ENTRY_SIZE];
    if (!book_seek(dat, dat_offset(index)) || !read_bytes(dat, b, sizeof b)) {
        log_error_keep("read_dat_entry() 01\n", 1);
        return -1;
    }
    *rec = decode_dat_entry(b);
    return 0;
}

int write_dat_entry(FILE* dat, int32_t index, const dat_entry& rec) {
    return write_record(dat, index, rec, "write_dat_entry() 01\n", "write_dat_entry() 02\n");
}

int32_t create_dat_entry(FILE* dat, uint32_t key_lo, uint32_t key_hi, uint32_t flags, int32_t result) {
    dat_entry rec = blank_dat_entry(key_lo, key_hi, flags);
    if (result == 1) rec.white_wins = 1;
    else if (result == -1) rec.black_wins = 1;
    else if (result == 0) rec.draws = 1;
    // A partial last record (an unclean end) is overwritten, so the new
    // record's number is its place.
    int64_t size = 0;
    const bool ok = book_file_size(dat, &size);
    const int64_t index = ok ? size / DAT_ENTRY_SIZE : -1;
    if (index > INT32_MAX) {
        log_error_keep("create_dat_entry() 01\n", 1);
        return -1;
    }
    if (write_record(dat, index, rec, "create_dat_entry() 01\n", "create_dat_entry() 02\n") != 0) return -1;
    return static_cast<int32_t>(index);
}

int create_idx_entry(FILE* idx, uint32_t key_lo, uint32_t key_hi, uint32_t flags, int32_t dat_index) {
    if (idx_hdr.count < 0 || idx_hdr.count == INT32_MAX || !book_seek(idx, idx_entry_offset(idx_hdr.count))) {
        log_error_keep("create_idx_entry() 01\n", 1);
        return -1;
    }
    unsigned char b[IDX_ENTRY_SIZE];
    encode_idx_entry({dat_index, flags, key_lo, key_hi}, b);
    if (!write_bytes(idx, b, sizeof b)) {
        log_error_keep("create_idx_entry() 02\n", 1);
        return -1;
    }
    idx_hdr.count += 1;
    return 0;
}

int load_root(FILE* dat) {
    if (!book_seek(dat, 0)) {
        log_error_keep("load_root() 01\n", 1);
        return -1;
    }
    unsigned char b[DAT_ENTRY_SIZE];
    if (!read_bytes(dat, b, sizeof b)) {
        log_error_keep("load_root() 02\n", 1);
        return -1;
    }
    cur_dat = decode_dat_entry(b);
    cur_dat_index = 0;
    return 0;
}

int find_move_in_position(FILE* dat, const char* move, int* slot) {
    int s = 0;
    for (;;) {
        switch (slot_kind(cur_dat, s)) {
            case SLOT_MOVE:
                if (strncmp(cur_dat.moves[s], move, MOVE_SLOT_SIZE) == 0) {
                    *slot = s;
                    return 1;
                }
                ++s;
                break;
            case SLOT_EMPTY:
                *slot = s;
                return 0;
            case SLOT_LINK: {
                dat_entry next;
                int32_t next_index;
                if (read_linked_entry(dat, cur_dat_index, cur_dat, &next, &next_index) != 0) {
                    log_error_keep("find_move_in_position() 01\n", 1);
                    return -1;
                }
                cur_dat = next;
                cur_dat_index = next_index;
                s = 0;
                break;
            }
            case SLOT_MALFORMED:
                log_error_keep("find_move_in_position() 01\n", 1);
                return -1;
        }
    }
}

slot_kind_t slot_kind(const dat_entry& rec, int slot) {
    const char* t = rec.moves[slot];
    if (t[0] == '\0') return SLOT_EMPTY;
    if (t[0] == LINK_MARK) return slot == LINK_SLOT ? SLOT_LINK : SLOT_MALFORMED;
    if (slot == LINK_SLOT) return SLOT_MALFORMED;
    const size_t len = strnlen(t, MOVE_SLOT_SIZE);
    return len == 4 || len == 5 ? SLOT_MOVE : SLOT_MALFORMED;
}

uint32_t slot_link(const dat_entry& rec) {
    return load_u32(reinterpret_cast<const unsigned char*>(rec.moves[LINK_SLOT]) + 1);
}

void set_slot_link(dat_entry& rec, int32_t target) {
    unsigned char* s = reinterpret_cast<unsigned char*>(rec.moves[LINK_SLOT]);
    s[0] = static_cast<unsigned char>(LINK_MARK);
    store_i32(s + 1, target);
    s[5] = 0;
}

void set_slot_move(dat_entry& rec, int slot, const char* move) {
    memset(rec.moves[slot], 0, MOVE_SLOT_SIZE);
    strncpy(rec.moves[slot], move, MOVE_SLOT_SIZE - 1);
}

int read_linked_entry(FILE* dat, int32_t from, const dat_entry& rec, dat_entry* next, int32_t* next_index) {
    const uint32_t link = slot_link(rec);
    if (link > INT32_MAX || static_cast<int32_t>(link) <= from) return -1;
    if (read_dat_entry(dat, static_cast<int32_t>(link), next) != 0) return -1;
    *next_index = static_cast<int32_t>(link);
    return 0;
}
