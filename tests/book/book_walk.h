#pragma once
// The probe's way through the open book, made of the book-file layer's own
// routines: a position's index entry, its first record and the records its
// chain links; the positions of the walk kept on the probe's stack. For the
// tests of the book files.
#include <string>
#include <vector>

#include "book/book_position.h"

// The book moves of the position, in slot order along its chain. 1 when the
// book holds the position, 0 when not, -1 on a file error or a malformed
// chain. cur_dat and cur_dat_index are left on the chain's last record.
int book_moves_of(const book_position& p, std::vector<std::string>* moves);

// The probe's sequence: reset (the start position), then up to max_plies
// times: the position's moves (next move), the first of them made (make
// move) and the position pushed on the probe's stack; then every position
// taken back again (back move), which leaves the stack empty. The number of
// plies made, or -1 when a read failed.
int book_probe_walk(int max_plies);
