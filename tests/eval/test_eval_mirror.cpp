// The complete evaluation: the start position's value for either side to
// move, and the colour mirror: a position and its colour flip, each reached
// the way the search reaches it (the root with its flags, castled bits
// included, then the line's moves), evaluate alike from the side to move,
// except where the evaluation is asymmetric on purpose (each such rule
// named below).

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "board/position.h"
#include "board/tables.h"
#include "eval/egtb_eval.h"
#include "eval/eval_hash.h"
#include "eval/evaluate.h"
#include "eval/pawn_hash.h"
#include "tests/eval/eval_positions.h"
#include "tests/movegen/perft.h"
#include "tests/support.h"

namespace test_eval_mirror {

namespace {

constexpr int FULL = 32000;

constexpr uint64_t FILE_A = 0x0101010101010101ull;
constexpr uint64_t FILE_H = FILE_A << 7;
constexpr uint64_t row_mask(int row) { return 0xFFull << (8 * row); }
// The row of a side's own rank (1 = its back rank).
constexpr int own_row(int side, int rank) { return side == WHT ? 8 - rank : rank - 1; }

class WholeEvaluation : public ::testing::Test {
protected:
    void SetUp() override {
        reset_evaluation(1021);
        egtb_enabled = 0;  // tablebases off: the evaluation's own terms alone
    }
    void TearDown() override { speed_test = 0; }

    // Evaluates pos afresh with the full window.
    static int evaluate_here() {
        clear_evaluation_hashes();
        speed_test = 1;
        const int v = evaluate(-FULL, FULL);
        speed_test = 0;
        return v;
    }

