#pragma once
// The book checker: reads the two book files byte by byte, on its own (not
// through the engine's layout code), and checks every rule a cleanly closed
// book keeps. For the tests of the book files, the PGN import and the fuzzing
// of the book.
//
// check_book_files returns "" when the book is sound, else a description of
// the first fault found. The rules:
//   - idx: a 16-byte header and whole 16-byte entries; count equal to the
//     entries in the file, first_offset 16, sorted_begin 0,
//     0 <= sorted_count <= count; the sorted part strictly ascending by
//     (key_hi, key_lo, flags), unsigned; no two entries with the same triple.
//   - dat: whole 56-byte records, padding 0, counters never below 0 (they
//     only count up and stop at the largest i32); record 0 the root (start
//     key, flags 0), named by the root's entry. The root's counters count
//     the games that came back to the start position, like any other
//     position's.
//   - every entry names a record inside the file that carries its key and
//     flags; no entry names a continuation record.
//   - slots: slot 0 and 1 empty (all six bytes 0) or a coordinate move
//     ([a-h][1-8][a-h][1-8] and at most a promotion letter, zero-filled), a
//     used slot never after an empty one; slot 2 empty or a link ('!', u32,
//     0) behind two moves, pointing forward and inside the file, to a record
//     with the same key and flags that no other link names; no move twice in
//     a position's chain.
//   - every record is an entry's record or a continuation; after a killed
//     run (BOOK_AFTER_KILL) records that nothing names are allowed too: a
//     record is written before the entry or link that names it, so a kill
//     between the two leaves it behind, unread, for good.
#include <cstdint>
#include <string>
#include <vector>

struct checked_entry {
    int32_t dat_index;
    uint32_t flags;
    uint32_t key_lo;
    uint32_t key_hi;
};

struct checked_record {
    uint32_t key_lo;
    uint32_t key_hi;
    uint32_t flags;
    int32_t white_wins;
    int32_t black_wins;
    int32_t draws;
    int32_t reserved[3];
    unsigned char slots[3][6];
    unsigned char padding[2];
};

struct book_image {
    int32_t count = 0;
    int32_t first_offset = 0;
    int32_t sorted_begin = 0;
    int32_t sorted_count = 0;
    std::vector<checked_entry> entries;  // the whole entries in the file
    std::vector<checked_record> records; // the whole records in the file
    int64_t idx_size = 0;
    int64_t dat_size = 0;
};

// Reads both files into the image; "" or what could not be read.
std::string read_book_image(const std::string& idx_path, const std::string& dat_path, book_image* image);
enum book_rules { BOOK_CLEAN, BOOK_AFTER_KILL };

// Checks the rules above on an image; "" or the first fault.
std::string check_book_image(const book_image& image, uint64_t start_key, book_rules rules = BOOK_CLEAN);
// Both steps, with the book's start key.
std::string check_book_files(const std::string& idx_path, const std::string& dat_path, book_rules rules = BOOK_CLEAN);

// The move text of a slot ("" when empty or a link) and the link of slot 2
// (-1 when none).
std::string slot_move(const checked_record& r, int slot);
int64_t slot_link_of(const checked_record& r);
