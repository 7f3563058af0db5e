// Root set-up: load_position, the legal root lists and their rebuild.

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

#include "board/fen.h"
#include "board/make_unmake.h"
#include "board/move.h"
#include "board/position.h"
#include "board/stored_positions.h"
#include "board/tables.h"
#include "game/root_setup.h"
#include "movegen/attacks.h"
#include "movegen/captures.h"
#include "movegen/legal_moves.h"
#include "movegen/legality.h"
#include "movegen/quiets.h"
#include "movegen/root_lists.h"
#include "tests/movegen/move_lists.h"
#include "tests/support.h"

namespace test_root_setup {

namespace {

int root_count() {
    return root_list.cp1_cnt + root_list.cp2_cnt + root_list.ncp_cnt;
}

// Every move of `ml` is distinct, of the side to move, and leaves the
// mover's king unattacked once made (tested from scratch).
::testing::AssertionResult moves_are_legal(const movlist_t& ml) {
    std::set<uint32_t> seen;
    const int s = pos.stm;
    for (uint32_t m : all_moves(ml)) {
        if (!seen.insert(m & MV_IDENT).second)
            return ::testing::AssertionFailure() << "move listed twice: " << std::hex << m;
        if (((m & MV_BLACK) != 0) != (s == BLK))
            return ::testing::AssertionFailure() << "move of the wrong side: " << std::hex << m;
        const uint32_t kind = m & MV_KIND;
        make_tab[kind](m);
        const bool exposed = attacks_square(s ^ 1, pos.ksq[s]);
        unmake_tab[kind]();
        if (exposed) return ::testing::AssertionFailure() << "illegal move: " << std::hex << m;
    }
    return ::testing::AssertionSuccess();
}

// moves_are_legal for root_list, which must be ply 1's record.
::testing::AssertionResult root_moves_are_legal() {
    if (std::memcmp(&root_list, &pos.movlist[1], sizeof(movlist_t)) != 0)
        return ::testing::AssertionFailure() << "root_list is not ply 1's record";
    return moves_are_legal(root_list);
}

class RootSetup : public ::testing::Test {
protected:
    void SetUp() override {
        init_test_tables();
        // Refill the table: other tests may have parsed a FEN into slot 26.
        positions_ready = 0;
        init_positions();
    }

