/*
 * Opens the fixture's tables with a fixed block cache after choosing the tests' piece lists, turns
 * a table entry into FEN text for the engine's set-up, and picks the defender's longest-holding
 * legal move by making each move and looking the result up in the tables.
 */
#include "tests/tablebase/tb_fixture.h"

#include <gtest/gtest.h>

#include "board/move.h"
#include "movegen/legal_moves.h"
#include "platform/tb_kit.h"
#include "tests/movegen/move_lists.h"
#include "tests/support.h"
#include "tests/search/tb_lists.h"

namespace {
// File-scope 1 MiB block cache that lasts the whole run; each open hands it to the kit again.
unsigned char cache[1 << 20];
}

int tb_fixture_open() {
    tb_test_use_lists();
    const int men = tb_init(VARNOTH_TB_FIXTURE_DIR);
    EXPECT_NE(tb_set_cache(cache, sizeof cache), 0);
    return men;
}

int tb_fixture_class(const char* name) {
    const int cls = tb_file_class_by_name(name);
    EXPECT_NE(cls, 0) << name;
    return cls;
}

std::string tb_entry_fen(const tb_class_info& c, uint64_t index, int side) {
    int sq[TB_MAX_MEN];
    tb_class_squares(c, index, sq);
    char board[64];
    for (char& ch : board) ch = 0;
    for (int j = 0; j < c.men; ++j) {
        const char letter = "?PNBRQK"[c.slot_type[j]];
        // Squares count from a1 = 0 while board_fen wants a8 first, so ^ 56 flips the rank: a1 (0)
        // lands at index 56 and h8 (63) at 7. Black pieces get lower-case letters.
        board[sq[j] ^ 56] = c.slot_side[j] == 0 ? letter : static_cast<char>(letter + ('a' - 'A'));
    }
    return board_fen(board, side);
}

uint32_t tb_longest_defence() {
    uint32_t best = 0;
    int best_merit = 0;
    for (uint32_t m : legal_moves_here()) {
        make_tab[mv_kind(m)](m);
        int d = 0;
        const bool ok = tb_test_distance(&d);
        unmake_tab[mv_kind(m)]();
        // One child without a value makes the whole answer 0.
        if (!ok) return 0;
        // d is the opponent's (to move after the defence): its loss is worth
        // most to the defender, the quicker the better, then a draw, then
        // the opponent's longest win.
        const int merit = d < 0 ? 20000 + d : d == 0 ? 10000 : d;
        // Example: d = -3 gives 19997 and beats d = -5 (19995); a draw gives 10000; d = 7 beats d
        // = 3. Strict > keeps the first move in generator order on ties.
        if (best == 0 || merit > best_merit) {
            best = m;
            best_merit = merit;
        }
    }
    return best;
}

bool tb_is_checkmate() {
    return legal_moves_here().empty() && pos.incheck[pos.ply] != 0;
}