    // Sets the FEN up as a root and evaluates it.
    static int evaluate_root(const std::string& fen) {
        EXPECT_EQ(perft_setup(fen.c_str()), "") << fen;
        return evaluate_here();
    }
};

// Pawns: the root side's eight pawns, -14; king safety: the other king's
// steeper danger curve, +2 for the root side. Every other term cancels.
TEST_F(WholeEvaluation, StartPositionForEitherSide) {
    EXPECT_EQ(evaluate_root("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"), -24);
    EXPECT_EQ(evaluate_root("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1"), -24);
}

// ---------------------------------------------------------------------------
// The colour mirror.

inline uint64_t at(const char* name) { return sqbit[sq(name)]; }
inline bool endgame() { return (pos.flags & F_endgame) != 0; }

// Squares of the colour of sq.
inline uint64_t same_colour(int sq) {
    constexpr uint64_t LIGHT = 0xAA55AA55AA55AA55ull;
    return (LIGHT & sqbit[sq]) ? LIGHT : ~LIGHT;
}

// The king of `side` on its e-file home square or next to `hole`.
inline bool king_near(int side, int hole) {
    const int k = pos.ksq[side];
    if (k == (side == WHT ? sq("e1") : sq("e8"))) return true;
    const int dr = std::abs(sq_row(k) - sq_row(hole));
    const int df = std::abs(sq_file(k) - sq_file(hole));
    return dr <= 1 && df <= 1;
}

// The deliberate asymmetries, each tested on the position as it stands (the
// caller asks for both the position and its flip).
enum asymmetry {
    WHITE_CLOSED_C_PAWN,   // (a) a development term White has and Black has not
    LIGHT_MATERIAL_EDGE,   // (b) 6000 of pieces without a queen: <= for White's king, < for Black's
    HOLE_WITHOUT_BISHOP,   // (c) Black's holes cost 30 where White's cost 15 (narrowed)
    KBNK_EDGE_SQUARE,      // (d) the bishop-and-knight table is not a mirror on h4/h5
    BLACK_PASSER_PAIR,     // (e) Black's connected passers near promotion
    A_FILE_CANDIDATE,      // (f) the pawn loops' orders meet at an a-file candidate (narrowed)
    ROOK_PAWNS_ONLY,       // (g) pawn endings with rook pawns alone
    ASYMMETRIES
};

bool holds(asymmetry a) {
    const uint64_t* P = pos.brdP;
    switch (a) {
        case WHITE_CLOSED_C_PAWN:
            return !(pos.flags & (W_00 | W_000)) && !(P[WHT] & at("e4")) && (P[WHT] & at("d4")) &&
                   (P[WHT] & at("c2")) && ((pos.brdS[WHT] | pos.brdG[WHT]) & at("c3"));
        case LIGHT_MATERIAL_EDGE:
            return !endgame() && pos.pcmat_w + pos.pcmat_b == 6000 && (!pos.brdH[WHT] || !pos.brdH[BLK]);
        case HOLE_WITHOUT_BISHOP:
            if (endgame()) return false;
            for (int side = 0; side < 2; ++side) {
                const int enemy = side ^ 1;
                if (!pos.brdG[side] || !pos.brdH[enemy]) continue;
                for (int file : {1, 6}) {
                    const uint64_t f = FILE_A << file;
                    const int hole = make_sq(own_row(side, 2), file);
                    if ((P[side] & f & row_mask(own_row(side, 3))) && !(P[side] & f & row_mask(own_row(side, 2))) &&
                        !(pos.brdG[enemy] & same_colour(hole)) && king_near(side, hole))
                        return true;
                }
            }
            return false;
        case KBNK_EDGE_SQUARE:
            for (int side = 0; side < 2; ++side) {
                const int lone = side ^ 1;
                if (P[side] || P[lone] || pos.pcmat_w + pos.pcmat_b != 1200) continue;
                if (popcnt64(pos.brdG[side]) == 1 && popcnt64(pos.brdS[side]) == 1 &&
                    (pos.brdK[lone] & (at("h4") | at("h5"))))
                    return true;
            }
            return false;
        case BLACK_PASSER_PAIR: {
            if (!(P[WHT] | P[BLK])) return false;
            pht_probe();
            const uint8_t passers = pht_read(pos.pht_slot).passers[BLK];
            const auto near_promotion = [&](int f) {
                const uint64_t pawns = P[BLK] & (FILE_A << f);
                const int row = sq_row(highest_sq(pawns));
                return row == own_row(WHT, 3) || row == own_row(WHT, 2);
            };
            for (int f = 0; f < 7; ++f)
                if ((passers >> f & 3) == 3 && near_promotion(f) && near_promotion(f + 1)) return true;
            return false;
        }
        case A_FILE_CANDIDATE: {
            if (!(P[WHT] | P[BLK])) return false;
            pht_probe();
            const pht_entry e = pht_read(pos.pht_slot);
            for (int side = 0; side < 2; ++side) {
                if (!(e.candidate_files[side] & 1)) continue;
                for (uint64_t a = P[side] & FILE_A; a; a = clear_lowest(a))
                    if (popcnt64(P[side] & row_mask(sq_row(lowest_sq(a)))) > 1) return true;
            }
            return false;
        }
        case ROOK_PAWNS_ONLY:
            return pos.pcmat_w == 0 && pos.pcmat_b == 0 && !((P[WHT] | P[BLK]) & ~(FILE_A | FILE_H));
        default:
            return false;
    }
}

// The first asymmetry that holds, or ASYMMETRIES.
asymmetry asymmetry_here() {
    for (int a = 0; a < ASYMMETRIES; ++a)
        if (holds(static_cast<asymmetry>(a))) return static_cast<asymmetry>(a);
    return ASYMMETRIES;
}

// Two rules are narrowed to where their asymmetry can show. (c): the holes
// differ only without an enemy bishop of the hole's colour, and only for a
// king on its e-file home or next to the hole. (f), as the pawn structure's
// mirror test has it: an a-file pawn sharing its rank with another own pawn
// tells the colours apart only when the a-file candidate bit is set.
TEST_F(WholeEvaluation, ColourFlipEvaluatesAlike) {
    const std::vector<eval_line> lines = eval_lines(5, 40, 424242u);
    ASSERT_GT(lines.size(), 300u);
    int compared = 0;
    int skipped[ASYMMETRIES] = {};
    int below_root = 0;
    for (const eval_line& line : lines) {
        ASSERT_TRUE(go_to(line));
        const std::string fen = pos_fen();
        const int v = evaluate_here();
        asymmetry a = asymmetry_here();
        ASSERT_TRUE(go_to_flipped(line));
        const int w = evaluate_here();
        if (a == ASYMMETRIES) a = asymmetry_here();
        if (a != ASYMMETRIES) {
            ++skipped[a];
            continue;
        }
        EXPECT_EQ(v, w) << fen << " after " << line.moves.size() << " moves from root " << line.root
                        << ", against its flip " << pos_fen();
        ++compared;
        if (!line.moves.empty()) ++below_root;
    }
    EXPECT_GT(below_root, 2 * (compared - below_root));
    int total_skipped = 0;
    std::string why;
    for (int a = 0; a < ASYMMETRIES; ++a) {
        total_skipped += skipped[a];
        why += " " + std::to_string(skipped[a]);
    }
    EXPECT_GT(compared, 3 * total_skipped) << "skipped by rule (a) to (g):" << why;
}

}  // namespace

}  // namespace test_eval_mirror
