// Position record: from-scratch keys, rotated boards, material counters and
// the stored positions.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>

#include "board/position.h"
#include "board/stored_positions.h"
#include "board/tables.h"
#include "board/zobrist.h"
#include "tests/support.h"

namespace test_position {

namespace {

class PositionTest : public ::testing::Test {
protected:
    // Each test first runs the table setup and then fills the stored positions.
    void SetUp() override {
        init_test_tables();
        init_positions();
    }
};

constexpr const char* START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// Checks every derived field of the opening position against fixed values, so the stored-slot path
// and the FEN path share one check. The last check requires the consistency checker to report
// nothing.
void expect_start_position(const position& p) {
    EXPECT_EQ(p.hk1, 0x7D25D2D2B6540D81ull);
    EXPECT_EQ(p.hk2, 0xFF563207u);
    EXPECT_EQ(p.phk, 0x77598452u);
    // material is White minus Black, so equal armies give 0.
    EXPECT_EQ(p.material, 0);
    // Piece material leaves out pawns and king: 2 * 600 + 2 * 600 + 2 * 900 + 1800 = 6000. Pawn
    // material is 8 * 200 = 1600.
    EXPECT_EQ(p.pcmat_w, 6000);
    EXPECT_EQ(p.pcmat_b, 6000);
    EXPECT_EQ(p.pawnmat_w, 1600);
    EXPECT_EQ(p.pawnmat_b, 1600);
    // Minors count knights and bishops (4), and heavies count rooks and queens: 2 + 1 = 3.
    EXPECT_EQ(p.minors_w, 4);
    EXPECT_EQ(p.minors_b, 4);
    EXPECT_EQ(p.heavies_w, 3);
    EXPECT_EQ(p.heavies_b, 3);
    EXPECT_EQ(p.ksq[WHT], SQ_E1);
    EXPECT_EQ(p.ksq[BLK], SQ_E8);
    // In brdBC, White's pieces fill bits 48 to 63 and Black's fill bits 0 to 15.
    EXPECT_EQ(p.brdBC[WHT], 0xFFFF000000000000ull);
    EXPECT_EQ(p.brdBC[BLK], 0x000000000000FFFFull);
    EXPECT_EQ(p.brdH[WHT], 1ull << SQ_D1);
    EXPECT_EQ(p.brdS[BLK], (1ull << SQ_B8) | (1ull << SQ_G8));
    // A freshly set position starts at ply 1 with White to move at the root and no flags.
    EXPECT_EQ(p.ply, 1);
    EXPECT_EQ(p.stm, WHT);
    EXPECT_EQ(p.root_stm, WHT);
    EXPECT_EQ(p.flags, 0u);
    EXPECT_EQ(check_position(p), "");
}

TEST_F(PositionTest, StartPositionFromSlotAndFromFen) {
    const stored_pos* start = stored_position(POS_START);
    ASSERT_NE(start, nullptr);
    // The slot's board text holds one character per square, 64 in all.
    EXPECT_STREQ(start->board,
                 "wsghkgswpppppppp                                PPPPPPPPWSGHKGSW");
    set_position(*start);
    expect_start_position(pos);

    // Being static keeps this copy of the whole record out of the test's stack frame.
    static position from_slot;
    from_slot = pos;
    SET_FEN(START_FEN);
    expect_start_position(pos);
    // compare_board_state returns an empty text when the two records agree.
    EXPECT_EQ(compare_board_state(from_slot, pos), "");
}

TEST_F(PositionTest, EmptyBoardIsAllZero) {
    // Value-initialising zeroes every field; only the board is then filled with 64 spaces.
    stored_pos empty{};
    std::memset(empty.board, ' ', 64);
    set_position(empty);
    // With no pieces, each key is an XOR of no terms and stays 0.
    EXPECT_EQ(pos.hk1, 0u);
    EXPECT_EQ(pos.hk2, 0u);
    EXPECT_EQ(pos.phk, 0u);
    EXPECT_EQ(pos.material, 0);
    EXPECT_EQ(pos.brd | pos.brd45r | pos.brd45l | pos.brd90l, 0u);
    EXPECT_EQ(pos.pcmat_b | pos.pcmat_w | pos.pawnmat_b | pos.pawnmat_w, 0);
    EXPECT_EQ(pos.minors_w | pos.minors_b | pos.heavies_w | pos.heavies_b, 0);
    EXPECT_NE(check_position(pos), "");  // no kings: the checker must say so
}

TEST_F(PositionTest, RotatedBoardsFollowTheMaps) {
    // Fixed anchors for two corner squares come first, then every square is checked against the
    // three maps.
    EXPECT_EQ(make_brd45l(1ull << SQ_A8), 1ull << 0);
    EXPECT_EQ(make_brd45r(1ull << SQ_A8), 1ull << 8);
    EXPECT_EQ(make_brd90l(1ull << SQ_A8), 1ull << 56);
    EXPECT_EQ(make_brd45r(1ull << SQ_H1), 1ull << 63);
    EXPECT_EQ(make_brd45l(1ull << SQ_H1), 1ull << 7);
    EXPECT_EQ(make_brd90l(1ull << SQ_H1), 1ull << 7);
    for (int sq = 0; sq < 64; ++sq) {
        SCOPED_TRACE(sq);
        EXPECT_EQ(make_brd45r(1ull << sq), 1ull << rot45r_map[sq]);
        EXPECT_EQ(make_brd45l(1ull << sq), 1ull << rot45l_map[sq]);
        EXPECT_EQ(make_brd90l(1ull << sq), 1ull << rot90_map[sq]);
    }
    // A mixed occupancy maps square by square.
    uint64_t occ = 0x9F3C00A5E1420F81ull, r = 0, l = 0, v = 0;
    for (int sq = 0; sq < 64; ++sq)
        if (occ >> sq & 1) {
            r |= 1ull << rot45r_map[sq];
            l |= 1ull << rot45l_map[sq];
            v |= 1ull << rot90_map[sq];
        }
    EXPECT_EQ(make_brd45r(occ), r);
    EXPECT_EQ(make_brd45l(occ), l);
    EXPECT_EQ(make_brd90l(occ), v);
}

TEST_F(PositionTest, KeysAreXorOfZobristTerms) {
    // White pawn e4, Black knight c6, the two kings.
    SET_FEN("4k3/8/2n5/8/4P3/8/8/4K3 w - - 0 1");
    // hk1 is the XOR of one 64-bit term per piece, indexed by side, class and square.
    const uint64_t hk1 = zobrist[WHT][PAWN][SQ_E4] ^ zobrist[BLK][KNIGHT][SQ_C6] ^
                         zobrist[WHT][KING][SQ_E1] ^ zobrist[BLK][KING][SQ_E8];
    EXPECT_EQ(pos.hk1, hk1);
    // hk2 XORs 32-bit words taken at side * 384 + class * 64 + square.
    const uint32_t hk2 = zobrist32(0 * 384 + PAWN * 64 + SQ_E4) ^
                         zobrist32(1 * 384 + KNIGHT * 64 + SQ_C6) ^
                         zobrist32(0 * 384 + KING * 64 + SQ_E1) ^
                         zobrist32(1 * 384 + KING * 64 + SQ_E8);
    EXPECT_EQ(pos.hk2, hk2);
    // hk2 takes its words from White's half of the table only: the Black
    // knight's word is the low half of White's rook key on b3 (entry 233).
    EXPECT_EQ(zobrist32(1 * 384 + KNIGHT * 64 + SQ_C6),
              static_cast<uint32_t>(zobrist[WHT][ROOK][SQ_B3]));
    // The pawn key holds only the White e4 pawn, indexed at side * 64 + square with side 0.
    EXPECT_EQ(pos.phk, zobrist32(SQ_E4));
    // A Black pawn's pawn-key word is a White knight's hk2 word.
    SET_FEN("4k3/8/8/3p4/8/8/8/4K3 w - - 0 1");
    EXPECT_EQ(pos.phk, zobrist32(1 * 64 + SQ_D5));
    EXPECT_EQ(pos.phk, zobrist32(0 * 384 + KNIGHT * 64 + SQ_D5));
    // A lone Black pawn makes material -200 and pawnmat_b 200.
    EXPECT_EQ(pos.material, -200);
    EXPECT_EQ(pos.pawnmat_b, 200);
}

TEST_F(PositionTest, MaterialLeavesOutKingsAndCountsEachClass) {
    SET_FEN("qrbnk3/8/8/8/8/8/8/4K1QQ b - - 0 1");
    // Two White queens face a queen, rook, bishop and knight: 3600 - 3900 = -300. The kings count
    // in neither total.
    EXPECT_EQ(pos.material, 2 * 1800 - (1800 + 900 + 600 + 600));
    EXPECT_EQ(pos.pcmat_w, 3600);
    EXPECT_EQ(pos.pcmat_b, 3900);
    EXPECT_EQ(pos.minors_w, 0);
    EXPECT_EQ(pos.minors_b, 2);
    EXPECT_EQ(pos.heavies_w, 2);
    EXPECT_EQ(pos.heavies_b, 2);
    // The side to move read from the FEN also becomes the root side.
    EXPECT_EQ(pos.stm, BLK);
    EXPECT_EQ(pos.root_stm, BLK);
    EXPECT_EQ(check_position(), "");
}

TEST_F(PositionTest, CountersAreOneContiguousBlockInTheirOrder) {
    // The eight counters are 4-byte fields laid out back to back from pcmat_b, in this order.
    const size_t base = offsetof(position, pcmat_b);
    EXPECT_EQ(offsetof(position, pcmat_w), base + 4);
    EXPECT_EQ(offsetof(position, pawnmat_b), base + 8);
    EXPECT_EQ(offsetof(position, pawnmat_w), base + 12);
    EXPECT_EQ(offsetof(position, minors_w), base + 16);
    EXPECT_EQ(offsetof(position, minors_b), base + 20);
    EXPECT_EQ(offsetof(position, heavies_w), base + 24);
    EXPECT_EQ(offsetof(position, heavies_b), base + 28);
}

TEST_F(PositionTest, ClassBoardsMapClassNumbersToPositionBoards) {
    // class_boards maps class numbers 0 to 5 to the pawn, knight, bishop, rook, queen and king
    // boards.
    EXPECT_EQ(class_boards(pos, PAWN), pos.brdP);
    EXPECT_EQ(class_boards(pos, KNIGHT), pos.brdS);
    EXPECT_EQ(class_boards(pos, BISHOP), pos.brdG);
    EXPECT_EQ(class_boards(pos, ROOK), pos.brdW);
    EXPECT_EQ(class_boards(pos, QUEEN), pos.brdH);
    EXPECT_EQ(class_boards(pos, KING), pos.brdK);
}

TEST_F(PositionTest, CheckerReportsBrokenInvariants) {
    SET_FEN(START_FEN);
    // Each case copies the good position and breaks one field, and the report text must name what
    // broke.
    static position broken;
    broken = pos;
    broken.hk2 ^= 1;
    EXPECT_NE(check_position(broken).find("hk2"), std::string::npos);
    broken = pos;
    // A pawn bit on e1, where the king stands, makes two piece boards overlap.
    broken.brdP[WHT] |= 1ull << SQ_E1;  // pawn on the king's square
    EXPECT_NE(check_position(broken).find("overlaps"), std::string::npos);
    broken = pos;
    broken.brd90l ^= 1;
    EXPECT_NE(check_position(broken).find("brd90l"), std::string::npos);
    broken = pos;
    broken.heavies_b = 2;
    EXPECT_NE(check_position(broken).find("heavies_b"), std::string::npos);
    broken = pos;
    // A repetition entry then differs between the two records, and the comparison names its
    // indexes.
    broken.rep_table[BLK][5][2].count = 1;
    EXPECT_NE(compare_board_state(pos, broken).find("rep_table[1][5][2]"), std::string::npos);
}

// ---- Stored positions ------------------------------------------------------------

TEST_F(PositionTest, InitPositionsFillsOnce) {
    // After the fixture's fill, positions_ready is 1 and a second call returns -1.
    EXPECT_EQ(positions_ready, 1);
    EXPECT_EQ(init_positions(), -1);
}

TEST_F(PositionTest, EveryStoredSlotSetsUpAConsistentPosition) {
    // Refill the table so that the FEN slot holds its own test position
    // again, whatever FEN texts earlier tests parsed into it.
    positions_ready = 0;
    ASSERT_EQ(init_positions(), 0);
    EXPECT_EQ(stored_positions[POS_FEN].side, BLK);
    for (int n = 0; n < NUM_STORED_POS; ++n) {
        SCOPED_TRACE(n);
        const stored_pos* rec = stored_position(n);
        ASSERT_NE(rec, nullptr);
        // Slots 0, 14 to 25 and 28 to 30 stay all zero bytes. Every other slot must hold a
        // 64-character board that sets up a position passing the checker.
        const bool empty = n == 0 || (n >= 14 && n <= 25) || (n >= 28 && n <= 30);
        if (empty) {
            static const stored_pos zero{};
            EXPECT_EQ(std::memcmp(rec, &zero, sizeof zero), 0);
            continue;
        }
        EXPECT_EQ(std::strlen(rec->board), 64u);
        set_position(*rec);
        EXPECT_EQ(check_position(), "");
        EXPECT_EQ(pos.ply, 1);
        EXPECT_EQ(pos.stm, rec->side);
        EXPECT_EQ(pos.flags, rec->flags);
        // The slot's last move goes to crntmv[0], and incheck[0] stays 0.
        EXPECT_EQ(pos.crntmv[0], rec->last_move);
        EXPECT_EQ(pos.incheck[0], 0u);
    }
}

TEST_F(PositionTest, StoredSlotDetails) {
    // Expected side, flags and last-move word per slot; check_word must be 0 in every listed slot.
    struct { int slot; int side; uint32_t flags; uint32_t last_move; } cases[] = {
        {1, WHT, 0, 0},
        {3, WHT, 0x1FE, 0},
        {4, BLK, 0, 0},
        {5, WHT, 0x1FE, 0xFFF43578},
        {6, WHT, 0x11FE, 0xFFFCB2A3},
        {7, BLK, 0x20A, 0xFFF39EBB},
        {8, BLK, 0x11FE, 0xFFF8A445},
        {27, WHT, 0, 0},
        {60, BLK, 0, 0},
        {65, WHT, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.slot);
        const stored_pos& rec = stored_positions[c.slot];
        EXPECT_EQ(rec.side, c.side);
        EXPECT_EQ(rec.flags, c.flags);
        EXPECT_EQ(rec.last_move, c.last_move);
        EXPECT_EQ(rec.check_word, 0u);
    }
    // The last-move words decode to the moves they stand for.
    EXPECT_EQ(0xFFF43578u & 0x3F, 56u);  // bishop move
    // Bits 6 to 11 and bits 12 to 17 each hold a square number.
    EXPECT_EQ((0xFFF43578u >> 6) & 63, static_cast<uint32_t>(SQ_F6));
    EXPECT_EQ((0xFFF43578u >> 12) & 63, static_cast<uint32_t>(SQ_D8));
    EXPECT_EQ((0xFFF8A445u >> 6) & 63, static_cast<uint32_t>(SQ_B6));
    EXPECT_EQ((0xFFF8A445u >> 12) & 63, static_cast<uint32_t>(SQ_C7));
    // Slots 4 and 34 hold the same position.
    EXPECT_STREQ(stored_positions[4].board, stored_positions[34].board);
    // Slot 1: White rook a5, Black rooks a7 and b7.
    EXPECT_EQ(stored_positions[1].board[SQ_A5], 'W');
    // Uppercase letters are White pieces and lowercase letters are Black, as the rooks on a5 and
    // a7 show.
    EXPECT_EQ(stored_positions[1].board[SQ_A7], 'w');
    EXPECT_EQ(stored_positions[1].board[SQ_G7], 'k');
}

TEST_F(PositionTest, SlotNumbersOutsideTheTableAreRejected) {
    // Valid slot numbers are 0 to 65; negative numbers and anything from 66 up return null.
    EXPECT_EQ(stored_position(-1), nullptr);
    EXPECT_EQ(stored_position(66), nullptr);
    EXPECT_EQ(stored_position(1 << 30), nullptr);
    EXPECT_EQ(stored_position(0), &stored_positions[0]);
    EXPECT_EQ(stored_position(65), &stored_positions[65]);
}

TEST_F(PositionTest, SetPositionClearsTheWholeRecord) {
    // Stale values are planted in the move list, repetition table, undo stack and fifty-move
    // counter, and set_position must zero them all.
    pos.movlist[7].cp1_cnt = 5;
    pos.rep_table[WHT][3][0].key = 99;
    pos.undo_stack[4].hk1 = 1;
    pos.fifty = 12;
    set_position(stored_positions[POS_START]);
    EXPECT_EQ(pos.movlist[7].cp1_cnt, 0);
    EXPECT_EQ(pos.rep_table[WHT][3][0].key, 0u);
    EXPECT_EQ(pos.undo_stack[4].hk1, 0u);
    EXPECT_EQ(pos.fifty, 0);
}

}  // namespace

}  // namespace test_position
