#pragma once
// Starting the endgame tablebases: main calls egtb_init once at start-up
// when "-egtb" gave a cache size (egtb_cache_mb). It reads the table
// directories from the environment variable "EGTB4VARNOTH" (separated by
// ';'), lets the kit (platform/tb_kit.h) find the tables, hands it the
// cache, and switches probing on: the search's glue (search/egtb_probe.h)
// becomes the kit's list accessor and the evaluation's king-and-pawn probe
// (eval/egtb_eval.h; not in release 1.47, which has no such probe).
// Failures leave tablebases off and the engine plays on. Main thread only.
#include <cstdint>

// The largest number of men of the tables found (4 or more), or 0 when
// tablebases stay off: no variable (reported to standard error and err.1),
// no table of four or more men, or a cache that cannot be allocated or that
// the kit refuses (the buffer is then freed).
int egtb_init();

// The cache handed to the kit, nullptr while tablebases are off; kept to the
// end of the process once accepted.
extern unsigned char* egtb_cache;

// The cache's size in bytes for a size in megabytes (64-bit: 2048 MB and
// more do not fit an int).
uint64_t egtb_cache_bytes(int mb);

// The cache's allocation: a buffer that std::free releases, or nullptr on
// failure; tests make it fail.
extern void* (*egtb_cache_alloc)(uint64_t bytes);
