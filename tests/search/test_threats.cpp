// The threat picture of a node (find_threats), the grading of moves
// (classify_move, hits_threat_square, dest_attacked) and the path's
// moved-piece masks. Every position case runs as given and colour-flipped.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "board/move.h"
#include "board/position.h"
#include "board/tables.h"
#include "eval/eval_tables.h"
#include "movegen/attacks.h"
#include "search/search_stats.h"
#include "search/threats.h"
#include "tests/movegen/move_lists.h"
#include "tests/support.h"

namespace test_threats {

namespace {

// A set of squares from names separated by blanks: "d4 e5".
uint64_t squares(const char* names) {
    uint64_t b = 0;
    for (const char* p = names; *p;) {
        if (*p == ' ') {
            ++p;
            continue;
        }
        b |= sqbit[sq(p)];
        p += 2;
    }
    return b;
}

int square_of(const char* name) { return name ? sq(name) : NO_SQUARE; }

// The board turned over: a square, a set of squares.
int flip_sq(int s) { return s == NO_SQUARE ? s : s ^ 56; }
uint64_t flip_set(uint64_t b) { return __builtin_bswap64(b); }

// The move `kind` over `from_to` ("c3d5") by White, or the same move turned
// over and made by Black; the capture bit as the generators set it.
uint32_t move_of(int kind, const char* from_to, bool flipped) {
    const int from = sq(from_to), to = sq(from_to + 2);
    uint32_t m = flipped ? make_move_word(kind, from ^ 56, to ^ 56, BLK)
                         : make_move_word(kind, from, to, WHT);
    if (kind_flags[kind] & (KF_CAPT | KF_PSPECIAL | KF_PROMO)) m |= MV_CAPT;
    return m;
}

// The position of `fen`, turned over when `flipped`, set up as a node:
// attack record and check information built, an empty movlist.
::testing::AssertionResult node(const char* fen, bool flipped) {
    static const bool eval_tables_built = (init_eval_tables(), true);
    (void)eval_tables_built;
    const std::string f = flipped ? colour_flipped(fen) : std::string(fen);
    ::testing::AssertionResult r = set_fen(f.c_str());
    if (r) prepare_ply();
    return r;
}

const char* const orientation[2] = {"as given", "colour-flipped"};

// ---- find_threats ------------------------------------------------------------

struct threat_case {
    const char* what;
    const char* fen;
    bool pv_parent;
    int value;
    const char* threatened;  // nullptr: none
    int threatened_class;
    int attacker_class;      // -1: left as it was
    const char* threat_sq;   // nullptr: none
    const char* attackers;
    const char* blocks;
    const char* en_prise;
};

const threat_case threat_cases[] = {
    {"a rook attacked by a pawn and defended once", "6k1/8/8/4p3/3R4/2P5/8/6K1 w - - 0 1", false,
     700, "d4", 3, 0, "e5", "e5", "d4 e5", "d4"},
    {"a rook attacked by the king alone", "6k1/8/8/8/8/8/5r2/6K1 b - - 0 1", false,
     900, "f2", 3, 5, nullptr, "", "", "f2"},
    {"nothing attacked", "r1bqkb1r/pppp1ppp/2n2n2/4p3/4P3/2N2N2/PPPP1PPP/R1BQKB1R w KQkq - 4 4", true,
     0, nullptr, 7, -1, nullptr, "", "", ""},
    {"an undefended pawn below a PV node", "3r2k1/8/8/8/3P4/8/8/6K1 w - - 0 1", true,
     0, nullptr, 7, -1, nullptr, "", "", "d4"},
    {"an undefended pawn below any other node", "3r2k1/8/8/8/3P4/8/8/6K1 w - - 0 1", false,
     0, nullptr, 7, -1, nullptr, "", "", ""},
    {"two knights forked: the higher square", "6k1/8/8/3q4/8/1N3N2/8/6K1 w - - 0 1", false,
     600, "f3", 1, 4, "d5", "d5", "d5 e4 f3", "b3 f3"},
    {"a rook on its back rank attacked by a pawn", "6k1/8/8/8/8/8/3p4/4R1K1 w - - 0 1", false,
     900, "e1", 3, 0, "d2", "d2", "d2 e1", "e1"},
    {"a queen and a rook on a knight: the queen's square", "4r1k1/8/8/8/q3N3/8/8/6K1 w - - 0 1", false,
     600, "e4", 1, 3, "a4", "a4 e8", "a4 b4 c4 d4 e4 e8 e7 e6 e5", "e4"},
    {"a queen and a knight on a rook", "4q1k1/8/5n2/8/4R3/8/8/6K1 w - - 0 1", false,
     900, "e4", 3, 2, "e8", "e8 f6", "e8 e7 e6 e5 e4 f6", "e4"},
    {"the king in check counts as a queen", "6k1/8/8/8/8/8/6r1/6K1 w - - 0 1", false,
     1800, "g1", 4, 3, "g2", "g2", "g1 g2", "g1"},
    {"an undefended rook and pawn below a PV node", "6k1/8/2r5/3p4/8/5B2/2R5/6K1 b - - 0 1", true,
     900, "c6", 3, 3, "c2", "c2", "c2 c3 c4 c5 c6", "c6 d5"},
};

TEST(FindThreats, Cases) {
    constexpr int32_t EARLIER_CLASS = 3;  // what attacker_class held before
    for (const threat_case& c : threat_cases) {
        for (int flip = 0; flip < 2; ++flip) {
            SCOPED_TRACE(std::string(c.what) + ", " + orientation[flip]);
            ASSERT_TRUE(node(c.fen, flip));
            const int ply = pos.ply;
            pos.movlist[ply - 1].node_kind = c.pv_parent ? NODE_PV : NODE_SCOUT;
            movlist_t& ml = pos.movlist[ply];
            // Leftovers of an earlier node at this ply.
            ml.threat_sq = ml.threatened_sq = 12;
            ml.threat_value = 5;
            ml.threatened_class = 2;
            ml.threat_attackers = ml.threat_blocks = ml.en_prise_set = ~0ull;
            ml.attacker_class = EARLIER_CLASS;

            const int stm = pos.stm;
            EXPECT_EQ(find_threats(stm ^ 1, ml, pos.btbat[ply], stm), 1);
            const auto fs = [&](int s) { return flip ? flip_sq(s) : s; };
            const auto fb = [&](uint64_t b) { return flip ? flip_set(b) : b; };
            EXPECT_EQ(ml.threat_value, c.value);
            EXPECT_EQ(ml.threatened_sq, fs(square_of(c.threatened)));
            EXPECT_EQ(ml.threatened_class, c.threatened_class);
            EXPECT_EQ(ml.attacker_class, c.attacker_class < 0 ? EARLIER_CLASS : c.attacker_class);
            EXPECT_EQ(ml.threat_sq, fs(square_of(c.threat_sq)));
            EXPECT_EQ(ml.threat_attackers, fb(squares(c.attackers)));
            EXPECT_EQ(ml.threat_blocks, fb(squares(c.blocks)));
            EXPECT_EQ(ml.en_prise_set, fb(squares(c.en_prise)));
        }
    }
}

// A piece whose knight-move squares are all occupied is tested as arriving
// from a8, and a defender standing there drops out of the exchange: the
// bishop on b6, attacked by the b1 rook, is lost although the a8 knight
// guards it. Square a8 does not turn over with the board, so the flipped
// bishop keeps its a1 guard; with a4 free it arrives from there and is safe.
TEST(FindThreats, ArrivalFromA8WhenNoKnightSquareIsFree) {
    const struct {
        const char* fen;
        int value[2];  // as given, colour-flipped
    } cases[] = {
        {"N1b4k/3p4/1B6/3P4/P1P5/7K/8/1r6 w - - 0 1", {600, 0}},
        {"N1b4k/3p4/1B6/3P4/2P5/7K/8/1r6 w - - 0 1", {0, 0}},
    };
    for (const auto& c : cases) {
        for (int flip = 0; flip < 2; ++flip) {
            SCOPED_TRACE(std::string(c.fen) + ", " + orientation[flip]);
            ASSERT_TRUE(node(c.fen, flip));
            const int ply = pos.ply;
            pos.movlist[ply - 1].node_kind = NODE_SCOUT;
            movlist_t& ml = pos.movlist[ply];
            find_threats(pos.stm ^ 1, ml, pos.btbat[ply], pos.stm);
            EXPECT_EQ(ml.threat_value, c.value[flip]);
            EXPECT_EQ(ml.threatened_sq, c.value[flip] ? sq("b6") : NO_SQUARE);
        }
    }
}

// ---- classify_move -----------------------------------------------------------

struct classify_case {
    const char* what;
    const char* fen;
    int kind;
    const char* move;
    uint32_t phase;  // 0: as decided by the position
    int expected;
};

const classify_case classify_cases[] = {
    {"a knight attacks two undefended bishops", "7k/2b1b3/8/8/8/2N5/8/6K1 w - - 0 1", MK_S, "c3d5", 0, 4},
    {"a knight attacks one undefended bishop", "7k/2b5/8/8/8/2N5/8/6K1 w - - 0 1", MK_S, "c3d5", 0, 3},
    {"a knight doubles the attack on a defended bishop", "1k6/2b5/8/B7/8/2N5/8/6K1 w - - 0 1", MK_S,
     "c3d5", 0, 2},
    {"a knight attacks an undefended and a defended bishop", "5k2/2b1b3/8/8/8/2N5/8/6K1 w - - 0 1", MK_S,
     "c3d5", 0, 3},
    {"a knight attacks a defended bishop alone", "1k6/2b5/8/8/8/2N5/8/6K1 w - - 0 1", MK_S, "c3d5", 0, 0},
    {"a rook slides along a file it already held", "4r1k1/8/8/8/8/8/8/4R1K1 w - - 0 1", MK_W, "e1e2", 0, 0},
    {"a rook turns onto an undefended rook", "6k1/8/8/8/8/8/7r/R5K1 w - - 0 1", MK_W, "a1a2", 0, 3},
    {"a passed pawn to its third rank", "6k1/8/8/8/8/8/4P3/6K1 w - - 0 1", MK_PUSH, "e2e3", 0, 1},
    {"a passed pawn to its seventh rank", "6k1/8/4P3/8/8/8/8/6K1 w - - 0 1", MK_PUSH, "e6e7", 0, 0},
    {"a passed pawn to its fourth rank, endgame", "6k1/8/8/8/8/4P3/8/6K1 w - - 0 1", MK_PUSH, "e3e4",
     F_endgame, 1},
    {"a passed pawn to its fourth rank, middlegame", "6k1/8/8/8/8/4P3/8/6K1 w - - 0 1", MK_PUSH,
     "e3e4", F_middlegame, 0},
    {"a passed pawn hitting a defended knight, fourth rank", "6k1/8/2p5/3n4/8/4P3/8/6K1 w - - 0 1",
     MK_PUSH, "e3e4", F_middlegame, 1},
    {"a pawn that is not passed to its third rank", "6k1/8/8/5p2/8/8/4P3/6K1 w - - 0 1", MK_PUSH,
     "e2e3", 0, 0},
    {"a pawn, not passed, attacking a defended pawn", "6k1/8/8/6p1/5p2/8/4P3/6K1 w - - 0 1", MK_PUSH,
     "e2e3", 0, 0},
    {"a pawn, not passed, attacking a defended knight", "6k1/8/8/5pp1/5n2/8/4P3/6K1 w - - 0 1",
     MK_PUSH, "e2e3", 0, 1},
    {"a king step next to an undefended knight", "6k1/8/8/8/8/4n3/8/6K1 w - - 0 1", MK_K, "g1f2", 0, 3},
};

TEST(ClassifyMove, Cases) {
    for (const classify_case& c : classify_cases) {
        for (int flip = 0; flip < 2; ++flip) {
            SCOPED_TRACE(std::string(c.what) + ", " + orientation[flip]);
            ASSERT_TRUE(node(c.fen, flip));
            if (c.phase) pos.flags = (pos.flags & ~F_PHASE) | c.phase;
            attack_summary_t& rec = pos.attack_summary[pos.ply];
            rec.built = 0;
            EXPECT_EQ(classify_move(move_of(c.kind, c.move, flip), pos.btbat[pos.ply], rec), c.expected);
            EXPECT_EQ(rec.built, 1);
        }
    }
}

// The summary is built at the first call of a node only: a stale one is used
// as it stands until the node resets `built`.
TEST(ClassifyMove, SummaryBuiltOncePerNode) {
    ASSERT_TRUE(node("7k/2b5/8/8/8/2N5/8/6K1 w - - 0 1", false));
    attack_summary_t& rec = pos.attack_summary[pos.ply];
    rec.built = 0;
    const uint32_t nd5 = move_of(MK_S, "c3d5", false);
    ASSERT_EQ(classify_move(nd5, pos.btbat[pos.ply], rec), 3);
    EXPECT_EQ(rec.safe_squares, ~pos.btbat[pos.ply].atkAll[BLK]);
    EXPECT_EQ(rec.attacked_targets, 0u);
    rec.safe_squares = 0;  // as if c7 were defended
    EXPECT_EQ(classify_move(nd5, pos.btbat[pos.ply], rec), 0);
    rec.built = 0;
    EXPECT_EQ(classify_move(nd5, pos.btbat[pos.ply], rec), 3);
}

// ---- hits_threat_square ---------------------------------------------------------

// The knight on e4 is the threatened piece; each move either newly brings a
// piece to bear on it or not.
TEST(HitsThreatSquare, Cases) {
    const char* fen = "6k1/8/8/8/4N3/8/2QP4/RN2RBK1 w - - 0 1";
    const struct {
        const char* what;
        int kind;
        const char* move;
        int expected;
    } cases[] = {
        {"a rook turns onto the knight's rank", MK_W, "a1a4", 1},
        {"a rook slides along the file it held", MK_W, "e1e2", 0},
        {"a bishop reaches the knight's diagonal", MK_G, "f1g2", 1},
        {"a pawn steps up to guard it", MK_PUSH, "d2d3", 1},
        {"a knight move that guards it", MK_S, "b1c3", 0},
        {"a king move", MK_K, "g1f2", 0},
        {"a queen leaves a diagonal that held it for a rank", MK_H, "c2c4", 1},
        {"a queen slides along the diagonal that held it", MK_H, "c2d3", 0},
        {"a rook move that does not reach it", MK_W, "a1a3", 0},
    };
    for (int flip = 0; flip < 2; ++flip) {
        ASSERT_TRUE(node(fen, flip));
        movlist_t& ml = pos.movlist[pos.ply];
        ml.threat_value = 600;
        ml.threatened_sq = flip ? flip_sq(sq("e4")) : sq("e4");
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", " + orientation[flip]);
            EXPECT_EQ(hits_threat_square(move_of(c.kind, c.move, flip), ml), c.expected);
        }
    }
}

