#pragma once
// What the engine says about its thinking.
//
// print_pv is the root search's report while an iteration runs (start-up
// points print_pv_hook, search/thinking_hook.h, at it). In xboard mode it
// sends the protocol's thinking line for each new best line, while "post" is
// on: " depth score centiseconds nodes" and the moves. In console mode it
// prints a readable line with the numbered principal variation and, between
// those lines, the root moves as they are searched, seven to a line. While
// pondering nothing of it reaches the console: the full lines go to stdout.1.
//
// print_iteration_info is the per-move driver's report after each iteration:
// the statistics block (stdout.1, and the console in console mode when not
// pondering), the line with move numbers and raw move words (stdout.1), and
// on a chess server with -k the kibitz line in kibitz_text, which the driver
// sends after its move.
//
// Both read pv row 1, iter_depth, think_start_ms, the counters of the
// iteration (stats, eval_stats) and the mode flags; scores are in search
// units (a pawn is 200). Main thread only.
#include <cstddef>
#include <cstdint>

// The clock both read, in milliseconds (time_ms); tests fix it.
extern int64_t (*thinking_clock_ms)();

// The next kibitz line: "tellall " and the report of the last iteration, or
// KIBITZ_NO_INFO. The driver sends it after its move and resets it.
constexpr size_t KIBITZ_TEXT_SIZE = 1024;
extern char kibitz_text[KIBITZ_TEXT_SIZE];
// The kibitz of a move that no iteration reported on (a book move, a mate).
extern const char KIBITZ_NO_INFO[];
// kibitz_text = KIBITZ_NO_INFO.
void reset_kibitz_text();

// With full set: the thinking line of pv row 1 for score (printed as
// score / 2, from White's side when flip is 0), and *counter = 0. Without
// it: the progress entry of move (console mode, not while pondering), and
// *counter + 1.
void print_pv(int score, int full, uint32_t move, int* counter, int flip);

// The report of the iteration just finished. score is the driver's score
// (the negation of search_top's result); iter_ms and total_ms are the
// milliseconds of the iteration and of the move's deepening so far, each + 1;
// all_nodes counts the nodes of every iteration of the move.
void print_iteration_info(int score, int64_t iter_ms, int64_t total_ms, uint32_t all_nodes);
