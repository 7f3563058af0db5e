// PGN import: the bytes as the file of `-a`, imported into a new book as the
// maintenance mode does (the book opened, the file read and imported, the
// book closed). Whatever the import made of the text, the book must then
// pass the book checker and open again.

#include <cstdio>
#include <cstring>
#include <string>

#include "book/add_games.h"
#include "book/book_files.h"
#include "game/command_line.h"
#include "tests/book/book_checker.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

std::string idx_name, dat_name, pgn_name;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_init("fuzz_pgn");
    idx_name = fuzz_path("idx");
    dat_name = fuzz_path("dat");
    pgn_name = fuzz_path("games.pgn");
    pgn_file = strdup(pgn_name.c_str());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_write_file(pgn_name, data, size);
    remove(idx_name.c_str());
    remove(dat_name.c_str());
    pgn_depth = 16;
    const char* dir = fuzz_dir().c_str();
    if (open_files(dir, dir) != 0) fuzz_fail("open_files", "a new book could not be made");
    add_pgn_file();
    close_files();

    const std::string fault = check_book_files(idx_name, dat_name);
    if (!fault.empty()) fuzz_fail("book after the import", fault);
    if (open_files(dir, dir) != 0) fuzz_fail("open_files", "the imported book does not open");
    close_files();
    fuzz_clear_logs();
    return 0;
}