    void load_fen(const char* fen) {
        ASSERT_EQ(fen2pos(fen), 0) << fen;
        ASSERT_EQ(load_position(POS_FEN), 1) << fen;
    }
};

TEST_F(RootSetup, StoredSlotsGiveExactlyTheirLegalMoves) {
    const struct {
        int slot;
        int moves;
    } slots[] = {
        {1, 30},  {2, 5},   {3, 47},  {4, 26},  {5, 27},  {6, 37},  {7, 32},  {8, 44},
        {9, 40},  {10, 59}, {11, 30}, {12, 37}, {13, 36}, {26, 44}, {27, 20}, {31, 38},
        {32, 36}, {33, 47}, {34, 26}, {35, 37}, {36, 44}, {37, 36}, {38, 36}, {39, 42},
        {40, 26}, {41, 33}, {42, 40}, {43, 45}, {44, 45}, {45, 37}, {46, 56}, {47, 53},
        {48, 49}, {49, 54}, {50, 40}, {51, 51}, {52, 42}, {53, 35}, {54, 49}, {55, 42},
        {56, 42}, {57, 9},  {58, 9},  {59, 9},  {60, 16}, {61, 26}, {62, 18}, {63, 24},
        {64, 13}, {65, 12},
    };
    for (const auto& c : slots) {
        SCOPED_TRACE(c.slot);
        ASSERT_EQ(load_position(c.slot), 1);
        EXPECT_EQ(root_count(), c.moves);
        EXPECT_TRUE(root_moves_are_legal());
        EXPECT_EQ(check_position(), "");
        EXPECT_EQ(pos.incheck[1] != 0, c.slot == 2);
        EXPECT_EQ(root_list.cp_done, 1);
    }
}

TEST_F(RootSetup, StartPositionAndDerivedCastlingBits) {
    ASSERT_EQ(load_position(POS_START), 1);
    EXPECT_EQ(root_count(), 20);
    EXPECT_EQ(pos.flags & 0x7FEu, 0u);
    EXPECT_EQ(pos.undo_stack[1].flags, 0u);
    EXPECT_EQ(pos.ply, 1);
    EXPECT_NE(pos.flags & F_PHASE, 0u) << "the game phase is decided";

    const struct {
        int slot;
        uint32_t flags;
    } derived[] = {{26, 0x14C}, {40, 0xA}, {44, 0xA2}, {46, 0x144}, {50, 0xB2}, {3, 0x1FE}};
    for (const auto& c : derived) {
        SCOPED_TRACE(c.slot);
        ASSERT_EQ(load_position(c.slot), 1);
        EXPECT_EQ(pos.flags & ~F_PHASE, c.flags);
        EXPECT_EQ(pos.undo_stack[1].flags, c.flags);
    }
    // Slot 6 carries its own flags with the double-step bit: nothing derived.
    ASSERT_EQ(load_position(6), 1);
    EXPECT_EQ(pos.flags & ~F_PHASE, 0x11FEu);
    EXPECT_EQ(pos.crntmv[0], 0xFFFCB2A3u);
}

TEST_F(RootSetup, EmptyAndOutOfRangeSlotsAreRefused) {
    ASSERT_EQ(load_position(POS_START), 1);
    const movlist_t before = root_list;
    for (int n : {0, 14, 25, 28, 30, -1, 66, 1000}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(load_position(n), 0);
    }
    EXPECT_EQ(std::memcmp(&before, &root_list, sizeof before), 0) << "no root lists built";
    // A FEN position whose side not to move stands in check is refused too.
    ASSERT_EQ(fen2pos("4k3/8/8/8/8/8/8/4R1K1 w - - 0 1"), 0);
    EXPECT_EQ(load_position(POS_FEN), 0);
}

// An explicit FEN castling field is believed: both sides keep both
// castlings although each has only two rooks.
TEST_F(RootSetup, FenCastlingFieldIsNotDerived) {
    load_fen("r3k2r/8/8/8/8/8/8/R3K2R w KQkq -");
    EXPECT_EQ(pos.flags & 0x7FEu, 0u);
    EXPECT_EQ(root_count(), 26);
    const std::vector<uint32_t> moves = all_moves(root_list);
    EXPECT_TRUE(has_move(moves, MV_W_OO));
    EXPECT_TRUE(has_move(moves, MV_W_OOO));
    EXPECT_TRUE(root_moves_are_legal());

    // The same placement from a stored slot with flags 0 would be derived:
    // fewer than three pieces marks both sides as castled.
    stored_pos saved = stored_positions[POS_FEN];
    stored_positions[POS_FEN].castling_explicit = 0;
    ASSERT_EQ(load_position(POS_FEN), 1);
    EXPECT_EQ(pos.flags & 0x7FEu, W_00 | B_00);
    EXPECT_EQ(root_count(), 24);
    stored_positions[POS_FEN] = saved;

    // "-" grants nothing.
    load_fen("r3k2r/8/8/8/8/8/8/R3K2R w - -");
    EXPECT_EQ(pos.flags & 0x7FEu, F_CASTLE_HISTORY);
    EXPECT_EQ(root_count(), 24);
}

TEST_F(RootSetup, MendedGeneratorCasesAtTheRoot) {
    const struct {
        const char* fen;
        int moves;
    } cases[] = {
        {"R6R/3Q4/1Q4Q1/4Q3/2Q4Q/Q4Q2/pp1Q4/kBNN1KB1 w - - 0 1", 218},
        {"4r2k/8/8/3p4/4K3/8/8/8 w - - 0 1", 6},     // double check by rook and pawn
        {"2K2r2/4P3/8/8/8/8/8/3k4 w - - 0 1", 11},   // under-promotions out of check
        {"8/8/8/KpP4r/8/8/8/7k w - b6 0 1", 5},      // en passant along the king's rank
        {"8/8/8/KPp4r/8/8/8/7k w - c6 0 1", 4},
        {"8/8/8/K2Pp2r/8/8/8/7k w - e6 0 1", 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fen);
        load_fen(c.fen);
        EXPECT_EQ(root_count(), c.moves);
        EXPECT_TRUE(root_moves_are_legal());
    }
}

// load_position keeps captures that lose up to 399 with the good ones; the
// root-list rebuild after a game move uses margin 0.
TEST_F(RootSetup, ExchangeMarginOfLoadAndRebuild) {
    load_fen("4k3/8/2p5/3n4/8/8/8/3RK3 w - - 0 1");
    const uint32_t rxn = make_move_word(MK_WxS, SQ_D1, SQ_D5, WHT);
    EXPECT_TRUE(has_move(move_words(root_list.CP1, root_list.cp1_cnt), rxn));
    const int count = root_count();

    rebuild_root_lists();
    EXPECT_FALSE(has_move(move_words(root_list.CP1, root_list.cp1_cnt), rxn));
    const std::vector<uint32_t> bad = move_words(root_list.CP2, root_list.cp2_cnt);
    ASSERT_TRUE(has_move(bad, rxn));
    EXPECT_NE(bad[0] & MV_BAD, 0u);
    EXPECT_EQ(root_count(), count);
    EXPECT_TRUE(root_moves_are_legal());
}

TEST_F(RootSetup, RebuildInCheckListsEveryEvasion) {
    load_fen("2K2r2/4P3/8/8/8/8/8/3k4 w - - 0 1");
    std::memset(&pos.movlist[1], 0x55, sizeof(movlist_t));  // stale contents
    pos.btbat[1].done = 1;
    rebuild_root_lists();
    EXPECT_EQ(root_count(), 11);
    EXPECT_EQ(root_list.cp2_cnt, 4);
    EXPECT_TRUE(root_moves_are_legal());
}

// The illegal moves go; the legal ones keep their generated order exactly
// (no re-sort that could trade a legal move for an emptied entry).
TEST_F(RootSetup, RemoveIllegalMovesCompactsInOrder) {
    // The knight on e2 is pinned by the rook, the pawn on d2 by the bishop.
    load_fen("4k3/4r3/8/8/1b6/8/3PN3/4K3 w - - 0 1");
    movlist_t& ml = pos.movlist[1];
    std::memset(&ml, 0, sizeof ml);
    gen_captures(1, 0);
    gen_quiets();
    std::vector<uint32_t> expected_ncp;
    for (int i = 0; i < ml.ncp_cnt; ++i)
        if (is_move_legal(ml.NCP[i].mv)) expected_ncp.push_back(ml.NCP[i].mv);
    const int old_ncp = ml.ncp_cnt;
    ASSERT_LT(static_cast<int>(expected_ncp.size()), old_ncp) << "something must be illegal";

    remove_illegal_moves(&ml);
    EXPECT_EQ(ml.cp_done, 1);
    EXPECT_EQ(ml.ncp_done, 1);
    EXPECT_EQ(move_words(ml.NCP, ml.ncp_cnt), expected_ncp);
    for (int i = ml.ncp_cnt; i < old_ncp; ++i) {
        EXPECT_EQ(ml.NCP[i].mv, 0u);
        EXPECT_EQ(ml.NCP[i].key, 0u);
    }

    // In check nothing is touched.
    load_fen("4k3/8/8/8/8/8/8/r3K3 w - - 0 1");
    pos.movlist[1].cp1_cnt = 3;  // whatever stands there stays
    pos.movlist[1].CP1[2].mv = 0x12345;
    const movlist_t marked = pos.movlist[1];
    remove_illegal_moves(&pos.movlist[1]);
    EXPECT_EQ(std::memcmp(&marked, &pos.movlist[1], sizeof marked), 0);
}

// The legal moves of a node below the root: the routine fills the current
// ply's lists only, rebuilding a stale attack record and keeping the
// search's fields of the record.
TEST_F(RootSetup, LegalMovesOfAnInnerNode) {
    const struct {
        const char* fen;
        uint32_t kind;
        const char* move;
        int moves;
        bool check;
    } cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", MK_PUSH, "e2e4", 20, false},
        // Rook check along the eighth rank: only Kd7, Ke7, Kf7.
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", MK_W, "a1a8", 3, true},
        // The rook pins the knight on e7: only the four king moves remain.
        {"4k3/4n3/8/8/8/8/8/3K3R w - - 0 1", MK_W, "h1e1", 4, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fen);
        load_fen(c.fen);
        const movlist_t root = pos.movlist[1];
        const uint32_t m = named_move(c.kind, c.move, pos.stm);
        make_tab[c.kind](m);
        ASSERT_EQ(pos.ply, 2);
        movlist_t& ml = pos.movlist[2];
        std::memset(&ml, 0x55, sizeof ml);  // stale counts and entries
        ml.hash_move = 0x1234;
        pos.btbat[2].done = 1;
        const int n = gen_legal_moves(0);
        EXPECT_EQ(n, c.moves);
        EXPECT_EQ(ml.cp1_cnt + ml.cp2_cnt + ml.ncp_cnt, n);
        EXPECT_EQ(pos.incheck[2] != 0, c.check);
        EXPECT_EQ(ml.cp_done, 1);
        EXPECT_EQ(ml.cp1_next + ml.cp2_next + ml.ncp_next, 0);
        EXPECT_EQ(ml.hash_move, 0x1234u);
        EXPECT_TRUE(moves_are_legal(ml));
        EXPECT_EQ(std::memcmp(&root, &pos.movlist[1], sizeof root), 0);
        unmake_tab[c.kind]();
    }
}

// A FEN text parsed before the table was ever filled stays in its slot: the
// first load fills nothing over it and loads that position, not the stored
// test position of the slot.
TEST_F(RootSetup, FenBeforeTheFirstLoadIsTheOneLoaded) {
    std::memset(stored_positions, 0, sizeof stored_positions);
    positions_ready = 0;
    const char* kiwipete = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
    ASSERT_EQ(fen2pos(kiwipete), 0);
    EXPECT_EQ(positions_ready, 1);
    EXPECT_EQ(stored_positions[POS_START].board[SQ_E1], 'K');
    ASSERT_EQ(load_position(POS_FEN), 1);
    EXPECT_EQ(pos.stm, WHT);
    EXPECT_EQ(pos.brdH[WHT], sqbit[SQ_F3]);
    EXPECT_EQ(root_count(), 48);
    EXPECT_TRUE(root_moves_are_legal());
}

TEST_F(RootSetup, PreviousRootListFollows) {
    ASSERT_EQ(load_position(POS_START), 1);
    shift_root_lists();
    EXPECT_EQ(std::memcmp(&prev_root_list, &root_list, sizeof root_list), 0);
    ASSERT_EQ(load_position(2), 1);
    EXPECT_EQ(prev_root_list.ncp_cnt + prev_root_list.cp1_cnt + prev_root_list.cp2_cnt, 20);
    EXPECT_EQ(root_count(), 5);
}

}  // namespace

}  // namespace test_root_setup
