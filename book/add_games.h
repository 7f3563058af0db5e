#pragma once
// Adding games to the book: the `-a` mode's entry and the walk that records
// one move of a game in the book files.
//
// Who calls: main calls add_pgn_file with the book open and closes the book
// afterwards whatever it returns (a failure then ends the program with a
// non-zero code); the PGN importer (book/pgn_import.h) calls
// walk_next_node once for every move of its adding pass. Main thread only,
// before the input thread exists. Nothing writes the book during play.
//
// What holds around walk_next_node: before a game's first move cur_dat is the
// root (load_root); after each call cur_dat and cur_dat_index are the first
// record of the position after the move, whose counters have counted the
// game's result once. The counters of a position count, per result, the
// added games that reached it within their added moves, over every run of
// `-a`; the root's too, which count only the games that came back to the
// start position (1.Nf3 Nf6 2.Ng1 Ng8). Counters stop at the largest i32
// rather than wrap.
//
// Failures write their trace with a time stamp and return -1 at once; what
// was written before stays in the files.
#include <cstdint>
#include <cstdio>

#include "book/book_position.h"

// Reads pgn_file (game/command_line.h) and imports its games. 0, or -1
// after "add_pgn_file() 01" (the file could not be read) or "02" (the
// import ended on a failure), with errno left at the failure's cause, and
// -1 without a trace when the file holds no game (nothing to import, as an
// empty file) or the import added none (every game unfinished or skipped).
// When no system call failed, errno is 0 and *why, when given, says why in
// words (book/pgn_import.h); else *why is null.
int add_pgn_file(const char** why = nullptr);

// Records the move (coordinate text) made on p, the position whose first
// record cur_dat holds, for a game of the result (1, -1, 0): the move joins
// the position's slot chain (through a new continuation record when slots 0
// and 1 of the chain's last record are taken), the position after the move
// is created when the book lacks it, and its counters count the result. p is
// not changed. A move already in the chain whose position the index lacks
// (an import ended between the two writes) gets its position created, so a
// later import completes the book.
int walk_next_node(FILE* idx, FILE* dat, const book_position& p, const char* move, int32_t result);
