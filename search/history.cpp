/*
 * Gives quiet moves credit in the history counters of the side to move, split by bank, and shrinks
 * the counters after each iteration.
 */
#include "search/history.h"

#include "board/move.h"
#include "board/position.h"
#include "search/search_stats.h"

namespace {

// Moves that never earn history.
constexpr uint32_t NO_HISTORY = MV_CAPT | MV_GOOD | MV_BAD;

// Takes the 12 bits starting at MV_FROM_SHIFT, so the index runs 0..4095, the range age_history
// walks.
inline uint32_t history_index(uint32_t move) {
    return (move >> MV_FROM_SHIFT) & 0xFFF;
}

}  // namespace

// Example: iter_depth 10, ply 3, shift 0, bank 0 gives r = 9 and m = 2, so d = 1458. Then q = 40,
// share = 1458 / 40 - 1 = 35, and a negative share adds nothing.
void update_history(uint32_t move, int shift) {
    if (move & NO_HISTORY) return;
    const int ply = pos.ply;
    const int r = iter_depth - ply + 2 > 0 ? iter_depth - ply + 2 : 0;
    const int m = ply - 1 < iter_depth ? 2 : 1;
    const int d = ((r * r * r) >> shift) * m;
    const int bank = history_bank_of(ply);
    const int q = bank == 1 ? r * r / 4 : r * r / 2;
    const int share = d / (q > 1 ? q : 1) - 1;
    uint32_t* own = history[pos.stm][bank];
    uint32_t* other = history[pos.stm][1 - bank];
    const uint32_t i = history_index(move);
    own[i] += static_cast<uint32_t>(d);
    other[i] += static_cast<uint32_t>(share > 0 ? share : 0);
}

// The statistics take each counter's value before the shift.
void age_history() {
    const int stm = pos.stm;
    for (int bank = 0; bank < 2; ++bank) {
        for (int i = 0; i < 4096; ++i) {
            uint32_t& w = history[stm][bank][i];
            stats.hist_w_avg += w;
            if (w > stats.hist_w_max) stats.hist_w_max = w;
            w >>= 2;
            uint32_t& b = history[1 - stm][bank][i];
            stats.hist_b_avg += b;
            if (b > stats.hist_b_max) stats.hist_b_max = b;
            b >>= 1;
        }
    }
}
