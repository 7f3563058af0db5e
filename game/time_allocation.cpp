// Time allocation.
//
// The formulas keep their integer and double steps, their truncations and
// the order of their floating-point terms exactly: several budgets land on
// a whole number, and another order or an early truncation gives one less.

#include "game/time_allocation.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

#include "board/position.h"
#include "board/tables.h"
#include "game/command_executor.h"
#include "game/game_record.h"
#include "platform/log_files.h"
#include "search/search_control.h"

int level_moves = 0;
int level_seconds = 0;
int level_increment = 0;

int prev_budget = 0;
int type1_refit = 1;
double type1_line[2] = {0, 0};

time_model_t time_model = {24, 0, 0, 0, 0};
double model_clock_s = 3600;

int64_t ponder_stop_cs = 0;

namespace {

// ---- the type-3 model's constants ----
constexpr double MODEL_SHAPE = 5;           // a
constexpr double MODEL_RESERVE_S = 180;     // d: seconds kept back from the fit
constexpr double MODEL_HORIZON_START = 24;  // M is searched from here ...
constexpr double MODEL_HORIZON_LIMIT = 60;  // ... up to here
constexpr double MODEL_TAIL_SCALE = 30;     // s
constexpr int MODEL_MOVE_LIMIT = 60;        // from this move on, a thirtieth of the clock
constexpr int MODEL_MIN_CLOCK_CS = 18000;   // on a shorter clock, likewise

// Every type-2 and type-3 budget gets at least this, and a type-1 budget
// from the line at least LINE_MIN_BUDGET, while the clock can pay for it:
// on a short clock these floors alone spend more than the clock holds (350 cs
// a move with ten seconds left for twelve moves lost a game on time), so a
// floor never exceeds the clock's share of the moves to the control, or in
// the other types a thirtieth of the clock and half the increment.
constexpr int MIN_BUDGET = 200;
constexpr int LINE_MIN_BUDGET = 350;

// Truncates toward zero, saturating at the ends of int; a NaN gives 0.
int saturating_int(double x) {
    if (std::isnan(x)) return 0;
    if (x >= 2147483648.0) return INT_MAX;
    if (x <= -2147483649.0) return INT_MIN;
    return static_cast<int>(x);
}

int at_least_min_budget(int budget, int C, double I) {
    const int floor = std::min(MIN_BUDGET, saturating_int(C / 30.0 + I / 2));
    return budget <= floor ? floor : budget;
}

// ---- type 1: level_moves moves per period ----

// The first bands of a period get the even share of the clock boosted: a
// band holds when the moves made in the period (r) or the moves out of book
// (m) are within its share of the period.
struct type1_band {
    double period_share;
    double boost;
};
constexpr type1_band TYPE1_BANDS[] = {
    {0.1, 0.35},
    {0.3, 0.5},
    {0.6, 0.3},
};

// A budget that falls linearly with r over the rest of the period. The line
// is fitted again after a boosted allocation, so that it gives
// 2 (C - X) / N - X now; a clock run short meanwhile flattens it to the
// even share; otherwise the stored line goes on.
int type1_linear(int C, int L, int r, int togo) {
    if (type1_refit != 0) {
        const int X = std::clamp(prev_budget / 3, 1500, 2000);
        const double N = static_cast<double>(L) + 1 - r;
        type1_line[0] = 2 * (X * (static_cast<double>(L) - r + 2) - C) / (N * N);
        type1_line[1] = -2 * (X * (r * N + L + 1) - static_cast<double>(C) * (static_cast<double>(L) + 1)) / (N * N) - X;
    } else if (C / (togo + int64_t{1}) < 1500) {
        type1_line[0] = 0;
        type1_line[1] = C / (togo + 1.0);
    }
    type1_refit = 0;
    return std::max(saturating_int(type1_line[0] * r + type1_line[1]), std::min(LINE_MIN_BUDGET, C / togo));
}

// The full moves played before the move the budget is for. Under xboard
// "time" comes before the opponent's move while the engine waits for it, or
// idles after a take-back left the opponent to move, so game_ply lacks the
// move the engine will answer: White's first move of a period would be
// taken for the last one of the old period and get half the fresh clock. A
// ponder search has its guessed reply on the board already. The root's side
// to move tells: "time" may run inside a search, whose board is deeper.
int full_moves_before() {
    const bool reply_to_come = pos.root_stm != engine_plays;
    return (game_ply + (reply_to_come ? 1 : 0)) / 2;
}

// The moves to the control, this one included, by the full moves made.
int type1_moves_to_go() {
    return level_moves - full_moves_before() % level_moves;
}

int type1_budget(int C) {
    const int L = level_moves;
    const int m = moves_out_of_book;
    const int r = full_moves_before() % L;
    const int togo = type1_moves_to_go();
    const int base = C / std::max(togo, 1);
    int budget = -1;
    if (togo > 1) {
        for (const type1_band& band : TYPE1_BANDS) {
            if (r <= band.period_share * L || m <= band.period_share * L) {
                budget = base + static_cast<int>(band.boost * base);
                type1_refit = 1;
                break;
            }
        }
    }
    if (budget < 0) budget = togo == 1 ? C / 2 : type1_linear(C, L, r, togo);
    prev_budget = budget;
    return budget;
}

// ---- type 2: base time plus an increment per move ----

// Early moves get a share of the clock with ten increments to come; from
// move 40 out of book a share that shrinks, cut while it would leave less
// than half an increment.
int type2_budget(int C) {
    const double I = 100.0 * level_increment;
    const int m = moves_out_of_book;
    const int full = full_moves_before();
    double b;
    if (m <= 9 && full < 30) {
        b = (C + 10 * I) / (29 - m);
    } else if (m < 20 && full < 40) {
        b = (C + 10 * I) / 20;
    } else if (m < 30 && full < 50) {
        b = (C + 10 * I) / (15 + (30 - m) / 2.0);
    } else if (m < 40 && full < 60) {
        b = (C + (40 - m) * I) / (10 + (40 - m) / 2.0);
    } else {
        const double z = std::max(10 - (m - 40) / 4.0, std::min(3.0 * level_increment, 30.0) / level_increment);
        b = C / z;
        while (b > 250 && C - b < I / 2) b = 0.75 * b;
    }
    return at_least_min_budget(saturating_int(b), C, I);
}

// ---- type 3: the whole game in a base time ----

void refit_time_model(int C) {
    model_clock_s = C / 100;
    time_model.M = time_model_horizon(MODEL_SHAPE, MODEL_HORIZON_LIMIT, MODEL_HORIZON_START, MODEL_RESERVE_S);
    time_model_params(time_model.M, MODEL_SHAPE, model_clock_s, MODEL_RESERVE_S, &time_model);
    log_flow("Parametry naliczania czasu wyznaczone\n", 1);
    char line[200];
    snprintf(line, sizeof line, "M=%d, c=%.2f, p=%.2f, q=%.2f, w=%.2f\n", saturating_int(time_model.M), time_model.c,
             time_model.p, time_model.q, time_model.w);
    log_flow(line, 0);
}

int type3_budget(int C) {
    if (ctl_force != 0 || ctl_game_start != 0) refit_time_model(C);
    return at_least_min_budget(time_model_budget(moves_out_of_book + 1, C, MODEL_TAIL_SCALE, MODEL_SHAPE,
                                                 MODEL_MOVE_LIMIT, 100 * model_clock_s, MODEL_MIN_CLOCK_CS),
                               C, 0);
}

}  // namespace

