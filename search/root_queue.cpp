/*
 * Holds the root move queue for one iteration. root_build_list fills it from the top picker, and
 * root_next_move hands entries out in list order. root_store_result records each score and merges
 * the caller's window into the shared one, whose alpha only rises and beta only falls until the
 * next build.
 */
#include "search/root_queue.h"

#include "board/move.h"
#include "search/move_pickers.h"
#include "search/search_control.h"

root_move root_moves[ROOT_MOVES_CAP];
int root_move_count = 0;
int root_done_count = 0;
int root_alpha = 0;
int root_beta = 0;

namespace {

// This is a linear scan that compares with same_move, which is looser than the full-word match of
// root_store_result.
bool queued(uint32_t move) {
    for (int i = 0; i < root_move_count; ++i)
        if (same_move(root_moves[i].move, move)) return true;
    return false;
}

}  // namespace

void root_build_list(movlist_t& ml, int result, int alpha, int beta) {
    root_move_count = 0;
    root_done_count = 0;
    root_alpha = alpha;
    root_beta = beta;
    while (const uint32_t m = next_move_top(ml, result)) {
        // Duplicates and moves past the cap are skipped, but the loop still drains the picker.
        if (queued(m) || root_move_count >= ROOT_MOVES_CAP) continue;
        // root_next_move hands out RM_FIRST exactly like RM_WAIT.
        const int32_t status = root_move_count == 0 ? RM_FIRST : RM_WAIT;
        root_moves[root_move_count] = {m, status, alpha, beta, SEARCH_STOPPED};
        ++root_move_count;
    }
}

uint32_t root_next_move(int alpha, int beta) {
    for (int i = 0; i < root_move_count; ++i) {
        root_move& r = root_moves[i];
        if (r.status != RM_FIRST && r.status != RM_WAIT) continue;
        r.status = RM_BUSY;
        r.alpha = alpha;
        r.beta = beta;
        return r.move;
    }
    return 0;
}

void root_store_result(int score, uint32_t move, int* alpha, int* beta) {
    for (int i = 0; i < root_move_count; ++i) {
        root_move& r = root_moves[i];
        if (r.move != move) continue;
        r.score = score;
        r.status = RM_DONE;
        ++root_done_count;
        if (alpha != nullptr && beta != nullptr) {
            // Example: with a shared window of 10..50 and a caller reporting 20..60, the shared
            // window becomes 20..50 and the caller receives 20..50.
            if (*alpha > root_alpha) root_alpha = *alpha;
            *alpha = root_alpha;
            if (*beta < root_beta) root_beta = *beta;
            *beta = root_beta;
        }
        return;
    }
}
