/*
 * Scores each legal root move at one ply and returns the best: the move is made, the position
 * evaluated with no window from the mover's side, any exchange loss beyond the capture subtracted,
 * and the move undone.
 */
#include "search/one_ply_choice.h"

#include <algorithm>
#include <cassert>
#include <climits>

#include "board/move.h"
#include "board/position.h"
#include "eval/evaluate.h"
#include "movegen/attacks.h"
#include "movegen/game_phase.h"
#include "movegen/see.h"

namespace {

constexpr int NO_WINDOW = 32000;

// The mover's value of `m` at one ply.
int one_ply_value(uint32_t m) {
    const uint32_t kind = mv_kind(m);
    // see is negated for Black so exchange is the mover's gain.
    const int exchange = pos.stm == WHT ? see(m) : -see(m);
    // Only a loss counts: exchange 100 against kind_gain 300 subtracts 200.
    const int lost = std::min(0, exchange - kind_gain[kind]);
    make_tab[kind](m);
    const int ply = pos.ply;
    // Marks the ply's king and attack records stale, so evaluate does not read those of the
    // position before the move.
    pos.TrgtK[ply].valid = 0;
    pos.btbat[ply].done = 0;
    set_game_phase();
    const int v = -evaluate(-NO_WINDOW, NO_WINDOW) + lost;
    unmake_tab[kind]();
    return v;
}

}  // namespace

uint32_t one_ply_choice(const movlist_t& root, int* value) {
    assert(pos.ply == 1);
    check_info(1);
    uint32_t best_move = 0;
    int best = INT_MIN;
    find_listed_move(root, [&](uint32_t m) {
        const int v = one_ply_value(m);
        if (v > best) {
            best = v;
            best_move = m;
        }
        // Returning false lets every move be scored; the strict comparison keeps the earlier move
        // on a tie.
        return false;
    });
    if (value != nullptr) *value = best_move != 0 ? best : 0;
    return best_move;
}
