// Threat-ordered quiet generation: the scoring rules on hand-made positions,
// the bishop-mask rewrite and its persistence, and the move set against
// gen_quiets over whole perft trees.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "board/move.h"
#include "board/position.h"
#include "board/tables.h"
#include "movegen/attacks.h"
#include "movegen/captures.h"
#include "movegen/quiets.h"
#include "movegen/quiets_mid.h"
#include "search/history.h"
#include "tests/movegen/move_lists.h"
#include "tests/movegen/perft.h"
#include "tests/support.h"

namespace test_quiets_mid {

namespace {

uint32_t mw(uint32_t kind, int from, int to, int side = WHT) {
    return make_move_word(kind, static_cast<uint32_t>(from), static_cast<uint32_t>(to), side);
}
uint32_t sc(int byte) { return static_cast<uint32_t>(byte) << MV_SCORE_SHIFT; }

constexpr uint32_t ORDER_BITS = MV_BAD | MV_DOUBT | MV_GOOD | MV_CHECK;

// The words of the current ply's quiet list.
std::vector<uint32_t> ncp_words() {
    return move_words(pos.movlist[pos.ply].NCP, pos.movlist[pos.ply].ncp_cnt);
}

class QuietsMid : public ::testing::Test {
protected:
    void SetUp() override {
        init_test_tables();
        // Earlier tests may have left rewritten bishop masks behind.
        restore_pref_masks();
        std::memset(history, 0, sizeof history);
        iter_depth = 4;  // ply 1 reads the first bank
    }

    // The position with its attack record and check information built, the
    // phase forced when given (0 keeps the decided one), empty lists and no
    // moved pieces on the path.
    ::testing::AssertionResult prepare(const char* fen, uint32_t phase = 0) {
        ::testing::AssertionResult r = set_fen(fen);
        if (!r) return r;
        if (prepare_ply()) return ::testing::AssertionFailure() << "in check: " << fen;
        if (phase) pos.flags = (pos.flags & ~F_PHASE) | phase;
        std::memset(&pos.moved_masks[pos.ply + 1], 0, sizeof(moved_masks_t));
        return r;
    }

    void generate() {
        trgtk_t rec{};
        fill_trgtk(&rec, pos.ksq[pos.stm ^ 1], pos.stm ^ 1);
        gen_quiets_mid(&rec);
    }

    std::vector<uint32_t> list() const { return ncp_words(); }

