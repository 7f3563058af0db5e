/*
 * Tests the board tables built by init_tables against separate computations. Slider lookups on
 * rotated occupancy boards are compared with square-by-square ray walks, line tables with walks
 * from one square through another, and step, pawn and bit tables with hand-picked squares and
 * random boards. The helper rotate builds the rotated boards from a plain board through the same
 * square maps that FixedDataMatchesItsFormulas checks against their formulas. Each fixture reruns
 * init_tables in SetUp, and RebuildingChangesNothing checks that a second build leaves several
 * large tables byte for byte the same.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>

#include "board/bitops.h"
#include "board/tables.h"

namespace test_tables {

namespace {

class Tables : public ::testing::Test {
protected:
    void SetUp() override { init_tables(); }
};

uint64_t bit(int sq) { return uint64_t{1} << sq; }

// Sets each listed square; a square listed twice is harmless, since OR-ing the same bit again
// changes nothing.
uint64_t bits(std::initializer_list<int> sqs) {
    uint64_t b = 0;
    for (int s : sqs) b |= bit(s);
    return b;
}

// Occupancy boards the way the position keeps them.
struct boards {
    // brd is the plain occupancy; brd90l, brd45r and brd45l hold the same pieces with each square
    // moved to rot90_map, rot45r_map and rot45l_map.
    uint64_t brd, brd90l, brd45r, brd45l;
};

// Moves each set bit through the three maps, so a piece in row r, file f lands on bit 8*(7-f)+r of
// brd90l, as FixedDataMatchesItsFormulas requires.
boards rotate(uint64_t occ) {
    boards b{occ, 0, 0, 0};
    for (int sq = 0; sq < 64; ++sq)
        if (occ & bit(sq)) {
            b.brd90l |= bit(rot90_map[sq]);
            b.brd45r |= bit(rot45r_map[sq]);
            b.brd45l |= bit(rot45l_map[sq]);
        }
    return b;
}

// Squares a slider on sq reaches along one direction, blockers included.
uint64_t ray(int sq, int dr, int df, uint64_t occ) {
    uint64_t a = 0;
    // Steps from sq by (dr, df) until it leaves the board, collecting each square, and stops after
    // the first occupied square.
    for (int r = sq_row(sq) + dr, f = sq_file(sq) + df; r >= 0 && r < 8 && f >= 0 && f < 8;
         r += dr, f += df) {
        a |= bit(make_sq(r, f));
        // The break comes after the add, so a blocker counts as reached while the squares behind
        // it do not.
        if (occ & bit(make_sq(r, f))) break;
    }
    return a;
}

int count_bits(uint64_t b) {
    int n = 0;
    // b &= b - 1 clears the lowest set bit, so the loop runs once per set bit and 0 gives 0.
    for (; b; b &= b - 1) ++n;
    return n;
}

TEST_F(Tables, FixedDataMatchesItsFormulas) {
    for (int sq = 0; sq < 64; ++sq) {
        const int r = sq_row(sq), f = sq_file(sq);
        EXPECT_EQ(row_shift[sq], 8 * r);
        EXPECT_EQ(rot90_map[sq], 8 * (7 - f) + r);
        // Squares with equal r + f share row (r+f+1)%8 of brd45r, and the file picks the bit
        // within that row.
        EXPECT_EQ(rot45r_map[sq], 8 * ((r + f + 1) % 8) + f);
        // The double modulo keeps r - f in 0..7 when it is negative: r=0, f=3 gives (-3 % 8 + 8) %
        // 8 = 5, so bit 8*5+3 = 43.
        EXPECT_EQ(rot45l_map[sq], 8 * (((r - f) % 8 + 8) % 8) + f);
        // Row 0 is rank 8 and file 0 is file a, so row r, file f must be named by letter a+f and
        // digit 8-r.
        const char name[3] = {static_cast<char>('a' + f), static_cast<char>('8' - r), 0};
        EXPECT_STREQ(sqname[sq], name);
    }
    // Each diagonal is one contiguous run of its rotated board, ordered by
    // file, and the descriptor names that run and the square's place in it.
    for (int sq = 0; sq < 64; ++sq) {
        // run_r gathers every square with the same r + f as sq, and run_l every square with the
        // same f - r, each moved to its rotated bit.
        uint64_t run_r = 0, run_l = 0;
        for (int t = 0; t < 64; ++t) {
            if (sq_row(t) + sq_file(t) == sq_row(sq) + sq_file(sq)) run_r |= bit(rot45r_map[t]);
            if (sq_file(t) - sq_row(t) == sq_file(sq) - sq_row(sq)) run_l |= bit(rot45l_map[t]);
        }
        const diag_desc& r = diag45r_desc[sq];
        const diag_desc& l = diag45l_desc[sq];
        // mask shifted by shift must cover the whole diagonal and nothing else, so each diagonal
        // occupies one contiguous bit range; own is the square's single bit in the same frame.
        EXPECT_EQ(run_r, uint64_t{r.mask} << r.shift) << sqname[sq];
        EXPECT_EQ(run_l, uint64_t{l.mask} << l.shift) << sqname[sq];
        EXPECT_EQ(bit(rot45r_map[sq]), uint64_t{r.own} << r.shift) << sqname[sq];
        EXPECT_EQ(bit(rot45l_map[sq]), uint64_t{l.own} << l.shift) << sqname[sq];
    }
    const struct { int sq; diag_desc r, l; } examples[] = {
        {SQ_A8, {8, 1, 1}, {0, 255, 1}},
        {SQ_B1, {9, 127, 1}, {48, 3, 2}},
        {SQ_H8, {0, 255, 128}, {15, 1, 1}},
    };
    for (const auto& e : examples) {
        // The descriptors are compared whole with memcmp against literals written in the field
        // order of diag_desc.
        EXPECT_EQ(std::memcmp(&diag45r_desc[e.sq], &e.r, sizeof(diag_desc)), 0) << sqname[e.sq];
        EXPECT_EQ(std::memcmp(&diag45l_desc[e.sq], &e.l, sizeof(diag_desc)), 0) << sqname[e.sq];
    }
}

TEST_F(Tables, SliderLookupsEqualRayWalks) {
    // A fixed seed gives the same 3000 boards on every run, so a failing board can be reproduced.
    std::mt19937_64 rng(20240611);
    for (int trial = 0; trial < 3000; ++trial) {
        // Dense, medium and sparse boards.
        uint64_t occ = rng();
        // Each extra AND with a random word halves the expected density: about 32 set bits when
        // trial % 3 is 0, 16 when it is 1 and 8 when it is 2.
        if (trial % 3 >= 1) occ &= rng();
        if (trial % 3 == 2) occ &= rng();
        const boards b = rotate(occ);
        for (int sq = 0; sq < 64; ++sq) {
            // Each lookup gets the board rotated for its own line and must equal the union of the
            // two opposite walks on the plain occupancy.
            ASSERT_EQ(rank_attacks(sq, b.brd), ray(sq, 0, 1, occ) | ray(sq, 0, -1, occ));
            ASSERT_EQ(file_attacks(sq, b.brd90l), ray(sq, 1, 0, occ) | ray(sq, -1, 0, occ));
            // diag45r is the line where row falls as file rises (r + f constant), diag45l the one
            // where both rise together (f - r constant).
            ASSERT_EQ(diag45r_attacks(sq, b.brd45r), ray(sq, -1, 1, occ) | ray(sq, 1, -1, occ));
            ASSERT_EQ(diag45l_attacks(sq, b.brd45l), ray(sq, 1, 1, occ) | ray(sq, -1, -1, occ));
        }
    }
}

TEST_F(Tables, DiagonalTablesStayZeroAboveTheMask) {
    for (int sq = 0; sq < 64; ++sq)
        for (int occ = 1; occ < 256; ++occ) {
            // A masked diagonal occupancy can never exceed the descriptor's mask, so the entries
            // above it must stay 0.
            if (occ > diag45r_desc[sq].mask) {
                ASSERT_EQ(diag45r_atk[sq][occ], 0u);
            }
            if (occ > diag45l_desc[sq].mask) {
                ASSERT_EQ(diag45l_atk[sq][occ], 0u);
            }
        }
}

TEST_F(Tables, EmptyBoardTotals) {
    int knight = 0, king = 0, bishop = 0, rook = 0, queen = 0;
    for (int sq = 0; sq < 64; ++sq) {
        knight += count_bits(knight_atk[sq]);
        king += count_bits(king_atk[sq]);
        bishop += count_bits(bishop_attacks(sq, 0, 0));
        // A rook on an empty board always reaches 14 squares, 64 * 14 = 896.
        rook += count_bits(rook_attacks(sq, 0, 0));
        queen += count_bits(queen_attacks(sq, 0, 0, 0, 0));
    }
    EXPECT_EQ(knight, 336);
    EXPECT_EQ(king, 420);
    EXPECT_EQ(bishop, 560);
    EXPECT_EQ(rook, 896);
    // A queen moves as bishop and rook together: 560 + 896 = 1456.
    EXPECT_EQ(queen, 1456);
}

TEST_F(Tables, SliderEdgeCases) {
    const uint64_t b1_to_h1 = rank_line[SQ_A1] & ~bit(SQ_A1);
    // Occupancy 0 is an empty rank, so a rook on a1 reaches b1 through h1.
    EXPECT_EQ(rank_atk[SQ_A1][0], b1_to_h1);
    // Bit 2 of the rank byte is expected to block at c1: the ray stops there and c1 itself is
    // included.
    EXPECT_EQ(rank_atk[SQ_A1][1 << 2], bits({SQ_B1, SQ_C1}));
    EXPECT_EQ(rank_atk[SQ_A1][1 << 0], b1_to_h1);   // own bit ignored
    EXPECT_EQ(file_atk[SQ_E4][0x14], bits({SQ_E5, SQ_E6, SQ_E3, SQ_E2, SQ_E1}));
}

TEST_F(Tables, StepAttacks) {
    EXPECT_EQ(knight_atk[SQ_A8], bits({SQ_B6, SQ_C7}));
    EXPECT_EQ(king_atk[SQ_H1], bits({SQ_G1, SQ_G2, SQ_H2}));
    EXPECT_EQ(pawn_atk_w[SQ_E4], bits({SQ_D5, SQ_F5}));
    EXPECT_EQ(pawn_atk_b[SQ_E4], bits({SQ_D3, SQ_F3}));
    EXPECT_EQ(pawn_atk_w[SQ_A2], bits({SQ_B3}));
    EXPECT_EQ(pawn_atk_b[SQ_H7], bits({SQ_G6}));
    // A white pawn on row 0 (rank 8) and a black pawn on row 7 (rank 1) attack nothing;
    // pawn_atk_sq also gives nothing on each side's own back rank.
    for (int f = 0; f < 8; ++f) {
        EXPECT_EQ(pawn_atk_w[make_sq(0, f)], 0u);
        EXPECT_EQ(pawn_atk_b[make_sq(7, f)], 0u);
        EXPECT_EQ(pawn_atk_sq[make_sq(7, f)][WHT], 0u);
        EXPECT_EQ(pawn_atk_sq[make_sq(0, f)][BLK], 0u);
    }
    EXPECT_EQ(pawn_atk_sq[SQ_A2][WHT], bits({SQ_B3}));
    EXPECT_EQ(pawn_atk_sq[SQ_E1][WHT], 0u);
    // pawn_atk_w keeps the attacks from rank 1 that pawn_atk_sq drops; on rows 1 to 6 the two
    // tables agree, as the loop below checks.
    EXPECT_EQ(pawn_atk_w[SQ_E1], bits({SQ_D2, SQ_F2}));
    EXPECT_EQ(pawn_atk_sq[SQ_E8][BLK], 0u);
    EXPECT_EQ(pawn_atk_b[SQ_E8], bits({SQ_D7, SQ_F7}));
    for (int sq = 0; sq < 64; ++sq) {
        // The *2 tables must equal the originals on all 64 squares.
        EXPECT_EQ(pawn_atk_w2[sq], pawn_atk_w[sq]);
        EXPECT_EQ(pawn_atk_b2[sq], pawn_atk_b[sq]);
        if (sq_row(sq) > 0 && sq_row(sq) < 7) {
            EXPECT_EQ(pawn_atk_sq[sq][WHT], pawn_atk_w[sq]);
            EXPECT_EQ(pawn_atk_sq[sq][BLK], pawn_atk_b[sq]);
        }
    }
}

TEST_F(Tables, SmallTables) {
    const int32_t values[6] = {200, 600, 600, 900, 1800, 30000};
    // Values are indexed by piece class, PAWN through KING, in the order of the values array.
    for (int c = PAWN; c <= KING; ++c) EXPECT_EQ(piece_value[c], values[c]);
    EXPECT_STREQ(piece_letter, "PSGWHK");
    for (int sq = 0; sq < 64; ++sq) {
        EXPECT_EQ(sqbit[sq], bit(sq));
        EXPECT_EQ(sqclr[sq], ~bit(sq));
    }
    // byte2col turns a row's occupancy byte into one column: bit 0 gives a1, bit 7 gives a8, and
    // all eight fill file a.
    EXPECT_EQ(byte2col[0x01], bit(SQ_A1));
    EXPECT_EQ(byte2col[0x80], bit(SQ_A8));
    EXPECT_EQ(byte2col[0xFF], file_line[SQ_A1]);
    // Rows' occupancy bytes through byte2col, shifted by row, give brd90l.
    std::mt19937_64 rng(7);
    for (int trial = 0; trial < 200; ++trial) {
        const uint64_t occ = rng();
        uint64_t b90 = 0;
        // Row r's byte becomes a column that is then moved r bits up; OR-ing all eight rows must
        // rebuild brd90l.
        for (int r = 0; r < 8; ++r) b90 |= byte2col[(occ >> (8 * r)) & 255] << r;
        ASSERT_EQ(b90, rotate(occ).brd90l);
    }
}

TEST_F(Tables, BitTablesAndLowestSquare) {
    // msb16 gives 64 for an empty value and otherwise the index of the highest set bit; 0x0123 has
    // bit 8 as its highest.
    EXPECT_EQ(msb16[0], 64);
    EXPECT_EQ(msb16[1], 0);
    EXPECT_EQ(msb16[0x8000], 15);
    EXPECT_EQ(msb16[0xFFFF], 15);
    EXPECT_EQ(msb16[0x0123], 8);
    EXPECT_EQ(popcnt16[0], 0);
    EXPECT_EQ(popcnt16[0xFFFF], 16);
    EXPECT_EQ(popcnt16[0xA5A5], 8);
    EXPECT_EQ(popcount32(0xFFFFFFFFu), 32);
    EXPECT_EQ(popcount32(0x80000001u), 2);
    for (int v = 1; v < 65536; ++v) {
        // Shifting v right by msb16[v] must leave exactly 1, which holds only when the index is
        // the top set bit.
        ASSERT_TRUE((v >> msb16[v]) == 1) << v;
        ASSERT_EQ(popcnt16[v], count_bits(v)) << v;
    }
    for (int sq = 0; sq < 64; ++sq) {
        ASSERT_EQ(lowest_sq(bit(sq)), sq);
        ASSERT_EQ(lowest_sq_table(bit(sq)), sq);
        // ~0 << sq has every bit from sq upward, so its lowest square must be sq.
        ASSERT_EQ(lowest_sq(~uint64_t{0} << sq), sq);
        ASSERT_EQ(lowest_sq_table(~uint64_t{0} << sq), sq);
    }
    std::mt19937_64 rng(99);
    for (int trial = 0; trial < 20000; ++trial) {
        // AND of two random words sets about 16 bits; every fourth trial also shifts left to clear
        // low squares, and zero boards are skipped because the lowest square of 0 is not tested
        // here.
        uint64_t b = rng() & rng();
        if (trial % 4 == 0) b <<= trial % 64;
        if (b == 0) continue;
        int naive = 0;
        while (!(b & bit(naive))) ++naive;
        ASSERT_EQ(lowest_sq_table(b), naive) << b;
        ASSERT_EQ(lowest_sq(b), naive) << b;
        ASSERT_EQ(popcnt64(b), count_bits(b)) << b;
    }
    // A walk visits every square once, lowest first.
    uint64_t b = bits({SQ_A8, SQ_H7, SQ_D4, SQ_A1, SQ_H1});
    const int order[] = {SQ_A8, SQ_H7, SQ_D4, SQ_A1, SQ_H1};
    // clear_lowest drops one square per step, so the squares come out in ascending square number,
    // the order listed.
    for (int want : order) {
        ASSERT_NE(b, 0u);
        EXPECT_EQ(lowest_sq(b), want);
        b = clear_lowest(b);
    }
    EXPECT_EQ(b, 0u);
    EXPECT_EQ(popcnt64(~uint64_t{0}), 64);
}

TEST_F(Tables, LineKindCounts) {
    int counts[33] = {};
    for (int a = 0; a < 64; ++a)
        for (int b = 0; b < 64; ++b) {
            // Counts ordered pairs, and the table must be symmetric in its two squares.
            ++counts[line_kind[a][b]];
            ASSERT_EQ(line_kind[a][b], line_kind[b][a]);
        }
    // 8 ranks with 8*7 ordered pairs each give 448, files likewise; the diagonals split the bishop
    // total, 280 each; knights match the 336 of EmptyBoardTotals; all six kinds sum to 64*64 =
    // 4096, with same-square pairs among LINE_NONE.
    EXPECT_EQ(counts[LINE_RANK], 448);
    EXPECT_EQ(counts[LINE_FILE], 448);
    EXPECT_EQ(counts[LINE_DIAG_L], 280);
    EXPECT_EQ(counts[LINE_DIAG_R], 280);
    EXPECT_EQ(counts[LINE_KNIGHT], 336);
    EXPECT_EQ(counts[LINE_NONE], 2304);
}

TEST_F(Tables, LineEdgeCases) {
    EXPECT_EQ(line_kind[SQ_A1][SQ_H8], LINE_DIAG_R);
    EXPECT_EQ(line_kind[SQ_A8][SQ_H1], LINE_DIAG_L);
    EXPECT_EQ(line_kind[SQ_B1][SQ_C3], LINE_KNIGHT);
    // For a knight pair, thru and seg hold only the two squares and beyond is empty.
    EXPECT_EQ(line_thru[SQ_B1][SQ_C3], bits({SQ_B1, SQ_C3}));
    EXPECT_EQ(line_seg[SQ_B1][SQ_C3], bits({SQ_B1, SQ_C3}));
    EXPECT_EQ(line_beyond[SQ_B1][SQ_C3], 0u);
    EXPECT_EQ(line_kind[SQ_A1][SQ_D2], LINE_NONE);
    EXPECT_EQ(line_thru[SQ_A1][SQ_D2], 0u);
    EXPECT_EQ(line_seg[SQ_A1][SQ_D2], 0u);
    EXPECT_EQ(line_kind[SQ_E4][SQ_E4], LINE_NONE);
    EXPECT_EQ(line_thru[SQ_E4][SQ_E4], 0u);
    EXPECT_EQ(line_seg[SQ_E4][SQ_E4], 0u);
    EXPECT_EQ(line_beyond[SQ_E4][SQ_E4], 0u);
    // line_beyond has a direction: from a1 through c3 it runs on to h8, while from c3 through a1
    // it leaves the board at once.
    EXPECT_EQ(line_beyond[SQ_A1][SQ_C3], bits({SQ_D4, SQ_E5, SQ_F6, SQ_G7, SQ_H8}));
    EXPECT_EQ(line_beyond[SQ_C3][SQ_A1], 0u);
    EXPECT_EQ(line_seg[SQ_E2][SQ_E6], bits({SQ_E2, SQ_E3, SQ_E4, SQ_E5, SQ_E6}));
    EXPECT_EQ(line_beyond[SQ_E2][SQ_E6], bits({SQ_E7, SQ_E8}));
    EXPECT_EQ(line_beyond[SQ_E6][SQ_E2], bits({SQ_E1}));
    EXPECT_EQ(line_beyond[SQ_G2][SQ_D2], bits({SQ_A2, SQ_B2, SQ_C2}));
}

// Every pair on a common line, against a walk from one square to the other
// and on to the edge.
TEST_F(Tables, LineTablesEqualWalks) {
    for (int a = 0; a < 64; ++a)
        for (int b = 0; b < 64; ++b) {
            const int kind = line_kind[a][b];
            // Knight pairs only have beyond checked here; their thru and seg are spot-checked in
            // LineEdgeCases.
            if (kind == LINE_NONE || kind == LINE_KNIGHT) {
                if (kind == LINE_NONE) {
                    ASSERT_EQ(line_thru[a][b], 0u);
                    ASSERT_EQ(line_seg[a][b], 0u);
                }
                ASSERT_EQ(line_beyond[a][b], 0u);
                continue;
            }
            // dr and df are the signs (-1, 0 or 1) of the step from a toward b.
            const int dr = (sq_row(b) > sq_row(a)) - (sq_row(b) < sq_row(a));
            const int df = (sq_file(b) > sq_file(a)) - (sq_file(b) < sq_file(a));
            // dr == -df means row and file change in opposite directions, the r + f constant
            // diagonal named LINE_DIAG_R.
            const int want_kind = dr == 0 ? LINE_RANK : df == 0 ? LINE_FILE
                                  : dr == -df ? LINE_DIAG_R : LINE_DIAG_L;
            ASSERT_EQ(kind, want_kind) << sqname[a] << sqname[b];
            // beyond is the empty-board ray past b; seg is a plus its ray toward b with beyond
            // removed, so it stops on b; thru adds the ray behind a for the whole line.
            const uint64_t beyond = ray(b, dr, df, 0);
            const uint64_t seg = bit(a) | (ray(a, dr, df, 0) & ~beyond);
            const uint64_t thru = seg | beyond | ray(a, -dr, -df, 0);
            ASSERT_EQ(line_thru[a][b], thru) << sqname[a] << sqname[b];
            ASSERT_EQ(line_seg[a][b], seg) << sqname[a] << sqname[b];
            ASSERT_EQ(line_beyond[a][b], beyond) << sqname[a] << sqname[b];
        }
}

TEST_F(Tables, ReachTable) {
    EXPECT_EQ(reach_tab[KNIGHT][SQ_B1][SQ_C3][WHT], 1);   // direct attack
    EXPECT_EQ(reach_tab[KNIGHT][SQ_B1][SQ_B1][WHT], 0);
    EXPECT_EQ(reach_tab[KNIGHT][SQ_B1][SQ_E2][BLK], 0);   // two moves, no line
    EXPECT_EQ(reach_tab[KNIGHT][SQ_B1][SQ_B5][WHT], 1);   // two moves, but a common file
    EXPECT_EQ(reach_tab[KNIGHT][SQ_B1][SQ_D4][WHT], 1);
    EXPECT_EQ(reach_tab[PAWN][SQ_E4][SQ_D5][WHT], 0);
    EXPECT_EQ(reach_tab[PAWN][SQ_E4][SQ_D5][BLK], 1);
    EXPECT_EQ(reach_tab[PAWN][SQ_E4][SQ_D3][BLK], 0);
    EXPECT_EQ(reach_tab[PAWN][SQ_E1][SQ_D2][WHT], 1);   // no attacks from the back rank
    for (int from = 0; from < 64; ++from)
        for (int to = 0; to < 64; ++to)
            for (int side = WHT; side <= BLK; ++side) {
                // from != to keeps a square paired with itself at 1, as the knight b1-b1 case
                // shows.
                const bool bishop = from != to && (bishop_attacks(from, 0, 0) & bit(to));
                const bool rook = from != to && (rook_attacks(from, 0, 0) & bit(to));
                ASSERT_EQ(reach_tab[BISHOP][from][to][side], bishop ? 0 : 1);
                ASSERT_EQ(reach_tab[ROOK][from][to][side], rook ? 0 : 1);
                ASSERT_EQ(reach_tab[QUEEN][from][to][side], bishop || rook ? 0 : 1);
                ASSERT_EQ(reach_tab[KING][from][to][side], 1);
                ASSERT_EQ(reach_tab[6][from][to][side], 1);
                ASSERT_EQ(reach_tab[PAWN][from][to][side],
                          (pawn_atk_sq[from][side] & bit(to)) ? 0 : 1);
            }
}

TEST_F(Tables, RebuildingChangesNothing) {
    // static keeps these arrays off the stack; rank_copy alone is 64*256*8 = 131072 bytes.
    static uint64_t rank_copy[64][256], d45r_copy[64][256], beyond_copy[64][64];
    static uint8_t reach_copy[7][64][64][2];
    std::memcpy(rank_copy, rank_atk, sizeof rank_atk);
    std::memcpy(d45r_copy, diag45r_atk, sizeof diag45r_atk);
    std::memcpy(beyond_copy, line_beyond, sizeof line_beyond);
    std::memcpy(reach_copy, reach_tab, sizeof reach_tab);
    // A second build over tables that are already filled must give the same bytes as the first.
    init_tables();
    EXPECT_EQ(std::memcmp(rank_copy, rank_atk, sizeof rank_atk), 0);
    EXPECT_EQ(std::memcmp(d45r_copy, diag45r_atk, sizeof diag45r_atk), 0);
    EXPECT_EQ(std::memcmp(beyond_copy, line_beyond, sizeof line_beyond), 0);
    EXPECT_EQ(std::memcmp(reach_copy, reach_tab, sizeof reach_tab), 0);
}

}  // namespace

}  // namespace test_tables
