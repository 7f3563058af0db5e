// FEN parsing into the FEN slot of the stored positions.

#include <gtest/gtest.h>

#include <cstring>

#include "board/fen.h"
#include "board/move.h"
#include "board/position.h"
#include "board/stored_positions.h"
#include "board/tables.h"
#include "tests/support.h"

namespace test_fen {

namespace {

class FenTest : public ::testing::Test {
protected:
    void SetUp() override { init_test_tables(); }
    const stored_pos& slot() const { return stored_positions[POS_FEN]; }
};

constexpr uint32_t SCORE_BITS = 0x20000000;

TEST_F(FenTest, DoubleStepByWhiteGivesPawn2AndTheMove) {
    ASSERT_EQ(fen2pos("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1"), 0);
    EXPECT_EQ(slot().side, BLK);
    EXPECT_EQ(slot().flags, F_Pawn2);
    EXPECT_EQ(slot().last_move, make_move_word(MK_PUSH, SQ_E2, SQ_E4, WHT) | SCORE_BITS);
    EXPECT_EQ(slot().last_move, 0x20024D36u);
    EXPECT_EQ(slot().board[SQ_E4], 'P');
    EXPECT_EQ(slot().board[SQ_E2], ' ');
    EXPECT_EQ(slot().check_word, 0u);
}

TEST_F(FenTest, DoubleStepByBlackCarriesTheBlackBit) {
    ASSERT_EQ(fen2pos("rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6 0 2"), 0);
    EXPECT_EQ(slot().side, WHT);
    EXPECT_EQ(slot().flags, F_Pawn2);
    EXPECT_EQ(slot().last_move, make_move_word(MK_PUSH, SQ_E7, SQ_E5, BLK) | SCORE_BITS);
    EXPECT_NE(slot().last_move & MV_BLACK, 0u);
}

TEST_F(FenTest, NoEnPassantLeavesFlagsForDerivation) {
    ASSERT_EQ(fen2pos("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1"), 0);
    EXPECT_EQ(slot().flags, 0u);
    EXPECT_EQ(slot().last_move, 0u);
}

TEST_F(FenTest, CastlingLettersClearTheirMasks) {
    struct { const char* castling; uint32_t flags; } cases[] = {
        {"KQkq", 0x00}, {"Kk", 0x18}, {"K", 0x5C}, {"Q", 0x74},
        {"k", 0x3A}, {"q", 0x6A}, {"-", 0x7E}, {"qkQK", 0x00},
    };
    for (const auto& c : cases) {
        char fen[128];
        std::snprintf(fen, sizeof fen, "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w %s - 0 1", c.castling);
        SCOPED_TRACE(fen);
        ASSERT_EQ(fen2pos(fen), 0);
        EXPECT_EQ(slot().flags, c.flags);
    }
}

TEST_F(FenTest, CastlingLettersNeedKingAndRookAtHome) {
    struct { const char* fen; uint32_t flags; } cases[] = {
        // White king on f1: neither White right is believed.
        {"r3k2r/8/8/8/8/8/8/R4K1R w KQkq - 0 1", F_Ke1 | F_Wa1 | F_Wh1},
        // h1 rook missing: only the queen-side right stays.
        {"r3k2r/8/8/8/8/8/8/R3K3 w KQkq - 0 1", F_Wh1},
        // a8 holds a knight, h8 a White rook: no Black right at all.
        {"n3k2R/8/8/8/8/8/8/R3K2R b KQkq - 0 1", F_Ke8 | F_Wa8 | F_Wh8},
        // kings swapped by colour on the home squares
        {"r3K2r/8/8/8/8/8/8/R3k2R w KQkq - 0 1", 0x7E},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fen);
        ASSERT_EQ(fen2pos(c.fen), 0);
        EXPECT_EQ(slot().flags, c.flags);
    }
}

TEST_F(FenTest, InconsistentEnPassantCountsAsNone) {
    const char* fens[] = {
        // wrong side to move for a rank-6 square
        "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e6 0 2",
        // no enemy pawn in front of the square
        "rnbqkbnr/pppp1ppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6 0 2",
        // a White pawn where the Black one should be
        "rnbqkbnr/pppp1ppp/8/4P3/8/8/PPPP1PPP/RNBQKBNR w KQkq e6 0 2",
        // the passed square is occupied
        "rnbqkbnr/pppp1ppp/4n3/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6 0 2",
        // the start square is occupied
        "rnbqkbnr/ppppnppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6 0 2",
        // rank 3 with White to move
        "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e3 0 1",
        // rank 3 square whose pawn stands elsewhere
        "rnbqkbnr/pppppppp/8/8/3P4/8/PPP1PPPP/RNBQKBNR b KQkq e3 0 1",
    };
    for (const char* fen : fens) {
        SCOPED_TRACE(fen);
        ASSERT_EQ(fen2pos(fen), 0);
        EXPECT_EQ(slot().flags & F_Pawn2, 0u);
        EXPECT_EQ(slot().last_move, 0u);
    }
}

TEST_F(FenTest, RejectedTexts) {
    const char* fens[] = {
        "",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR",           // ends after the placement
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w",         // side without a blank
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq",    // castling without a blank
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w -",       // "-" without a blank
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w -K -",    // "-" followed by a letter
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQxq -",  // unknown castling letter
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq -",  // unknown side
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR  w KQkq -", // two blanks
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq ",   // nothing for en passant
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e4", // not rank 3 or 6
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq i3", // not a file
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e",  // file without rank
        "rnbqkbnr/ppppxppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",  // unknown piece letter
        "rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",  // digit 9
        "rnbqkbnr/pppppppp/0/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",  // digit 0
    };
    for (const char* fen : fens) {
        SCOPED_TRACE(fen);
        EXPECT_EQ(fen2pos(fen), -1);
    }
}

TEST_F(FenTest, PlacementNeverWritesPastTheBoard) {
    const char* fens[] = {
        // nine ranks: 72 squares
        "rnbqkbnr/pppppppp/8/8/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1",
        // a rank of more than eight squares
        "rnbqkbnr/ppppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1",
        "rnbqkbnr/pppppppp/44p/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1",
        "rnbqkbnr/pppppppp/72/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1",
        "8/8/8/8/8/8/8/8/k w - - 0 1",
        // 64 squares without slashes, then more
        "8888888881 w - - 0 1",
        "88888888p w - - 0 1",
        // a very long placement (one text over two lines)
        ("pppppppp/pppppppp/pppppppp/pppppppp/pppppppp/pppppppp/pppppppp/pppppppp/"
         "pppppppp/pppppppp/pppppppp/pppppppp/pppppppp/pppppppp/pppppppp/pppppppp w - -"),
    };
    for (const char* fen : fens) {
        SCOPED_TRACE(fen);
        EXPECT_EQ(fen2pos(fen), -1);
        EXPECT_EQ(slot().board[64], '\0');
        // the fields behind the board are untouched by the placement
        EXPECT_EQ(slot().side, 0);
        EXPECT_EQ(slot().last_move, 0u);
        EXPECT_EQ(slot().flags, F_CASTLE_HISTORY);
    }
    // Without slashes the whole placement is one rank, and too long.
    EXPECT_EQ(fen2pos("rnbqkbnrpppppppp8888PPPPPPPPRNBQKBNR w KQkq - 0 1"), -1);
    // A rank of exactly eight squares, however written, is fine.
    EXPECT_EQ(fen2pos("rnbqkbnr/pppppppp/71/1111p111/8/8/PPPPPPPP/RNBQKBNR w - - 0 1"), 0);
    EXPECT_EQ(slot().board[16 + 7], ' ');
    EXPECT_EQ(slot().board[24 + 4], 'p');
}

TEST_F(FenTest, ShortRanksAndSlashesFillSquaresInOrder) {
    // The number of squares per rank is not tested: squares fill in order
    // and the rest of the board stays empty.
    ASSERT_EQ(fen2pos("k/K w - - 0 1"), 0);
    EXPECT_EQ(slot().board[0], 'k');
    EXPECT_EQ(slot().board[1], 'K');
    for (int sq = 2; sq < 64; ++sq) EXPECT_EQ(slot().board[sq], ' ') << sq;
}

TEST_F(FenTest, RejectedTextKeepsThePartialBoard) {
    EXPECT_EQ(fen2pos("rnbqkbnr/ppp?"), -1);
    EXPECT_EQ(std::strncmp(slot().board, "wsghkgswppp ", 12), 0);
    EXPECT_EQ(slot().flags, F_CASTLE_HISTORY);
}

TEST_F(FenTest, CountersAreIgnoredAndSetUpMatchesTheStartSlot) {
    init_positions();
    SET_FEN("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 37 90");
    EXPECT_EQ(pos.fifty, 0);
    EXPECT_STREQ(slot().board, stored_positions[POS_START].board);
    static position from_fen;
    from_fen = pos;
    set_position(stored_positions[POS_START]);
    EXPECT_EQ(compare_board_state(pos, from_fen), "");
    // Anything after the en-passant field is ignored, even nothing at all.
    EXPECT_EQ(fen2pos("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -"), 0);
    EXPECT_EQ(fen2pos("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -garbage"), 0);
}

TEST_F(FenTest, SetUpPositionsSatisfyTheInvariants) {
    const char* fens[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
        "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1",
        "R6R/3Q4/1Q4Q1/4Q3/2Q4Q/Q4Q2/pp1Q4/kBNN1KB1 w - - 0 1",
    };
    for (const char* fen : fens) {
        SCOPED_TRACE(fen);
        SET_FEN(fen);
        EXPECT_EQ(check_position(), "");
        EXPECT_EQ(pos.undo_stack[1].flags, pos.flags);
    }
    SET_FEN(fens[2]);
    EXPECT_EQ(pos.stm, BLK);
    EXPECT_EQ(pos.flags, F_Ke8 | F_Wa8 | F_Wh8);
}

}  // namespace

}  // namespace test_fen
