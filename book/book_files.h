#pragma once
// The opening book's two files, "idx" in the index directory and "dat" in the
// record directory (layouts in book/book_layout.h), and the primitives every
// book routine reads and writes them through.
//
// Who calls: main opens the book once (init_opening) before the maintenance
// modes and the main loop, and closes it (close_opening) after a maintenance
// run, on "quit" and at the end of input; the probe, the importer and the
// sorter work on the open streams. Main thread only.
//
// What holds while the book is open:
//   - idx_hdr is the index header as trusted at opening: first_offset 16,
//     sorted_begin 0, count = the whole entries in the file,
//     0 <= sorted_count <= count. count grows with each new entry in memory
//     only; the header in the file is rewritten by close_files, by the
//     probe's game end and by the sorter, and may be behind until then.
//   - Entries 0 .. sorted_count - 1 ascend by (key_hi, key_lo, flags),
//     unsigned; the rest stand in creation order. Every book position has
//     one entry, naming its first record; record 0 is the root.
//   - Nothing of the index is held in memory but the header.
//   - Record numbers and offsets are 64-bit on the way to the file; a record
//     number outside the file is a failed read.
//   - Every write to idx or dat is flushed before the call returns. The two
//     streams' buffers promise no order between them, and the order of the
//     writes is what protects a book whose process is killed: a new book's
//     root record before its index, a record before the index entry or link
//     that names it, entries the header does not count yet adopted at the
//     next open, the sorted index put in place by a rename.
//
// Failures write their trace (the function's name, "()", a number) through
// log_error_keep with a time stamp and return -1, unless said otherwise. The
// error number is left at the failure's cause, so that the callers' traces
// of the same failure (up to main's message on standard error) name it too;
// the same holds for the importer and the sorter.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "book/book_layout.h"

extern idx_header idx_hdr;
extern FILE* idx_file;  // "r+b" from init_opening to close_files
extern FILE* dat_file;
// The working record and its number (find_move_in_position, the importer's
// walk); open_files and load_root set them to the root.
extern dat_entry cur_dat;
extern int32_t cur_dat_index;

// find_position's answer for a position the index lacks (-1 is a file error).
constexpr int32_t POSITION_ABSENT = 0x7fffffff;

// The index path of the open book; the sorter writes its sibling beside it.
constexpr size_t BOOK_PATH_SIZE = 1024;
extern char idx_path[BOOK_PATH_SIZE];

// Opens the book in idx_dir and dat_dir (game/command_line.h); -1 with
// "init_opening() 01" after open_files' own trace.
int init_opening();
// Opens the book, creating it when the index file is empty (or absent).
int open_files(const char* index_dir, const char* record_dir);
// Writes idx_hdr at the start of the index and closes both files; 0 always.
// Safe to call when the book is not open.
int close_files();
inline int close_opening() { return close_files(); }

// -1, 0 or 1 as the searched triple is below, equal to or above the entry's.
int compare_idx_key(uint32_t key_lo, uint32_t key_hi, uint32_t flags, const idx_entry& e);
// The dat_index of the position's entry; POSITION_ABSENT; -1 on a file error.
int32_t find_position(FILE* idx, uint32_t key_lo, uint32_t key_hi, uint32_t flags);

int read_dat_entry(FILE* dat, int32_t index, dat_entry* rec);
int write_dat_entry(FILE* dat, int32_t index, const dat_entry& rec);
// Appends a record with the key, flags and the counters of the game result
// (1 White won, -1 Black won, 0 drawn, else none) at 56 * floor(size / 56);
// returns its number.
int32_t create_dat_entry(FILE* dat, uint32_t key_lo, uint32_t key_hi, uint32_t flags, int32_t result);
// Writes the entry at 16 + 16 * idx_hdr.count (after every entry counted,
// overwriting any partial tail) and counts it in memory.
int create_idx_entry(FILE* idx, uint32_t key_lo, uint32_t key_hi, uint32_t flags, int32_t dat_index);
// Record 0 into cur_dat, cur_dat_index 0.
int load_root(FILE* dat);
// Looks the move up along the slot chain starting at cur_dat: 1 found (cur_dat
// holds it, *slot its slot), 0 not found (cur_dat is the chain's last record,
// *slot its first free slot, 2 when slots 0 and 1 are taken), -1 on a failed
// read or a malformed slot or link ("find_move_in_position() 01").
int find_move_in_position(FILE* dat, const char* move, int* slot);

// ---- Move slots ----------------------------------------------------------------
// A slot is empty (first byte 0), a move (4 or 5 characters, the first not
// '!', then 0) in slot 0 or 1, or a link ('!' then the record number) in
// slot 2. Anything else, and a move text in slot 2, is malformed: readers
// treat it as a failed read.
enum slot_kind_t { SLOT_EMPTY, SLOT_MOVE, SLOT_LINK, SLOT_MALFORMED };
slot_kind_t slot_kind(const dat_entry& rec, int slot);
// The record number a link slot names.
uint32_t slot_link(const dat_entry& rec);
// Writes a link to target into slot 2.
void set_slot_link(dat_entry& rec, int32_t target);
// Writes a move text (at most 5 characters) into a slot, zero-filled.
void set_slot_move(dat_entry& rec, int slot, const char* move);
// Reads the record that rec's link names, rec being record `from`. A link
// that does not point forward is refused (-1, no trace: the caller writes its
// own); one past the file fails in read_dat_entry. Forward links make every
// chain end.
int read_linked_entry(FILE* dat, int32_t from, const dat_entry& rec, dat_entry* next, int32_t* next_index);

// ---- Counted writes --------------------------------------------------------------
// Every write that has reached a book file (a flushed write to idx or dat; a
// write, the close and the rename of the sorter's sibling) adds one to
// book_writes and then calls book_write_hook, when set, with the new count.
// Tests set the hook to end the process at a chosen write, as a kill would.
extern int64_t book_writes;
extern void (*book_write_hook)(int64_t count);
void count_book_write();

// ---- 64-bit positioning ----------------------------------------------------------
bool book_seek(FILE* f, int64_t offset);
// The file's length in bytes (the stream is left at its end).
bool book_file_size(FILE* f, int64_t* size);
