// Edited positions: building pos from the edit board, validation, and the
// castling bits derived from the placement.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "board/position.h"
#include "board/tables.h"
#include "game/edit_position.h"
#include "tests/support.h"

namespace test_edit_position {

namespace {

// The edit board's row of a FEN piece letter (case ignored), or -1.
int edit_row(char c) {
    switch (c | 0x20) {
        case 'q': return EDIT_QUEEN;
        case 'r': return EDIT_ROOK;
        case 'b': return EDIT_BISHOP;
        case 'n': return EDIT_KNIGHT;
        case 'p': return EDIT_PAWN;
        case 'k': return EDIT_KING;
        default: return -1;
    }
}

// Fills edit_board from a FEN placement, as edit mode would.
void edit(const char* placement) {
    std::memset(edit_board, 0, sizeof edit_board);
    int sq = 0;
    for (const char* p = placement; *p && sq < 64; ++p) {
        if (*p == '/') continue;
        if (*p >= '1' && *p <= '8') {
            sq += *p - '0';
            continue;
        }
        const int row = edit_row(*p);
        ASSERT_GE(row, 0) << *p;
        edit_board[row][(*p & 0x20) ? BLK : WHT] |= 1ull << sq;
        ++sq;
    }
}

// Edits, sets up with `side` to move and validates.
int edit_and_check(const char* placement, int side) {
    edit(placement);
    pos.stm = side;
    setup_position();
    return check_edited_pos();
}

class EditPosition : public ::testing::Test {
protected:
    void SetUp() override { init_test_tables(); }
};

TEST_F(EditPosition, SetupBuildsTheBoardStateAndKeepsOnlyTheSideToMove) {
    edit("r3k2r/pppq1ppp/2n2n2/3pp3/3PP3/2N2N2/PPPQ1PPP/R3K2R");
    pos.flags = 0x7FE;
    pos.fifty = 9;
    pos.crntmv[0] = 1234;
    pos.stm = BLK;
    setup_position();
    EXPECT_EQ(check_position(), "");
    EXPECT_EQ(pos.stm, BLK);
    EXPECT_EQ(pos.root_stm, BLK);
    EXPECT_EQ(pos.ply, 1);
    EXPECT_EQ(pos.flags, 0u);
    EXPECT_EQ(pos.fifty, 0);
    EXPECT_EQ(pos.crntmv[0], 0u);
    EXPECT_EQ(pos.ksq[WHT], SQ_E1);
    EXPECT_EQ(pos.ksq[BLK], SQ_E8);
    EXPECT_EQ(pos.brdH[WHT], sqbit[SQ_D2]);
    EXPECT_EQ(pos.brdS[BLK], sqbit[SQ_C6] | sqbit[SQ_F6]);
    EXPECT_EQ(pos.material, 0);
    EXPECT_EQ(check_edited_pos(), 1);
    EXPECT_EQ(pos.TrgtK[1].valid, 0);

    // A side without a king gets the out-of-board square 64.
    edit("8/8/8/8/8/8/8/4K3");
    setup_position();
    EXPECT_EQ(pos.ksq[BLK], 64);
    EXPECT_EQ(check_edited_pos(), 0);
}

TEST_F(EditPosition, Validation) {
    struct {
        const char* placement;
        int side;
        int accepted;
    } cases[] = {
        {"8/8/8/8/8/8/8/8", WHT, 0},                     // empty board
        {"8/8/8/8/8/8/8/4K3", WHT, 0},                   // no Black king
        {"4k3/8/8/8/8/8/8/K3K3", WHT, 0},                // two White kings
        {"4k3/8/8/8/8/8/8/P3K3", WHT, 0},                // pawn on a1
        {"4k2p/8/8/8/8/8/8/4K3", WHT, 0},                // pawn on h8
        {"4k3/8/8/8/8/8/8/QQ2K3", WHT, 1},               // two queens against a king
        {"4k3/8/8/P7/8/NNNNNNNN/8/NN2K3", WHT, 0},       // 10 knights + 1 pawn
        {"4k3/8/8/8/8/NNNNNNNN/8/NN2K3", WHT, 1},        // 10 knights
        {"4k3/8/8/8/8/PPPPPPP1/QQQ5/4K3", WHT, 0},       // 3 queens + 7 pawns
        {"4k3/8/8/8/8/PPPPPPP1/QQ6/4K3", WHT, 1},        // 2 queens + 7 pawns
        {"4k3/8/8/8/8/PPPPPPPP/P7/4K3", WHT, 0},         // 9 pawns
        {"4k3/8/8/8/8/8/8/4KR2", WHT, 1},                // rook on f1
        {"4k3/8/8/8/8/8/8/4R1K1", WHT, 0},               // the side not to move in check
        {"4k3/8/8/8/8/8/8/4R1K1", BLK, 1},               // the side to move in check
        {"4k3/8/3N4/8/8/8/8/4R1K1", BLK, 1},             // ... by two pieces
        {"4k3/8/3N4/7B/8/8/8/4R1K1", BLK, 0},            // ... by three: impossible
        {"8/3p1p2/4K3/8/8/8/8/k7", WHT, 0},              // ... by two pawns: impossible
        {"8/8/3n4/8/4K3/2n5/8/k7", WHT, 0},              // ... by two knights: impossible
        {"8/3p4/4K3/2n5/8/8/8/k7", WHT, 1},              // ... by a knight and a pawn
        {"8/8/8/3kK3/8/8/8/8", WHT, 0},                  // kings side by side
        {"8/8/8/3k1K2/8/8/8/8", WHT, 1},                 // one square between them
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.placement);
        EXPECT_EQ(edit_and_check(c.placement, c.side), c.accepted);
        EXPECT_EQ(pos.stm, c.side);
        EXPECT_EQ(pos.TrgtK[1].valid, 0);
    }
}

// Two pieces on one square would break the board invariants: refused.
TEST_F(EditPosition, TwoPiecesOnOneSquareAreRefused) {
    edit("4k3/8/8/8/3N4/8/8/4K3");
    edit_board[EDIT_BISHOP][BLK] |= sqbit[SQ_D4];
    pos.stm = WHT;
    setup_position();
    EXPECT_EQ(check_edited_pos(), 0);
    edit("4k3/8/8/8/3N4/8/8/4K3");
    edit_board[EDIT_PAWN][WHT] |= sqbit[SQ_D4];
    setup_position();
    EXPECT_EQ(check_edited_pos(), 0);
}

TEST_F(EditPosition, CastlingFlagsFromThePlacement) {
    struct {
        const char* placement;
        uint32_t flags;
    } cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", 0},
        // king g1, rook f1, h1 empty, three or more pieces: castled short
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQ1RK1", F_Ke1 | F_Wh1 | W_00},
        // king c1, rook d1: castled long
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/2KR1BNR", F_Ke1 | F_Wa1 | W_000},
        // king e1 with only a rook and a knight: marked castled (file e)
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/1N2K2R", W_00 | F_Wa1},
        // king d1 with two pieces: castled long
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/1N1K3R", F_Ke1 | F_Wa1 | W_000},
        // king moved but not to a corner: no castled bit
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPKPPPP/RNBQ1BNR", F_Ke1},
        // Black: king e8 with rooks at home and everything else too
        {"r3k2r/pppppppp/nbbq4/8/8/8/PPPPPPPP/RNBQKBNR", 0},
        // Black castled short: king g8, rook f8
        {"rnbq1rk1/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", F_Ke8 | F_Wh8 | B_00},
        // Black with two pieces, king on d8: castled long
        {"3k3r/ppppppp1/7n/8/8/8/PPPPPPPP/RNBQKBNR", F_Ke8 | F_Wa8 | B_000},
        // kings alone, both on files a-d
        {"3k4/8/8/8/8/8/8/2K5", F_CASTLE_HISTORY | W_000 | B_000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.placement);
        edit(c.placement);
        pos.stm = WHT;
        setup_position();
        set_castling_flags();
        EXPECT_EQ(pos.flags, c.flags);
    }

    // Bits already set stay set.
    edit("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR");
    setup_position();
    pos.flags = F_Pawn2 | F_Wh8;
    set_castling_flags();
    EXPECT_EQ(pos.flags, F_Pawn2 | F_Wh8);
}

}  // namespace

}  // namespace test_edit_position
