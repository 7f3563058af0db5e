/*
 * Defines the principal-variation table and copies a child's line in below a node's move.
 */
#include "search/pv_table.h"

#include <cassert>

#include "search/history.h"

int pv[PV_ROWS][PV_WORDS];

void pv_take_line(int ply, uint32_t move) {
    assert(ply >= 1 && ply + 1 < PV_ROWS);
    // Example: iter_depth 8 at ply 3 copies words 1 to 15; a deep row stops at word 48.
    int last = iter_depth + 10 - ply;
    if (last > PV_WORDS - 1) last = PV_WORDS - 1;
    pv[ply][0] = static_cast<int>(move);
    for (int w = 1; w <= last; ++w) pv[ply][w] = pv[ply + 1][w - 1];
}
