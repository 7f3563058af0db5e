// Perft totals of public positions: the strongest outside check of the
// board, the generators, the legality test and make/unmake together.
//
// Every case is its own test so that ctest can run them in parallel. The
// debug and sanitizer builds check every node from scratch and run the
// cases of more than about a million nodes one ply shallower.

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>

#include "tests/movegen/perft.h"
#include "tests/support.h"

namespace test_perft {

namespace {

struct perft_case {
    const char* name;
    const char* fen;
    int depth;
    uint64_t nodes;
    int checked_depth;        // depth when every node is checked (debug, sanitizers)
    uint64_t checked_nodes;
};

void PrintTo(const perft_case& c, std::ostream* os) {
    *os << c.name << " depth " << c.depth;
}

constexpr const char* START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
constexpr const char* KIWIPETE =
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -";
constexpr const char* POS3 = "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -";
constexpr const char* POS4 = "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1";
constexpr const char* POS5 = "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8";
constexpr const char* POS6 =
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10";

const perft_case cases[] = {
    {"start", START, 5, 4865609, 4, 197281},
    {"kiwipete_3", KIWIPETE, 3, 97862, 3, 97862},
    {"kiwipete_4", KIWIPETE, 4, 4085603, 3, 97862},
    {"position3_2", POS3, 2, 191, 2, 191},
    {"position3_5", POS3, 5, 674624, 5, 674624},
    {"position4_1", POS4, 1, 6, 1, 6},
    {"position4_4", POS4, 4, 422333, 4, 422333},
    {"position5_1", POS5, 1, 44, 1, 44},
    {"position5_4", POS5, 4, 2103487, 3, 62379},
    {"position6_1", POS6, 1, 46, 1, 46},
    {"position6_4", POS6, 4, 3894594, 3, 89890},
    {"illegal_ep_1", "3k4/3p4/8/K1P4r/8/8/8/8 b - - 0 1", 6, 1134888, 6, 1134888},
    {"illegal_ep_2", "8/8/4k3/8/2p5/8/B2P2K1/8 w - - 0 1", 6, 1015133, 6, 1015133},
    {"short_castling_check", "5k2/8/8/8/8/8/8/4K2R w K - 0 1", 6, 661072, 6, 661072},
    {"long_castling_check", "3k4/8/8/8/8/8/8/R3K3 w Q - 0 1", 6, 803711, 6, 803711},
    {"castling_rights", "r3k2r/1b4bq/8/8/8/8/7B/R3K2R w KQkq - 0 1", 4, 1274206, 3, 27826},
    {"castling_prevented", "r3k2r/8/3Q4/8/8/5q2/8/R3K2R b KQkq - 0 1", 4, 1720476, 3, 50509},
    {"promotion_out_of_check", "2K2r2/4P3/8/8/8/8/8/3k4 w - - 0 1", 6, 3821001, 5, 266199},
    {"promotion_gives_check", "4k3/1P6/8/8/8/8/K7/8 w - - 0 1", 6, 217342, 6, 217342},
    {"underpromotion_gives_check", "8/P1k5/K7/8/8/8/8/8 w - - 0 1", 6, 92683, 6, 92683},
    {"self_stalemate", "K1k5/8/P7/8/8/8/8/8 w - - 0 1", 6, 2217, 6, 2217},
};

class Perft : public ::testing::TestWithParam<perft_case> {
protected:
    void SetUp() override { init_test_tables(); }
};

TEST_P(Perft, MatchesPublishedTotal) {
    const perft_case& c = GetParam();
    ASSERT_EQ(perft_setup(c.fen), "");
    const bool checked = perft_checks_nodes();
    const int depth = checked ? c.checked_depth : c.depth;
    const uint64_t expected = checked ? c.checked_nodes : c.nodes;
    const uint64_t nodes = perft_run(depth);
    EXPECT_EQ(perft_failure(), "");
    EXPECT_EQ(nodes, expected) << c.fen << " depth " << depth;
}

INSTANTIATE_TEST_SUITE_P(Table, Perft, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<perft_case>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace

}  // namespace test_perft
