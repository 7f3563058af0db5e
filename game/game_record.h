#pragma once
// The game record: one node per move played, holding the position before the
// move, so that game moves can be taken back exactly. playmove makes a game
// move on pos, backmove restores the position before the last one, new_game
// starts from the initial position and initialize_edited_pos prepares an
// edited one. Each ends with the root move lists rebuilt (movegen/root_lists.h):
// the input thread looks the opponent's moves up in them and the per-move
// driver reads their counts. They also keep the hash tables, history and
// killers consistent with the new position and tell the book.
//
// Callers: the per-move driver plays its own move with (0, 0) and the
// opponent's move and its guessed reply with (1, 0); the executor plays with
// (1, 1), takes back on "undo", and starts new games and edited positions.
// Main thread only, never while a search runs on pos; every replacement of
// the root lists is made under root_lists_mutex.
#include <cstddef>
#include <cstdint>

#include "movegen/movlist.h"

// The position before one game move: copies of the pos fields of the same
// names, the move that led to that position and its prev_root_list.
// Allocated zero-filled by alloc_game_node; owned by game_history.
struct game_node {
    uint64_t hk1;
    uint32_t hk2;
    uint32_t phk;
    int32_t material;
    int32_t ply;  // always 1 for a game position
    int32_t stm;
    uint32_t flags;
    int32_t root_stm;
    int32_t ksq[2];
    uint16_t fifty;
    uint64_t brdK[2];
    uint64_t brdH[2];
    uint64_t brdW[2];
    uint64_t brdG[2];
    uint64_t brdS[2];
    uint64_t brdP[2];
    uint64_t brdBC[2];
    uint64_t brd;
    uint64_t brd45r;
    uint64_t brd45l;
    uint64_t brd90l;
    int32_t pcmat_b;
    int32_t pcmat_w;
    int32_t pawnmat_b;
    int32_t pawnmat_w;
    int32_t minors_w;
    int32_t minors_b;
    int32_t heavies_w;
    int32_t heavies_b;
    uint32_t last_move;          // crntmv[0] of the saved position
    movlist_t prev_root_list;    // prev_root_list as it was before the move
    game_node* next;             // the following node, or nullptr
};

// The oldest node; nodes are appended and taken at the end.
extern game_node* game_history;
// Half-moves played since the last new game or edited position.
extern int game_ply;
// The move number the time allocation works with; backmove lowers it by one
// unless keep_book_count is set.
extern int moves_out_of_book;
// Set by the per-move driver before it takes back its guessed reply, so that
// the count above stays; every backmove clears it.
extern int keep_book_count;
// The phase bits (F_opening, F_middlegame, F_endgame) before the engine's
// last own move; 0 after a move played with phase reset.
extern uint32_t prev_phase;
// 1 from new_game until Black makes a move: the book is asked at least
// until then.
extern int ctl_game_start;

// Plays `move` (a move of the side to move, as the root lists give it):
// records the position in a new node, makes the move, rebuilds the root
// lists, clears history and tells the book. With phase_log the phase tables
// are rebuilt, with flow.1 lines, and pht, eht and aux_table are cleared when
// the phase differs from prev_phase; phase_reset first sets prev_phase to 0.
// F_rep of the position before the move is not carried into the new one: it
// is set again only when the new position itself repeats. Returns 1.
int playmove(uint32_t move, int phase_log, int phase_reset);

// Takes the last game move back: its position is uncounted in the
// repetition table, pos is cleared (the repetition table kept) and restored
// from the node, with crntmv[0] and prev_root_list; the root lists are
// rebuilt and every table is cleared. Returns 1, or 0 with nothing changed
// when the record is empty.
int backmove();

// Frees the record, sets up the initial position (load_position), resets
// the game counters, leaves ply 1's record holding every generated move of
// the position without the legality filter (root_list keeps the legal ones),
// clears every table and tells the book. The repetition table starts empty
// and counts no position. Returns 1.
int new_game();

// Prepares pos, which holds a validated edited position, as the root: no
// previous root list, no move leading to it, game_ply 0, the root lists
// rebuilt, the phase tables with flow.1 lines, every table cleared. The
// executor frees the record before and tells the book after.
void initialize_edited_pos();

// A new zero-filled node. When memory runs out the error is reported (a
// telluser line in xboard mode, else err.1), the book is closed and the
// process ends with code 1; it never returns nullptr.
game_node* alloc_game_node();

// Frees every node; game_history becomes empty.
void free_game_history();

// Clears ht, the killers with their slots, aux_table, history, pht and eht:
// every table that holds knowledge of earlier positions.
void clear_game_tables();

// The allocation alloc_game_node uses (calloc); tests point it at one that
// fails.
extern void* (*game_node_calloc)(size_t count, size_t size);
