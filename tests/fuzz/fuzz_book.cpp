// Book files: the bytes as the two files of a book, "idx" first: a 16-bit
// little-endian length of idx, idx, then dat. The engine opens the book as
// at start-up and, when it accepts it, runs the probe's sequence on it, walks
// a short fixed game into it as the importer does, sorts the index (which,
// when the sort succeeds, must then be in order) and closes it. Nothing may
// crash or hang, whatever the files hold.

#include <cstdio>
#include <cstring>
#include <string>

#include "book/add_games.h"
#include "book/book_files.h"
#include "book/index_sorter.h"
#include "book/pos_stack.h"
#include "game/command_line.h"
#include "tests/book_checker.h"
#include "tests/book_walk.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

const char* const fixed_game[] = {"e2e4", "e7e5", "g1f3", "b8c6", "f1b5", "a7a6", "b5a4", "g8f6", "e1g1"};

std::string idx_name, dat_name;

void walk_fixed_game() {
    book_position p;
    set_start_position(p);
    if (load_root(dat_file) != 0) return;
    for (const char* move : fixed_game) {
        if (walk_next_node(idx_file, dat_file, p, move, 1) != 0) return;
        make_move(p, move);
    }
}

// After a sort that succeeded: the header says sorted and the entries ascend.
void check_sorted() {
    book_image image;
    const std::string unread = read_book_image(idx_name, dat_name, &image);
    if (!unread.empty()) fuzz_fail("sorted index", unread);
    if (image.count != idx_hdr.count || image.sorted_count != image.count ||
        static_cast<int64_t>(image.entries.size()) != int64_t{image.count})
        fuzz_fail("sorted index", "the header does not say sorted, or the count is wrong");
    for (size_t i = 1; i < image.entries.size(); ++i) {
        const checked_entry& a = image.entries[i - 1];
        const checked_entry& b = image.entries[i];
        const idx_entry e = {b.dat_index, b.flags, b.key_lo, b.key_hi};
        if (compare_idx_key(a.key_lo, a.key_hi, a.flags, e) > 0) fuzz_fail("sorted index", "entries out of order");
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_init("fuzz_book");
    idx_name = fuzz_path("idx");
    dat_name = fuzz_path("dat");
    idx_dir = strdup(fuzz_dir().c_str());
    dat_dir = strdup(fuzz_dir().c_str());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    size_t idx_size = size >= 2 ? static_cast<size_t>(data[0] | (data[1] << 8)) : 0;
    const uint8_t* rest = data + (size >= 2 ? 2 : size);
    const size_t left = size >= 2 ? size - 2 : 0;
    if (idx_size > left) idx_size = left;
    fuzz_write_file(idx_name, rest, idx_size);
    fuzz_write_file(dat_name, rest + idx_size, left - idx_size);

    if (init_opening() != 0) {
        if (idx_file != nullptr || dat_file != nullptr) fuzz_fail("init_opening", "a refused book left a file open");
        fuzz_clear_logs();
        return 0;
    }
    book_probe_walk(12);
    walk_fixed_game();
    if (merge_do(idx_file) == 0) {
        fflush(idx_file);
        check_sorted();
    }
    // A sort that failed to reopen the index leaves no stream to probe.
    if (idx_file != nullptr) book_probe_walk(12);
    close_files();
    if (pos_stack != nullptr) fuzz_fail("probe", "the position stack is not empty");
    fuzz_clear_logs();
    return 0;
}
