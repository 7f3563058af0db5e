// The book's weighted random move choice.

#include "book/move_choice.h"

#include <cmath>
#include <cstdint>

#include "book/book_probe.h"
#include "platform/clock.h"
#include "platform/random.h"

namespace {

constexpr double WEIGHT_EXPONENT = 0.65;
constexpr double WEIGHT_FLOOR = 0.01;
// The generator's largest draw; the draw is scaled by it, so that this one
// draw lands on opn_total itself and picks nothing.
constexpr double RAND_TOP = 32767.0;

// A weight truncated toward zero. Weights stay far below the i64 range (the
// counters are i32), and a NaN cannot reach here: it is not above 0.
int64_t truncated(double weight) {
    return static_cast<int64_t>(weight);
}

}  // namespace

void compute_weights(int black_to_move) {
    for (move_node* c = candidates; c != nullptr; c = c->next) {
        // In 64 bits: three counters near the i32 limit must not wrap.
        const int64_t n = int64_t{c->white_wins} + c->black_wins + c->draws;
        const int64_t d = black_to_move ? int64_t{c->black_wins} - c->white_wins
                                        : int64_t{c->white_wins} - c->black_wins;
        const double games = static_cast<double>(n);
        const double score = static_cast<double>(d) / static_cast<double>(n > 1 ? n : 1);
        double weight = std::pow(games, WEIGHT_EXPONENT) * (score * 100.0 + 100.0);
        // Also catches the NaN of a negative count in a damaged record.
        if (!(weight > 0.0)) weight = WEIGHT_FLOOR;
        c->weight = weight;
    }
}

int32_t sum_weights() {
    int64_t sum = 0;
    for (const move_node* c = candidates; c != nullptr; c = c->next) {
        sum += truncated(c->weight);
        if (sum > INT32_MAX) return INT32_MAX;
    }
    return static_cast<int32_t>(sum);
}

int32_t count_candidates() {
    int32_t n = 0;
    for (const move_node* c = candidates; c != nullptr; c = c->next) ++n;
    return n;
}

move_node* pick_candidate() {
    if (!rand_seeded) {
        rt_srand(seconds_now());
        rand_seeded = 1;
    }
    const int skip = rt_rand() & 255;
    for (int i = 0; i < skip; ++i) rt_rand();
    const int64_t t = static_cast<int64_t>(rt_rand() * static_cast<double>(opn_total) / RAND_TOP);

    int64_t running = 0;
    for (move_node* c = candidates; c != nullptr; c = c->next) {
        running += truncated(c->weight);
        if (t < running) {
            c->weight = 0.0;
            return c;
        }
    }
    return nullptr;
}
