// Every stored value against the engine's own rules: the best over the
// engine's legal moves (its generators, legality test and make/unmake) of
// the values the moves lead to, captures looked up in the smaller classes,
// checkmate and stalemate as the engine sees them. The generator has move
// rules of its own, so this is an independent check of both.

#include <gtest/gtest.h>

#include "board/move.h"
#include "movegen/legal_moves.h"
#include "platform/tb_kit.h"
#include "tests/movegen/perft.h"
#include "tests/support.h"
#include "tests/tablebase/tb_fixture.h"
#include "tests/search/tb_lists.h"

namespace {

// Merit of a signed distance for the side to move: quick wins first, slow
// losses before quick ones.
int merit(int d) { return d > 0 ? 1000 - d : d < 0 ? -1000 - d : 0; }

// The signed distance of pos worked out from its moves; false (with a
// message) when a child has no value.
bool distance_from_moves(int* out, std::string* why) {
    gen_legal_moves(0);
    const movlist_t& ml = pos.movlist[pos.ply];
    const struct {
        const movent* list;
        int32_t count;
    } lists[3] = {{ml.CP1, ml.cp1_cnt}, {ml.CP2, ml.cp2_cnt}, {ml.NCP, ml.ncp_cnt}};
    bool any = false;
    int best = 0;
    for (const auto& l : lists)
        for (int i = 0; i < l.count; ++i) {
            const uint32_t m = l.list[i].mv;
            make_tab[m & MV_KIND](m);
            int child = 0;
            const bool ok = tb_test_distance(&child);
            unmake_tab[m & MV_KIND]();
            if (!ok) {
                *why = "a move leads to a position without a value";
                return false;
            }
            // A child lost in N (d = -(N + 1)) is our win in N + 1; a child
            // won in N is our loss in N (d = -(N + 1)).
            const int mine = child < 0 ? -child : child > 0 ? -(child + 1) : 0;
            if (!any || merit(mine) > merit(best)) best = mine;
            any = true;
        }
    *out = any ? best : pos.incheck[pos.ply] != 0 ? -1 : 0;
    return true;
}

// Checks every step-th entry of both sides of a class; answers the number
// of positions checked.
long check_class(const char* name, uint64_t step) {
    const int cls = tb_fixture_class(name);
    const tb_class_info& c = *tb_file_class(cls);
    long checked = 0, failures = 0;
    for (int side = 0; side < 2; ++side)
        for (uint64_t i = step > 1 ? static_cast<uint64_t>(side) : 0; i < c.size; i += step) {
            const int code = tb_probe(cls, side, i);
            if (code == TB_CODE_NONE) continue;  // illegal, or a reflection of another entry
            const std::string fen = tb_entry_fen(c, i, side);
            if (!set_fen(fen.c_str())) {
                ADD_FAILURE() << "the engine refuses " << fen;
                continue;
            }
            int d = 0;
            std::string why;
            if (!distance_from_moves(&d, &why)) {
                ADD_FAILURE() << fen << ": " << why;
            } else if (d != tb_distance_of_code(code)) {
                ADD_FAILURE() << fen << ": stored d = " << tb_distance_of_code(code) << ", moves give " << d;
            } else {
                ++checked;
                continue;
            }
            if (++failures == 10) return checked;
        }
    return checked;
}

class TablebaseEngineMoves : public ::testing::Test {
protected:
    void SetUp() override {
        init_test_tables();
        ASSERT_EQ(tb_fixture_open(), 4) << "no tables in " VARNOTH_TB_FIXTURE_DIR;
    }
};

#ifdef VARNOTH_SANITIZED
constexpr uint64_t THREE_MEN_STEP = 7;
constexpr uint64_t KBNK_STEP = 1999;
#else
constexpr uint64_t THREE_MEN_STEP = 1;
constexpr uint64_t KBNK_STEP = 101;
#endif

}  // namespace

TEST_F(TablebaseEngineMoves, EveryThreeMenValueIsTheBestOfTheEnginesMoves) {
    for (const char* name : {"KQK", "KRK", "KBK", "KNK", "KPK"}) {
        SCOPED_TRACE(name);
        EXPECT_GT(check_class(name, THREE_MEN_STEP), 1000);
    }
}

TEST_F(TablebaseEngineMoves, KbnkSampleIsTheBestOfTheEnginesMoves) {
    EXPECT_GT(check_class("KBNK", KBNK_STEP), 1000);
}
