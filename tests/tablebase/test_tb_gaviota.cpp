// Every value of the generated three-men tables against an independent
// source: Debian's gaviotatb tables, distance to mate in plies. A win in N
// moves is 2N - 1 plies, a loss in N (the opponent mates with its N-th
// move) 2N plies.

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/tb_kit.h"
#include "tests/tablebase/gaviota_probe.h"
#include "tests/tablebase/tb_fixture.h"
#include "tests/search/tb_lists.h"

#ifndef VARNOTH_GAVIOTA_TABLES
#define VARNOTH_GAVIOTA_TABLES "/usr/share/gaviotatb/gtb4"
#endif

TEST(TablebaseGaviota, EveryThreeMenValueAgrees) {
    std::string why;
    if (!gaviota_open(VARNOTH_GAVIOTA_TABLES, &why)) {
        // CI installs gaviotatb and libgaviotatb-dev: there the check must run.
        if (std::getenv("CI") != nullptr) FAIL() << why;
        GTEST_SKIP() << why << " (install gaviotatb and libgaviotatb-dev for this check)";
    }
    ASSERT_EQ(tb_fixture_open(), 4);
    long compared = 0;
    for (const char* name : {"KQK", "KRK", "KBK", "KNK", "KPK"}) {
        const int cls = tb_fixture_class(name);
        const tb_class_info& c = *tb_file_class(cls);
        int failures = 0;
        for (int side = 0; side < 2 && failures < 10; ++side)
            for (uint64_t i = 0; i < c.size && failures < 10; ++i) {
                const int code = tb_probe(cls, side, i);
                if (code == TB_CODE_NONE) continue;
                int sq[TB_MAX_MEN];
                tb_class_squares(c, i, sq);
                int ws[4], wp[4], bs[4], bp[4], nw = 0, nb = 0;
                for (int j = 0; j < c.men; ++j) {
                    const int piece = c.slot_type[j];
                    if (c.slot_side[j] == 0) {
                        ws[nw] = sq[j];
                        wp[nw++] = piece;
                    } else {
                        bs[nb] = sq[j];
                        bp[nb++] = piece;
                    }
                }
                ws[nw] = bs[nb] = -1;
                int result = -1, plies = -1;
                const int d = tb_distance_of_code(code);
                // d > 0: the side to move mates in d moves; d < 0: it is
                // mated with the opponent's (-d - 1)-th move.
                const int want_result = d == 0 ? 0 : (d > 0) == (side == 0) ? 1 : 2;
                const int want_plies = d > 0 ? 2 * d - 1 : d < 0 ? 2 * (-d - 1) : 0;
                if (!gaviota_probe(side, ws, wp, bs, bp, &result, &plies)) {
                    ADD_FAILURE() << name << " side " << side << " entry " << i << ": gaviotatb has no value";
                    ++failures;
                } else if (result != want_result || (d != 0 && plies != want_plies)) {
                    ADD_FAILURE() << tb_entry_fen(c, i, side) << ": ours d = " << d << ", gaviotatb result "
                                  << result << " in " << plies << " plies";
                    ++failures;
                } else {
                    ++compared;
                }
            }
    }
    gaviota_close();
    EXPECT_GT(compared, 300000);
}
