#pragma once
// Positions for the tests of the whole evaluation: search-like lines of
// random legal moves from a set of roots (the stored positions and the
// public perft positions), the same on every run. A line is replayed the way
// the search reaches a node: the root set up by the engine's loader, then
// each move made, its node prepared (attack record, check information) and
// its game phase decided at the new ply.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

struct eval_line {
    int root;                     // index into the roots (eval_root_count)
    std::vector<uint32_t> moves;  // made from the root, one per ply
};

// Builds the start-up and evaluation tables (once).
void init_eval_test_tables();

// Number of roots: the loadable stored slots, then the perft positions.
int eval_root_count();

// Every root once with no move, then `per_root` random lines of 1 to
// `max_plies` moves from each root (shorter where the game ends), lines of
// one root next to each other. `seed` fixes the choice.
std::vector<eval_line> eval_lines(int per_root, int max_plies, uint32_t seed);

// Index ranges [first, last) of the lines of one root, in order.
std::vector<std::pair<size_t, size_t>> eval_root_groups(const std::vector<eval_line>& lines);

// The indices first .. last - 1, each `rounds` times, in an order shuffled by rng.
std::vector<size_t> shuffled_rounds(size_t first, size_t last, int rounds, std::mt19937& rng);

// Sets `pos` up at the end of the line: its root afresh, then its moves.
// Game control clears the evaluation's hash tables whenever it sets up a
// new root; the caller does the same when the root differs from the one of
// the line before.
::testing::AssertionResult go_to(const eval_line& line);

// The colour flip of the same line: the line's root with the board turned
// over, the colours and the side to move exchanged and every flag bit of a
// side (king and rook moves, castled) handed to the other side, set up as a
// root; then the line's moves mirrored, each found among the legal moves.
::testing::AssertionResult go_to_flipped(const eval_line& line);

// Clears the evaluation's hash tables, as game control does whenever it
// sets up a new root: entries made under another root's phase tables or
// side to move must not be found.
void clear_evaluation_hashes();

// Prepares the evaluation for a test: hash tables allocated with eht cut to
// `eht_count` entries and cleared, lps at its iteration start, speed_test
// off, the evaluation counters zeroed.
void reset_evaluation(int eht_count);
