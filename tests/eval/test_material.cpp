/*
 * Tests the material evaluation against fixed positions and their expected imbalance values. It
 * checks that swapping colours negates the score under two releases, and that the exchange base
 * changes with the release. It also checks the queen-against-two-rooks bands by editing the
 * piece-material counters directly, and that halving rounds toward minus infinity. The fixture
 * saves the active release in SetUp and restores it in TearDown, so tests that call set_release
 * leave the global setting unchanged.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "board/position.h"
#include "board/release.h"
#include "board/tables.h"
#include "eval/material.h"
#include "tests/support.h"

namespace test_material {

namespace {

// ASSERT inside a helper returns only from the helper, so a bad FEN marks the test failed while
// the caller's loop goes on to the next case.
void setup(const std::string& fen) { ASSERT_TRUE(set_fen(fen.c_str())); }

// The same position with the colours exchanged: ranks reversed, cases
// swapped, the other side to move.
std::string colour_swapped(const std::string& fen) {
    // Only the placement and the side to move are read; both must come before and just after the
    // first blank.
    const size_t blank = fen.find(' ');
    const std::string placement = fen.substr(0, blank);
    std::vector<std::string> ranks;
    size_t start = 0;
    for (;;) {
        const size_t slash = placement.find('/', start);
        // On the last rank slash is npos, so the length npos - start still runs to the end of the
        // placement.
        ranks.push_back(placement.substr(start, slash - start));
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    std::string out;
    // i-- > 0 visits ranks from last to first, reversing their order (8 ranks: i runs 7 down to 0)
    // without the unsigned index wrapping below zero.
    for (size_t i = ranks.size(); i-- > 0;) {
        // Digits pass through toupper unchanged, so empty-square counts survive the case swap.
        for (char c : ranks[i])
            out += std::isupper(static_cast<unsigned char>(c))
                       ? static_cast<char>(std::tolower(static_cast<unsigned char>(c)))
                       : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (i) out += '/';
    }
    // Castling rights, en passant and the move counters are replaced by "- -" and dropped, so the
    // swapped start position loses its castling rights.
    const char side = fen[blank + 1];
    out += side == 'w' ? " b - -" : " w - -";
    return out;
}

class Material : public ::testing::Test {
protected:
    void SetUp() override {
        // The release is saved before the tables are set up, so TearDown can put back whatever
        // release the test changed.
        saved_ = release();
        init_test_tables();
    }
    void TearDown() override { set_release(saved_); }
    release_t saved_ = REL_158;
};

// expected is compared with eval_material() as is; what labels the case in the failure message.
struct material_case {
    const char* fen;
    int expected;
    const char* what;
};

// Each case: v = floor(material / 2) plus the one correction that fits.
const material_case kCases[] = {
    {"4k3/8/8/8/8/8/8/4K3 w - -", 0, "bare kings"},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 0, "start position"},
    {"4k3/pppppp2/8/8/8/8/PPP5/1N2K3 w - -", 0 + 140 - 50, "knight with 3 pawns against 6 pawns"},
    {"4k3/pp6/8/8/8/8/PPPP4/1N2K3 w - -", 500 + 145 - 120, "extra knight, two pawns ahead"},
    {"4k3/pp6/8/8/8/8/PPPPPPP1/1N2K3 w - -", 800 + 150 - 120, "extra knight, five pawns ahead"},
    {"4k3/ppp5/8/8/8/8/8/2B1K3 w - -", 0 + 10 - 50, "bishop without pawns against 3 pawns"},
    {"4k3/pppppppp/8/8/8/8/8/2B1K3 w - -", -500 + 10 + 100, "bishop against 8 pawns"},
    {"2b1k3/ppp5/8/8/8/8/8/R3K3 w - -", -150, "exchange, rook side without pawns"},
    {"1n2k3/pppp4/8/8/8/8/PPPP4/R3K3 w - -", 150 + 55 + 45, "rook against knight with 4 pawns"},
    {"2b1k3/pppp4/8/8/8/8/PPPP4/R3K3 w - -", 150 + 55 + 17, "rook against bishop with 4 pawns"},
    {"1nb1k3/pp6/8/8/8/8/PP6/RN2K3 w - -", 150 + 55 + 21, "exchange, knights equal: bishop table"},
    {"1nn1k3/pppppppp/8/8/8/8/P7/RB2K3 w - -", -550 + 55 + 10, "exchange, more knights: knight table"},
    {"1nb1kb2/8/8/8/8/8/8/R3K2R w - -", -10, "two rooks against three minor pieces"},
    {"1nb1k3/8/8/8/8/8/8/R3K3 w - -", -150 - 40, "rook against two minor pieces"},
    {"4k3/ppp5/8/8/8/8/8/R3K3 w - -", 150 + 150 + 100, "rook against 3 bare pawns"},
    {"1n2k3/ppp5/8/8/8/8/8/RN2K3 w - -", 150 + 150 + 66, "rook against 3 pawns and a knight"},
    {"r3k3/ppp5/8/8/8/8/8/R3K2R w - -", 150 + 150 + 33, "rook against 3 pawns and a rook"},
    {"q2rk3/ppp5/8/8/8/8/8/Q2RK2R w - -", 150 + 150, "rook against 3 pawns, rook and queen"},
    {"4k3/pp6/8/8/8/8/8/R3K3 w - -", 250 + 75 + 75, "rook against 2 bare pawns"},
    {"1n2k3/pp6/8/8/8/8/8/RN2K3 w - -", 250 + 75 + 50, "rook against 2 pawns and a knight"},
    {"4k3/p7/8/8/8/8/8/R3K3 w - -", 350, "rook against one pawn: nothing"},
    {"1n2k2r/8/8/8/8/8/8/3QK3 w - -", 150 + 35, "queen against rook and knight"},
    {"1nb1k2r/8/8/8/8/8/8/3QK3 w - -", -150 - 80, "queen against rook and two minor pieces"},
    {"1nb1kb2/8/8/8/8/8/8/3QK3 w - -", -90 - 20, "queen against knight and two bishops"},
    {"1nb1k1n1/8/8/8/8/8/8/3QK3 w - -", -90, "queen against two knights and a bishop"},
    {"r3k2r/8/8/8/8/8/8/3QK3 w - -", -90, "queen against two rooks, t = 3600"},
    {"r1b1k2r/8/8/8/8/8/8/2BQK3 w - -", -35, "queen against two rooks, t = 4800"},
    {"rnb1k2r/8/8/8/8/8/8/1NBQK3 w - -", 0, "queen against two rooks, t = 6000"},
    {"rrb1kbnr/8/8/8/8/8/8/1NBQKB1R w - -", 35, "queen against two rooks, t = 9000"},
    {"r3k2r/8/8/8/8/8/8/RR1QK3 w - -", 900, "queens differ, rooks equal: nothing"},
};

// Runs under the release the fixture found active, since this test never sets one.
TEST_F(Material, ImbalanceRules) {
    for (const auto& c : kCases) {
        setup(c.fen);
        EXPECT_EQ(eval_material(), c.expected) << c.what << ": " << c.fen;
    }
}

TEST_F(Material, ColourSwapNegates) {
    // Both releases are tried because their exchange bases differ (55 against 35), and symmetry
    // must hold for each.
    for (release_t rel : {REL_158, REL_156}) {
        set_release(rel);
        for (const auto& c : kCases) {
            setup(c.fen);
            const int white = eval_material();
            // colour_swapped also flips the side to move, so an exact negation is expected.
            setup(colour_swapped(c.fen));
            EXPECT_EQ(eval_material(), -white) << c.what << ": " << colour_swapped(c.fen);
        }
    }
}

TEST_F(Material, ExchangeBaseFollowsTheRelease) {
    // Only REL_156 uses 35 instead of 55 in the exchange base; the knight and bishop table terms
    // (45, 17) stay the same.
    const struct { release_t rel; int knight, bishop; } cases[] = {
        {REL_158, 150 + 55 + 45, 150 + 55 + 17},
        {REL_156, 150 + 35 + 45, 150 + 35 + 17},
        {REL_147, 150 + 55 + 45, 150 + 55 + 17},
        {REL_142C, 150 + 55 + 45, 150 + 55 + 17},
    };
    for (const auto& c : cases) {
        set_release(c.rel);
        setup("1n2k3/pppp4/8/8/8/8/PPPP4/R3K3 w - -");
        EXPECT_EQ(eval_material(), c.knight) << release_name();
        setup("2b1k3/pppp4/8/8/8/8/PPPP4/R3K3 w - -");
        EXPECT_EQ(eval_material(), c.bishop) << release_name();
    }
}

// Expected values show the bands: up to 3600 gives -90, 3601 to 4800 gives -35, 4801 to 6000 gives
// 0, and above that 35.
TEST_F(Material, QueenAgainstTwoRooksBoundaries) {
    // Both sides' piece material at the band edges: the counters are set by
    // hand since real material moves in steps of 300.
    const struct { int t; int expected; } cases[] = {
        {3600, -90}, {3601, -35}, {4800, -35}, {4801, 0}, {6000, 0}, {6001, 35},
    };
    for (const auto& c : cases) {
        setup("r3k2r/8/8/8/8/8/8/3QK3 w - -");
        // Black's real piece material is kept and White's is set so that the two sum to t.
        pos.pcmat_w = c.t - pos.pcmat_b;
        EXPECT_EQ(eval_material(), c.expected) << c.t;
    }
}

TEST_F(Material, HalvesTowardMinusInfinity) {
    const struct { int material, expected; } cases[] = {
        {-201, -101}, {-200, -100}, {-1, -1}, {1, 0}, {201, 100}, {0, 0},
    };
    for (const auto& c : cases) {
        setup("4k3/8/8/8/8/8/8/4K3 w - -");
        // Overwriting the total on bare kings isolates the halving: -201 gives -101, where
        // truncation would give -100.
        pos.material = c.material;
        EXPECT_EQ(eval_material(), c.expected) << c.material;
    }
}

}  // namespace

}  // namespace test_material
