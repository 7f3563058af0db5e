#pragma once
// Helpers for the tests of the move generators: the ply made ready for a
// generator, and the words of the lists it fills.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "movegen/movlist.h"

// Makes the current ply ready for a generator, as the root set-up leaves
// it: attack record rebuilt, check information refreshed, move lists empty.
// Returns 1 when the side to move is in check, else 0.
int prepare_ply();

// Sets `pos` up from a FEN text (set_fen), then prepare_ply.
::testing::AssertionResult prepare_fen(const char* fen);

// Every legal move of the side to move at the current ply, under-promotions
// included, in list order (CP1, CP2, NCP); the ply's attack record, check
// information and lists are rebuilt for it.
std::vector<uint32_t> legal_moves_here();

// The words of the first `count` entries of a list, in list order.
std::vector<uint32_t> move_words(const movent* list, int count);

// Every word of the three lists of `ml`: CP1, CP2, then NCP.
std::vector<uint32_t> all_moves(const movlist_t& ml);

// The word in `list` that is the same move as `m` (same_move), or 0.
uint32_t find_move(const std::vector<uint32_t>& list, uint32_t m);

// Does `list` hold the same move as `m`?
bool has_move(const std::vector<uint32_t>& list, uint32_t m);

// Do the first `count` entries of a list name exactly the moves of `want`
// ("e2e4": from- and to-square), in any order? The failure lists both.
::testing::AssertionResult same_square_pairs(const movent* list, int count,
                                             const std::vector<const char*>& want);
