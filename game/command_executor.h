#pragma once
// The command executor: carries out the mailbox entry on the main thread.
//
// check_input is its only entry. The main loop, the per-move driver's wait
// loops and the searches' clock poll (through check_input_hook) call it, so
// a command may run while the engine is idle, while it waits for the
// opponent, or nested inside a running search. The driver is "active" while
// ctl_thinking, ctl_pondering or ctl_waiting is set.
//
// Each command ends its entry one of three ways: done (the slot is freed),
// kept (the entry stays pending, ctl_stopnow is set and, for a command that
// ends the driver, ctl_exit_to_main; the driver frees it once it has dealt
// with it), or turned into a pending "go" for the main loop. A kept entry
// runs once: later polls leave it alone.
//
// Nothing here changes pos while the driver is active: "new", the end of
// edit mode and "remove" are then kept without touching the game, and the
// driver calls finish_kept_command once its search has unwound and its
// guessed reply is taken back. "undo" while active only stops the driver;
// "go" while active is dropped.
//
// Main thread only. Flags the input thread reads are atomics.
#include <atomic>
#include <cstdint>

extern int ctl_force;                       // "force": moves are only played
extern std::atomic<int> ctl_accept_moves;   // bare moves are read (pre-parser)
extern int ctl_ponder;                      // "hard" 1 (initial), "easy" 0
extern int ctl_post;                        // "post" 1 (initial), "nopost" 0
extern int ctl_book;                        // the book is asked (initial 1)

// The colour command's slot: 1 after "white", 0 after "black" and "new".
// Only the resignation rule reads it (the engine resigns only when the side
// to move differs from it); it is not the side the engine plays, which
// "new" makes Black.
extern int engine_colour;

// The side the engine plays (WHT, BLK): "white" makes it Black and "black"
// White (the side each sets on move is the opponent's), "new" Black, and a
// search for its own move the side to move. xboard names the engine's colour
// this way just before it sends "time", which reads it to tell which move
// is the engine's next. Black at the start, as after "new".
extern int engine_plays;

// 1 while the pending "go" is the executor's own, posted after it played the
// opponent's move with the engine idle; 0 for "go" and a loaded position.
// The interface has seen what that move made of the game.
extern int go_after_opponents_move;

// The clock the executor reads, in milliseconds (time_ms); tests fix it.
extern int64_t (*command_clock_ms)();

// When an entry is pending and has not run yet: "Xboard : " (stamped) and
// command_text, which gains its "\n", to stdout.1, then execute_command;
// then, while the slot is free and the input thread has a further line on
// its way, waits for it and runs it likewise, for at most 100 ms in all.
void check_input();

// Runs the entry by command_code, command_args, command_move and
// command_text, and ends it as its command says.
void execute_command();

// Carries out the game change of a kept "new" (the reset), end of edit mode
// (the edited position, or the reset when it is refused) or "remove" (two
// take-backs); nothing for any other entry, or when called again. The
// per-move driver calls it on its way back to the main loop, with no search
// running and its guessed reply taken back, while the entry is still pending.
void finish_kept_command();
