#pragma once
// Helpers shared by the test suites: set up `pos` from a FEN text, name
// squares and moves, and check the board state against values computed from
// scratch.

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

// Square number of a square name: "a8" = 0 ... "h1" = 63.
int sq(const char* name);

// The move word of `kind` for `side` from a square pair such as "e2e4"; ""
// gives squares 0 and 0 (castling, the null move).
uint32_t named_move(int kind, const char* squares, int side);

// A move of the side to move in pos as the generators give it: the capture
// bit on captures and on every promotion. With `from` nullptr, the castling
// word of `kind` (MK_OO or MK_OOO).
uint32_t stm_move(uint32_t kind, const char* from, const char* to);

// The position of a FEN text with the board turned over and the colours
// exchanged: placement, side to move, castling rights and en-passant square
// mirrored; the move clocks as given.
std::string colour_flipped(const std::string& fen);

// A move text ("a1a8", "a7a8q") on the colour-flipped board: "a8a1".
std::string colour_flipped_move(const char* text);

// A FEN text of a board of FEN letters (0 for an empty square, a8 first)
// with `side` to move (0 White), no castling rights, no en-passant square
// and the clocks 0 1.
std::string board_fen(const char board[64], int side);

// The same for the pieces of pos and its side to move.
std::string pos_fen();

// Checks every invariant of the board state of `p`: piece boards pairwise
// disjoint, colour and occupancy boards their unions, the rotated boards,
// one king per side on ksq, keys, material and the eight counters equal to
// their from-scratch values, stm 0 or 1, ply 1..47. Returns a readable
// description of the first mismatch, or "" when everything holds.
std::string check_position(const position& p = pos);

// Does `side` attack `square` in pos (its king included)? Worked out from
// the piece boards alone, independent of the attack records and rotated
// boards.
bool attacks_square(int side, int square);

// Compares the board state of two records field by field (keys, material,
// counters, ply, stm, flags, root_stm, ksq, fifty, every board, crntmv below
// ply) and the repetition table. Returns the first difference, or "" when
// they agree. For make/unmake round trips: save a copy, make and unmake,
// compare.
std::string compare_board_state(const position& expected, const position& actual);

// Allocates all four hash tables through alloc_hashtables with `ht_count`
// transposition entries and a few pawn and evaluation entries (aux_table at
// its fixed 1024), so that probes run into the spare slots behind the table.
void alloc_small_hash_tables(int ht_count);

// In-process tests of game control: every start-up table, the stored
// positions refilled (a test may have parsed a FEN into slot 26), hash
// tables of `ht_count` entries, and the logs (log_dir) in a fresh temporary
// directory named after `tag`, whose path is returned ("" when it could not
// be made). end_game_test puts every option back and removes the directory.
std::string begin_game_test(const char* tag, int ht_count = 64);
void end_game_test(const std::string& dir);
