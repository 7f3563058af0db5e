/*
 * Measures the machine's speed by running batches of 100 evaluations on a new game's start
 * position, with speed_test raised throughout, after one untimed warm-up batch; the count of
 * evaluations becomes the index.
 */
#include "game/speed_index.h"

#include "eval/evaluate.h"
#include "game/game_record.h"
#include "platform/clock.h"

int64_t (*speed_clock_ms)() = time_ms;

namespace {

void evaluate_batch() {
    for (int i = 0; i < 100; ++i) evaluate(-32000, 32000);
}

}  // namespace

int machine_speed_index() {
    speed_test = 1;
    new_game();
    evaluate_batch();  // warm-up, untimed
    const int64_t start = speed_clock_ms();
    long long batches = 0;
    // At least one timed batch always runs, and the loop stops at the first check past 1200 ms, so
    // 4321 batches give an index of 432100.
    do {
        evaluate_batch();
        ++batches;
    } while (speed_clock_ms() - start < 1200);
    speed_test = 0;
    return speed_index_of(batches * 100);
}

int speed_index_of(long long evaluations) {
    // The index stays a multiple of 100 however fast the machine.
    return evaluations > SPEED_INDEX_MAX ? SPEED_INDEX_MAX : static_cast<int>(evaluations);
}
