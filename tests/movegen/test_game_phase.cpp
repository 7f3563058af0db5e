// Game-phase decision.

#include <gtest/gtest.h>

#include <cstdint>

#include "board/move.h"
#include "board/position.h"
#include "board/tables.h"
#include "movegen/attacks.h"
#include "movegen/game_phase.h"
#include "tests/support.h"

namespace test_game_phase {

namespace {

class GamePhase : public ::testing::Test {
protected:
    void SetUp() override { init_test_tables(); }
};

const char* const START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
const char* const START_B = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1";
// White: c-, d-, e-, f-pawns moved, both knights and bishops out, king on
// e1, not castled: 7 + 4 + 2 + 2 + 3 - 4 = 14.
const char* const DEV14_W = "rnbqkbnr/pppppppp/8/1B4B1/2PPPP2/2N2N2/PP4PP/R2QK2R w KQkq - 0 1";
// The same with the c-pawn at home: 6 + 11 - 4 = 13.
const char* const DEV13_W = "rnbqkbnr/pppppppp/8/1B4B1/3PPP2/2N2N2/PPP3PP/R2QK2R w KQkq - 0 1";
// Black's mirror of DEV14_W; White itself is undeveloped.
const char* const DEV14_B = "r2qk2r/pp4pp/2n2n2/2pppp2/1b4b1/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1";
const char* const DEV14_B_WHITE_TO_MOVE = "r2qk2r/pp4pp/2n2n2/2pppp2/1b4b1/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
// White castled short, d- and e-pawns moved, minor pieces out:
// 4 + 4 + 2 + 2 + 3 + 3 = 18.
const char* const CASTLED_W = "rnbqkbnr/pppppppp/8/6B1/2BPP3/2N2N2/PPP2PPP/R2Q1RK1 w kq - 0 1";
// Kings on e1/e8 and no home pieces: count 14 for either side, so the
// material decides.
const char* const RBN_EACH = "4k3/8/2rbn3/8/8/2RBN3/8/4K3 w - - 0 1";      // 4200 -> 21
const char* const QB_EACH = "4k3/8/2qb4/8/8/2QB4/8/4K3 w - - 0 1";         // 4800 -> 24

struct phase_case {
    const char* name;
    const char* fen;
    uint32_t extra_flags;  // ORed into flags after set-up
    int ply;
    uint32_t prev_flags;   // undo_stack[ply - 2].flags (unused at ply 1)
    uint32_t expected;
};

TEST_F(GamePhase, Table) {
    const phase_case cases[] = {
        {"start, White", START, 0, 1, 0, F_opening},
        {"start, Black", START_B, 0, 1, 0, F_opening},
        {"castled and developed", CASTLED_W, W_00, 1, 0, F_middlegame},
        {"count 14 goes to material", DEV14_W, 0, 1, 0, F_middlegame},
        {"count 13 is the opening", DEV13_W, 0, 1, 0, F_opening},
        {"castling queen side lifts 13 to 17", DEV13_W, W_000, 1, 0, F_middlegame},
        {"the other side's castling does not count", DEV13_W, B_00 | B_000, 1, 0, F_opening},
        {"Black's own development", DEV14_B, 0, 1, 0, F_middlegame},
        {"only the side to move is counted", DEV14_B_WHITE_TO_MOVE, 0, 1, 0, F_opening},
        {"rook, bishop, knight each: 21", RBN_EACH, 0, 1, 0, F_endgame},
        {"queen and bishop each: 24", QB_EACH, 0, 1, 0, F_middlegame},
        // two plies back
        {"middlegame does not return to the opening", START, 0, 3, F_middlegame, F_middlegame},
        {"middlegame still drops to the endgame", RBN_EACH, 0, 3, F_middlegame, F_endgame},
        {"endgame stays with full material", START, 0, 3, F_endgame, F_endgame},
        {"endgame stays for Black", START_B, 0, 5, F_endgame | F_capt, F_endgame},
        {"opening two plies back: full test", QB_EACH, 0, 3, F_opening, F_middlegame},
        {"opening two plies back, undeveloped", START, 0, 4, F_opening, F_opening},
        {"ply 2 ignores undo_stack[0]", START, 0, 2, F_endgame, F_opening},
        {"ply 2 ignores a past middlegame", RBN_EACH, 0, 2, F_middlegame, F_endgame},
    };
    for (const phase_case& c : cases) {
        SCOPED_TRACE(c.name);
        SET_FEN(c.fen);
        pos.flags |= c.extra_flags;
        pos.ply = c.ply;
        if (c.ply >= 2) pos.undo_stack[c.ply - 2].flags = c.prev_flags;
        const uint32_t others = pos.flags & ~F_PHASE;
        set_game_phase();
        EXPECT_EQ(pos.flags & F_PHASE, c.expected);
        EXPECT_EQ(pos.flags & ~F_PHASE, others);
    }
}

TEST_F(GamePhase, MaterialIsDividedAsIntegers) {
    SET_FEN(RBN_EACH);
    pos.pcmat_w = 2200;
    pos.pcmat_b = 2199;  // 4399 / 200 = 21
    set_game_phase();
    EXPECT_EQ(pos.flags & F_PHASE, F_endgame);
    pos.pcmat_b = 2200;  // 4400 / 200 = 22
    set_game_phase();
    EXPECT_EQ(pos.flags & F_PHASE, F_middlegame);
}

TEST_F(GamePhase, EveryOtherFlagBitIsKept) {
    SET_FEN(START);
    pos.flags = 0xFFFFFFFFu;
    set_game_phase();
    EXPECT_EQ(pos.flags, (0xFFFFFFFFu & ~F_PHASE) | F_opening);
    pos.flags = F_rep | F_null | F_Pawn2 | F_middlegame;
    set_game_phase();
    EXPECT_EQ(pos.flags, F_rep | F_null | F_Pawn2 | F_opening);
}

// Along a line of real moves: the endgame decided at ply 2 survives a
// promotion that lifts the material above the middlegame line.
TEST_F(GamePhase, EndgameSurvivesAPromotionTwoPliesLater) {
    SET_FEN("6k1/1P6/2rbn3/8/8/2RBN3/8/6K1 w - - 0 1");  // 4200 in pieces
    pos.btbat[1].done = 0;
    build_btbat();  // decides the phase at the root
    EXPECT_EQ(pos.flags & F_PHASE, F_endgame);

    make_tab[59](make_move_word(59, SQ_G1, SQ_H1, WHT));
    ASSERT_EQ(pos.ply, 2);
    set_game_phase();
    EXPECT_EQ(pos.flags & F_PHASE, F_endgame);

    make_tab[59](make_move_word(59, SQ_G8, SQ_G7, BLK));
    set_game_phase();
    EXPECT_EQ(pos.flags & F_PHASE, F_endgame);

    make_tab[50](make_move_word(50, SQ_B7, SQ_B8, WHT));  // b8=Q
    ASSERT_EQ(pos.ply, 4);
    ASSERT_EQ(pos.pcmat_w + pos.pcmat_b, 6000);  // 30 > 21
    set_game_phase();  // Black: its phase at ply 2 was the endgame
    EXPECT_EQ(pos.flags & F_PHASE, F_endgame);

    // without the past the same material is a middlegame
    pos.ply = 2;
    set_game_phase();
    EXPECT_EQ(pos.flags & F_PHASE, F_middlegame);
}

TEST_F(GamePhase, OnlyTheFullBuildDecidesThePhase) {
    SET_FEN(START);
    pos.flags &= ~F_PHASE;
    pos.btbat[1].done = 0;
    build_btbat_side(WHT);
    build_btbat_side(BLK);
    EXPECT_EQ(pos.flags & F_PHASE, 0u);
    build_btbat();  // already done: nothing happens
    EXPECT_EQ(pos.flags & F_PHASE, 0u);
    pos.btbat[1].done = 0;
    build_btbat();
    EXPECT_EQ(pos.flags & F_PHASE, F_opening);
}

}  // namespace

}  // namespace test_game_phase
