#pragma once
// Early loads of the hash entries a node reads first. The search calls
// prefetch_child_entries right after it makes a move, once the keys of the
// new position are known, so that the entries travel from memory while the
// child does its entry work instead of when it probes; prefetch_for_move
// works the child's key out before the make, so that a picker can ask for
// the entries of moves it will hand out later. A hint to the processor
// only: no table is read or written, and nothing the search sees changes.
// Main thread only.
#include <cstdint>

#include "board/move.h"
#include "board/position.h"
#include "board/tables.h"
#include "board/zobrist.h"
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

// The hk2 term of a piece of `cls` of `side` on `sq`: word side * 384 + cls *
// 64 + sq of the Zobrist table's 32-bit view, as make reads it.
TABLE_PREFETCH_INLINE uint32_t key2_term(int side, int cls, int sq) {
    return zobrist32(side * 384 + cls * 64 + sq);
}

// The class a move of `kind` leaves on its destination: the promotion's for
// promotions (the kinds count promotions down from the queen), else the
// mover's.
constexpr int placed_class(uint32_t kind) {
    if (kind >= MK_PHxH && kind <= MK_PSxS) return QUEEN - static_cast<int>((kind - MK_PHxH) % 4);
    if (kind >= MK_PH && kind <= MK_PS) return QUEEN - static_cast<int>(kind - MK_PH);
    return -1;
}

}  // namespace table_prefetch_detail

// The hk2 that pos will have once the side to move makes `m`: make's key
// terms, worked out before the make.
TABLE_PREFETCH_INLINE uint32_t key2_after(uint32_t m) {
    using table_prefetch_detail::key2_term;
    const uint32_t kind = mv_kind(m);
    const int side = pos.stm;
    uint32_t key = pos.hk2;
    if (kind == MK_NULL) return key;
    if (kind == MK_OO || kind == MK_OOO) {
        const int kf = side == WHT ? SQ_E1 : SQ_E8;
        const int kt = kind == MK_OOO ? kf - 2 : kf + 2;
        const int rf = kind == MK_OOO ? kf - 4 : kf + 3;
        const int rt = kind == MK_OOO ? kf - 1 : kf + 1;
        return key ^ key2_term(side, KING, kf) ^ key2_term(side, KING, kt) ^ key2_term(side, ROOK, rf) ^
               key2_term(side, ROOK, rt);
    }
    const int from = static_cast<int>(mv_from(m));
    const int to = static_cast<int>(mv_to(m));
    const int mover = kind_class[kind];
    const int promoted = table_prefetch_detail::placed_class(kind);
    key ^= key2_term(side, mover, from) ^ key2_term(side, promoted >= 0 ? promoted : mover, to);
    const int victim = victim_class[kind];
    if (victim != NO_CLASS) {
        const int at = kind == MK_EP ? (side == WHT ? to + 8 : to - 8) : to;
        key ^= key2_term(side ^ 1, victim, at);
    }
    return key;
}

// A move about to be searched at a search node: its child's bucket and
// evaluation-hash slot start on their way before the move's own tests and
// its make.
TABLE_PREFETCH_INLINE void prefetch_for_move(uint32_t m) {
    if (kind_class[mv_kind(m)] == NO_CLASS) return;
    using table_prefetch_detail::prefetch_span;
    const uint32_t key = key2_after(m);
    prefetch_span(ht_slot(key % static_cast<uint32_t>(ht_entries)), HT_BUCKET * HT_ENTRY_SIZE);
    prefetch_span(eht + static_cast<size_t>(key % static_cast<uint32_t>(eht_entries)) * EHT_ENTRY_SIZE,
                  EHT_ENTRY_SIZE);
}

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