void level_handler(const int* args) {
    const int moves = std::max(args[0], 0);
    const int minutes = std::max(args[1], 0);
    const int increment = std::max(args[2], 0);
    const int seconds = std::max(args[3], 0);
    level_moves = moves;
    level_seconds = static_cast<int>(std::min<int64_t>(int64_t{minutes} * 60 + seconds, INT_MAX));
    char line[160];
    if (level_moves != 0) {
        level_increment = 0;
        snprintf(line, sizeof line, "Timing type 1: %.0f minut na kazde %d ruchow do wykonania\n", level_seconds / 60.0,
                 level_moves);
    } else {
        level_increment = increment;
        if (level_increment != 0)
            snprintf(line, sizeof line, "Timing type 2: %d minut na gre plus %d sekund za kazdy wykonany ruch\n",
                     level_seconds / 60, level_increment);
        else
            snprintf(line, sizeof line, "Timing type 3: %d minut na cala gre\n", level_seconds / 60);
    }
    log_stdout(line, 1);
}

void time_handler(int centiseconds) {
    // After a flag fall the interface reports a negative clock: none is left.
    const int C = std::max(centiseconds, 0);
    clock_cs = C;
    ctl_clock = 1;
    // A ponder search keeps the start the opponent's move will set.
    if (ctl_pondering.load() == 0) move_start_cs = command_clock_ms() / 10;
    clock_moves_after = level_moves > 0 ? type1_moves_to_go() - 1 : 0;
    if (level_moves != 0)
        time_budget = type1_budget(C);
    else if (level_increment != 0)
        time_budget = type2_budget(C);
    else
        time_budget = type3_budget(C);
    char line[160];
    snprintf(line, sizeof line, "Liczba sekund na kolejny ruch: %d %d %d %d ", time_budget / 100, level_moves,
             game_ply, moves_out_of_book);
    log_stdout(line, 1);
}

void time_model_params(double M, double a, double T, double d, time_model_t* m) {
    if (T > a * d) T = T - d;
    m->c = 21 * T * (11 * M - 411) / (2000 * (1 - M) * ((M - 1) * (M - 1)));
    m->p = 3 * T * (43 * (M * M) - 1409 * M - 1434) / (1000 * (1 - M) * ((M - 1) * (M - 1)));
    m->q = 3 * T * (86 * (M * M) - 2895 * M + 9) / (2000 * ((M - 1) * (M - 1) * (M - 1))) + 13 * T / 500;
    m->w = 0.013 * T * std::exp(M / 30);
}

double time_model_value(int n, double s, const time_model_t& m) {
    if (n < m.M) return m.p * n - m.c * (static_cast<double>(n) * n) + m.q;
    return m.w * std::exp(-n / s);
}

double time_model_horizon(double a, double limit, double start, double d) {
    double M = start;
    while (M < limit) {
        time_model_t fit = {M, 0, 0, 0, 0};
        time_model_params(M, a, model_clock_s, d, &fit);
        if (fit.c > 0) return M;
        M = M + 1;
    }
    return M;
}

int time_model_budget(int n, int clock, double s, double a, int limit, double clock0, int minimum) {
    if (n >= limit || a * minimum >= clock0 || clock <= minimum) return saturating_int(clock / 30.0);
    double sum = 0;
    for (int k = 1; k < n; ++k) sum += time_model_value(k, s, time_model);
    const double planned = 100 * sum;
    const double used = clock0 - clock;
    double v = time_model_value(std::max(n, 1), s, time_model);
    if (planned < used && n > 1) v = v * planned / used;
    return saturating_int(100 * v);
}
