#pragma once
// Helpers for the tests of the search (pickers, quiescence, the search
// nodes, whole iterations): the engine state a search starts from, a node
// set up by hand the way a search node sets itself up before its picker
// runs, moves played by their squares, a ply raised by hand, the move's
// deepening as the per-move driver runs it, and a log directory of the
// test's own.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "movegen/movlist.h"
#include "search/transposition_table.h"
#include "tests/movegen/move_lists.h"  // legal_moves_here
#include "tests/movegen/perft.h"       // public_positions

// Tables built, hash tables allocated small and cleared (eht and pht too),
// history and killers cleared, preference masks restored, counters zeroed,
// lps 125, ply_limit 35, top_plies 2, iter_depth 5, effort banks empty, the
// last scores 0, stop flags clear, not thinking; the search's clock is
// test_clock_ms (at 0) and the root's ticks are node_ticks.
void reset_search_state();

// The clock the search reads after reset_search_state, in milliseconds; a
// test moves it by hand.
extern int64_t test_clock_ms;

// The nodes the running iteration has searched so far: as the root's tick
// source it makes the timing of root moves, and so the move order of the
// next iteration, the same on every run.
uint64_t node_ticks();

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

// What an iteration sets before a node of it runs: the extension amounts,
// the nominal depth, the quiescence limit, the root's material, the
// lazy-evaluation margin, the counters.
void set_iteration(int depth);

// Makes pos.ply p by hand, with the plies before it looking like a quiet
// search path (not in check, search_top nodes, no moves recorded, the
// root's flags two plies back). The board stays as it is.
void raise_ply(int p);

// The node at `ply` of the position of `fen` (plies before it a quiet path),
// in iteration `iteration`.
::testing::AssertionResult node_at(const char* fen, int ply, int iteration);

// The first slot of pos's bucket: where a probe of an empty table lands.
unsigned char* home_slot();

// A stored entry of pos in its home slot, as a node at `ply` left it.
void store_home(uint16_t flags, int16_t score, uint32_t move, int ply);

// Row `ply` of pv starts {w0, w1, w2}.
bool row_starts(int ply, int w0, int w1, int w2);

// ---- whole searches ----

// What an iteration counted: top-, mid- and qsce-nodes, the cutoffs (cut-ht,
// cut-null, cut-mid&top, cut-qsce), re-searches, null moves offered, and the
// pruning counters (fut-pos, fut-moves, fut-qsce-moves).
using counter_vector = std::array<uint32_t, 12>;
counter_vector iteration_counters();

// The move's deepening as the per-move driver runs it: start_move_search,
// then search_iteration from depth 4 up to `depth`, each given the score
// the one before returned. Every iteration must leave pos as it was and no
// ht slot held. Returns the root's score of the last iteration (search_top's
// result, the negation of the driver's score); each iteration's counters go
// to `counts` when it is given.
int deepen(int depth, std::vector<counter_vector>* counts = nullptr);

// The depth of the first iteration the per-move driver runs.
constexpr int FIRST_DEPTH = 4;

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
