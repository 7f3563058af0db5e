#pragma once
// Helpers for the tests of the search's node machinery (pickers, quiescence,
// the search nodes): the engine state a search starts from, a node set up by
// hand the way a search node sets itself up before its picker runs, moves
// played by their squares, a ply raised by hand, and a log directory of the
// test's own.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "movegen/movlist.h"
#include "search/transposition_table.h"
#include "tests/move_lists.h"  // legal_moves_here
#include "tests/perft.h"       // public_positions

// Tables built, hash tables allocated small and cleared, history and
// killers cleared, counters zeroed, lps 125, ply_limit 35, iter_depth 5,
// effort banks empty, stop flags clear.
void reset_search_state();

// Sets pos up from a FEN text as the engine loads a position; then each move
// of `moves` ("e2e4", a promotion as "a7a8q") is made as a search would make
// it. Fails when a move is not legal.
::testing::AssertionResult search_root(const char* fen, const std::vector<const char*>& moves = {});

// The legal move of the side to move with the squares of `text` ("e2e4";
// "a7a8n" for an under-promotion), as a generator gives it; 0 when none.
uint32_t legal_move(const char* text);

// Is `m` a promotion to a knight, bishop or rook (with or without capture)?
bool is_under_promotion(uint32_t m);

// The node at pos.ply set up as search and search_top do before their
// picker runs: attack record rebuilt, check information refreshed, the
// movlist's search fields reset (stage STAGE_START, window node_alpha
// -100 / node_beta 100, depth_left 3, static_eval EVAL_NONE), attack
// summary invalidated, moved_masks[ply + 1] updated, and killer_copy and
// killer_idx given.
void set_up_node(int node_kind, const uint32_t (&killer_copy)[3] = {0, 0, 0}, int killer_idx = 2);

// A transposition entry holding pos (its key and check word) with `move`
// (the whole move word: ply and IID level bits included), `flags`, `score`.
ht_entry entry_of_position(uint32_t move, uint16_t flags = 0, int16_t score = 0);

// The hash slot the pickers read at pos.ply: a slot of the test's own,
// holding `move`, `flags` and `score`, put into ht_entry_ptr[ply].
void inject_hash_slot(uint32_t move, uint16_t flags = 0, int16_t score = 0);

// Makes pos.ply p by hand, with the plies before it looking like a quiet
// search path (not in check, search_top nodes, no moves recorded, the
// root's flags two plies back). The board stays as it is.
void raise_ply(int p);

// Points log_dir at a fresh directory for the scope's life.
class scoped_log_dir {
public:
    scoped_log_dir();
    ~scoped_log_dir();
    scoped_log_dir(const scoped_log_dir&) = delete;
    scoped_log_dir& operator=(const scoped_log_dir&) = delete;
    const std::string& path() const { return dir_; }
    std::string read(const char* name) const;

private:
    std::string dir_;
    char* saved_;
    char* copy_;
};
