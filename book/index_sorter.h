#pragma once
// The index sorter: rewrites the whole index in ascending order of
// (key_hi, key_lo, flags), so that find_position finds every entry by
// bisection. Run by `-s` and by the importer when the unsorted tail has grown
// past 25000 entries. Main thread only, with the book open.
//
// Ranges below SORT_IN_MEMORY entries are heap-sorted in memory; larger ones
// are halved, each half sorted into a temporary file and the halves merged
// (one "o" on standard output per merge). The result never overwrites the
// index in place: it is written with the header {count, 16, 0, count} to a
// sibling file beside the index, flushed, closed and renamed over "idx",
// which is then reopened on the same stream, positioned after the last
// entry. A sibling name that holds something other than a regular file (a
// directory, a named pipe, a device) fails the sort and is left as it is. A
// failure before the rename leaves "idx" and idx_hdr as they were.
#include <cstdint>
#include <cstdio>

#include "book/book_layout.h"

constexpr int64_t SORT_IN_MEMORY = 655360;

// The sibling's name beside the index: idx_path with this suffix.
constexpr const char* SORT_SIBLING_SUFFIX = ".sort";

// Prints "\nSorting index " and sorts the open index; idx must be idx_file.
// 0, or -1 with the failing step's trace.
int merge_do(FILE* idx);
// A temporary file holding entries [a, b) of the index in order, left open.
int merge_sort(FILE* idx, int64_t a, int64_t b, FILE** out);
// Ascending sort of entries 1..n of a 1-based array.
void heap_sort(idx_entry* entries, int64_t n);
void sift_down(idx_entry* entries, int64_t i, int64_t n);
// -1, 0 or 1: key_hi, then key_lo, then flags, unsigned.
int compare_idx_entries(const idx_entry& a, const idx_entry& b);
