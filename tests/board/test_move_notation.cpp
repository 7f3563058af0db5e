// Move notation: the coordinate texts of the protocol, the long notation
// with piece letters, and its numbered form.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "board/move.h"
#include "board/move_notation.h"
#include "board/tables.h"
#include "tests/support.h"

namespace test_move_notation {

namespace {

// Formats into a local buffer and copies the returned text into a std::string before the buffer
// goes out of scope.
std::string coord(uint32_t m) {
    char buf[MOVE_TEXT_SIZE];
    return move2coord(m, buf, sizeof buf);
}

}  // namespace

// Coordinate text is the from square and the to square, plus a lowercase letter for the promoted
// piece. Castling prints the king's two squares.
TEST(MoveNotation, CoordinateTexts) {
    const struct {
        uint32_t move;
        const char* text;
    } cases[] = {
        {named_move(MK_OO, "", WHT), "e1g1"},
        {named_move(MK_OO, "", BLK), "e8g8"},
        {named_move(MK_OOO, "", WHT), "e1c1"},
        {named_move(MK_OOO, "", BLK), "e8c8"},
        // Castling squares come from the Black bit alone, whatever the fields say.
        {named_move(MK_OOO, "a1h8", BLK), "e8c8"},
        {named_move(MK_PSxH, "g7h8", WHT) | MV_CAPT, "g7h8n"},
        {named_move(MK_PHxW, "b2a1", BLK), "b2a1q"},
        {named_move(MK_PWxG, "c7d8", WHT), "c7d8r"},
        {named_move(MK_PGxS, "f2g1", BLK), "f2g1b"},
        {named_move(MK_PH, "e7e8", WHT), "e7e8q"},
        {named_move(MK_PW, "a2a1", BLK), "a2a1r"},
        {named_move(MK_PG, "h7h8", WHT), "h7h8b"},
        {named_move(MK_PS, "b2b1", BLK), "b2b1n"},
        {named_move(MK_PUSH, "e2e4", WHT), "e2e4"},
        {named_move(MK_EP, "e5f6", WHT), "e5f6"},
        {named_move(MK_S, "g1f3", WHT) | MV_GOOD | score_bits(77), "g1f3"},
        {named_move(MK_KxP, "e8d7", BLK), "e8d7"},
        {MV_NULL_W, "0000"},
        {MV_NULL_B, "0000"},
        {0, "0000"},
        {named_move(PV_HT, "a8b8", WHT), "0000"},
        {named_move(PV_DRAW, "b8a8", WHT), "0000"},
    };
    // Both null words, the zero word, and the PV_HT and PV_DRAW words all print 0000. Capture,
    // ordering and score bits leave the text unchanged.
    for (const auto& c : cases) EXPECT_EQ(coord(c.move), c.text) << std::hex << c.move;
}

// Long notation uses the letters S, G, W, H and K, with a space for a pawn, a hyphen for a quiet
// move and a colon for a capture. A promotion letter comes in uppercase after the target, and the
// text is padded to 8 characters.
TEST(MoveNotation, LongTexts) {
    const struct {
        uint32_t move;
        const char* text;
    } cases[] = {
        {named_move(MK_S, "g1f3", WHT), "Sg1-f3  "},
        {named_move(MK_PxP, "e4d5", WHT) | MV_CAPT, " e4:d5  "},
        {0, "  BRAK  "},
        {named_move(MK_OO, "", WHT), "0 - 0   "},
        {named_move(MK_OOO, "", BLK), "0-0-0   "},
        {named_move(MK_PH, "e7e8", WHT), " e7-e8H "},
        {named_move(MK_PS, "b2b1", BLK), " b2-b1S "},
        {named_move(MK_PSxH, "g7h8", WHT), " g7:h8S "},
        {named_move(MK_PWxW, "b7a8", WHT), " b7:a8W "},
        {named_move(MK_PGxG, "d2c1", BLK), " d2:c1G "},
        {named_move(MK_PHxS, "f7g8", WHT), " f7:g8H "},
        {named_move(MK_EP, "d4e3", BLK), " d4:e3  "},
        {named_move(MK_SxP, "c3d5", WHT), "Sc3:d5  "},
        {named_move(MK_GxH, "b5e8", WHT), "Gb5:e8  "},
        {named_move(MK_WxW, "a1a8", WHT), "Wa1:a8  "},
        {named_move(MK_HxG, "d8h4", BLK), "Hd8:h4  "},
        {named_move(MK_KxS, "e1f2", WHT), "Ke1:f2  "},
        {named_move(MK_PUSH, "e2e4", WHT), " e2-e4  "},
        {named_move(MK_G, "f1c4", WHT), "Gf1-c4  "},
        {named_move(MK_W, "h8f8", BLK), "Wh8-f8  "},
        {named_move(MK_H, "d1h5", WHT), "Hd1-h5  "},
        {named_move(MK_K, "e8d7", BLK), "Ke8-d7  "},
        {MV_NULL_B, "NULL MOVE"},
        {named_move(PV_HT, "", WHT), "HT"},
        {named_move(PV_NM, "", WHT), "NM"},
        {make_move_word(PV_DRAW, 0, 0, WHT), "RP"},
        {make_move_word(PV_DRAW, 1, 0, WHT), "BT0"},
        {make_move_word(PV_DRAW, 2, 0, WHT), "BT1"},
        {make_move_word(PV_DRAW, 3, 0, WHT), "BT2"},
        {make_move_word(PV_DRAW, 4, 0, WHT), "??"},
        {make_move_word(PV_DRAW, 63, 0, WHT), "??"},
    };
    for (const auto& c : cases) {
        char buf[MOVE_TEXT_SIZE];
        // Filling the buffer with 'x' first shows that move2str writes its own terminator.
        memset(buf, 'x', sizeof buf);
        const int r = move2str(c.move, buf, sizeof buf);
        EXPECT_STREQ(buf, c.text) << std::hex << c.move;
        // The return value counts the terminator, so an 8-character text returns 9.
        EXPECT_EQ(r, static_cast<int>(strlen(c.text)) + 1) << c.text;
    }
}

// Every move a game or a search can make reads as 8 characters (the null
// move excepted), so the columns of the reports line up.
TEST(MoveNotation, EveryMoveKindIsEightCharacters) {
    for (uint32_t kind = 0; kind < MK_NULL; ++kind) {
        for (int side = WHT; side <= BLK; ++side) {
            char buf[MOVE_TEXT_SIZE];
            // The squares vary with the kind; kind 7, for example, uses from 19 and to 53.
            const uint32_t m = make_move_word(kind, 12 + kind % 8, 60 - kind % 16, side);
            EXPECT_EQ(move2str(m, buf, sizeof buf), 9) << "kind " << kind;
            EXPECT_EQ(strlen(buf), 8u) << "kind " << kind;
            const size_t coord_len = strlen(move2coord(m, buf, sizeof buf));
            // Only kinds with KF_PROMO get the fifth character, the promotion letter, in
            // coordinate form.
            const bool promotes = kind_flags[kind] & KF_PROMO;
            EXPECT_EQ(coord_len, promotes ? 5u : 4u) << "kind " << kind;
        }
    }
}

TEST(MoveNotation, NumberedEntryRaisesTheCounterFirst) {
    // The counter is raised before it is printed, so 2 prints as 3 and stays 3 afterwards.
    unsigned counter = 2;
    char buf[MOVE_TEXT_SIZE];
    move2str_num(named_move(MK_PUSH, "e2e4", WHT), buf, sizeof buf, &counter);
    // The prefix is the counter printed at least two wide, then the kind in parentheses and a
    // space, then the long text; MK_SxS is kind 23 + 0 + 3 = 26.
    EXPECT_STREQ(buf, " 3(54)  e2-e4  ");
    EXPECT_EQ(counter, 3u);
    counter = 99;
    move2str_num(named_move(MK_SxS, "d4c6", BLK), buf, sizeof buf, &counter);
    EXPECT_STREQ(buf, "100(26) Sd4:c6  ");
    EXPECT_EQ(counter, 100u);
}

// A short buffer gets as much of the text as fits and its end, nothing
// beyond.
TEST(MoveNotation, ShortBuffersAreNeverOverrun) {
    char buf[12];
    // The '#' fill marks bytes past the given size that must stay untouched.
    memset(buf, '#', sizeof buf);
    // A size of 3 leaves room for two characters and the terminator.
    EXPECT_STREQ(move2coord(named_move(MK_PS, "b7b8", WHT), buf, 3), "b7");
    EXPECT_EQ(buf[3], '#');
    memset(buf, '#', sizeof buf);
    // A cut text returns the bytes written, terminator included: here 4 instead of 9.
    EXPECT_EQ(move2str(named_move(MK_S, "g1f3", WHT), buf, 4), 4);
    EXPECT_STREQ(buf, "Sg1");
    EXPECT_EQ(buf[4], '#');
    memset(buf, '#', sizeof buf);
    unsigned counter = 7;
    // A size of 10 keeps nine characters of the numbered text, and the counter is still raised.
    move2str_num(named_move(MK_PUSH, "e2e4", WHT), buf, 10, &counter);
    EXPECT_STREQ(buf, " 8(54)  e");
    EXPECT_EQ(buf[10], '#');
    EXPECT_EQ(counter, 8u);
    // A zero size writes nothing and returns 0.
    EXPECT_EQ(move2str(0, buf, 0), 0);
}

}  // namespace test_move_notation