// ---- dest_attacked ---------------------------------------------------------------

struct dest_case {
    const char* what;
    const char* fen;
    int kind;
    const char* move;
    int expected;
};

const dest_case dest_cases[] = {
    // pawn movers
    {"a pawn capture onto the last rank", "1n4k1/P7/8/8/8/8/8/6K1 w - - 0 1", MK_PHxS, "a7b8", 1},
    {"a lone pawn capture", "6k1/8/8/3p4/4P3/8/8/6K1 w - - 0 1", MK_PxP, "e4d5", 0},
    {"a pawn capture with a second pawn", "6k1/8/8/3p4/2P1P3/8/8/6K1 w - - 0 1", MK_PxP, "e4d5", 1},
    {"a pawn capture with an enemy bishop behind it", "6k1/8/8/3p4/4P3/5b2/8/6K1 w - - 0 1", MK_PxP,
     "e4d5", 1},
    // knight movers
    {"a lone knight capture", "6k1/8/8/3p4/8/4N3/8/6K1 w - - 0 1", MK_SxP, "e3d5", 0},
    {"a knight capture with a second knight", "6k1/8/8/3p4/1N6/4N3/8/6K1 w - - 0 1", MK_SxP, "e3d5", 1},
    {"a knight capture with a queen guarding", "6k1/8/8/3p4/8/4N3/8/3Q2K1 w - - 0 1", MK_SxP, "e3d5", 1},
    // bishop movers
    {"a bishop capture, an enemy rook behind it", "6k1/8/8/4p3/8/2B5/7K/r7 w - - 0 1", MK_GxP, "c3e5", 0},
    {"a bishop capture, an enemy queen behind it", "6k1/8/8/4p3/8/2B5/7K/q7 w - - 0 1", MK_GxP, "c3e5", 1},
    {"a bishop capture with a knight guarding", "6k1/8/8/4p3/8/2B2N2/7K/8 w - - 0 1", MK_GxP, "c3e5", 1},
    // rook movers
    {"a rook capture, an enemy rook behind it", "6k1/8/8/8/4p3/8/4R2K/4r3 w - - 0 1", MK_WxP, "e2e4", 1},
    {"a rook capture with a second rook", "6k1/8/8/8/R3p3/8/4R3/6K1 w - - 0 1", MK_WxP, "e2e4", 1},
    {"a rook capture, an own bishop behind it", "6k1/8/8/8/4p3/8/4R2K/4B3 w - - 0 1", MK_WxP, "e2e4", 0},
    // queen movers
    {"a queen capture, an enemy rook behind it", "6k1/8/8/8/4p3/8/4Q2K/4r3 w - - 0 1", MK_HxP, "e2e4", 0},
    {"a queen capture, an own rook behind it", "6k1/8/8/8/4p3/8/4Q2K/4R3 w - - 0 1", MK_HxP, "e2e4", 1},
    {"a queen capture of a queen", "6k1/8/8/8/4q3/8/4Q2K/8 w - - 0 1", MK_HxH, "e2e4", 0},
    {"a queen capture, an own bishop on the file", "6k1/8/8/8/4p3/8/4Q2K/4B3 w - - 0 1", MK_HxP, "e2e4", 0},
    // king movers
    {"a king capture, well supported", "6k1/8/8/8/8/8/5p2/5RK1 w - - 0 1", MK_KxP, "g1f2", 0},
};

