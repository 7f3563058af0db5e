#pragma once
// The root move queue: the root moves of one iteration in the order the top
// picker gives them, each handed out once with the window of the moment and
// given back with its score. At ply 1 search_top builds the queue, takes its
// moves from it one at a time and stores each move's result; the queue
// keeps a shared window that follows the highest alpha and the lowest beta
// any caller reported, and hands it back on every store. Main thread only;
// the queue lives for one iteration.
#include <cstdint>

#include "movegen/movlist.h"

// Entry states.
constexpr int32_t RM_WAIT = 0;   // not handed out yet
constexpr int32_t RM_FIRST = 1;  // the first entry, not handed out yet
constexpr int32_t RM_BUSY = 2;   // handed out
constexpr int32_t RM_DONE = 4;   // its result stored

// Every root move the three lists of a movlist can hold.
constexpr int ROOT_MOVES_CAP = CP1_CAP + CP2_CAP + NCP_CAP;

struct root_move {
    uint32_t move;
    int32_t status;
    int32_t alpha;  // the window it was handed out with (kept, never read)
    int32_t beta;
    int32_t score;  // the stored result; SEARCH_STOPPED until stored
};

extern root_move root_moves[ROOT_MOVES_CAP];
extern int root_move_count;
extern int root_done_count;
extern int root_alpha;
extern int root_beta;

// Empties the queue, sets the shared window to alpha..beta, and queues every
// move next_move_top hands out at the root node (`ml` is movlist[1], set up
// for its node, `result` its probe result) until it has none left, leaving
// out a move equal on bits 0-18 to one queued before. The first entry is
// RM_FIRST, the others RM_WAIT.
void root_build_list(movlist_t& ml, int result, int alpha, int beta);

// The first entry not yet handed out, marked RM_BUSY and given the window;
// its move, or 0 when every entry is out.
uint32_t root_next_move(int alpha, int beta);

// Stores `score` with the entry whose move word equals `move` in all 32 bits
// (RM_DONE, root_done_count + 1); a move not queued changes nothing. With
// both pointers given the window is exchanged: the shared window takes the
// caller's alpha when that is higher and its beta when that is lower, and
// the caller's alpha and beta then become the shared ones.
void root_store_result(int score, uint32_t move, int* alpha, int* beta);
