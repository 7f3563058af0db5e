#include "tests/tablebase/tb_fixture.h"

#include <gtest/gtest.h>

#include "platform/tb_kit.h"
#include "tests/support.h"
#include "tests/tb_lists.h"

namespace {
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
        board[sq[j] ^ 56] = c.slot_side[j] == 0 ? letter : static_cast<char>(letter + ('a' - 'A'));
    }
    return board_fen(board, side);
}
