#pragma once
// Helpers shared by the test suites: set up `pos` from a FEN text and check
// the board state against values computed from scratch.

#include <gtest/gtest.h>

#include <string>

#include "board/position.h"

// Builds every start-up table once per test run (init_tables).
void init_test_tables();

// Sets up `pos` from a FEN text through fen2pos and set_position, with
// undo_stack[1].flags holding the root flags as the root set-up leaves them.
// Use as ASSERT_TRUE(set_fen("...")) or SET_FEN("...").
::testing::AssertionResult set_fen(const char* fen);
#define SET_FEN(fen) ASSERT_TRUE(set_fen(fen))

// Checks every invariant of the board state of `p`: piece boards pairwise
// disjoint, colour and occupancy boards their unions, the rotated boards,
// one king per side on ksq, keys, material and the eight counters equal to
// their from-scratch values, stm 0 or 1, ply 1..47. Returns a readable
// description of the first mismatch, or "" when everything holds.
std::string check_position(const position& p = pos);

// Compares the board state of two records field by field (keys, material,
// counters, ply, stm, flags, root_stm, ksq, fifty, every board, crntmv below
// ply) and the repetition table. Returns the first difference, or "" when
// they agree. For make/unmake round trips: save a copy, make and unmake,
// compare.
std::string compare_board_state(const position& expected, const position& actual);
