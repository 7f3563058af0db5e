// Make and unmake: every move kind for both colours with explicit
// expectations, incremental state against from-scratch values, and exact
// restoration by unmake (the repetition table included).

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "board/make_unmake.h"
#include "board/move.h"
#include "board/position.h"
#include "board/tables.h"
#include "tests/support.h"

namespace test_make_unmake {

namespace {

// Records too large for the stack.
position saved_pos;

// FEN letter of the piece on a square of pos, '-' when empty.
char piece_at(int s) {
    static const char letters[] = "PNBRQK";
    for (int side = WHT; side <= BLK; ++side)
        for (int cls = PAWN; cls <= KING; ++cls)
            if (class_boards(pos, cls)[side] & (1ull << s))
                return side == WHT ? letters[cls] : static_cast<char>(std::tolower(letters[cls]));
    return '-';
}

// ---- Mirror images: Black's rows come from White's --------------------------------

std::string mirror_squares(const char* squares) {
    std::string m(squares);
    for (size_t i = 1; i < m.size(); i += 2) m[i] = static_cast<char>('9' - (m[i] - '0'));
    return m;
}

uint32_t mirror_flags(uint32_t f) {
    const uint32_t pairs[][2] = {{F_Ke1, F_Ke8}, {F_Wa1, F_Wa8}, {F_Wh1, F_Wh8}, {W_00, B_00}, {W_000, B_000}};
    uint32_t out = f;
    for (const auto& p : pairs) {
        out &= ~(p[0] | p[1]);
        if (f & p[0]) out |= p[1];
        if (f & p[1]) out |= p[0];
    }
    return out;
}

// "e4- d5P" -> the same tokens on mirrored squares with the colours swapped.
std::string mirror_changes(const char* changes) {
    std::string m(changes);
    for (size_t i = 0; i + 2 < m.size() + 1; i += 4) {
        m[i + 1] = static_cast<char>('9' - (m[i + 1] - '0'));
        const char c = m[i + 2];
        m[i + 2] = std::isupper(static_cast<unsigned char>(c)) ? static_cast<char>(std::tolower(c))
                                                                 : static_cast<char>(std::toupper(c));
    }
    return m;
}

// ---- The fixture table ---------------------------------------------------------------

// Flags standing before every row unless it says otherwise: all three last-move
// bits (so that each mask shows) and a phase bit (which no make touches).
constexpr uint32_t PRE = F_Pawn2 | F_capt | F_null | F_middlegame;   // 0xB800
constexpr uint16_t FIFTY_BEFORE = 10;

struct make_case {
    const char* name;
    const char* fen;        // White to move; the Black row is its mirror image
    int kind;
    const char* squares;    // "e2e4"; "" for castling and the null move
    uint32_t pre_flags;
    uint32_t post_flags;
    const char* changes;    // squares that change, each with its piece after ('-' empty)
    int32_t material;       // after the move
    const char* kings;      // "e1e8": ksq[WHT], ksq[BLK] after the move
    int fifty;              // after the move
};

const make_case cases[] = {
    // Pawn captures.
    {"PxH", "4k3/8/8/3q4/4P3/8/8/4K3 w - - 0 1", MK_PxH, "e4d5", PRE, 0x9000, "e4- d5P", 200, "e1e8", 0},
    {"PxW", "4k3/8/8/3r4/4P3/8/8/4K3 w - - 0 1", MK_PxW, "e4d5", PRE, 0x9000, "e4- d5P", 200, "e1e8", 0},
    {"PxG", "4k3/8/8/5b2/4P3/8/8/4K3 w - - 0 1", MK_PxG, "e4f5", PRE, 0x9000, "e4- f5P", 200, "e1e8", 0},
    {"PxS", "4k3/8/8/3n4/4P3/8/8/4K3 w - - 0 1", MK_PxS, "e4d5", PRE, 0x9000, "e4- d5P", 200, "e1e8", 0},
    {"PxP", "4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1", MK_PxP, "e4d5", PRE, 0x9000, "e4- d5P", 200, "e1e8", 0},
    {"PxP_ep", "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", MK_PxP_ep, "e5d6", PRE, 0x9000, "e5- d5- d6P", 200,
     "e1e8", 0},
    {"PxP_ep edge", "4k3/8/8/Pp6/8/8/8/4K3 w - b6 0 1", MK_PxP_ep, "a5b6", 0, 0x1000, "a5- b5- b6P", 200,
     "e1e8", 0},
    // Capture-promotions: every victim and promotion; rooks taken on a corner and off it.
    {"PHxH", "3qk3/4P3/8/8/8/8/8/4K3 w - - 0 1", MK_PHxH, "e7d8", PRE, 0x9000, "e7- d8Q", 1800, "e1e8", 0},
    {"PWxH", "3qk3/4P3/8/8/8/8/8/4K3 w - - 0 1", MK_PWxH, "e7d8", PRE, 0x9000, "e7- d8R", 900, "e1e8", 0},
    {"PGxH", "3qk3/4P3/8/8/8/8/8/4K3 w - - 0 1", MK_PGxH, "e7d8", PRE, 0x9000, "e7- d8B", 600, "e1e8", 0},
    {"PSxH", "3qk3/4P3/8/8/8/8/8/4K3 w - - 0 1", MK_PSxH, "e7d8", PRE, 0x9000, "e7- d8N", 600, "e1e8", 0},
    {"PHxW corner", "r3k3/1P6/8/8/8/8/8/4K3 w - - 0 1", MK_PHxW, "b7a8", PRE, 0x9010, "b7- a8Q", 1800, "e1e8", 0},
    {"PWxW corner", "4k2r/6P1/8/8/8/8/8/4K3 w - - 0 1", MK_PWxW, "g7h8", PRE, 0x9040, "g7- h8R", 900, "e1e8", 0},
    {"PGxW corner", "r3k3/1P6/8/8/8/8/8/4K3 w - - 0 1", MK_PGxW, "b7a8", PRE, 0x9010, "b7- a8B", 600, "e1e8", 0},
    {"PSxW off corner", "3rk3/2P5/8/8/8/8/8/4K3 w - - 0 1", MK_PSxW, "c7d8", PRE, 0x9000, "c7- d8N", 600, "e1e8",
     0},
    {"PWxW off corner", "3rk3/2P5/8/8/8/8/8/4K3 w - - 0 1", MK_PWxW, "c7d8", PRE, 0x9000, "c7- d8R", 900, "e1e8",
     0},
    {"PHxG", "2b1k3/3P4/8/8/8/8/8/4K3 w - - 0 1", MK_PHxG, "d7c8", PRE, 0x9000, "d7- c8Q", 1800, "e1e8", 0},
    {"PWxG", "2b1k3/3P4/8/8/8/8/8/4K3 w - - 0 1", MK_PWxG, "d7c8", PRE, 0x9000, "d7- c8R", 900, "e1e8", 0},
    {"PGxG", "2b1k3/3P4/8/8/8/8/8/4K3 w - - 0 1", MK_PGxG, "d7c8", PRE, 0x9000, "d7- c8B", 600, "e1e8", 0},
    {"PSxG", "2b1k3/3P4/8/8/8/8/8/4K3 w - - 0 1", MK_PSxG, "d7c8", PRE, 0x9000, "d7- c8N", 600, "e1e8", 0},
    {"PHxS", "1n2k3/2P5/8/8/8/8/8/4K3 w - - 0 1", MK_PHxS, "c7b8", PRE, 0x9000, "c7- b8Q", 1800, "e1e8", 0},
    {"PWxS", "1n2k3/2P5/8/8/8/8/8/4K3 w - - 0 1", MK_PWxS, "c7b8", PRE, 0x9000, "c7- b8R", 900, "e1e8", 0},
    {"PGxS", "1n2k3/2P5/8/8/8/8/8/4K3 w - - 0 1", MK_PGxS, "c7b8", PRE, 0x9000, "c7- b8B", 600, "e1e8", 0},
    {"PSxS", "1n2k3/2P5/8/8/8/8/8/4K3 w - - 0 1", MK_PSxS, "c7b8", PRE, 0x9000, "c7- b8N", 600, "e1e8", 0},
    // Knight captures; a rook taken on the other side's corner, off it, and on the mover's own corner.
    {"SxH", "4k3/8/8/3q4/8/2N5/8/4K3 w - - 0 1", MK_SxH, "c3d5", PRE, 0x9000, "c3- d5N", 600, "e1e8", 0},
    {"SxW corner", "r3k3/8/1N6/8/8/8/8/4K3 w - - 0 1", MK_SxW, "b6a8", PRE, 0x9010, "b6- a8N", 600, "e1e8", 0},
    {"SxW off corner", "4k3/8/8/3r4/8/2N5/8/4K3 w - - 0 1", MK_SxW, "c3d5", PRE, 0x9000, "c3- d5N", 600, "e1e8",
     0},
    {"SxW own corner", "4k3/8/8/8/8/6N1/8/4K2r w - - 0 1", MK_SxW, "g3h1", PRE, 0x9000, "g3- h1N", 600, "e1e8",
     0},
    {"SxG", "4k3/8/8/3b4/8/2N5/8/4K3 w - - 0 1", MK_SxG, "c3d5", PRE, 0x9000, "c3- d5N", 600, "e1e8", 0},
    {"SxS", "4k3/8/8/3n4/8/2N5/8/4K3 w - - 0 1", MK_SxS, "c3d5", PRE, 0x9000, "c3- d5N", 600, "e1e8", 0},
    {"SxP", "4k3/8/8/3p4/8/2N5/8/4K3 w - - 0 1", MK_SxP, "c3d5", PRE, 0x9000, "c3- d5N", 600, "e1e8", 0},
    // Bishop captures.
    {"GxH", "4k3/8/8/3q4/2B5/8/8/4K3 w - - 0 1", MK_GxH, "c4d5", PRE, 0x9000, "c4- d5B", 600, "e1e8", 0},
    {"GxW corner", "4k2r/8/8/8/8/8/1B6/4K3 w - - 0 1", MK_GxW, "b2h8", PRE, 0x9040, "b2- h8B", 600, "e1e8", 0},
    {"GxG", "4k3/8/8/3b4/2B5/8/8/4K3 w - - 0 1", MK_GxG, "c4d5", PRE, 0x9000, "c4- d5B", 600, "e1e8", 0},
    {"GxS", "4k3/8/8/3n4/2B5/8/8/4K3 w - - 0 1", MK_GxS, "c4d5", PRE, 0x9000, "c4- d5B", 600, "e1e8", 0},
    {"GxP", "4k3/8/8/3p4/2B5/8/8/4K3 w - - 0 1", MK_GxP, "c4d5", PRE, 0x9000, "c4- d5B", 600, "e1e8", 0},
    // Rook captures keep F_null; a rook leaving its own corner, the other side's corner, or elsewhere.
    {"WxH", "4k3/8/8/3q4/8/8/8/3RK3 w - - 0 1", MK_WxH, "d1d5", PRE, 0xB000, "d1- d5R", 900, "e1e8", 0},
    {"WxW both corners", "r3k3/8/8/8/8/8/8/R3K3 w - - 0 1", MK_WxW, "a1a8", PRE, 0xB018, "a1- a8R", 900, "e1e8",
     0},
    {"WxW from h1", "4k3/8/8/8/8/8/7r/4K2R w - - 0 1", MK_WxW, "h1h2", PRE, 0xB020, "h1- h2R", 900, "e1e8", 0},
    {"WxW from a8", "R3k3/8/8/8/8/8/8/r3K3 w - - 0 1", MK_WxW, "a8a1", PRE, 0xB000, "a8- a1R", 900, "e1e8", 0},
    {"WxG", "4k3/8/8/3b4/8/8/8/3RK3 w - - 0 1", MK_WxG, "d1d5", PRE, 0xB000, "d1- d5R", 900, "e1e8", 0},
    {"WxS", "4k3/8/8/3n4/8/8/8/3RK3 w - - 0 1", MK_WxS, "d1d5", PRE, 0xB000, "d1- d5R", 900, "e1e8", 0},
    {"WxP", "4k3/8/8/3p4/8/8/8/3RK3 w - - 0 1", MK_WxP, "d1d5", PRE, 0xB000, "d1- d5R", 900, "e1e8", 0},
    // Queen captures.
    {"HxH", "4k3/8/8/3q4/8/8/8/3QK3 w - - 0 1", MK_HxH, "d1d5", PRE, 0x9000, "d1- d5Q", 1800, "e1e8", 0},
    {"HxW corner", "r3k3/8/8/3Q4/8/8/8/4K3 w - - 0 1", MK_HxW, "d5a8", PRE, 0x9010, "d5- a8Q", 1800, "e1e8", 0},
    {"HxG", "4k3/8/8/3b4/8/8/8/3QK3 w - - 0 1", MK_HxG, "d1d5", PRE, 0x9000, "d1- d5Q", 1800, "e1e8", 0},
    {"HxS", "4k3/8/8/3n4/8/8/8/3QK3 w - - 0 1", MK_HxS, "d1d5", PRE, 0x9000, "d1- d5Q", 1800, "e1e8", 0},
    {"HxP", "4k3/8/8/3p4/8/8/8/3QK3 w - - 0 1", MK_HxP, "d1d5", PRE, 0x9000, "d1- d5Q", 1800, "e1e8", 0},
    // King captures keep F_null; from home and from elsewhere.
    {"KxH from home", "4k3/8/8/8/8/8/3q4/4K3 w - - 0 1", MK_KxH, "e1d2", PRE, 0xB002, "e1- d2K", 0, "d2e8", 0},
    {"KxW corner", "r3k3/1K6/8/8/8/8/8/8 w - - 0 1", MK_KxW, "b7a8", PRE, 0xB010, "b7- a8K", 0, "a8e8", 0},
    {"KxG", "4k3/8/8/8/8/4b3/3K4/8 w - - 0 1", MK_KxG, "d2e3", PRE, 0xB000, "d2- e3K", 0, "e3e8", 0},
    {"KxS from home", "4k3/8/8/8/8/8/4n3/4K3 w - - 0 1", MK_KxS, "e1e2", PRE, 0xB002, "e1- e2K", 0, "e2e8", 0},
    {"KxP", "4k3/8/8/8/8/4p3/3K4/8 w - - 0 1", MK_KxP, "d2e3", PRE, 0xB000, "d2- e3K", 0, "e3e8", 0},
    // Castling: fixed squares, castling bits, fifty goes up.
    {"OO", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", MK_OO, "", PRE, 0x80A2, "e1- f1R g1K h1-", 0, "g1e8", 11},
    {"OOO", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", MK_OOO, "", PRE, 0x820A, "a1- c1K d1R e1-", 0, "c1e8", 11},
    // Promotions.
    {"PH", "4k3/P7/8/8/8/8/8/4K3 w - - 0 1", MK_PH, "a7a8", PRE, 0x8000, "a7- a8Q", 1800, "e1e8", 0},
    {"PW", "4k3/P7/8/8/8/8/8/4K3 w - - 0 1", MK_PW, "a7a8", PRE, 0x8000, "a7- a8R", 900, "e1e8", 0},
    {"PG", "4k3/7P/8/8/8/8/8/4K3 w - - 0 1", MK_PG, "h7h8", PRE, 0x8000, "h7- h8B", 600, "e1e8", 0},
    {"PS", "4k3/7P/8/8/8/8/8/4K3 w - - 0 1", MK_PS, "h7h8", PRE, 0x8000, "h7- h8N", 600, "e1e8", 0},
    // Pawn pushes: a double step sets F_Pawn2, a single one clears it.
    {"P single", "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", MK_P, "e2e3", PRE, 0x8000, "e2- e3P", 200, "e1e8", 0},
    {"P double", "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", MK_P, "e2e4", PRE, 0x8800, "e2- e4P", 200, "e1e8", 0},
    {"P double from clear", "4k3/8/8/8/8/8/P7/4K3 w - - 0 1", MK_P, "a2a4", 0, 0x0800, "a2- a4P", 200, "e1e8", 0},
    // Quiet piece moves.
    {"S", "4k3/8/8/8/8/8/8/4K1N1 w - - 0 1", MK_S, "g1f3", PRE, 0x8000, "g1- f3N", 600, "e1e8", 11},
    {"G", "4k3/8/8/8/8/8/8/2B1K3 w - - 0 1", MK_G, "c1g5", PRE, 0x8000, "c1- g5B", 600, "e1e8", 11},
    {"W from a1", "4k3/8/8/8/8/8/8/R3K3 w - - 0 1", MK_W, "a1a2", PRE, 0xA008, "a1- a2R", 900, "e1e8", 11},
    {"W from h1", "4k3/8/8/8/8/8/8/4K2R w - - 0 1", MK_W, "h1g1", PRE, 0xA020, "h1- g1R", 900, "e1e8", 11},
    {"W from a8", "R3k3/8/8/8/8/8/8/4K3 w - - 0 1", MK_W, "a8a7", PRE, 0xA000, "a8- a7R", 900, "e1e8", 11},
    {"W from d1", "4k3/8/8/8/8/8/8/3RK3 w - - 0 1", MK_W, "d1d4", PRE, 0xA000, "d1- d4R", 900, "e1e8", 11},
    {"H", "4k3/8/8/8/8/8/8/3QK3 w - - 0 1", MK_H, "d1h5", PRE, 0x8000, "d1- h5Q", 1800, "e1e8", 11},
    {"K from home", "4k3/8/8/8/8/8/8/4K3 w - - 0 1", MK_K, "e1f2", PRE, 0xA002, "e1- f2K", 0, "f2e8", 11},
    {"K from elsewhere", "4k3/8/8/8/8/8/3K4/8 w - - 0 1", MK_K, "d2d3", PRE, 0xA000, "d2- d3K", 0, "d3e8", 11},
    {"K from e8", "4K3/8/8/8/8/8/8/k7 w - - 0 1", MK_K, "e8d8", PRE, 0xA000, "e8- d8K", 0, "d8a1", 11},
    // The null move: no board changes; the word's colour bit is ignored.
    {"null", "4k3/8/8/8/8/8/8/4K3 w - - 0 1", MK_NULL, "", PRE, 0xA000, "", 0, "e1e8", 11},
};

// The Black row of a White one: mirrored board, squares, flags, kings and material.
struct black_case {
    std::string fen, squares, changes, kings;
    uint32_t pre_flags, post_flags;
    int32_t material;
};

black_case mirror_case(const make_case& c) {
    black_case b;
    b.fen = colour_flipped(c.fen);
    b.squares = mirror_squares(c.squares);
    b.changes = mirror_changes(c.changes);
    const std::string k(c.kings);
    b.kings = mirror_squares((k.substr(2, 2) + k.substr(0, 2)).c_str());
    b.pre_flags = mirror_flags(c.pre_flags);
    b.post_flags = mirror_flags(c.post_flags);
    b.material = -c.material;
    return b;
}

class MakeUnmake : public ::testing::Test {
protected:
    void SetUp() override { init_test_tables(); }
};

// Makes one move with the row's expectations, checks the result, unmakes it
// and checks that pos is back bit for bit (undo entry and crntmv of the ply
// excepted: the make writes them and nothing restores them).
void run_case(const char* name, const char* fen, int kind, const char* squares, int side, uint32_t pre_flags,
              uint32_t post_flags, const char* changes, int32_t material, const char* kings, int fifty) {
    SCOPED_TRACE(std::string(name) + (side == BLK ? " (Black)" : " (White)") + ": " + fen);
    SET_FEN(fen);
    ASSERT_EQ(pos.stm, side);
    pos.flags = pre_flags;
    pos.undo_stack[1].flags = pre_flags;
    pos.fifty = FIFTY_BEFORE;
    ASSERT_EQ(check_position(), "");
    std::memcpy(static_cast<void*>(&saved_pos), &pos, sizeof pos);

    char before[64];
    for (int s = 0; s < 64; ++s) before[s] = piece_at(s);

    // The null move is made as the plain word, whoever is to move; every other
    // word carries ordering bits that crntmv must keep.
    const uint32_t mv =
        kind == MK_NULL ? MK_NULL : named_move(kind, squares, side) | MV_CAPT | MV_GOOD | (0x5Au << 24);
    const int ply = pos.ply;
    make_tab[kind](mv);

    // Explicit expectations.
    EXPECT_EQ(pos.ply, ply + 1);
    EXPECT_EQ(pos.stm, side ^ 1);
    EXPECT_EQ(pos.crntmv[ply], mv);
    EXPECT_EQ(pos.flags, post_flags) << std::hex << "flags 0x" << pos.flags << ", expected 0x" << post_flags;
    EXPECT_EQ(pos.fifty, fifty);
    EXPECT_EQ(pos.material, material);
    EXPECT_EQ(pos.ksq[WHT], sq(kings));
    EXPECT_EQ(pos.ksq[BLK], sq(kings + 2));
    char after[64];
    for (int s = 0; s < 64; ++s) after[s] = before[s];
    for (const char* p = changes; *p; p += (p[3] ? 4 : 3)) after[sq(p)] = p[2];
    for (int s = 0; s < 64; ++s) EXPECT_EQ(piece_at(s), after[s]) << "square " << sqname[s];

    // The undo entry of the ply.
    const undo& e = pos.undo_stack[ply];
    EXPECT_EQ(e.flags, pre_flags);
    EXPECT_EQ(e.fifty, FIFTY_BEFORE);
    EXPECT_EQ(e.hk1, saved_pos.hk1);
    EXPECT_EQ(e.hk2, saved_pos.hk2);
    if (kind_class[kind] == KING) {
        EXPECT_EQ(e.king_from, saved_pos.ksq[side]);
    }

    // Everything incremental equals its from-scratch value.
    EXPECT_EQ(check_position(), "");
    if (kind == MK_NULL) {
        EXPECT_EQ(pos.hk1, saved_pos.hk1);
        EXPECT_EQ(pos.brd, saved_pos.brd);
    }

    // The new position is counted once, under the new side to move.
    const rep_slot& slot = pos.rep_table[side ^ 1][pos.hk2 & REP_MASK][0];
    EXPECT_EQ(slot.key, pos.hk2);
    EXPECT_EQ(slot.count, 1u);

    unmake_tab[kind]();
    EXPECT_EQ(compare_board_state(saved_pos, pos), "");
    std::memcpy(&saved_pos.undo_stack[ply], &pos.undo_stack[ply], sizeof(undo));
    saved_pos.crntmv[ply] = pos.crntmv[ply];
    EXPECT_EQ(std::memcmp(&saved_pos, &pos, sizeof pos), 0) << "unmake left a difference in pos";
}

TEST_F(MakeUnmake, EveryKindForBothColours) {
    bool kind_seen[NUM_KINDS] = {};
    for (const make_case& c : cases) {
        kind_seen[c.kind] = true;
        run_case(c.name, c.fen, c.kind, c.squares, WHT, c.pre_flags, c.post_flags, c.changes, c.material, c.kings,
                 c.fifty);
        const black_case b = mirror_case(c);
        run_case(c.name, b.fen.c_str(), c.kind, b.squares.c_str(), BLK, b.pre_flags, b.post_flags, b.changes.c_str(),
                 b.material, b.kings.c_str(), c.fifty);
    }
    for (int k = 1; k <= 60; ++k) EXPECT_TRUE(kind_seen[k]) << "kind " << k << " has no row";
}

// Black's castling and en passant written out literally, so the mirror helpers
// cannot hide a fault that they share with the code.
TEST_F(MakeUnmake, BlackCastlingAndEnPassantLiterally) {
    run_case("black OO", "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", MK_OO, "", BLK, 0, 0x144,
             "e8- f8r g8k h8-", 0, "e1g8", 11);
    run_case("black OOO", "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", MK_OOO, "", BLK, 0x3800, 0x414,
             "a8- c8k d8r e8-", 0, "e1c8", 11);
    run_case("black ep", "4k3/8/8/8/4Pp2/8/8/4K3 b - e3 0 1", MK_PxP_ep, "f4e3", BLK, 0x2800, 0x1000,
             "f4- e4- e3p", -200, "e1e8", 0);
    run_case("black promotion", "4k3/8/8/8/8/8/p7/4K3 b - - 0 1", MK_PH, "a2a1", BLK, 0, 0, "a2- a1q", -1800,
             "e1e8", 0);
    run_case("black rook from a1", "4k3/8/8/8/8/8/8/r3K3 b - - 0 1", MK_W, "a1a2", BLK, 0, 0, "a1- a2r", -900,
             "e1e8", 11);
    run_case("black takes rook on h1", "4k3/8/8/8/8/6n1/8/4K2R b - - 0 1", MK_SxW, "g3h1", BLK, 0, 0x1020,
             "g3- h1n", -600, "e1e8", 0);
}

// Promotions move three counters of the mover and material by the promotion
// value less a pawn.
TEST_F(MakeUnmake, PromotionCounters) {
    struct {
        const char* fen;
        int kind;
        const char* squares;
        int side;
        int32_t dmat, dpc_w, dpc_b, dpawn_w, dpawn_b, dmin_w, dmin_b, dheavy_w, dheavy_b;
    } rows[] = {
        {"4k3/P7/8/8/8/8/8/4K3 w - - 0 1", MK_PH, "a7a8", WHT, 1600, 1800, 0, -200, 0, 0, 0, 1, 0},
        {"4k3/P7/8/8/8/8/8/4K3 w - - 0 1", MK_PS, "a7a8", WHT, 400, 600, 0, -200, 0, 1, 0, 0, 0},
        {"4k3/8/8/8/8/8/p7/4K3 b - - 0 1", MK_PH, "a2a1", BLK, -1600, 0, 1800, 0, -200, 0, 0, 0, 1},
        {"4k3/8/8/8/8/8/p7/4K3 b - - 0 1", MK_PG, "a2a1", BLK, -400, 0, 600, 0, -200, 0, 1, 0, 0},
        // Capture-promotion: the victim's counters move too.
        {"1r2k3/P7/8/8/8/8/8/4K3 w - - 0 1", MK_PWxW, "a7b8", WHT, 1600, 900, -900, -200, 0, 0, 0, 1, -1},
        {"4k3/8/8/8/8/8/1p6/2B1K3 b - - 0 1", MK_PSxG, "b2c1", BLK, -1000, -600, 600, 0, -200, -1, 1, 0, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.fen);
        SET_FEN(r.fen);
        std::memcpy(static_cast<void*>(&saved_pos), &pos, sizeof pos);
        const position& before = saved_pos;
        make_tab[r.kind](named_move(r.kind, r.squares, r.side));
        EXPECT_EQ(pos.material - before.material, r.dmat);
        EXPECT_EQ(pos.pcmat_w - before.pcmat_w, r.dpc_w);
        EXPECT_EQ(pos.pcmat_b - before.pcmat_b, r.dpc_b);
        EXPECT_EQ(pos.pawnmat_w - before.pawnmat_w, r.dpawn_w);
        EXPECT_EQ(pos.pawnmat_b - before.pawnmat_b, r.dpawn_b);
        EXPECT_EQ(pos.minors_w - before.minors_w, r.dmin_w);
        EXPECT_EQ(pos.minors_b - before.minors_b, r.dmin_b);
        EXPECT_EQ(pos.heavies_w - before.heavies_w, r.dheavy_w);
        EXPECT_EQ(pos.heavies_b - before.heavies_b, r.dheavy_b);
        EXPECT_EQ(check_position(), "");
    }
}

// F_null survives a rook or king move after the null move, not a knight move.
TEST_F(MakeUnmake, NullMoveThenRookOrKnight) {
    struct {
        int kind;
        const char* squares;
        bool keeps_null;
    } rows[] = {
        {MK_W, "a8a5", true},   {MK_K, "e8d8", true},   {MK_WxP, "a8a4", true},
        {MK_S, "b6c4", false},  {MK_P, "h7h6", false},  {MK_SxP, "b6a4", false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.squares);
        SET_FEN("r3k3/7p/1n6/8/P7/8/8/4K3 w - - 0 1");
        pos.flags = 0;
        std::memcpy(static_cast<void*>(&saved_pos), &pos, sizeof pos);
        make_tab[MK_NULL](MV_NULL_W);
        EXPECT_EQ(pos.flags, F_null);
        EXPECT_EQ(pos.stm, BLK);
        make_tab[r.kind](named_move(r.kind, r.squares, BLK));
        EXPECT_EQ((pos.flags & F_null) != 0, r.keeps_null);
        EXPECT_EQ(check_position(), "");
        EXPECT_EQ(pos.ply, 3);
        unmake_tab[r.kind]();
        EXPECT_EQ(pos.flags, F_null);
        unmake_tab[MK_NULL]();
        EXPECT_EQ(compare_board_state(saved_pos, pos), "");
    }
}

// Lines of moves on a few positions: every node consistent with its
// from-scratch values, and the whole record restored after taking them back.
struct line_move {
    int kind;
    const char* squares;
};

void run_line(const char* fen, const std::vector<line_move>& line) {
    SCOPED_TRACE(fen);
    SET_FEN(fen);
    std::memcpy(static_cast<void*>(&saved_pos), &pos, sizeof pos);
    std::vector<std::unique_ptr<position>> snapshots;
    int side = pos.stm;
    for (size_t i = 0; i < line.size(); ++i) {
        SCOPED_TRACE("move " + std::to_string(i + 1) + " " + line[i].squares);
        snapshots.emplace_back(new position);
        std::memcpy(static_cast<void*>(snapshots.back().get()), &pos, sizeof pos);
        make_tab[line[i].kind](named_move(line[i].kind, line[i].squares, side));
        side ^= 1;
        ASSERT_EQ(check_position(), "");
    }
    for (size_t i = line.size(); i-- > 0;) {
        SCOPED_TRACE("unmake " + std::to_string(i + 1));
        unmake_tab[line[i].kind]();
        EXPECT_EQ(compare_board_state(*snapshots[i], pos), "");
    }
    // Bit for bit, but for the undo entries and crntmv the makes wrote.
    std::memcpy(static_cast<void*>(saved_pos.undo_stack), pos.undo_stack, sizeof pos.undo_stack);
    std::memcpy(saved_pos.crntmv, pos.crntmv, sizeof pos.crntmv);
    EXPECT_EQ(std::memcmp(&saved_pos, &pos, sizeof pos), 0);
}

TEST_F(MakeUnmake, LinesRestoreTheRecord) {
    // An opening with both castlings, a double step answered en passant and
    // a null move in the middle.
    run_line("r3k2r/ppp2ppp/2nqbn2/2bpp3/2B1P3/2NP1N2/PPPBQPPP/R3K2R w KQkq - 0 1",
             {{MK_OO, ""},         {MK_OOO, ""},      {MK_GxP, "c4d5"},  {MK_SxG, "f6d5"},
              {MK_SxS, "c3d5"},    {MK_GxS, "e6d5"},  {MK_PxG, "e4d5"},  {MK_HxP, "d6d5"},
              {MK_P, "a2a4"},      {MK_P, "h7h6"},    {MK_P, "a4a5"},    {MK_P, "b7b5"},
              {MK_PxP_ep, "a5b6"}, {MK_PxP, "a7b6"},  {MK_NULL, ""},     {MK_W, "d8d6"},
              {MK_K, "g1h1"},      {MK_K, "c8b8"},    {MK_HxP, "e2e5"},  {MK_HxH, "d5e5"},
              {MK_SxH, "f3e5"},    {MK_WxP, "d6d3"},  {MK_PxW, "c2d3"},  {MK_GxP, "c5f2"},
              {MK_WxG, "f1f2"}});
    // Promotions and capture-promotions for both sides, then rooks and kings
    // on and off the corners and home squares.
    run_line("r3k2r/1P4P1/8/8/8/8/1p4p1/R3K2R w KQkq - 0 1",
             {{MK_PHxW, "b7a8"}, {MK_PSxW, "g2h1"}, {MK_PW, "g7g8"},   {MK_PG, "b2b1"},
              {MK_WxG, "a1b1"},  {MK_WxW, "h8g8"},  {MK_K, "e1f2"},    {MK_S, "h1g3"},
              {MK_KxS, "f2g3"},  {MK_K, "e8d7"},    {MK_HxW, "a8g8"},  {MK_K, "d7c6"},
              {MK_W, "b1b6"},    {MK_KxW, "c6b6"}});
    // Knights shuffling back to the start: the repetition counts rise and fall.
    run_line("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
             {{MK_S, "g1f3"}, {MK_S, "g8f6"}, {MK_S, "f3g1"}, {MK_S, "f6g8"},
              {MK_S, "g1f3"}, {MK_S, "g8f6"}, {MK_S, "f3g1"}, {MK_S, "f6g8"},
              {MK_P, "e2e4"}, {MK_NULL, ""},  {MK_P, "d2d4"}});
}

// The deepest make the per-ply arrays allow is the one at ply 47.
TEST_F(MakeUnmake, MakeAtPly47) {
    SET_FEN("4k3/8/8/8/8/8/8/4K1N1 w - - 0 1");
    pos.ply = MAX_PLY - 1;
    std::memcpy(static_cast<void*>(&saved_pos), &pos, sizeof pos);
    make_tab[MK_S](named_move(MK_S, "g1f3", WHT));
    EXPECT_EQ(pos.ply, MAX_PLY);
    EXPECT_EQ(pos.crntmv[MAX_PLY - 1], named_move(MK_S, "g1f3", WHT));
    pos.ply = MAX_PLY - 1;   // the checker's own bound; the board is what counts here
    EXPECT_EQ(check_position(), "");
    pos.ply = MAX_PLY;
    unmake_tab[MK_S]();
    EXPECT_EQ(compare_board_state(saved_pos, pos), "");
}

#ifndef NDEBUG
TEST_F(MakeUnmake, MakeBeyondThePerPlyArraysIsCaught) {
    SET_FEN("4k3/8/8/8/8/8/8/4K1N1 w - - 0 1");
    pos.ply = MAX_PLY;
    EXPECT_DEATH(make_tab[MK_S](named_move(MK_S, "g1f3", WHT)), "");
    EXPECT_DEATH(make_tab[MK_NULL](MV_NULL_W), "");
}
#endif

TEST_F(MakeUnmake, TablesHoldEveryKind) {
    for (int k = 1; k <= 60; ++k) {
        EXPECT_NE(make_tab[k], make_invalid) << k;
        EXPECT_NE(unmake_tab[k], unmake_invalid) << k;
    }
    for (int k : {0, 61, 62, 63}) {
        EXPECT_EQ(make_tab[k], make_invalid) << k;
        EXPECT_EQ(unmake_tab[k], unmake_invalid) << k;
    }
    EXPECT_EQ(make_tab[MK_PxH], make_PxH);
    EXPECT_EQ(make_tab[MK_PSxS], make_PSxS);
    EXPECT_EQ(make_tab[MK_KxP], make_KxP);
    EXPECT_EQ(unmake_tab[MK_NULL], unmake_null);
}

}  // namespace

}  // namespace test_make_unmake
