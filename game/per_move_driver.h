#pragma once
// The per-move driver: plays one move of the engine and then looks after the
// opponent's time. The main loop calls think_or_ponder when a "go" is
// pending, with ctl_thinking set. It plays a book move, or deepens the search
// iteration by iteration (search/iteration.h) until a stop rule holds; it
// sends the move (the best line found; the one-ply choice of
// search/one_ply_choice.h when the clock ended the move before any root move
// was scored) or resigns, plays it, reports a finished game, and then
// ponders on the expected reply or waits for the opponent's move. A move
// arriving while it ponders or waits is played here: the expected reply
// turns the ponder search into the engine's search, any other move takes
// the guess back and thinks again. It returns to the main loop only when the
// game is over, when it resigns, or when a command sends it back.
//
// States (flags of search/search_control.h):
//   thinking          ctl_thinking                 the engine's own move
//   pondering         ctl_pondering                the position after the guess
//   ponder-end wait   ctl_pondering, ctl_waiting   the ponder search has ended
//   waiting           ctl_waiting                  no search; polls the input
// The executor (game/command_executor.h) runs inside the searches (at the
// start of every iteration, then at most every 200 ms), once more when the
// deepening has ended and before the move goes out, and in the wait loops;
// it talks to the driver only through ctl_stopnow,
// ctl_exit_to_main and the mailbox entry it keeps, which the driver ends
// once it has dealt with it (and only that entry: a command posted after the
// driver's last poll stays pending for the main loop).
//
// The input thread looks the opponent's moves up in the root lists, choosing
// the list by ctl_pondering. The driver holds root_lists_mutex from before it
// sends its move until the lists and ctl_pondering agree again (pondering
// has begun, or it waits, or it leaves), so a fast reply is never looked up
// in the wrong list.
//
// Main thread only.
#include <cstdint>

#include "search/pv_table.h"

// The line of the last accepted iteration (pv copied): row 1 word 0 is the
// move to play, word 1 the expected reply (0: none).
extern int best_pv[PV_ROWS][PV_WORDS];

// The clock the driver reads, in milliseconds (time_ms); tests fix it.
extern int64_t (*driver_clock_ms)();

// One move of the engine, its pondering or waiting, and whatever the
// opponent's move starts; returns with ctl_thinking, ctl_pondering,
// ctl_waiting, ctl_stopnow and ctl_exit_to_main cleared.
void think_or_ponder();

// "move <coordinates>\n" to the interface.
void send_move(uint32_t move);
// "move <coordinates>\n" to flow.1, without a stamp.
void log_move(uint32_t move);

// 1 when the driver ponders on `reply` after its own move: pondering is on
// ("hard"), the engine's clock is long, the reply is an ordinary move (kinds
// 1 to 59) and a move of the root list of the position after the engine's
// move (bits 0-18 compared): a line's second word may be left over from
// another subtree.
int ponder_on_reply(uint32_t reply);
