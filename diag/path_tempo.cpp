/*
 * Computes a tempo penalty from the first moves of the search path in pos, keeping the result and
 * its ply in tempo_cache between calls.
 */
#include "diag/path_tempo.h"

#include "board/move.h"
#include "board/position.h"
#include "board/tables.h"

tempo_cache_t tempo_cache;

int path_tempo_penalty() {
    constexpr int SCANNED_PLIES = 5;
    constexpr int MAX_PENALTY = 12;
    const int ply = pos.ply;
    // With a cached ply of 6 and a current ply of 8, the cached result returns without a scan; at
    // ply 5 or less the moves are always scanned again.
    if (tempo_cache.ply < ply && ply > SCANNED_PLIES) return tempo_cache.result;
    tempo_cache.ply = ply;

    uint64_t touched[2][4] = {};  // [side][knight, bishop, rook, queen]
    int cost[2] = {0, 0};
    const int root = pos.root_stm & 1;
    const int last = ply < SCANNED_PLIES ? ply : SCANNED_PLIES;
    int side = root;
    for (int i = 1; i < last; ++i, side ^= 1) {
        const uint32_t move = pos.crntmv[i];
        const int cls = kind_class[mv_kind(move)];
        if (cls < KNIGHT || cls > QUEEN) continue;
        int weight = (pos.undo_stack[i].flags & 1) ? 3 : 1;
        if (side == root) weight += 2;
        uint64_t& set = touched[side][cls - KNIGHT];
        const uint64_t from = 1ull << mv_from(move);
        const uint64_t to = 1ull << mv_to(move);
        // A bishop pays separately for its from and its to square; other classes pay for the to
        // square only when the from square was already touched.
        if (cls == BISHOP) {
            if (set & from) cost[side] += weight;
            if (set & to) cost[side] += weight;
        } else if (set & from) {
            cost[side] += weight;
            if (set & to) cost[side] += weight;
        }
        set |= from | to;
    }
    const int penalty = cost[root] < MAX_PENALTY ? cost[root] : MAX_PENALTY;
    // The root side's cost is turned into White's view: positive when Black is the root side.
    tempo_cache.result = root == BLK ? penalty : -penalty;
    return tempo_cache.result;
}
