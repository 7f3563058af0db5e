#pragma once
// The command mailbox: the one slot through which commands reach the main
// thread, and the command codes.
//
// Who posts: the input thread (every line it reads and pre-parses, and "quit"
// at the end of input) and the self-test script thread, both through
// post_command; the executor itself turns its own entry into a "go" after a
// played or loaded position. Who takes: the executor (check_input), the main
// loop (a pending "go") and the per-move driver (an entry the executor kept).
//
// The handshake is command_pending. A poster fills the fields under the
// mailbox lock, only while command_pending is 0, and sets it last (release
// store); the main thread reads the fields only after it has seen it set
// (acquire load) and clears it when the entry is done. So the fields, and
// what travels with an entry (edit_board, stored position 26), are never
// written and read at once. The main thread never takes the mailbox lock.
//
// Lock order: the mailbox lock before root_lists_mutex (the move look-up runs
// inside a post); whoever holds root_lists_mutex must not post.
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "board/release.h"

// Codes in the order of the command table; 1.47 and 1.42c have no "alive",
// so their "?" is 38. CMD_EDIT_DONE is posted by the "." of edit mode.
enum command_code_t : int {
    CMD_XBOARD, CMD_NEW, CMD_VARIANT, CMD_QUIT, CMD_RANDOM, CMD_FORCE, CMD_WHITE, CMD_BLACK,
    CMD_LEVEL, CMD_ST, CMD_SD, CMD_TIME, CMD_OTIM, CMD_GO, CMD_MOVE, CMD_DRAWCLAIM, CMD_DRAW,
    CMD_RESULT, CMD_EDIT, CMD_HINT, CMD_BK, CMD_UNDO, CMD_REMOVE, CMD_HARD, CMD_EASY, CMD_POST,
    CMD_NOPOST, CMD_ANALYZE, CMD_LOAD, CMD_NAME, CMD_RATING, CMD_COMPUTER, CMD_PROTOVER, CMD_ICS,
    CMD_ACCEPTED, CMD_REJECTED, CMD_AUTOTUNE, CMD_LAPUCE2, CMD_ALIVE, CMD_QUESTION,
    CMD_EDIT_DONE = 50,
};

// 1.58 and 1.56 know "alive"; in the older releases code 38 is "?".
inline bool release_has_alive() {
    return release() != REL_147 && release() != REL_142C;
}

// Room for the longest line a command can use (a "load" of a FEN with all
// six fields in quotes runs past 100 characters), the "\n" check_input
// appends and the zero.
constexpr size_t COMMAND_TEXT_SIZE = 256;
// The most characters of a line that command_text keeps.
constexpr size_t COMMAND_LINE_ROOM = COMMAND_TEXT_SIZE - 2;

// The line as read, without its line end (a longer line: its first
// COMMAND_LINE_ROOM characters); check_input appends one "\n" when it runs
// the entry.
extern char command_text[COMMAND_TEXT_SIZE];
extern std::atomic<int> command_pending;
extern int command_code;
// "level": moves, minutes, increment, seconds; "st", "sd", "time", "otim":
// the number; "result": 1, 0, -1; "load": the stored-position number.
extern int command_args[4];
// A move line's move word, its low 19 bits.
extern uint32_t command_move;
// 1 once check_input has run the pending entry; a new post clears it. A
// pending entry that has run is one the executor kept (or its own "go").
extern int command_run;

// When the input thread last came round to read a line; the script delays
// count from it.
extern std::atomic<int64_t> last_input_ms;

// Fills the mailbox: called under the mailbox lock with the slot free;
// returns 1 to post the entry, 0 when there is nothing to post.
typedef int (*command_filler)(void* context);

enum post_mode { POST_WAIT, POST_TRY };

// The one posting routine. Takes the mailbox lock; while the slot is taken,
// POST_WAIT waits with the lock released (wait_slot_free, 150 ms at a time),
// POST_TRY gives up (-1). With the slot free, clears command_run, calls fill and, when it asks
// for it, sets command_pending last. Returns fill's answer (1 posted, 0 not).
int post_command(command_filler fill, void* context, post_mode mode);

// Waits until the slot is free, at most `ms` milliseconds; the main thread
// wakes the waiter as it frees the slot. The posting side holds no lock while
// it waits.
void wait_slot_free(int ms);

// ---- the main thread's side ----

// 1 while an entry waits (acquire load).
inline int command_is_pending() {
    return command_pending.load(std::memory_order_acquire);
}

// The entry is done: the slot is free for the next post (release store).
void end_command();

// 1 when the pending entry is one the executor has already run and kept.
int kept_command_pending();

// An entry waits that the executor has not run yet.
bool fresh_entry_pending();

// The main thread's idle wait: until an entry not yet run is posted, at most
// `ms` milliseconds. It wakes at the post: "time", "otim" and the move pass
// the slot one after another, and at a fast clock a move has no time to
// wait for each.
void wait_for_entry(int ms);

// ---- lines on their way ----
// The input thread tells the mailbox when it begins a line (its first
// character has come, or the end of input) and when it has handed it over
// (posted, or dealt with by the pre-parser). A look at the input takes every
// line on its way, whichever thread the scheduler runs first, and asks only
// the mailbox whether one is.

// The input thread runs and reads standard input (open), or has stopped.
void input_opens();
void input_closes();
void line_begins();
void line_handed_over();

// A line is on its way: the input thread has begun it or holds it, or
// standard input has bytes it has not read yet. False once the input is
// closed, or before it opens.
bool line_on_its_way();

// Waits, at most `ms` milliseconds, until an entry not yet run is posted or
// no line is on its way any more.
void wait_for_next_line(int ms);

// Takes a "go" the executor has run or posted: clears command_pending and
// returns 1; otherwise 0 and nothing changes.
int take_go_command();
