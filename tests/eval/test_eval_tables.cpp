#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <algorithm>

#include "board/release.h"
#include "board/tables.h"
#include "eval/eval_tables.h"
#include "tests/support.h"

namespace test_eval_tables {

namespace {

uint64_t squares(std::initializer_list<const char*> names) {
    uint64_t m = 0;
    for (const char* n : names) m |= 1ULL << sq(n);
    return m;
}

class EvalTables : public ::testing::Test {
protected:
    void SetUp() override { init_eval_tables(); }
};

TEST_F(EvalTables, WhiteCopiesAreBlackTablesWithRanksMirrored) {
    struct { const int8_t* black; const int8_t* white; const char* name; } tables[] = {
        {knight_pst, knight_pst_w, "knight"},   {bishop_pst, bishop_pst_w, "bishop"},
        {rook_pst, rook_pst_w, "rook"},         {queen_pst, queen_pst_w, "queen"},
        {outpost_table, outpost_table_w, "outpost"},
        {king_zone_table, king_zone_table_w, "king zone"},
    };
    for (const auto& t : tables)
        for (int s = 0; s < 64; s++) EXPECT_EQ(t.white[s], t.black[s ^ 56]) << t.name << " " << s;
    // A White knight on g1 takes Black's g8 value; a White outpost on d5 is Black's d4.
    EXPECT_EQ(knight_pst_w[sq("g1")], -25);
    EXPECT_EQ(outpost_table_w[sq("d5")], 10);
    EXPECT_EQ(outpost_table_w[sq("d4")], 4);
    EXPECT_EQ(outpost_table[sq("d4")], 10);
}

TEST_F(EvalTables, KnightTableFollowsTheRelease) {
    const release_t saved = release();
    set_release(REL_156);
    init_eval_tables();
    EXPECT_EQ(knight_pst[sq("a8")], -15);
    EXPECT_EQ(knight_pst[sq("g8")], -18);
    EXPECT_EQ(knight_pst_w[sq("g1")], -18);
    EXPECT_EQ(knight_pst[sq("a1")], -25);
    EXPECT_EQ(knight_pst[sq("c4")], 6);  // ranks 6 to 2 are shared
    set_release(REL_158);
    init_eval_tables();
    EXPECT_EQ(knight_pst[sq("a8")], -50);
    EXPECT_EQ(knight_pst[sq("g8")], -25);
    set_release(saved);
    init_eval_tables();
}

TEST_F(EvalTables, GridsKeepTheirStatedSymmetries) {
    // The dark bishop-and-knight table is the light one rank-mirrored, except h5.
    for (int s = 0; s < 64; s++) {
        if (s == sq("h5")) continue;
        EXPECT_EQ(kbnk_dark_table[s], kbnk_light_table[s ^ 56]) << s;
    }
    EXPECT_EQ(kbnk_dark_table[sq("h5")], 60);
    EXPECT_EQ(kbnk_light_table[sq("h4")], 70);
    // Mating corners of each bishop colour score highest.
    EXPECT_EQ(kbnk_light_table[sq("a8")], 120);
    EXPECT_EQ(kbnk_light_table[sq("h1")], 120);
    EXPECT_EQ(kbnk_dark_table[sq("a1")], 120);
    EXPECT_EQ(kbnk_dark_table[sq("h8")], 120);

    // The a-d king table is the e-h one file-mirrored, except e2.
    for (int s = 0; s < 64; s++) {
        if (s == sq("e2")) continue;
        EXPECT_EQ(king_src_ad[s], king_src_eh[s ^ 7]) << s;
    }
    EXPECT_EQ(king_src_ad[sq("e2")], -20);
    EXPECT_EQ(king_src_eh[sq("d2")], -30);

    // The both-wings king table and the edge table are symmetric left to right
    // (the edge table but for its h-file corners).
    for (int s = 0; s < 64; s++) EXPECT_EQ(king_src_both[s], king_src_both[s ^ 7]) << s;
    for (int s = 0; s < 64; s++) {
        EXPECT_EQ(king_edge_table[s], king_edge_table[s ^ 56]) << s;
        const bool corner = s == sq("a8") || s == sq("h8") || s == sq("a1") || s == sq("h1");
        if (!corner) {
            EXPECT_EQ(king_edge_table[s], king_edge_table[s ^ 7]) << s;
        }
    }
    EXPECT_EQ(king_edge_table[sq("a8")], 101);
    EXPECT_EQ(king_edge_table[sq("a1")], 101);
    EXPECT_EQ(king_edge_table[sq("h8")], 100);
    EXPECT_EQ(king_edge_table[sq("h1")], 100);

    // The outpost table holds exactly the fourteen listed squares.
    int nonzero = 0;
    for (int s = 0; s < 64; s++) nonzero += outpost_table[s] != 0;
    EXPECT_EQ(nonzero, 14);
    // The rook table's ranks 4 to 1 are one row.
    for (int f = 0; f < 8; f++)
        for (int r = 5; r < 8; r++) EXPECT_EQ(rook_pst[r * 8 + f], rook_pst[4 * 8 + f]);
}

TEST_F(EvalTables, SquareMasks) {
    EXPECT_EQ(adjacent_files[sq("a1")], squares({"b1", "b2", "b3", "b4", "b5", "b6", "b7", "b8"}));
    EXPECT_EQ(file_above[sq("e5")], squares({"e6", "e7", "e8"}));
    EXPECT_EQ(file_below[sq("e5")], squares({"e4", "e3", "e2", "e1"}));
    EXPECT_EQ(file_above[sq("e8")], 0u);
    EXPECT_EQ(passed_mask_w[sq("h6")], squares({"g7", "g8", "h7", "h8"}));
    EXPECT_EQ(passed_mask_b[sq("b3")], squares({"a2", "a1", "b2", "b1", "c2", "c1"}));
    EXPECT_EQ(beside[sq("a4")], squares({"b4"}));
    EXPECT_EQ(beside_below[sq("e4")], squares({"d4", "f4", "d3", "f3"}));
    EXPECT_EQ(beside_above[sq("e4")], squares({"d4", "f4", "d5", "f5"}));
    EXPECT_EQ(adjacent_above[sq("b6")], squares({"a7", "a8", "c7", "c8"}));
    EXPECT_EQ(adjacent_below[sq("h3")], squares({"g2", "g1"}));
    for (int f = 0; f < 8; f++) {
        for (int s : {f, 56 + f}) {  // ranks 8 and 1
            EXPECT_EQ(beside[s] | beside_below[s] | beside_above[s], 0u) << s;
            EXPECT_EQ(adjacent_above[s] | adjacent_below[s], 0u) << s;
        }
    }
    for (int s = 0; s < 64; s++) {
        const uint64_t own = 1ULL << s;
        EXPECT_EQ((adjacent_files[s] | file_above[s] | file_below[s] | passed_mask_w[s] |
                   passed_mask_b[s] | beside_below[s] | beside_above[s] | adjacent_above[s] |
                   adjacent_below[s]) & own, 0u) << s;
        EXPECT_EQ(passed_mask_w[s] & passed_mask_b[s], 0u);
    }

    EXPECT_EQ(corner_mask[sq("h1")], squares({"h2"}));
    EXPECT_EQ(corner_mask[sq("g1")], squares({"h1", "h2"}));
    EXPECT_EQ(corner_mask[sq("f1")], squares({"g1", "h1", "h2"}));
    EXPECT_EQ(corner_mask[sq("c1")], squares({"b1", "a1", "a2"}));
    EXPECT_EQ(corner_mask[sq("b8")], squares({"a8", "a7"}));
    EXPECT_EQ(corner_mask[sq("f8")], squares({"g8", "h8", "h7"}));
    EXPECT_EQ(corner_mask[sq("e1")], 0u);
    EXPECT_EQ(corner_mask[sq("d8")], 0u);

    const uint64_t file_a = 0x0101010101010101ULL;
    EXPECT_EQ(files_far_a[3], file_a | file_a << 1);
    EXPECT_EQ(files_far_a[1], 0u);
    EXPECT_EQ(files_far_h[5], file_a << 7);
    EXPECT_EQ(files_toward_a[0], 0u);
    EXPECT_EQ(files_toward_h[6], file_a << 7);
    EXPECT_EQ(files_toward_a[2] | files_toward_h[2] | (file_a << 2), ~0ULL);
}

TEST_F(EvalTables, FileMaskBytes) {
    const struct { int mask, top, bottom, pair, gap; } cases[] = {
        {0x00, 8, 8, 0, 0},  // empty
        {0x81, 0, 7, 0, 6},  // files a and h
        {0x0e, 4, 6, 6, 0},  // b, c, d
        {0x01, 7, 7, 0, 0},  // a alone
        {0xc0, 0, 1, 1, 0},  // g, h: the pair g-h
        {0x25, 2, 7, 0, 2},  // a, c, f
        {0x3b, 2, 7, 7, 1},  // a, b, d, e, f
    };
    for (const auto& c : cases) {
        EXPECT_EQ(mask_top[c.mask], c.top) << c.mask;
        EXPECT_EQ(mask_bottom[c.mask], c.bottom) << c.mask;
        EXPECT_EQ(mask_pair[c.mask], c.pair) << c.mask;
        EXPECT_EQ(mask_gap[c.mask], c.gap) << c.mask;
    }
}

TEST_F(EvalTables, RuleOfTheSquareWorkedExample) {
    // White pawn a4, Black king f8 (distance 5 to a8, four ranks to go).
    EXPECT_EQ(in_pawn_square(sq("a4"), sq("a8"), sq("f8"), 1), 0);
    EXPECT_EQ(in_pawn_square(sq("a4"), sq("a8"), sq("f8"), 0), 1);
    EXPECT_FALSE(pawn_square_mask[WHT][WHT][sq("a4")] & (1ULL << sq("f8")));
    EXPECT_TRUE(pawn_square_mask[WHT][BLK][sq("a4")] & (1ULL << sq("f8")));
    // A pawn on a2 counts as if on a3: five ranks to go.
    EXPECT_EQ(in_pawn_square(sq("a2"), sq("a8"), sq("f8"), 1), 1);
    EXPECT_EQ(in_pawn_square(sq("a2"), sq("a8"), sq("g8"), 1), 0);
    // Black's pawns run toward rank 1.
    EXPECT_EQ(in_pawn_square(sq("h5"), sq("h1"), sq("c1"), 1), 0);
    EXPECT_EQ(in_pawn_square(sq("h5"), sq("h1"), sq("c1"), 0), 1);
    // No masks for pawns on the first and last ranks.
    for (int c = 0; c < 2; c++)
        for (int t = 0; t < 2; t++)
            for (int f = 0; f < 8; f++) {
                EXPECT_EQ(pawn_square_mask[c][t][f], 0u);
                EXPECT_EQ(pawn_square_mask[c][t][56 + f], 0u);
            }
}

// A lone king against a lone pawn on an empty board, played out: the pawn
// runs (single or double steps), the king may not step onto a square the pawn
// attacks and catches the pawn by capturing it, by blocking it, or by taking
// the new queen at once. Memoised over (pawn, king, whose turn).
class PawnRace {
public:
    explicit PawnRace(int side) : side_(side) { std::memset(memo_, -1, sizeof memo_); }

