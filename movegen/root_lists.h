#pragma once
// The root move lists: every legal move of the current game position and of
// the position before the last move, as copies of ply 1's move-list record.
//
// The main thread replaces them; the input thread looks the opponent's moves
// up in them. Whoever reads or replaces them holds root_lists_mutex, so a
// look-up never sees a half-copied list. The lock is recursive: the per-move
// driver holds it across a whole game move, which takes it again inside.
#include <atomic>
#include <cstdint>
#include <mutex>

#include "movegen/movlist.h"

extern movlist_t root_list;
extern movlist_t prev_root_list;
extern std::recursive_mutex root_lists_mutex;

// 1 while the engine searches the position after the reply it expects: the
// interface's moves then refer to the position before it, prev_root_list.
// Game control writes it with the lists locked, so that it and the lists
// always agree; the search reads it as one of its mode flags, and the input
// thread reads it to look moves up.
extern std::atomic<int> ctl_pondering;

// Copies ply 1's move-list record into root_list, under the lock.
void publish_root_list();

// With pos.ply = 1: fills ply 1's move lists with the legal moves
// (gen_legal_moves with exchange margin `see_margin`, which also rebuilds the
// attack record and check information) and publishes them.
void gen_root_list(int32_t see_margin);

// gen_root_list without the legality filter and without publishing: ply 1's
// lists hold every generated move (gen_pseudo_legal_moves, after
// prepare_root_record).
void gen_root_moves(int32_t see_margin);

// pos.ply = 1, ply 1's attack record and check information rebuilt for the
// position in pos, its move-list record cleared.
void prepare_root_record();

// prev_root_list = root_list, under the lock (before a game move is made).
void shift_root_lists();

// The root move whose coordinate text is `text` (CP1, CP2, then NCP of
// prev_root_list while pondering, else of root_list), masked to its low 19
// bits; 0 when there is none. Holds root_lists_mutex while it chooses the
// list and searches it. The input thread's pre-parser, the per-move driver
// and the book look moves up with it.
uint32_t find_move_by_text(const char* text);

// Rebuilds ply 1's record for the position in `pos` and publishes it as
// root_list: prepare_root_record, then gen_root_list with exchange margin 0.
// Leaves the root's flags in undo_stack[1].flags.
void rebuild_root_lists();