    // The generated word of a move (0 when absent).
    uint32_t find(uint32_t move) const { return find_move(list(), move); }
};

// ---- Scores of single moves ---------------------------------------------------

struct score_case {
    const char* what;
    const char* fen;
    uint32_t phase;
    uint32_t move;      // identity
    uint32_t bit;       // expected ordering bit
    int byte;           // expected MV_SCORE
};

TEST_F(QuietsMid, ScoresOfSingleMoves) {
    const uint32_t MID = F_middlegame, OPEN = F_opening, END = F_endgame;
    // Black pawns b6, d5, g3 against Ne4, Pb4, Kg1.
    const char* knight_fen = "7k/8/1p6/3p4/1P2N3/6p1/8/6K1 w - - 0 1";
    // Qd1 and Nf4 against Ke8, Qh8, Pd3.
    const char* queen_fen = "4k2q/8/8/8/5N2/3p4/8/3Q2K1 w - - 0 1";
    // Re4, undefended, on the file of the rook on e8.
    const char* xray_fen = "4r3/8/7k/8/4R3/8/8/6K1 w - - 0 1";
    const score_case cases[] = {
        // E = 4 (attacked by a pawn): 0 + 4 + 6.
        {"knight attacked by a pawn, to a safe preferred square", knight_fen, MID,
         mw(MK_S, SQ_E4, SQ_C3), MV_GOOD, 42},
        // 4 / 2 + 2 * 2 - 2 * 6 - m.
        {"the same knight onto a pawn-attacked preferred square, covered by a pawn", knight_fen,
         MID, mw(MK_S, SQ_E4, SQ_C5), MV_BAD, 25},
        {"the same knight onto a pawn-attacked plain square, covered by the king", knight_fen, MID,
         mw(MK_S, SQ_E4, SQ_F2), MV_BAD, 26},
        {"queen check from a safe square", queen_fen, MID, mw(MK_H, SQ_D1, SQ_A4), MV_GOOD, 96},
        {"queen check from a square only the enemy queen attacks, covered by a knight", queen_fen,
         MID, mw(MK_H, SQ_D1, SQ_H5), MV_DOUBT, 64},
        // 2 * 2 - 2 * 16 = -28; no check bonus for a losing move.
        {"queen check from a pawn-attacked square keeps its losing score", queen_fen, MID,
         mw(MK_H, SQ_D1, SQ_E2), MV_BAD, 4},
        {"queen to a safe plain square", queen_fen, MID, mw(MK_H, SQ_D1, SQ_B3), MV_GOOD, 29},
        // E = 7; beyond e4 as seen from e1 stands the enemy rook. P carries
        // E / 4 = 1 from each earlier destination only the enemy covers and
        // only the rook itself defends (e7, e6, e5, walked first): P = 3.
        {"attacked rook fleeing down the attacker's file", xray_fen, MID, mw(MK_W, SQ_E4, SQ_E1),
         MV_DOUBT, 44},
        {"the same to a plain square on the file", xray_fen, MID, mw(MK_W, SQ_E4, SQ_E3),
         MV_DOUBT, 38},
        {"the same rook leaving the file sideways", xray_fen, MID, mw(MK_W, SQ_E4, SQ_A4),
         MV_GOOD, 38},
        {"the same rook giving check from a safe square", xray_fen, MID, mw(MK_W, SQ_E4, SQ_H4),
         MV_GOOD, 96},
        // P + E / 4 - 2 * 10 with P = 1 from e7 before it; losing.
        {"the same rook onto a square only the enemy rook attacks", xray_fen, MID,
         mw(MK_W, SQ_E4, SQ_E6), MV_BAD, 14},
        {"rook onto a knight-attacked square with an own rook behind it",
         "7k/6n1/8/8/4R3/8/8/4R1K1 w - - 0 1", MID, mw(MK_W, SQ_E4, SQ_E6), MV_DOUBT, 32},
        {"the same without the rook behind", "7k/6n1/8/8/4R3/8/8/6K1 w - - 0 1", MID,
         mw(MK_W, SQ_E4, SQ_E6), MV_BAD, 12},
        // Escape bonus by attacker and cover.
        {"bishop attacked by a knight and defended: no escape bonus",
         "7k/8/8/8/1n6/3B4/2P5/6K1 w - - 0 1", MID, mw(MK_G, SQ_D3, SQ_E2), MV_GOOD, 38},
        // E = 4, and P = 3 from a6, h7 and c2 before e2.
        {"bishop attacked by a knight, undefended", "7k/8/8/8/1n6/3B4/8/6K1 w - - 0 1", MID,
         mw(MK_G, SQ_D3, SQ_E2), MV_GOOD, 45},
        {"bishop attacked by a pawn and defended", "7k/8/8/8/4p3/3B4/2P5/6K1 w - - 0 1", MID,
         mw(MK_G, SQ_D3, SQ_E2), MV_GOOD, 42},
        // E = 7, and P = 2 from e4 and a2 before f2.
        {"rook attacked by a knight and defended", "7k/8/8/8/8/2n5/4R3/4K3 w - - 0 1", MID,
         mw(MK_W, SQ_E2, SQ_F2), MV_GOOD, 37},
        // E = 12, and P = 3 from a5 before e3.
        {"queen attacked by a rook and defended", "7k/8/8/8/8/8/r2Q4/3K4 w - - 0 1", MID,
         mw(MK_H, SQ_D2, SQ_E3), MV_GOOD, 51},
        // Contested squares: an equal attacker, then the phase decides.
        {"knight onto a knight-attacked preferred square, middlegame",
         "7k/8/5n2/8/8/2NP4/8/6K1 w - - 0 1", MID, mw(MK_S, SQ_C3, SQ_E4), MV_DOUBT, 34},
        {"the same in the opening (not preferred there)", "7k/8/5n2/8/8/2NP4/8/6K1 w - - 0 1",
         OPEN, mw(MK_S, SQ_C3, SQ_E4), MV_DOUBT, 29},
        {"knight onto a knight-attacked square nothing else covers",
         "7k/8/5n2/8/8/2NP4/8/6K1 w - - 0 1", MID, mw(MK_S, SQ_C3, SQ_D5), MV_BAD, 20},
        // -32 is raised to -31.
        {"queen onto a rook-attacked square nothing else covers",
         "7k/8/8/r7/8/8/3Q4/6K1 w - - 0 1", MID, mw(MK_H, SQ_D2, SQ_D5), MV_BAD, 1},
        {"king step, opening", "7k/8/8/8/8/8/8/6K1 w - - 0 1", OPEN, mw(MK_K, SQ_G1, SQ_F1),
         MV_GOOD, 12},
        {"king step, middlegame", "7k/8/8/8/8/8/8/6K1 w - - 0 1", MID, mw(MK_K, SQ_G1, SQ_F1),
         MV_GOOD, 27},
        {"king step, endgame", "7k/8/8/8/8/8/8/6K1 w - - 0 1", END, mw(MK_K, SQ_G1, SQ_F1),
         MV_GOOD, 37},
        {"Black knight attacked by a pawn, to a safe preferred square",
         "6k1/8/8/4n3/3P4/8/8/7K b - - 0 1", MID, mw(MK_S, SQ_E5, SQ_C6, BLK), MV_GOOD,
         42},
    };
    for (const score_case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(prepare(c.fen, c.phase));
        generate();
        const uint32_t w = find(c.move);
        ASSERT_NE(w, 0u);
        EXPECT_EQ(w & ORDER_BITS, c.bit);
        EXPECT_EQ(static_cast<int>(mv_score(w)), c.byte);
        EXPECT_EQ(w & MV_CAPT, 0u);
    }
}

// The start position: knights +6 / -2, pushes as in gen_quiets with the edge
// files one higher, no sorting.
TEST_F(QuietsMid, StartPosition) {
    ASSERT_TRUE(prepare("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", F_opening));
    history[WHT][0][SQ_G1 + 64 * SQ_F3] = 77;
    generate();
    const uint32_t G = MV_GOOD;
    const std::vector<uint32_t> want = {
        // the last listed knight (b1) first
        mw(MK_S, SQ_B1, SQ_A3) | G | sc(30), mw(MK_S, SQ_B1, SQ_C3) | G | sc(38),
        mw(MK_S, SQ_G1, SQ_F3) | G | sc(38), mw(MK_S, SQ_G1, SQ_H3) | G | sc(30),
        // double steps, highest square first
        mw(MK_PUSH, SQ_H2, SQ_H4) | G | sc(30), mw(MK_PUSH, SQ_G2, SQ_G4) | G | sc(29),
        mw(MK_PUSH, SQ_F2, SQ_F4) | G | sc(29), mw(MK_PUSH, SQ_E2, SQ_E4) | G | sc(35),
        mw(MK_PUSH, SQ_D2, SQ_D4) | G | sc(35), mw(MK_PUSH, SQ_C2, SQ_C4) | G | sc(35),
        mw(MK_PUSH, SQ_B2, SQ_B4) | G | sc(29), mw(MK_PUSH, SQ_A2, SQ_A4) | G | sc(30),
        mw(MK_PUSH, SQ_H2, SQ_H3) | G | sc(30), mw(MK_PUSH, SQ_G2, SQ_G3) | G | sc(29),
        mw(MK_PUSH, SQ_F2, SQ_F3) | G | sc(29), mw(MK_PUSH, SQ_E2, SQ_E3) | G | sc(47),
        mw(MK_PUSH, SQ_D2, SQ_D3) | G | sc(47), mw(MK_PUSH, SQ_C2, SQ_C3) | G | sc(29),
        mw(MK_PUSH, SQ_B2, SQ_B3) | G | sc(29), mw(MK_PUSH, SQ_A2, SQ_A3) | G | sc(30),
    };
    EXPECT_EQ(list(), want);
    const movlist_t& ml = pos.movlist[pos.ply];
    for (int i = 0; i < ml.ncp_cnt; ++i)
        EXPECT_EQ(ml.NCP[i].key, same_move(ml.NCP[i].mv, mw(MK_S, SQ_G1, SQ_F3)) ? 77u : 0u);
}

TEST_F(QuietsMid, AppendsAtTheCountAndKeysFromTheDeepBank) {
    ASSERT_TRUE(prepare("7k/8/8/8/8/8/8/6K1 w - - 0 1", F_middlegame));
    pos.movlist[pos.ply].ncp_cnt = 3;
    iter_depth = 1;  // ply 1 > 1 / 2: the second bank
    history[WHT][1][SQ_G1 + 64 * SQ_F2] = 5;
    history[WHT][0][SQ_G1 + 64 * SQ_F2] = 9;
    generate();
    const movlist_t& ml = pos.movlist[pos.ply];
    ASSERT_EQ(ml.ncp_cnt, 3 + 5);
    EXPECT_EQ(ml.NCP[0].mv, 0u);
    EXPECT_TRUE(same_move(ml.NCP[3].mv, mw(MK_K, SQ_G1, SQ_F2)));  // lowest square first
    EXPECT_EQ(ml.NCP[3].key, 5u);
}

// The routine form of the king step gives what the generator appends.
TEST_F(QuietsMid, KingStepRoutineMatchesTheGenerator) {
    ASSERT_TRUE(prepare("7k/8/8/8/8/1n6/8/4K3 w - - 0 1", F_middlegame));
    generate();
    std::vector<uint32_t> from_gen;
    for (uint32_t w : list())
        if (mv_kind(w) == MK_K) from_gen.push_back(w);
    movlist_t& ml = pos.movlist[pos.ply];
    ml.ncp_cnt = 0;
    add_king_quiets(WHT, QPHASE_MIDDLEGAME, &pos.btbat[pos.ply], &ml, 0);
    EXPECT_EQ(list(), from_gen);
    // The knight on b3 covers d2; e2, f2, d1 and f1 remain, ascending.
    std::vector<uint32_t> want;
    for (int to : {SQ_E2, SQ_F2, SQ_D1, SQ_F1})
        want.push_back(mw(MK_K, SQ_E1, to) | MV_GOOD | sc(27));
    EXPECT_EQ(from_gen, want);
}

TEST_F(QuietsMid, CastlingWordsAndKey) {
    ASSERT_TRUE(prepare("r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", F_middlegame));
    history[BLK][0][0] = 11;
    generate();
    const movlist_t& ml = pos.movlist[pos.ply];
    ASSERT_GE(ml.ncp_cnt, 2);
    EXPECT_EQ(ml.NCP[0].mv, MV_B_OO);
    EXPECT_EQ(ml.NCP[1].mv, MV_B_OOO);
    EXPECT_EQ(ml.NCP[0].key, 11u);
    EXPECT_EQ(ml.NCP[1].key, 11u);
}

TEST_F(QuietsMid, RookMovedOnThePathScoresTenLess) {
    const char* fen = "4k3/8/8/8/8/8/8/R5K1 w - - 0 1";
    ASSERT_TRUE(prepare(fen, F_middlegame));
    generate();
    const std::vector<uint32_t> fresh = list();
    ASSERT_TRUE(prepare(fen, F_middlegame));
    pos.moved_masks[pos.ply + 1].mask[WHT][ROOK] = sqbit[SQ_A1];
    generate();
    const std::vector<uint32_t> moved = list();
    ASSERT_EQ(fresh.size(), moved.size());
    int checks = 0, rook_moves = 0;
    for (size_t i = 0; i < fresh.size(); ++i) {
        ASSERT_EQ(fresh[i] & 0xFFFFFF, moved[i] & 0xFFFFFF);
        const int diff = static_cast<int>(mv_score(fresh[i])) - static_cast<int>(mv_score(moved[i]));
        if (mv_kind(fresh[i]) != MK_W) {
            EXPECT_EQ(diff, 0);
        } else if (mv_to(fresh[i]) == SQ_A8 || mv_to(fresh[i]) == SQ_E1) {
            // check bonus, whatever the base score
            EXPECT_EQ(mv_score(fresh[i]), 96u);
            EXPECT_EQ(diff, 0);
            ++checks;
        } else {
            EXPECT_EQ(diff, 10) << sqname[mv_to(fresh[i])];
            ++rook_moves;
        }
    }
    EXPECT_EQ(checks, 2);
    EXPECT_EQ(rook_moves, 10);
}

// ---- The bishop-mask rewrite ------------------------------------------------------

struct mask_case {
    const char* what;
    const char* fen;
    uint32_t phase;
    int8_t* mask;
    int squares[4];   // e3, d3, c4, e2 or their Black mirrors
    int8_t want[4];
};

TEST_F(QuietsMid, BishopMaskRewrite) {
    const mask_case cases[] = {
        {"fianchetto with g3 in the opening, e- and d-pawns gone",
         "7k/8/8/8/8/6P1/7P/4KB2 w - - 0 1", F_opening, pref_bishop_w_open,
         {SQ_E3, SQ_D3, SQ_C4, SQ_E2}, {1, 0, 0, 0}},
        {"opening, centre pawns at home, g-pawn at home",
         "7k/8/8/8/8/8/3PP1PP/4KB2 w - - 0 1", F_opening, pref_bishop_w_open,
         {SQ_E3, SQ_D3, SQ_C4, SQ_E2}, {0, 1, 1, 1}},
        {"g3 with a pawn still on g2 is no fianchetto",
         "7k/8/8/8/8/6P1/3PP1P1/4KB2 w - - 0 1", F_opening, pref_bishop_w_open,
         {SQ_E3, SQ_D3, SQ_C4, SQ_E2}, {0, 1, 1, 1}},
        {"middlegame: the fianchetto no longer counts", "7k/8/8/8/8/6P1/4P2P/4KB2 w - - 0 1",
         F_middlegame, pref_bishop_w, {SQ_E3, SQ_D3, SQ_C4, SQ_E2}, {0, 1, 1, 1}},
        {"Black fianchetto with g6 in the opening", "4kb2/3pp2p/6p1/8/8/8/8/7K b - - 0 1",
         F_opening, pref_bishop_b_open, {SQ_E6, SQ_D6, SQ_C5, SQ_E7}, {0, 0, 0, 0}},
        {"Black, middlegame, pawns gone", "4kb2/8/8/8/8/8/8/7K b - - 0 1", F_middlegame,
         pref_bishop_b, {SQ_E6, SQ_D6, SQ_C5, SQ_E7}, {1, 1, 1, 1}},
    };
    for (const mask_case& c : cases) {
        SCOPED_TRACE(c.what);
        restore_pref_masks();
        ASSERT_TRUE(prepare(c.fen, c.phase));
        generate();
        for (int k = 0; k < 4; ++k) EXPECT_EQ(c.mask[c.squares[k]], c.want[k]) << sqname[c.squares[k]];
    }
}

TEST_F(QuietsMid, FianchettoRewriteScoresAndPersistsUntilGenQuiets) {
    const char* fen = "7k/8/8/8/8/6P1/7P/4KB2 w - - 0 1";
    ASSERT_EQ(pref_bishop_w_open[SQ_C4], 1);
    ASSERT_TRUE(prepare(fen, F_opening));
    generate();
    // c4 no longer preferred: -2 instead of +6; b5 still is.
    EXPECT_EQ(mv_score(find(mw(MK_G, SQ_F1, SQ_C4))), 30u);
    EXPECT_EQ(mv_score(find(mw(MK_G, SQ_F1, SQ_B5))), 38u);
    EXPECT_EQ(pref_bishop_w_open[SQ_C4], 0);

    // A later call in a position without bishops leaves the mask as it is.
    ASSERT_TRUE(prepare("7k/8/8/8/8/8/3PP3/4K3 w - - 0 1", F_opening));
    generate();
    EXPECT_EQ(pref_bishop_w_open[SQ_C4], 0);
    EXPECT_EQ(pref_bishop_w_open[SQ_D3], 0);
    EXPECT_EQ(pref_bishop_w_open[SQ_E2], 0);

    // The endgame does not rewrite: the middlegame mask is read as it stands.
    ASSERT_TRUE(prepare("7k/8/8/8/8/8/4P3/4KB2 w - - 0 1", F_endgame));
    generate();
    EXPECT_EQ(pref_bishop_w[SQ_E3], 1);

    ASSERT_TRUE(prepare(fen, F_opening));
    gen_quiets();
    EXPECT_EQ(pref_bishop_w_open[SQ_C4], 1);
    EXPECT_EQ(pref_bishop_w_open[SQ_D3], 1);
    EXPECT_EQ(pref_bishop_w_open[SQ_E2], 1);
}

TEST_F(QuietsMid, PushesOnTheEdgeFilesScoreOneMore) {
    // a2 and h2 advance like c2 and f2: no cover, nothing attacks.
    ASSERT_TRUE(prepare("7k/8/8/8/8/8/P1P2P1P/4K3 w - - 0 1", F_opening));
    generate();
    EXPECT_EQ(mv_score(find(mw(MK_PUSH, SQ_A2, SQ_A3))), mv_score(find(mw(MK_PUSH, SQ_C2, SQ_C3))) + 1);
    EXPECT_EQ(mv_score(find(mw(MK_PUSH, SQ_H2, SQ_H4))), mv_score(find(mw(MK_PUSH, SQ_F2, SQ_F4))) + 1);
    // No quiet move onto the last rank.
    ASSERT_TRUE(prepare("7k/1P6/8/8/8/8/8/4K3 w - - 0 1", F_endgame));
    generate();
    for (uint32_t w : list()) EXPECT_NE(mv_kind(w), static_cast<uint32_t>(MK_PUSH));
}

// ---- Against gen_quiets over perft trees ----------------------------------------

struct tree_stats {
    long compared = 0;
    std::string first_fault;
};

void fault(tree_stats& st, const std::string& what) {
    if (st.first_fault.empty()) st.first_fault = what + " (ply " + std::to_string(pos.ply) + ")";
}

void compare_generators(tree_stats& st) {
    movlist_t& ml = pos.movlist[pos.ply];
    ml.ncp_next = ml.ncp_cnt = 0;
    gen_quiets();
    const std::vector<uint32_t> ref = ncp_words();
    ml.ncp_next = ml.ncp_cnt = 0;
    trgtk_t rec{};
    fill_trgtk(&rec, pos.ksq[pos.stm ^ 1], pos.stm ^ 1);
    gen_quiets_mid(&rec);
    const std::vector<uint32_t> mid = ncp_words();

    std::vector<uint32_t> a, b;
    for (uint32_t w : ref) a.push_back(w & MV_IDENT);
    for (uint32_t w : mid) b.push_back(w & MV_IDENT);
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    if (a != b) fault(st, "move sets differ");
    if (std::adjacent_find(b.begin(), b.end()) != b.end()) fault(st, "a move twice");

    const uint32_t flags = pos.flags;
    const int king_byte = (flags & F_endgame) ? 37 : (flags & F_middlegame) ? 27 : 12;
    for (uint32_t w : mid) {
        const uint32_t bits = w & ORDER_BITS;
        if (bits != MV_GOOD && bits != MV_DOUBT && bits != MV_BAD) fault(st, "ordering bits");
        if (w & MV_CAPT) fault(st, "capture bit");
        if (mv_score(w) >= 128 || mv_score(w) == 0) fault(st, "score byte out of range");
        const uint32_t kind = mv_kind(w);
        if (kind == MK_K && (bits != MV_GOOD || static_cast<int>(mv_score(w)) != king_byte))
            fault(st, "king step");
        if (kind == MK_OO || kind == MK_OOO || kind == MK_PUSH) {
            // Castling as gen_quiets; pushes too, a point more on the edge files.
            uint32_t want = 0;
            for (uint32_t r : ref)
                if (same_move(r, w)) want = r;
            if (kind == MK_PUSH) {
                const int f = sq_file(static_cast<int>(mv_to(w)));
                if (f == 0 || f == 7) want += sc(1);
            }
            if (w != want) fault(st, "castling or push differs from gen_quiets");
        }
    }
    ++st.compared;
}

// Visit of every node of the perft walk: positions not in check compare the
// two generators. The walk regenerates the node's lists afterwards.
bool visit_node(void* ctx) {
    tree_stats& st = *static_cast<tree_stats*>(ctx);
    if (pos.incheck[pos.ply] == 0) compare_generators(st);
    return st.first_fault.empty();
}

struct tree_case {
    const char* name;
    const char* fen;
    uint64_t leaves;  // perft 3
};

TEST_F(QuietsMid, SameMovesAsGenQuietsOverPerftTrees) {
    const tree_case trees[] = {
        {"start position", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
         8902},
        {"Kiwipete", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
         97862},
    };
    for (const tree_case& t : trees) {
        SCOPED_TRACE(t.name);
        ASSERT_EQ(perft_setup(t.fen), "");
        tree_stats st;
        const uint64_t leaves = perft_visit(3, visit_node, &st);
        EXPECT_EQ(st.first_fault, "");
        EXPECT_EQ(leaves, t.leaves);
        EXPECT_GT(st.compared, static_cast<long>(t.leaves / 2));
    }
}

}  // namespace

}  // namespace test_quiets_mid
