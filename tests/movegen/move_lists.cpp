/*
 * Helpers for the move-generator tests, all working on the global `pos` at its current ply.
 * prepare_ply gets the ply ready, and legal_moves_here fills that ply's lists. The other helpers
 * flatten lists into plain move words, always in CP1, CP2, NCP order. Searches match moves with
 * same_move, not with raw word equality.
 */
#include "tests/movegen/move_lists.h"

#include <algorithm>
#include <cstring>

#include "board/move.h"
#include "board/position.h"
#include "board/tables.h"
#include "movegen/legal_moves.h"
#include "tests/support.h"

int prepare_ply() {
    build_node_attacks();
    // Zeroing the whole list resets its counts, so entries from an earlier position are not
    // counted again.
    std::memset(&pos.movlist[pos.ply], 0, sizeof(movlist_t));
    return pos.incheck[pos.ply] != 0 ? 1 : 0;
}

::testing::AssertionResult prepare_fen(const char* fen) {
    ::testing::AssertionResult r = set_fen(fen);
    if (r) prepare_ply();
    return r;
}

std::vector<uint32_t> legal_moves_here() {
    gen_legal_moves(0);
    return all_moves(pos.movlist[pos.ply]);
}

std::vector<uint32_t> move_words(const movent* list, int count) {
    std::vector<uint32_t> v;
    for (int i = 0; i < count; ++i) v.push_back(list[i].mv);
    return v;
}

std::vector<uint32_t> all_moves(const movlist_t& ml) {
    std::vector<uint32_t> v = move_words(ml.CP1, ml.cp1_cnt);
    for (uint32_t m : move_words(ml.CP2, ml.cp2_cnt)) v.push_back(m);
    for (uint32_t m : move_words(ml.NCP, ml.ncp_cnt)) v.push_back(m);
    return v;
}

// The word returned is the list's own word, not `m`; 0 means no match.
uint32_t find_move(const std::vector<uint32_t>& list, uint32_t m) {
    for (uint32_t x : list)
        if (same_move(x, m)) return x;
    return 0;
}

bool has_move(const std::vector<uint32_t>& list, uint32_t m) {
    return std::any_of(list.begin(), list.end(), [&](uint32_t x) { return same_move(x, m); });
}

::testing::AssertionResult same_square_pairs(const movent* list, int count,
                                             const std::vector<const char*>& want) {
    std::vector<std::string> got;
    for (uint32_t m : move_words(list, count))
        got.push_back(std::string(sqname[mv_from(m)]) + sqname[mv_to(m)]);
    std::vector<std::string> expected(want.begin(), want.end());
    // Sorting both sides makes generation order irrelevant, but duplicates still count, so a move
    // generated twice fails.
    std::sort(got.begin(), got.end());
    std::sort(expected.begin(), expected.end());
    if (got == expected) return ::testing::AssertionSuccess();
    auto text = [](const std::vector<std::string>& v) {
        std::string t;
        // Joins with single spaces: {"e2e4", "g1f3"} gives "{e2e4 g1f3}".
        for (const std::string& s : v) t += (t.empty() ? "" : " ") + s;
        return "{" + t + "}";
    };
    return ::testing::AssertionFailure() << "have " << text(got) << ", expected " << text(expected);
}
