// Attack records, check-square records and check information.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "board/position.h"
#include "board/tables.h"
#include "movegen/attacks.h"
#include "tests/support.h"

namespace test_attacks {

namespace {

// Builds a bitboard with bit s set for each listed square, e.g. bb({SQ_D5, SQ_F5}) is the two
// squares a pawn could strike e4 from.
uint64_t bb(std::initializer_list<int> squares) {
    uint64_t b = 0;
    for (int s : squares) b |= 1ull << s;
    return b;
}

// Attacks of a slider stepped square by square over the current occupancy,
// independent of the rotated tables.
uint64_t ray_attacks(int sq, const int (*dirs)[2], int ndirs) {
    // Walks each direction one step at a time from sq, with row sq>>3 and file sq&7. The first
    // occupied square, of either colour, is included and ends the ray, so blockers count as
    // attacked. Because the whole occupancy pos.brd is read, the result depends on the board as it
    // stands, not on the rotated lookups under test.
    uint64_t a = 0;
    for (int d = 0; d < ndirs; ++d) {
        int r = sq >> 3, f = sq & 7;
        for (;;) {
            r += dirs[d][0];
            f += dirs[d][1];
            if (r < 0 || r > 7 || f < 0 || f > 7) break;
            const int t = r * 8 + f;
            a |= 1ull << t;
            if (pos.brd & (1ull << t)) break;
        }
    }
    return a;
}

// Each pair is a (row step, file step); the off-board test in the walkers keeps rays and jumps
// from wrapping across the a and h files.
const int diag_dirs[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
const int line_dirs[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
const int knight_dirs[8][2] = {{1, 2}, {2, 1}, {-1, 2}, {-2, 1}, {1, -2}, {2, -1}, {-1, -2}, {-2, -1}};
const int king_dirs[8][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}};

// Single-step moves from sq, with off-board targets dropped. A knight in a corner, row 0 file 0,
// keeps only (1,2) and (2,1), giving squares 10 and 17.
uint64_t step_attacks(int sq, const int (*dirs)[2], int n) {
    uint64_t a = 0;
    for (int d = 0; d < n; ++d) {
        const int r = (sq >> 3) + dirs[d][0], f = (sq & 7) + dirs[d][1];
        if (r >= 0 && r < 8 && f >= 0 && f < 8) a |= 1ull << (r * 8 + f);
    }
    return a;
}

// Reference attacks for the piece classes the record lists plus the king, which the default branch
// handles; pawns are worked out separately in expect_side_matches.
uint64_t ref_piece_attacks(int cls, int sq) {
    switch (cls) {
        case KNIGHT: return step_attacks(sq, knight_dirs, 8);
        case BISHOP: return ray_attacks(sq, diag_dirs, 4);
        case ROOK: return ray_attacks(sq, line_dirs, 4);
        case QUEEN: return ray_attacks(sq, diag_dirs, 4) | ray_attacks(sq, line_dirs, 4);
        default: return step_attacks(sq, king_dirs, 8);
    }
}

// Square numbers of the set bits in ascending order, reversed when high_first is set, to match the
// order the record's piece lists are expected to use.
std::vector<int> squares_of(uint64_t b, bool high_first) {
    std::vector<int> v;
    for (int s = 0; s < 64; ++s)
        if (b & (1ull << s)) v.push_back(s);
    if (high_first) std::vector<int>(v.rbegin(), v.rend()).swap(v);
    return v;
}

// Checks every field of one side of btbat[ply] against a from-scratch
// computation, with the piece lists in the given order.
void expect_side_matches(int s, bool high_first) {
    const btbat_t& r = pos.btbat[pos.ply];
    SCOPED_TRACE(s == WHT ? "White" : "Black");

    // pawns
    uint64_t left = 0, right = 0, push1 = 0, push2 = 0;
    // White's home row is 6 and its pawns step to lower rows, so fwd is -1 for White and +1 for
    // Black. Left and right are taken from each side's own view, which is why the f-1 and f+1
    // targets swap between sides.
    const int fwd = s == WHT ? -1 : 1;
    for (int sq : squares_of(pos.brdP[s], false)) {
        const int row = sq >> 3, f = sq & 7, r1 = row + fwd;
        // A pawn on the far row has no squares ahead, so it is skipped.
        if (r1 < 0 || r1 > 7) continue;
        if (f > 0) (s == WHT ? left : right) |= 1ull << (r1 * 8 + f - 1);
        if (f < 7) (s == WHT ? right : left) |= 1ull << (r1 * 8 + f + 1);
        const int one = r1 * 8 + f;
        // A double step needs the pawn on its home row and both the first and the second square
        // empty.
        if (!(pos.brd & (1ull << one))) {
            push1 |= 1ull << one;
            const int home = s == WHT ? 6 : 1;
            const int two = one + 8 * fwd;
            if (row == home && !(pos.brd & (1ull << two))) push2 |= 1ull << two;
        }
    }
    // The record keeps the two capture directions apart and also stores their union; pushes are
    // checked on their own and are not counted as attacks.
    EXPECT_EQ(r.atklP[s], left);
    EXPECT_EQ(r.atkrP[s], right);
    EXPECT_EQ(r.atkP[s], left | right);
    EXPECT_EQ(r.movP1[s], push1);
    EXPECT_EQ(r.movP2[s], push2);

    // all collects the side's full attack set (pawn captures, each piece class, then the king),
    // which atkAll must equal at the end.
    uint64_t all = left | right;
    // Ties each class to its board and its record fields. cnt and uni are indexed by side below;
    // fld and atk already point at this side's row.
    struct {
        int cls;
        uint64_t board;
        const uint8_t* cnt;
        const uint8_t* fld;
        const uint64_t* atk;
        const uint64_t* uni;
    } classes[] = {
        {KNIGHT, pos.brdS[s], r.cntS, r.fldS[s], r.atkS[s], r.atkSall},
        {BISHOP, pos.brdG[s], r.cntG, r.fldG[s], r.atkG[s], r.atkGall},
        {ROOK, pos.brdW[s], r.cntW, r.fldW[s], r.atkW[s], r.atkWall},
        {QUEEN, pos.brdH[s], r.cntH, r.fldH[s], r.atkH[s], r.atkHall},
    };
    for (const auto& c : classes) {
        SCOPED_TRACE(testing::Message() << "class " << c.cls);
        const std::vector<int> want = squares_of(c.board, high_first);
        // ASSERT ends the whole check on a count mismatch, so the slot loop never compares slots
        // beyond the pieces actually listed.
        ASSERT_EQ(c.cnt[s], want.size());
        uint64_t uni = 0;
        for (size_t i = 0; i < want.size(); ++i) {
            EXPECT_EQ(c.fld[i], want[i]) << "slot " << i;
            const uint64_t a = ref_piece_attacks(c.cls, want[i]);
            EXPECT_EQ(c.atk[i], a) << "slot " << i;
            uni |= a;
        }
        EXPECT_EQ(c.uni[s], uni);
        all |= uni;
    }
    const int k = pos.ksq[s];
    EXPECT_EQ(r.fldK[s], k);
    EXPECT_EQ(r.atkK[s], ref_piece_attacks(KING, k));
    all |= r.atkK[s];
    EXPECT_EQ(r.atkAll[s], all);
}

// Each test starts from freshly built lookup tables before any FEN is loaded.
class Attacks : public ::testing::Test {
protected:
    void SetUp() override { init_test_tables(); }
};

// The five public positions plus three built ones: a pawn layout with blocked, free and edge-file
// steps, and two crowded boards that push the knight, bishop and queen lists past their usual
// counts.
const char* const record_fens[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    // pawns on their home ranks with blocked and free double steps, wrap files
    "4k3/p3p2p/P6P/4P3/8/p6p/P2pP2P/4K3 b - - 0 1",
    // ten knights, many queens and bishops
    "NNNNNNNN/8/2bb4/3k4/8/QQQ5/2BB4/NN2K3 w - - 0 1",
    "qqqqqqqq/q7/8/3K4/8/8/8/BBBBBBBk b - - 0 1",
};

// done is cleared first because a build at a ply whose record is already done keeps the old
// contents, as the caching test below shows. build_btbat lists White highest square first and
// Black lowest first.
TEST_F(Attacks, BuildBtbatListsWhiteHighFirstAndBlackLowFirst) {
    for (const char* fen : record_fens) {
        SCOPED_TRACE(fen);
        SET_FEN(fen);
        pos.btbat[pos.ply].done = 0;
        build_btbat();
        EXPECT_EQ(pos.btbat[pos.ply].done, 1);
        expect_side_matches(WHT, true);
        expect_side_matches(BLK, false);
        // the phase is decided as part of the build
        EXPECT_EQ(__builtin_popcount(pos.flags & F_PHASE), 1);
    }
}

// With both sides built by build_btbat, White's f3 comes before c3 and Black's c6 before f6,
// showing the opposite list orders.
TEST_F(Attacks, PieceListOrdersOnAFixture) {
    // White knights c3, f3, rooks a1, h1; Black knights c6, f6, rooks a8, h8
    SET_FEN("r3k2r/8/2n2n2/8/8/2N2N2/8/R3K2R w - - 0 1");
    build_btbat();
    const btbat_t& r = pos.btbat[pos.ply];
    EXPECT_EQ(r.fldS[WHT][0], SQ_F3);
    EXPECT_EQ(r.fldS[WHT][1], SQ_C3);
    EXPECT_EQ(r.fldW[WHT][0], SQ_H1);
    EXPECT_EQ(r.fldW[WHT][1], SQ_A1);
    EXPECT_EQ(r.fldS[BLK][0], SQ_C6);
    EXPECT_EQ(r.fldS[BLK][1], SQ_F6);
    EXPECT_EQ(r.fldW[BLK][0], SQ_A8);
    EXPECT_EQ(r.fldW[BLK][1], SQ_H8);
    EXPECT_EQ(r.atkS[WHT][0], knight_atk[SQ_F3]);
    EXPECT_EQ(r.atkS[BLK][0], knight_atk[SQ_C6]);

    // build_btbat_side lists Black highest-first too
    build_btbat_side(BLK);
    // After the one-side build, Black's lists are reversed to highest first, matching what the
    // one-side build produces for White.
    EXPECT_EQ(r.fldS[BLK][0], SQ_F6);
    EXPECT_EQ(r.fldS[BLK][1], SQ_C6);
    EXPECT_EQ(r.fldW[BLK][0], SQ_H8);
    EXPECT_EQ(r.fldW[BLK][1], SQ_A8);
    EXPECT_EQ(r.atkW[BLK][0], ref_piece_attacks(ROOK, SQ_H8));
}

// The record is filled with 0xAB bytes so that any field of the other side that gets written shows
// up. done is cleared so the build runs. All phase bits are set so that a phase decision, which
// would leave one bit, would change pos.flags.
TEST_F(Attacks, BuildBtbatSideFillsOneSideOnly) {
    for (const char* fen : record_fens) {
        for (int side = WHT; side <= BLK; ++side) {
            SCOPED_TRACE(testing::Message() << fen << " side " << side);
            SET_FEN(fen);
            btbat_t& r = pos.btbat[pos.ply];
            std::memset(&r, 0xAB, sizeof r);
            r.done = 0;
            pos.flags |= F_PHASE;  // no phase decision may touch this
            const uint32_t flags_before = pos.flags;
            btbat_t before;
            std::memcpy(&before, &r, sizeof r);

            build_btbat_side(side);
            EXPECT_EQ(r.done, 1);
            EXPECT_EQ(pos.flags, flags_before);
            expect_side_matches(side, true);

            // every field of the other side keeps its bytes
            const int o = 1 - side;
            EXPECT_EQ(r.cntS[o], before.cntS[o]);
            EXPECT_EQ(r.cntG[o], before.cntG[o]);
            EXPECT_EQ(r.cntW[o], before.cntW[o]);
            EXPECT_EQ(r.cntH[o], before.cntH[o]);
            EXPECT_EQ(0, std::memcmp(r.fldS[o], before.fldS[o], sizeof r.fldS[o]));
            EXPECT_EQ(0, std::memcmp(r.fldH[o], before.fldH[o], sizeof r.fldH[o]));
            EXPECT_EQ(r.fldK[o], before.fldK[o]);
            EXPECT_EQ(r.atkAll[o], before.atkAll[o]);
            EXPECT_EQ(r.atkP[o], before.atkP[o]);
            EXPECT_EQ(r.atklP[o], before.atklP[o]);
            EXPECT_EQ(r.movP2[o], before.movP2[o]);
            EXPECT_EQ(r.atkWall[o], before.atkWall[o]);
            EXPECT_EQ(0, std::memcmp(r.atkS[o], before.atkS[o], sizeof r.atkS[o]));
            EXPECT_EQ(0, std::memcmp(r.atkH[o], before.atkH[o], sizeof r.atkH[o]));
            EXPECT_EQ(r.atkK[o], before.atkK[o]);
        }
    }
}

// Ten knights fill every slot of the list. With rank 8 on row 0, as the pawn check assumes, b1 and
// a1 hold the highest square numbers, so they come first, followed by h8 down to a8.
TEST_F(Attacks, TenKnightsFillEverySlot) {
    SET_FEN("NNNNNNNN/8/8/3k4/8/8/8/NN2K3 w - - 0 1");
    build_btbat();
    const btbat_t& r = pos.btbat[pos.ply];
    ASSERT_EQ(r.cntS[WHT], 10);
    const int want[10] = {SQ_B1, SQ_A1, SQ_H8, SQ_G8, SQ_F8, SQ_E8, SQ_D8, SQ_C8, SQ_B8, SQ_A8};
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(r.fldS[WHT][i], want[i]);
        EXPECT_EQ(r.atkS[WHT][i], knight_atk[want[i]]);
    }
}

// done makes a second build at the same ply a no-op. Even after the board changes, the record
// still shows the rook on a1 until done is cleared.
TEST_F(Attacks, SecondBuildAtThePlyIsFreeUntilDoneIsCleared) {
    SET_FEN("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
    build_btbat();
    btbat_t first;
    std::memcpy(&first, &pos.btbat[pos.ply], sizeof first);

    // move the rook a1 -> a4 behind the record's back
    pos.brdW[WHT] = sqbit[SQ_A4];
    // The colour union, the occupancy and all three rotated boards are rebuilt, because the slider
    // lookups read them. Without this the rebuilt record would still see a1 as occupied.
    pos.brdBC[WHT] = pos.brdW[WHT] | pos.brdK[WHT];
    pos.brd = pos.brdBC[WHT] | pos.brdBC[BLK];
    pos.brd45r = make_brd45r(pos.brd);
    pos.brd45l = make_brd45l(pos.brd);
    pos.brd90l = make_brd90l(pos.brd);

    build_btbat();
    EXPECT_EQ(0, std::memcmp(&first, &pos.btbat[pos.ply], sizeof first));
    EXPECT_EQ(pos.btbat[pos.ply].fldW[WHT][0], SQ_A1);

    pos.btbat[pos.ply].done = 0;
    build_btbat();
    EXPECT_EQ(pos.btbat[pos.ply].fldW[WHT][0], SQ_A4);
    expect_side_matches(WHT, true);
}

// fill_trgtk(t, sq, side) records, for each class, the squares from which the enemy of side would
// attack sq. brdchkAll is the union of the pawn, knight, bishop and rook sets.
TEST_F(Attacks, FillTrgtkAimsAtTheTargetsEnemy) {
    SET_FEN("4k3/8/8/3p4/8/8/8/4K3 w - - 0 1");
    trgtk_t t{};
    // White target on e4: Black pawns would attack it from d5 and f5
    fill_trgtk(&t, SQ_E4, WHT);
    EXPECT_EQ(t.valid, 1);
    EXPECT_EQ(t.brdchkP, bb({SQ_D5, SQ_F5}));
    EXPECT_EQ(t.brdchkS, knight_atk[SQ_E4]);
    EXPECT_EQ(t.brdchkG, ref_piece_attacks(BISHOP, SQ_E4));
    EXPECT_EQ(t.brdchkW, ref_piece_attacks(ROOK, SQ_E4));
    EXPECT_EQ(t.brdchkAll, t.brdchkP | t.brdchkS | t.brdchkG | t.brdchkW);

    // a valid record is left alone
    fill_trgtk(&t, SQ_A8, BLK);
    EXPECT_EQ(t.brdchkS, knight_atk[SQ_E4]);

    trgtk_t b{};
    fill_trgtk(&b, SQ_E4, BLK);  // White pawns would attack from d3 and f3
    EXPECT_EQ(b.brdchkP, bb({SQ_D3, SQ_F3}));

    // fill_trgtk_king aims the record at the king of the side to move, so the side is switched to
    // Black to get e8 as the target.
    trgtk_t k{};
    pos.stm = BLK;
    fill_trgtk_king(&k);
    EXPECT_EQ(k.brdchkS, knight_atk[SQ_E8]);
    EXPECT_EQ(k.brdchkP, bb({SQ_D7, SQ_F7}));
}

// One row of the check table: the expected check word, the squares that answer a single check
// (cover) and the own pieces that are pinned (bind).
struct check_case {
    const char* name;
    const char* fen;
    uint32_t incheck;
    uint64_t coverbrd;
    uint64_t bindbrd;
};

// A single checker sets IC_CHECK with its class and square in the first slot. second adds
// IC_DOUBLE and the second checker in the second slot, so a double check is written first(...) |
// second(...).
constexpr uint32_t first(int cls, int sq) {
    return IC_CHECK | (uint32_t(cls) << IC_KIND1_SHIFT) | (uint32_t(sq) << IC_SQ1_SHIFT);
}
constexpr uint32_t second(int cls, int sq) {
    return IC_DOUBLE | (uint32_t(cls) << IC_KIND2_SHIFT) | (uint32_t(sq) << IC_SQ2_SHIFT);
}

TEST_F(Attacks, CheckInfoTable) {
    // The cover set holds the checker and, for a slider, the squares between it and the king; a
    // knight or pawn gives only its own square. Double checks leave cover empty. A queen checker
    // is encoded as QUEEN, not as a rook or bishop.
    const check_case cases[] = {
        {"rook on the rank", "4k3/8/8/8/8/8/8/r3K3 w - - 0 1", first(ROOK, SQ_A1),
         bb({SQ_A1, SQ_B1, SQ_C1, SQ_D1}), 0},
        {"queen on the rank is a queen", "4k3/8/8/8/8/8/8/q3K3 w - - 0 1", first(QUEEN, SQ_A1),
         bb({SQ_A1, SQ_B1, SQ_C1, SQ_D1}), 0},
        {"rook in front of a queen is a rook", "4k3/8/8/8/8/8/8/qr2K3 w - - 0 1", first(ROOK, SQ_B1),
         bb({SQ_B1, SQ_C1, SQ_D1}), 0},
        {"bishop against Black", "4k3/8/8/1B6/8/8/8/4K3 b - - 0 1", first(BISHOP, SQ_B5),
         bb({SQ_B5, SQ_C6, SQ_D7}), 0},
        {"knight: its square alone", "4k3/8/8/8/8/3n4/8/4K3 w - - 0 1", first(KNIGHT, SQ_D3),
         bb({SQ_D3}), 0},
        {"pawn against White", "4k3/8/8/8/8/8/3p4/4K3 w - - 0 1", first(PAWN, SQ_D2), bb({SQ_D2}), 0},
        {"pawn against Black", "4k3/3P4/8/8/8/8/8/4K3 b - - 0 1", first(PAWN, SQ_D7), bb({SQ_D7}), 0},
        {"double: rook and knight, pinned knight ignored", "4r2k/8/8/b7/1N6/3n4/8/4K3 w - - 0 1",
         first(ROOK, SQ_E8) | second(KNIGHT, SQ_D3), 0, 0},
        {"double: two sliders from the lowest square", "4r2k/8/8/8/1b6/8/8/4K3 w - - 0 1",
         first(ROOK, SQ_E8) | second(BISHOP, SQ_B4), 0, 0},
        {"double: knight and pawn", "7k/8/8/8/8/5n2/3p4/4K3 w - - 0 1",
         first(KNIGHT, SQ_F3) | second(PAWN, SQ_D2), 0, 0},
        {"pinned while in single check", "4r2k/8/8/8/1b6/8/3N4/4K3 w - - 0 1", first(ROOK, SQ_E8),
         bb({SQ_E8, SQ_E7, SQ_E6, SQ_E5, SQ_E4, SQ_E3, SQ_E2}), bb({SQ_D2})},
        {"pins on both diagonals and a file", "4r2k/8/8/8/1b5q/4R3/3N1P2/4K3 w - - 0 1", 0, 0,
         bb({SQ_D2, SQ_F2, SQ_E3})},
        {"pin on the rank by a queen", "7k/8/8/8/8/8/8/q2BK3 w - - 0 1", 0, 0, bb({SQ_D1})},
        {"Black piece pinned on a8-h1 diagonal", "4k3/5n2/8/7B/8/8/8/4K3 b - - 0 1", 0, 0, bb({SQ_F7})},
        {"two own pieces between: neither pinned", "4k3/4r3/8/8/4N3/8/4B3/4K3 w - - 0 1", 0, 0, 0},
        {"two pieces, one enemy, between: not pinned", "4r2k/8/8/8/4p3/8/4N3/4K3 w - - 0 1", 0, 0, 0},
        {"rook on a diagonal pins nothing", "7k/8/8/8/8/2r5/3N4/4K3 w - - 0 1", 0, 0, 0},
        {"bishop on a file pins nothing", "4b2k/8/8/8/8/8/4N3/4K3 w - - 0 1", 0, 0, 0},
        {"perft position 4", "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
         first(BISHOP, SQ_B6), bb({SQ_B6, SQ_C5, SQ_D4, SQ_E3, SQ_F2}), 0},
        {"start position", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 0, 0, 0},
    };
    for (const check_case& c : cases) {
        SCOPED_TRACE(c.name);
        SET_FEN(c.fen);
        // stale values from an earlier call must all be replaced
        pos.incheck[pos.ply] = 0xFFFFFFFF;
        pos.coverbrd[pos.ply] = ~0ull;
        pos.bindbrd[pos.ply] = ~0ull;
        pos.TrgtK[pos.ply].valid = 1;
        // With refresh 1, check_info rebuilds the king record and returns 1 exactly when the check
        // word is non-zero.
        const int r = check_info(1);
        EXPECT_EQ(r, c.incheck != 0 ? 1 : 0);
        EXPECT_EQ(pos.incheck[pos.ply], c.incheck);
        EXPECT_EQ(pos.coverbrd[pos.ply], c.coverbrd);
        EXPECT_EQ(pos.bindbrd[pos.ply], c.bindbrd);
        // the refresh leaves the record aimed at the own king
        EXPECT_EQ(pos.TrgtK[pos.ply].valid, 1);
        EXPECT_EQ(pos.TrgtK[pos.ply].brdchkS, knight_atk[pos.ksq[pos.stm]]);

        // The record is invalidated so that in_check has to rebuild it; both it and is_attacked on
        // the king square must then agree with check_info.
        pos.TrgtK[pos.ply].valid = 0;
        EXPECT_EQ(in_check(), r);
        EXPECT_EQ(is_attacked(pos.ksq[pos.stm]), r);
    }
}

// check_info(0) uses the record as it stands. Aimed at h8, it misses the rook on a1 checking e1;
// aimed at the king, it finds the rook.
TEST_F(Attacks, CheckInfoWithoutRefreshTrustsTheRecord) {
    SET_FEN("4k3/8/8/8/8/8/8/r3K3 w - - 0 1");
    // a record aimed elsewhere hides the check
    pos.TrgtK[pos.ply] = trgtk_t{};
    fill_trgtk_stm(&pos.TrgtK[pos.ply], SQ_H8);
    EXPECT_EQ(check_info(0), 0);
    EXPECT_EQ(pos.incheck[pos.ply], 0u);

    pos.TrgtK[pos.ply] = trgtk_t{};
    fill_trgtk_king(&pos.TrgtK[pos.ply]);
    EXPECT_EQ(check_info(0), 1);
    EXPECT_EQ(pos.incheck[pos.ply], first(ROOK, SQ_A1));
}

// An all-zero record marked valid holds no check squares, so in_check reports no check even though
// the rook attacks e1.
TEST_F(Attacks, InCheckFillsTheRecordOnlyWhenInvalid) {
    SET_FEN("4k3/8/8/8/8/8/8/r3K3 w - - 0 1");
    pos.TrgtK[pos.ply] = trgtk_t{};
    EXPECT_EQ(in_check(), 1);
    EXPECT_EQ(pos.TrgtK[pos.ply].valid, 1);
    EXPECT_EQ(pos.TrgtK[pos.ply].brdchkW, ref_piece_attacks(ROOK, SQ_E1));

    // a valid record is used as it stands
    pos.TrgtK[pos.ply] = trgtk_t{};
    pos.TrgtK[pos.ply].valid = 1;
    EXPECT_EQ(in_check(), 0);
}

// is_attacked counts pieces of the side not to move against the current occupancy, including that
// side's king.
TEST_F(Attacks, IsAttackedSeesTheBoardAsItStands) {
    // White king e1 in check from the rook on a1
    SET_FEN("4k3/8/8/8/8/8/8/r3K3 w - - 0 1");
    EXPECT_EQ(is_attacked(SQ_D1), 1);
    EXPECT_EQ(is_attacked(SQ_F1), 0);  // the king still shields it
    EXPECT_EQ(is_attacked(SQ_A5), 1);  // file of the rook
    EXPECT_EQ(is_attacked(SQ_E2), 0);
    EXPECT_EQ(is_attacked(SQ_D7), 1);  // the enemy king counts
    EXPECT_EQ(is_attacked(SQ_E6), 0);

    // pawns, knights and kings from each side
    SET_FEN("8/8/8/3p4/8/3N4/8/K1k5 b - - 0 1");
    EXPECT_EQ(is_attacked(SQ_B2), 1);  // White king on a1
    EXPECT_EQ(is_attacked(SQ_C1), 1);  // knight d3 (and the king is Black's own)
    EXPECT_EQ(is_attacked(SQ_E5), 1);  // knight d3
    EXPECT_EQ(is_attacked(SQ_C4), 0);  // Black's own pawn attacks it, not White
    // Only stm is changed, so the attacking side flips while the board and record stay the same.
    pos.stm = WHT;
    EXPECT_EQ(is_attacked(SQ_C4), 1);  // now the Black pawn on d5 counts
    EXPECT_EQ(is_attacked(SQ_E4), 1);
    EXPECT_EQ(is_attacked(SQ_D4), 0);  // straight ahead of the pawn
    EXPECT_EQ(is_attacked(SQ_B2), 1);  // the Black king on c1
    pos.TrgtK[pos.ply].valid = 0;
    EXPECT_EQ(in_check(), 0);          // both kings see b1, neither is in check
}

// With the kings next to each other, in_check and check_info ignore the enemy king, while
// is_attacked still counts it for both sides.
TEST_F(Attacks, InCheckIgnoresTheEnemyKing) {
    SET_FEN("8/8/8/8/8/8/3k4/4K3 w - - 0 1");
    pos.TrgtK[pos.ply].valid = 0;
    EXPECT_EQ(in_check(), 0);
    EXPECT_EQ(check_info(1), 0);
    EXPECT_EQ(pos.incheck[pos.ply], 0u);
    EXPECT_EQ(is_attacked(SQ_E1), 1);
    pos.stm = BLK;
    pos.TrgtK[pos.ply].valid = 0;
    EXPECT_EQ(in_check(), 0);
    EXPECT_EQ(is_attacked(SQ_D2), 1);
}

}  // namespace

}  // namespace test_attacks
