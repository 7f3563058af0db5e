#pragma once
// The book during play: one entry point, opening_request, through which game
// control reports what happens on the board and the per-move driver asks for
// a book move.
//
// Who calls (main thread only; the executor's requests may arrive from
// inside a running search's input poll, but the search never uses the book):
//   playmove            OPN_MAKE_MOVE with the move's coordinate text
//   backmove            OPN_BACK_MOVE
//   new_game            OPN_RESET_GAME (also at start-up, before the book
//                       files are open: a reset touches no file)
//   executor            OPN_SET_POSITION with &pos after an edited position
//                       and after a successful "load"; OPN_RECEIVE_RESULT with
//                       the result on "result"
//   per-move driver     OPN_NEXT_MOVE with a buffer of at least
//                       OPENING_TEXT_SIZE bytes; 0 means the buffer holds a
//                       book move (as the root lists spell it), -1 that the
//                       book has no (further) move here
//
// What holds: the book follows the game on opn_position, whose copies for
// every position since the last reset or set position stand on pos_stack
// (book/pos_stack.h), the top equal to opn_position. candidates holds the
// book moves of opn_position from its first OPN_NEXT_MOVE until the position
// changes. Nothing here writes a record or an index entry: the book learns
// nothing from its games; only the index header is rewritten at a game's end.
//
// Failures write their trace through log_error with a time stamp; the
// warnings 13 to 17 ("warning : ...") only say the book has no move here.
// Each request clears errno first, so that a trace names the cause of the
// request's own failed call, or none (platform/log_files.h).
#include <cstdint>

#include "book/book_position.h"
#include "book/pos_stack.h"

// Request codes (code 6 and unknown codes do nothing and answer 0).
enum opn_request {
    OPN_MAKE_MOVE = 1,
    OPN_NEXT_MOVE = 2,
    OPN_RESET_GAME = 3,
    OPN_BACK_MOVE = 4,
    OPN_SET_POSITION = 5,
    OPN_RECEIVE_RESULT = 7,
};

// The states; OPN_ST_CLOSED when the program starts.
enum opn_state_t : int32_t {
    OPN_ST_CLOSED = 1,           // no game: start-up, after the result
    OPN_ST_ERROR = 2,            // a request failed; only a reset or set position leads out
    OPN_ST_MOVE_GIVEN = 3,       // a book move was handed out
    OPN_ST_NEW_GAME = 4,
    OPN_ST_EXHAUSTED = 5,        // every usable candidate of the position was given
    OPN_ST_OUT_OF_BOOK = 6,      // the position is not in the book or has no usable move
    OPN_ST_MOVE_MADE = 7,
    OPN_ST_MOVE_TAKEN_BACK = 8,
    OPN_ST_POSITION_SET = 9,
};

// Room for a move text handed out by OPN_NEXT_MOVE ("e7e8q" and its zero).
constexpr int OPENING_TEXT_SIZE = 6;

extern opn_state_t opn_state;
extern book_position opn_position;
// The book moves of opn_position, in the book's slot order; nullptr when none
// has been asked for in this position.
extern move_node* candidates;
// Candidates handed out in this position, and the sum of the candidates'
// truncated weights (what the next pick draws from).
extern int32_t opn_tried;
extern int32_t opn_total;
// Set by the first pick, which seeds the generator with the time of day.
// Tests seed it themselves (rt_srand) and set this.
extern int rand_seeded;

// The request and its argument (see the table above) -> 0 or -1.
int opening_request(int code, void* arg);

// Builds candidates from the record chain starting at `record`, the first
// record of position p: every stored move that is among the engine's root
// moves, with the counters of the position it leads to. 0 (the list may be
// empty) or -1 (the list freed).
int load_available_moves(const book_position& p, int32_t record);

// Frees candidates.
void free_candidates();

// Test hook: while not negative, the number of candidates that may still be
// allocated; the next allocation beyond them fails. -1 (no limit) normally.
extern int candidate_allocs_left;
