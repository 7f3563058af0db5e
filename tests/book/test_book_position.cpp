// The book position: golden key lines from the independent script, the key
// quirks, the move maker's failures, pos2pos, random games against the
// engine's own keys, and the position stack.

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "board/make_unmake.h"
#include "board/move.h"
#include "board/position.h"
#include "board/tables.h"
#include "board/zobrist.h"
#include "book/book_position.h"
#include "book/pos_stack.h"
#include "movegen/legal_moves.h"
#include "tests/book/book_fixture.h"
#include "tests/book/book_golden.h"
#include "tests/movegen/move_lists.h"
#include "tests/movegen/perft.h"

namespace test_book_position {

namespace {

using BookPosition = BookTest;

bool same_position(const book_position& a, const book_position& b) {
    return a.key == b.key && a.flags == b.flags && memcmp(a.boards, b.boards, sizeof a.boards) == 0;
}

// Plays a blank-separated line from the start position; "" or the failing move.
std::string play(book_position& p, const std::string& line) {
    set_start_position(p);
    std::istringstream in(line);
    std::string m;
    while (in >> m)
        if (make_move(p, m.c_str()) != 0) return m;
    return "";
}

uint64_t scratch_key(const book_position& p) {
    book_position q = p;
    compute_hashkey(q);
    return q.key;
}

}  // namespace

TEST_F(BookPosition, StartPositionHasTheFormatsKey) {
    book_position p;
    set_start_position(p);
    EXPECT_EQ(p.key, GOLDEN_START_KEY);
    EXPECT_EQ(p.flags, 0u);
    EXPECT_EQ(p.boards[WHT][book_board(KING)], sqbit[SQ_E1]);
    EXPECT_EQ(p.boards[BLK][book_board(QUEEN)], sqbit[SQ_D8]);
    EXPECT_EQ(p.boards[WHT][book_board(PAWN)], 0x00FF000000000000ull);
    EXPECT_EQ(p.boards[BLK][book_board(ROOK)], sqbit[SQ_A8] | sqbit[SQ_H8]);
}

// Every line of the script: key, flags and the twelve boards, and whether
// the key still equals the one computed from the boards (not after a
// promotion or an en-passant capture).
TEST_F(BookPosition, MoveLinesGiveTheScriptsKeysFlagsAndBoards) {
    for (const golden_line& g : GOLDEN_LINES) {
        SCOPED_TRACE(g.name);
        book_position p;
        ASSERT_EQ(play(p, g.moves), "");
        EXPECT_EQ(p.key, g.key) << std::hex << p.key;
        EXPECT_EQ(p.flags, g.flags) << std::hex << p.flags;
        for (int c = 0; c < 2; ++c)
            for (int b = 0; b < 6; ++b) EXPECT_EQ(p.boards[c][b], g.boards[6 * c + b]) << "board " << c << "/" << b;
        EXPECT_EQ(scratch_key(p) == p.key, g.key_from_scratch);
    }
    EXPECT_TRUE(traces().empty());
}

TEST_F(BookPosition, DoubleStepsSetTheEnPassantSquareAndOtherMovesClearIt) {
    book_position p;
    set_start_position(p);
    ASSERT_EQ(make_move(p, "e2e4"), 0);
    EXPECT_EQ(p.flags, 0x90000001u);  // e4 = 36 in bits 26-31, Black to move
    EXPECT_EQ(p.key, 0x0EE43724E584789Eull);
    ASSERT_EQ(make_move(p, "e7e5"), 0);
    EXPECT_EQ(p.flags, 0x70000000u);
    EXPECT_EQ(p.key, 0xAED18D917B01CDB7ull);
    ASSERT_EQ(make_move(p, "g1f3"), 0);
    EXPECT_EQ(p.flags, F_stm);
}

TEST_F(BookPosition, TheMoverIsTheSideToMoveWhateverStandsOnFrom) {
    book_position p;
    set_start_position(p);
    const uint64_t start = p.key;
    // A Black pawn moved with White to move becomes a White pawn.
    ASSERT_EQ(make_move(p, "e7e5"), 0);
    EXPECT_EQ(p.boards[WHT][book_board(PAWN)] & sqbit[SQ_E5], sqbit[SQ_E5]);
    EXPECT_EQ(p.boards[BLK][book_board(PAWN)] & sqbit[SQ_E7], 0u);
    EXPECT_EQ(p.key, start ^ zobrist[WHT][PAWN][SQ_E7] ^ zobrist[WHT][PAWN][SQ_E5]);
    EXPECT_EQ(book_ep_square(p.flags), SQ_E5);

    // An own piece on the to-square vanishes without a key change.
    set_start_position(p);
    ASSERT_EQ(make_move(p, "d1d2"), 0);
    EXPECT_EQ(p.key, start ^ zobrist[WHT][QUEEN][SQ_D1] ^ zobrist[WHT][QUEEN][SQ_D2]);
    EXPECT_EQ(p.boards[WHT][book_board(PAWN)] & sqbit[SQ_D2], 0u);
    EXPECT_EQ(p.boards[WHT][book_board(QUEEN)], sqbit[SQ_D2]);

    // Extra characters on a piece move are ignored; a pawn reaching the last
    // rank without a letter stays a pawn; a letter promotes on any rank.
    set_start_position(p);
    ASSERT_EQ(make_move(p, "g1f3Q"), 0);
    EXPECT_EQ(p.boards[WHT][book_board(KNIGHT)], sqbit[SQ_B1] | sqbit[SQ_F3]);
    set_start_position(p);
    ASSERT_EQ(make_move(p, "a2a8"), 0);
    EXPECT_EQ(p.boards[WHT][book_board(PAWN)] & sqbit[SQ_A8], sqbit[SQ_A8]);
    set_start_position(p);
    ASSERT_EQ(make_move(p, "a2a3Q"), 0);
    EXPECT_EQ(p.boards[WHT][book_board(QUEEN)], sqbit[SQ_D1] | sqbit[SQ_A3]);

    // With White to move e1g1 castles whatever the flags say.
    set_start_position(p);
    p.flags = F_Ke1 | F_Wh1;
    ASSERT_EQ(make_move(p, "e1g1"), 0);
    EXPECT_EQ(p.boards[WHT][book_board(ROOK)], sqbit[SQ_A1] | sqbit[SQ_F1]);
    EXPECT_EQ(p.flags, F_Ke1 | F_Wh1 | W_00 | F_stm);
    EXPECT_TRUE(traces().empty());
}

TEST_F(BookPosition, FailuresLeaveTheRecordAsItWas) {
    const struct {
        const char* before;   // line played first
        const char* move;
        int result;
        std::vector<std::string> traces;
    } cases[] = {
        {"", "", -1, {"make_move() 01\n"}},
        {"", "i2e4", -1, {"make_move() 01\n"}},
        {"", "e9e4", -1, {"make_move() 02\n"}},
        {"", "e", -1, {"make_move() 02\n"}},
        {"", "e2E4", -1, {"make_move() 03\n"}},
        {"", "e2e0", -1, {"make_move() 04\n"}},
        {"", "e3e4", -1, {"make_move() 05\n"}},
        // Capturing a king: White to move (01), Black to move (02).
        {"", "d1e8", -1, {"update_cap_hashkey() 01\n", "make_move() 50\n"}},
        {"e2e4", "d8e1", -1, {"update_cap_hashkey() 02\n", "make_move() 50\n"}},
        // An unknown promotion letter, with and without a capture.
        {"h2h4 g7g5 h4g5 g8f6 g5g6 e7e6 g6g7 e8e7", "g7g8X", -1,
         {"c2fig() 01\n", "update_promotion_hashkey() 01\n", "c2fig() 01\n", "make_move() 50\n"}},
        {"h2h4 g7g5 h4g5 g8f6 g5g6 e7e6 g6g7 e8e7", "g7h8K", -1,
         {"c2fig() 01\n", "update_promotion_hashkey() 01\n", "c2fig() 01\n", "make_move() 50\n"}},
        // Both key steps fail: a pawn takes the king and promotes to nothing.
        {"e2e4 f7f5 e4f5 a7a6 f5f6 a6a5 f6f7 a5a4", "f7e8X", -2,
         {"update_cap_hashkey() 01\n", "c2fig() 01\n", "update_promotion_hashkey() 01\n", "c2fig() 01\n",
          "make_move() 50\n"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.before) + " / " + c.move);
        clear_log();
        book_position p;
        ASSERT_EQ(play(p, c.before), "");
        const book_position kept = p;
        EXPECT_EQ(make_move(p, c.move), c.result);
        EXPECT_TRUE(same_position(p, kept));
        EXPECT_EQ(traces(), c.traces);
    }
}

TEST_F(BookPosition, KeyStepsAndLetters) {
    book_position p;
    set_start_position(p);
    EXPECT_EQ(update_cap_hashkey(p, SQ_E4), -1);  // an empty square
    EXPECT_EQ(p.key, GOLDEN_START_KEY);
    EXPECT_EQ(update_cap_hashkey(p, SQ_B8), 0);
    EXPECT_EQ(p.key, GOLDEN_START_KEY ^ zobrist[BLK][KNIGHT][SQ_B8]);
    EXPECT_EQ(traces(), std::vector<std::string>{"update_cap_hashkey() 01\n"});

    const char* letters = "BGbgHQhqNSnsRWrw";
    const int classes[] = {2, 2, 2, 2, 4, 4, 4, 4, 1, 1, 1, 1, 3, 3, 3, 3};
    for (int i = 0; letters[i]; ++i) EXPECT_EQ(c2fig(letters[i]), classes[i]) << letters[i];
    for (char c : {'K', 'P', 'k', 'p', 'x', '1', '\0'}) EXPECT_EQ(c2fig(c), -1) << c;

    uint64_t b = sqbit[SQ_C8] | sqbit[SQ_H1];
    EXPECT_EQ(pop_lowest_bit(b), SQ_C8);
    EXPECT_EQ(pop_lowest_bit(b), SQ_H1);
    EXPECT_EQ(pop_lowest_bit(b), 0);
    EXPECT_EQ(b, 0u);

    set_piece_bit(p, WHT, 6, SQ_E4);
    set_piece_bit(p, WHT, -1, SQ_E4);
    set_piece_bit(p, BLK, KNIGHT, SQ_E4);
    EXPECT_EQ(p.boards[BLK][book_board(KNIGHT)], sqbit[SQ_B8] | sqbit[SQ_G8] | sqbit[SQ_E4]);
    clear_square(p, SQ_E4);
    EXPECT_EQ(p.boards[BLK][book_board(KNIGHT)], sqbit[SQ_B8] | sqbit[SQ_G8]);
}

TEST_F(BookPosition, Pos2posCopiesKeyBoardsSideAndCastlingButNoEnPassant) {
    ASSERT_EQ(perft_setup("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"), "");
    book_position from_pos, start;
    memset(&from_pos, 0, sizeof from_pos);
    ASSERT_EQ(pos2pos(from_pos, &pos), 0);
    set_start_position(start);
    EXPECT_TRUE(same_position(from_pos, start));
    EXPECT_EQ(from_pos.key, pos.hk1);

    // Black to move after a double step: F_stm, the castling history, no F_ep.
    ASSERT_EQ(perft_setup("r3k2r/8/8/8/4Pp2/8/8/R3K2R b Qk e3 0 1"), "");
    ASSERT_NE(pos.flags & F_Pawn2, 0u);
    book_position p;
    memset(&p, 0, sizeof p);
    ASSERT_EQ(pos2pos(p, &pos), 0);
    EXPECT_EQ(p.flags, F_stm | (pos.flags & F_CASTLING_BITS));
    EXPECT_NE(pos.flags & F_CASTLING_BITS, 0u);
    EXPECT_EQ(p.key, pos.hk1);
    EXPECT_EQ(p.boards[BLK][book_board(PAWN)], sqbit[SQ_F4]);

    EXPECT_EQ(pos2pos(p, nullptr), -1);
    EXPECT_EQ(traces(), std::vector<std::string>{"pos2pos() 01\n"});
}

// Along random legal games without promotions and en-passant captures the
// book follows the engine: its key is hk1, F_stm is stm, and its castling
// history equals the engine's but for the rook bits of corners where a
// capture happened (the engine marks a taken rook, the book does not).
TEST_F(BookPosition, RandomGamesFollowTheEnginesKeys) {
    std::mt19937 rng(20240615);
    int moves_made = 0, castlings = 0;
    for (int game = 0; game < 300; ++game) {
        ASSERT_EQ(perft_setup("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"), "");
        book_position b;
        set_start_position(b);
        uint32_t may_differ = 0;
        for (int ply = 0; ply < 40; ++ply) {
            gen_legal_moves(0);
            std::vector<uint32_t> legal;
            for (uint32_t m : all_moves(pos.movlist[pos.ply]))
                if (!(kind_flags[mv_kind(m)] & (KF_PROMO | KF_EP))) legal.push_back(m);
            if (legal.empty()) break;
            const uint32_t m = legal[rng() % legal.size()];
            const int side = pos.stm;
            std::string text;
            if (mv_kind(m) == MK_OO) text = side == WHT ? "e1g1" : "e8g8";
            else if (mv_kind(m) == MK_OOO) text = side == WHT ? "e1c1" : "e8c8";
            else text = std::string(sqname[mv_from(m)]) + sqname[mv_to(m)];
            castlings += mv_kind(m) == MK_OO || mv_kind(m) == MK_OOO;
            if (victim_class[mv_kind(m)] != NO_CLASS) {
                const int to = static_cast<int>(mv_to(m));
                if (to == SQ_A1) may_differ |= F_Wa1;
                if (to == SQ_H1) may_differ |= F_Wh1;
                if (to == SQ_A8) may_differ |= F_Wa8;
                if (to == SQ_H8) may_differ |= F_Wh8;
            }
            make_tab[mv_kind(m)](m);
            ASSERT_EQ(make_move(b, text.c_str()), 0) << text;
            ++moves_made;
            ASSERT_EQ(b.key, pos.hk1) << "game " << game << " ply " << ply << " " << text;
            ASSERT_EQ((b.flags & F_stm) != 0, pos.stm == BLK);
            ASSERT_EQ((b.flags ^ pos.flags) & F_CASTLING_BITS & ~may_differ, 0u)
                << std::hex << b.flags << " " << pos.flags << " after " << text;
            ASSERT_EQ(b.flags & ~(F_stm | F_CASTLING_BITS | F_ep), 0u);
        }
    }
    EXPECT_GT(moves_made, 5000);
    EXPECT_GT(castlings, 10);
}

TEST_F(BookPosition, StackPushesGetsAndPops) {
    book_position a, b, c, out;
    ASSERT_EQ(play(a, ""), "");
    ASSERT_EQ(play(b, "e2e4"), "");
    ASSERT_EQ(play(c, "e2e4 e7e5"), "");

    EXPECT_EQ(get_pos_from_stack(out), -1);  // empty: trace 01
    EXPECT_EQ(pop_position(), -1);
    ASSERT_EQ(put_pos_on_stack(a), 0);
    ASSERT_EQ(put_pos_on_stack(b), 0);
    ASSERT_EQ(put_pos_on_stack(c), 0);
    EXPECT_TRUE(same_position(pos_stack->position, c));
    ASSERT_EQ(get_pos_from_stack(out), 0);
    EXPECT_TRUE(same_position(out, b));
    ASSERT_EQ(get_pos_from_stack(out), 0);
    EXPECT_TRUE(same_position(out, a));
    // One node left: the drop empties the stack, fails and leaves out alone.
    out = c;
    EXPECT_EQ(get_pos_from_stack(out), -1);
    EXPECT_TRUE(same_position(out, c));
    EXPECT_EQ(pos_stack, nullptr);

    ASSERT_EQ(put_pos_on_stack(a), 0);
    ASSERT_EQ(put_pos_on_stack(b), 0);
    EXPECT_EQ(pop_position(), 0);
    EXPECT_EQ(pop_position(), -1);
    EXPECT_EQ(pos_stack, nullptr);

    // Allocation failures: 01 on an empty stack, 02 otherwise.
    pos_stack_refuse_alloc = 1;
    EXPECT_EQ(put_pos_on_stack(a), -1);
    pos_stack_refuse_alloc = 0;
    ASSERT_EQ(put_pos_on_stack(a), 0);
    pos_stack_refuse_alloc = 1;
    EXPECT_EQ(put_pos_on_stack(a), -1);
    pos_stack_refuse_alloc = 0;
    EXPECT_EQ(traces(), (std::vector<std::string>{"get_pos_from_stack() 01\n", "get_pos_from_stack() 02\n",
                                                  "put_pos_on_stack() 01\n", "put_pos_on_stack() 02\n"}));
}

}  // namespace test_book_position
