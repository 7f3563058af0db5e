#pragma once
// Sorts of the move lists. All are stable: entries that compare equal keep
// the order in which they were generated.
#include <cstdint>

#include "movegen/movlist.h"

// Descending by the whole move word (unsigned).
void sort_by_move(movent* list, int count);

// Descending by the score byte of the move word, then by key (unsigned).
void sort_by_key(movent* list, int count);

// One pass of sort_by_key's comparison from the end of the list to its start,
// swapping out-of-order neighbours; 1 when it swapped anything, else 0. The
// quiet lists were designed to be sorted lazily by one such pass before each
// pick; the picks of that order are the entries of sort_by_key's, which the
// picker uses instead (search/move_pickers.cpp says why).
int32_t sort_pass(movent* list, int count);
