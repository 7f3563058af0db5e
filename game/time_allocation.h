#pragma once
// Time allocation: the time control that "level" announces, the engine's
// clock that "time" reports before each of its moves, and the move's budget
// (time_budget, in centiseconds) computed from them under three kinds of
// clock:
//   type 1  level_moves moves per period            (level_moves != 0)
//   type 2  a base time plus an increment per move  (level_increment != 0)
//   type 3  the whole game in a base time           (otherwise; also before any "level")
// Type 3 plans the game's moves with a fitted model of seconds per move,
// refitted by a "time" that comes at the start of a game or in force mode.
//
// Callers: the executor runs level_handler and time_handler (and adjusts
// the budget on a ponder hit or miss itself). The budget is computed only
// by "time": the per-move driver computes none at the start of a move; it,
// the root's time extension and the ponder handling only stretch it.
// The level values, the type-1 line, prev_budget and the model persist
// across moves and games.
//
// Every value the interface sends is taken as it comes and made sane here:
// a negative number counts as 0, products and sums are computed in 64 bits
// or double, and a double becomes an int by truncation, saturating at the
// ends of int (and 0 for a NaN).
//
// Main thread only.
#include <cstdint>

// ---- the time control of "level" ----
extern int level_moves;      // moves per period (0: no period)
extern int level_seconds;    // base time in seconds (minutes × 60 + seconds); kept, not read
extern int level_increment;  // increment in seconds (0 when level_moves is not 0)

// ---- what earlier allocations leave for later ones ----
extern int prev_budget;       // the budget of the last type-1 allocation
extern int type1_refit;       // 1: the type-1 line must be fitted again (initial 1)
extern double type1_line[2];  // slope and offset of the type-1 linear allocation

// The type-3 model: seconds for move n are p n - c n² + q before the
// horizon M, then w × exp(-n / tail scale).
struct time_model_t {
    double M;  // horizon (initial 24)
    double c;
    double p;
    double q;
    double w;
};
extern time_model_t time_model;
extern double model_clock_s;  // the clock in whole seconds at the last refit (initial 3600)

// The move's clock in centiseconds when the opponent's move ended an
// unexpected or finished ponder search; the driver reports from it.
extern int64_t ponder_stop_cs;

// "level" with (moves, minutes, increment, seconds): the time control and
// its "Timing type ..." line to stdout.1.
void level_handler(const int* args);

// "time" with the engine's clock in centiseconds: stores it in clock_cs (a
// negative clock, sent after a flag fall, as 0: no time is left), sets
// ctl_clock, restarts the move's clock (move_start_cs, from the executor's
// clock) unless pondering, computes time_budget and clock_moves_after (the
// moves left to the control after this one; 0 without a number of moves per
// period) and logs "Liczba sekund na kolejny ruch: ..." to stdout.1. Both
// are for the engine's next move, found from the root position and
// engine_plays (game/command_executor.h): with the opponent to move (the
// engine waits for its move, or a take-back left it to move), that move
// counts as played.
void time_handler(int centiseconds);

// Writes m.c, m.p, m.q and m.w for horizon M, shape a, clock T in seconds
// and reserve d (T loses d when it is above a × d). m.M is left alone.
void time_model_params(double M, double a, double T, double d, time_model_t* m);

// Seconds the model gives move n with tail scale s.
double time_model_value(int n, double s, const time_model_t& m);

// The first horizon from `start` below `limit` whose fit (at model_clock_s)
// has a positive c, else `limit`.
double time_model_horizon(double a, double limit, double start, double d);

// Centiseconds for move n with `clock` centiseconds left: the stored model's
// value, scaled down when the moves before it took more than planned since
// the refit at clock0 centiseconds; a thirtieth of the clock late in the
// game, on a short clock, or when the game was short to begin with.
int time_model_budget(int n, int clock, double s, double a, int limit, double clock0, int minimum);