    bool caught(int pawn, int king, bool pawn_turn) {
        signed char& m = memo_[pawn][king][pawn_turn];
        if (m < 0) m = solve(pawn, king, pawn_turn) ? 1 : 0;
        return m == 1;
    }

    // The squares the pawn attacks.
    uint64_t attacks(int pawn) const {
        const int r = (pawn >> 3) + (side_ == WHT ? -1 : 1), f = pawn & 7;
        uint64_t m = 0;
        if (r < 0 || r > 7) return 0;
        if (f > 0) m |= 1ULL << (r * 8 + f - 1);
        if (f < 7) m |= 1ULL << (r * 8 + f + 1);
        return m;
    }

private:
    static int dist(int a, int b) {
        return std::max(std::abs((a >> 3) - (b >> 3)), std::abs((a & 7) - (b & 7)));
    }

    bool solve(int pawn, int king, bool pawn_turn) {
        const int step = side_ == WHT ? -8 : 8;
        if (pawn_turn) {
            int moves[2], n = 0;
            if (pawn + step != king) {
                moves[n++] = pawn + step;
                const bool home = (pawn >> 3) == (side_ == WHT ? 6 : 1);
                if (home && pawn + 2 * step != king) moves[n++] = pawn + 2 * step;
            }
            if (n == 0) return true;  // blocked: the king takes it next
            for (int i = 0; i < n; i++) {
                const int to = moves[i];
                const int row = to >> 3;
                if (row == 0 || row == 7) {
                    if (dist(king, to) > 1) return false;  // the queen survives
                } else if (!caught(to, king, false)) {
                    return false;
                }
            }
            return true;
        }
        const uint64_t unsafe = attacks(pawn);
        bool any = false;
        for (int dr = -1; dr <= 1; dr++)
            for (int df = -1; df <= 1; df++) {
                if (!dr && !df) continue;
                const int r = (king >> 3) + dr, f = (king & 7) + df;
                if (r < 0 || r > 7 || f < 0 || f > 7) continue;
                const int to = r * 8 + f;
                if (unsafe & (1ULL << to)) continue;
                any = true;
                if (to == pawn || caught(pawn, to, true)) return true;
            }
        return !any;  // stalemated king: the pawn gets nowhere either
    }

