#pragma once
// The four hash tables as raw byte blocks and their entry counts. The
// evaluation's two (pht, eht) are declared with the evaluation, which sits
// below the search.
//
// Entries are 18 (ht), 16 (pht), 12 (eht) and 16 (aux_table) bytes long and
// follow each other without padding, so most entries are not naturally
// aligned: read and write their fields through memcpy, never through casts.
#include <cstddef>
#include <cstdint>

#include "eval/eval_hash.h"  // pht and eht with their entry sizes

constexpr int HT_ENTRY_SIZE = 18;
constexpr int AUX_ENTRY_SIZE = 16;
// Spare entries allocated beyond each table, room for moving its start up.
constexpr int HASH_SPARE_ENTRIES = 32;

extern unsigned char* ht;
extern unsigned char* aux_table;

extern int ht_entries;
extern int aux_entries;

// Set when the last sizing gave an entry count that does not fit an int (or
// whose byte size does not fit the address space); allocation then fails.
extern int hash_sizes_too_large;

// Sizes the tables from a hash memory of mb megabytes (mb >= 1; 1 to 4 size
// like 4): 73 % for ht, 7 % for pht, 20 % for eht, aux_table 1024 entries.
void size_hashtables(long long mb);

// The table start inside a block at address block: the first multiple of 32
// strictly above it.
uintptr_t hash_table_start(uintptr_t block);

// Allocates the four zero-filled tables; on failure prints the allocation
// message and ends the process with EXIT_FAILED.
void alloc_hashtables();
