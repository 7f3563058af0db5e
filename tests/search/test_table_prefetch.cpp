// The early prefetch works out a child's table index before the move is
// made; a key that differed from make's would fetch the wrong entries (no
// tree would change, only the time would be lost), so the key is held to
// make's on every legal move of short walks over positions with castling,
// en passant, promotions and captures of every kind.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/move.h"
#include "board/position.h"
#include "search/table_prefetch.h"
#include "tests/movegen/perft.h"

namespace test_table_prefetch {

namespace {

// Every move below pos to `depth` plies, and the null move at each node:
// key2_after(m) against pos.hk2 once m is made. Counts the moves checked
// and keeps the first mismatch.
void walk(int depth, int& checked, std::string& failure) {
    std::vector<uint32_t> moves = perft_legal_moves();
    moves.push_back(null_move_of(pos.stm));
    for (const uint32_t m : moves) {
        const uint32_t predicted = key2_after(m);
        const uint32_t kind = mv_kind(m);
        make_tab[kind](m);
        ++checked;
        if (pos.hk2 != predicted && failure.empty()) failure = "move kind " + std::to_string(kind);
        if (depth > 1 && kind != MK_NULL) walk(depth - 1, checked, failure);
        unmake_tab[kind]();
    }
}

TEST(TablePrefetch, ChildKeyEqualsMakesKey) {
    const char* const fens[] = {
        public_positions[0],
        public_positions[1],
        public_positions[2],
        public_positions[3],
        public_positions[4],
        // en passant on both wings, and promotions by capture and by push
        "4k3/8/8/2pPp3/8/8/8/4K3 w - c6 0 1",
        "r3k2r/1P4P1/8/8/8/8/1p4p1/R3K2R b KQkq - 0 1",
    };
    for (const char* fen : fens) {
        ASSERT_EQ(perft_setup(fen), "") << fen;
        int checked = 0;
        std::string failure;
        walk(3, checked, failure);
        EXPECT_EQ(failure, "") << fen;
        EXPECT_GT(checked, 100) << fen;
    }
}

}  // namespace

}  // namespace test_table_prefetch