    int side_;
    signed char memo_[64][64][2];
};

TEST_F(EvalTables, RuleOfTheSquareAgreesWithARaceOnAnEmptyBoard) {
    for (int side = 0; side < 2; side++) {
        PawnRace race(side);
        const int first_rank_row = side == WHT ? 7 : 0;  // behind the pawn's home rank
        const int home_row = side == WHT ? 6 : 1;
        for (int pawn = 8; pawn < 56; pawn++) {
            for (int king = 0; king < 64; king++) {
                if (king == pawn) continue;
                for (int stm = 0; stm < 2; stm++) {
                    const bool pawn_turn = stm == side;
                    // The king may not stand in the pawn's attack with the pawn to move.
                    if (pawn_turn && (race.attacks(pawn) & (1ULL << king))) continue;
                    const bool in_mask = (pawn_square_mask[side][stm][pawn] >> king) & 1;
                    const bool by_race = race.caught(pawn, king, pawn_turn);
                    // The one placement the rule misjudges on purpose: a pawn still
                    // on its home rank with the king right behind it and to move is
                    // taken at once, although the rule counts the double step.
                    const bool behind_home_pawn =
                        (pawn >> 3) == home_row && (king >> 3) == first_rank_row &&
                        std::abs((king & 7) - (pawn & 7)) <= 1 && !pawn_turn;
                    if (behind_home_pawn) {
                        EXPECT_TRUE(by_race);
                        EXPECT_FALSE(in_mask) << pawn << " " << king;
                        continue;
                    }
                    EXPECT_EQ(in_mask, by_race)
                        << "side " << side << " pawn " << pawn << " king " << king << " stm " << stm;
                    const int promo = side == WHT ? (pawn & 7) : 56 + (pawn & 7);
                    EXPECT_EQ(in_pawn_square(pawn, promo, king, pawn_turn ? 1 : 0), in_mask ? 1 : 0);
                }
            }
        }
    }
}

class PhaseTables : public ::testing::Test {
protected:
    void SetUp() override {
        init_test_tables();
        init_eval_tables();
    }
};

// Developed and both sides' pieces on the board: the middlegame.
const char* const kMiddlegame =
    "r1bq1rk1/pppp1ppp/2n2n2/2b1p3/2B1P3/2NPBN2/PPP2PPP/R2Q1RK1 w - -";

TEST_F(PhaseTables, PawnTablesFollowThePhase) {
    SET_FEN("4k3/8/4P3/8/8/8/8/4K3 w - -");
    init_phase_tables();
    ASSERT_TRUE(pos.flags & F_endgame);
    EXPECT_EQ(pawn_pst_w[sq("e6")], 31);  // 3 x 4 + 9 + 10
    EXPECT_EQ(pawn_pst_w[sq("d2")], -7);
    EXPECT_EQ(pawn_pst_w[sq("a7")], 3 * 5 + 10);
    EXPECT_EQ(pawn_pst_b[sq("e3")], 31);
    EXPECT_EQ(pawn_pst_b[sq("e7")], -7);

    SET_FEN(kMiddlegame);
    init_phase_tables();
    ASSERT_TRUE(pos.flags & F_middlegame);
    EXPECT_EQ(pawn_pst_w[sq("e6")], 27);  // 2 x 4 + 9 + 10
    EXPECT_EQ(pawn_pst_w[sq("d2")], -7);
    EXPECT_EQ(pawn_pst_w[sq("h5")], 3);   // the wing files keep multiplier 1
    EXPECT_EQ(pawn_pst_w[sq("c3")], 2 + 6);

    SET_FEN("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
    init_phase_tables();
    ASSERT_TRUE(pos.flags & F_opening);
    EXPECT_EQ(pawn_pst_w[sq("e6")], 27);
    // Black's table is White's with the ranks mirrored; ranks 1 and 8 stay empty.
    for (int s = 0; s < 64; s++) EXPECT_EQ(pawn_pst_b[s], pawn_pst_w[s ^ 56]) << s;
    for (int f = 0; f < 8; f++) {
        EXPECT_EQ(pawn_pst_w[f], 0);
        EXPECT_EQ(pawn_pst_w[56 + f], 0);
    }
}

TEST_F(PhaseTables, KingTablesFollowThePawnWings) {
    const struct { const char* fen; const int8_t* src; const char* what; } cases[] = {
        {"4k3/p7/8/8/8/8/7P/4K3 w - -", king_src_both, "both wings"},
        {"4k3/5p2/8/8/8/8/7P/4K3 w - -", king_src_eh, "files e-h"},
        {"4k3/8/8/8/8/8/P2P4/4K3 b - -", king_src_ad, "files a-d"},
        {"4k3/8/8/8/8/8/8/3RK3 w - -", king_src_ad, "no pawns: the previous choice stays"},
        {"4k3/4p3/8/8/8/8/8/4K3 w - -", king_src_eh, "a single e-pawn"},
        {"4k3/3p4/8/8/8/8/8/4K3 w - -", king_src_ad, "a single d-pawn"},
    };
    for (const auto& c : cases) {
        SET_FEN(c.fen);
        init_phase_tables();
        for (int s = 0; s < 64; s++) {
            EXPECT_EQ(king_pst_b[s], c.src[s]) << c.what << " " << s;
            EXPECT_EQ(king_pst_w[s], c.src[s ^ 56]) << c.what << " " << s;
        }
    }
}

TEST_F(PhaseTables, CurvesAndTheSideToMove) {
    SET_FEN(kMiddlegame);
    init_phase_tables();
    EXPECT_EQ(king_danger_b[7], 80);  // 73 + 7 for the king not to move
    EXPECT_EQ(king_danger_w[7], 73);
    EXPECT_EQ(king_danger_b[1], 5);   // 5 + trunc(0.5)
    EXPECT_EQ(king_danger_b[63], 139);
    EXPECT_EQ(tropism_curve[0], -31);
    EXPECT_EQ(tropism_curve[8], 0);
    EXPECT_EQ(tropism_curve[35], 148);
    EXPECT_EQ(tropism_curve[127], 148);
    for (int i = 0; i < 9; i++) EXPECT_EQ(ram_penalty[i], ram_base[i]);

    SET_FEN("r1bq1rk1/pppp1ppp/2n2n2/2b1p3/2B1P3/2NPBN2/PPP2PPP/R2Q1RK1 b - -");
    init_phase_tables();
    EXPECT_EQ(king_danger_w[7], 80);
    EXPECT_EQ(king_danger_b[7], 73);
    for (int i = 0; i < 64; i++) {
        const int c = king_danger_base[i];
        EXPECT_EQ(king_danger_b[i], c);
        EXPECT_EQ(king_danger_w[i], c + c * 10 / 100);
    }
}

}  // namespace

}  // namespace test_eval_tables
