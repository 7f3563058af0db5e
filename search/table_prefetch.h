#pragma once
// Early loads of the hash entries a node reads first. The search calls
// prefetch_child_entries right after it makes a move, once the keys of the
// new position are known, so that the entries travel from memory while the
// child does its entry work instead of when it probes. A hint to the
// processor only: no table is read or written, and nothing the search sees
// changes. Main thread only.
#include <cstdint>

#include "board/position.h"
#include "eval/eval_hash.h"
#include "eval/pawn_hash.h"
#include "search/transposition_table.h"

// Both helpers are always inlined: GCC counts a prefetch as free of side
// effects, judges a function made only of prefetches free of them too, and
// drops each call to it before inlining it.
#define TABLE_PREFETCH_INLINE __attribute__((always_inline)) inline

namespace table_prefetch_detail {

// The cache lines of `bytes` bytes from p (at most three lines, so the
// first, one line on and the last byte cover them).
TABLE_PREFETCH_INLINE void prefetch_span(const unsigned char* p, int bytes) {
    __builtin_prefetch(p);
    if (bytes > 64) __builtin_prefetch(p + 64);
    __builtin_prefetch(p + bytes - 1);
}

}  // namespace table_prefetch_detail

// The child of a just-made move: a search node probes its transposition-table
// bucket on entry; quiescence (`quiescence` true) and search nodes alike
// evaluate soon, which reads the evaluation-hash slot and, on a miss, the
// pawn-hash slots.
TABLE_PREFETCH_INLINE void prefetch_child_entries(bool quiescence) {
    using table_prefetch_detail::prefetch_span;
    if (!quiescence)
        prefetch_span(ht_slot(pos.hk2 % static_cast<uint32_t>(ht_entries)), HT_BUCKET * HT_ENTRY_SIZE);
    prefetch_span(eht + static_cast<size_t>(pos.hk2 % static_cast<uint32_t>(eht_entries)) * EHT_ENTRY_SIZE,
                  EHT_ENTRY_SIZE);
    prefetch_span(pht + static_cast<size_t>(pos.phk % static_cast<uint32_t>(pht_entries)) * PHT_ENTRY_SIZE,
                  PHT_PROBE_SLOTS * PHT_ENTRY_SIZE);
}