TEST(DestAttacked, Cases) {
    for (const dest_case& c : dest_cases) {
        for (int flip = 0; flip < 2; ++flip) {
            SCOPED_TRACE(std::string(c.what) + ", " + orientation[flip]);
            ASSERT_TRUE(node(c.fen, flip));
            EXPECT_EQ(dest_attacked(move_of(c.kind, c.move, flip)), c.expected);
        }
    }
}

// ---- update_move_masks -------------------------------------------------------------

// Along a line of moves from the start position, moved_masks[p + 1] holds
// the knight, bishop, rook and queen moves of plies 1 .. p - 1 under the
// colour that made them; pawn and king moves add nothing.
TEST(UpdateMoveMasks, AlongALine) {
    // The line and what each node finds, from the first mover's side
    // (White as given; Black, the squares turned over, when flipped).
    const struct {
        int kind;
        const char* move;
        bool first_mover;  // made by the side that starts
        int cls;           // the class whose mask it adds to; 0 none
        const char* adds;
    } line[] = {
        {MK_S, "g1f3", true, KNIGHT, "g1 f3"},  {MK_PUSH, "e7e5", false, 0, ""},
        {MK_PUSH, "e2e4", true, 0, ""},         {MK_K, "e8e7", false, 0, ""},
        {MK_G, "f1c4", true, BISHOP, "f1 c4"},  {MK_H, "d8e8", false, QUEEN, "d8 e8"},
        {MK_W, "h1g1", true, ROOK, "h1 g1"},    {MK_S, "b8c6", false, KNIGHT, "b8 c6"},
    };
    constexpr int LINE = sizeof line / sizeof line[0];
    for (int flip = 0; flip < 2; ++flip) {
        SCOPED_TRACE(orientation[flip]);
        SET_FEN(flip ? "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1"
                     : "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
        const int first = flip ? BLK : WHT;
        std::memset(pos.moved_masks, 0xAB, sizeof pos.moved_masks);
        moved_masks_t expected{};
        for (int i = 0; i <= LINE; ++i) {
            const int ply = pos.ply;
            ASSERT_EQ(ply, i + 1);
            if (i >= 1 && line[i - 1].cls) {  // the move of ply - 1
                const uint64_t b = flip ? flip_set(squares(line[i - 1].adds)) : squares(line[i - 1].adds);
                expected.mask[line[i - 1].first_mover ? first : first ^ 1][line[i - 1].cls] |= b;
            }
            update_move_masks();
            EXPECT_EQ(std::memcmp(&pos.moved_masks[ply + 1], &expected, sizeof expected), 0)
                << "at ply " << ply;
            if (i == LINE) break;
            const int from = sq(line[i].move), to = sq(line[i].move + 2);
            const uint32_t m = flip ? make_move_word(line[i].kind, from ^ 56, to ^ 56, pos.stm)
                                    : make_move_word(line[i].kind, from, to, pos.stm);
            make_tab[line[i].kind](m);
        }
    }
}

// ---- the two routines nothing calls ---------------------------------------------------

TEST(PieceAttacks, ByClass) {
    SET_FEN("6k1/8/8/3p4/8/8/8/6K1 w - - 0 1");
    const int d3 = sq("d3");
    const struct {
        int cls;
        int side;
        uint64_t want;
    } cases[] = {
        {PAWN, WHT, squares("c4 e4")},
        {PAWN, BLK, squares("c2 e2")},
        {KNIGHT, WHT, knight_atk[d3]},
        {BISHOP, WHT, bishop_attacks(d3, pos.brd45r, pos.brd45l)},
        {ROOK, WHT, squares("d1 d2 d4 d5 a3 b3 c3 e3 f3 g3 h3")},
        {QUEEN, BLK, queen_attacks(d3, pos.brd, pos.brd90l, pos.brd45r, pos.brd45l)},
        {KING, WHT, king_atk[d3]},
    };
    for (const auto& c : cases) {
        uint64_t out = 0x1234;
        piece_attacks(out, c.cls, d3, c.side);
        EXPECT_EQ(out, c.want) << c.cls;
    }
    uint64_t out = 0x1234;
    piece_attacks(out, 6, d3, WHT);
    EXPECT_EQ(out, 0x1234u);
}

TEST(TrgtkForSquare, FillsAndCounts) {
    SET_FEN("6k1/8/8/8/8/8/8/6K1 w - - 0 1");
    trgtk_t rec{};
    const uint32_t before = stats.fut_pos;
    EXPECT_EQ(trgtk_for_square(&rec, BLK), 1);
    EXPECT_EQ(stats.fut_pos, before + 1);
    trgtk_t want{};
    fill_trgtk(&want, sq("g8"), BLK);
    EXPECT_EQ(rec.valid, 1);
    EXPECT_EQ(rec.brdchkAll, want.brdchkAll);
    EXPECT_EQ(rec.brdchkP, want.brdchkP);
}

}  // namespace

}  // namespace test_threats
