// The verification search's own generators: perft totals walked with them
// alone, their legal move sets against the main generators' at every node
// of public trees, and the orders, scores and filters the search relies on.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "board/move.h"
#include "board/position.h"
#include "board/tables.h"
#include "movegen/legal_moves.h"
#include "movegen/legality.h"
#include "search/egtb_movegen.h"
#include "tests/movegen/move_lists.h"
#include "tests/movegen/perft.h"
#include "tests/support.h"

namespace test_egtb_movegen {

namespace {

constexpr const char* START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
constexpr const char* POS3 = "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1";

// The node's moves from the verification generators, into NCP.
void egtb_generate() {
    movlist_t& ml = pos.movlist[pos.ply];
    ml.ncp_next = ml.ncp_cnt = 0;
    if (pos.incheck[pos.ply] != 0) {
        egtb_gen_evasions();
    } else {
        egtb_gen_captures(pos.btbat[pos.ply], PAWN, 0);
        egtb_gen_quiets();
    }
}

// Leaf nodes below pos with the verification generators: is_move_legal out
// of check, the evasions taken as generated.
uint64_t egtb_perft(int depth) {
    build_node_attacks();
    if (depth == 0) return 1;
    egtb_generate();
    const bool in_check = pos.incheck[pos.ply] != 0;
    const movlist_t& ml = pos.movlist[pos.ply];
    uint64_t nodes = 0;
    for (int i = 0; i < ml.ncp_cnt; ++i) {
        const uint32_t m = ml.NCP[i].mv;
        if (!in_check && !is_move_legal(m)) continue;
        make_tab[mv_kind(m)](m);
        nodes += egtb_perft(depth - 1);
        unmake_tab[mv_kind(m)]();
    }
    return nodes;
}

struct perft_case {
    const char* name;
    const char* fen;
    int depth;
    uint64_t nodes;
    int checked_depth;  // debug and sanitizer builds
    uint64_t checked_nodes;
};

void PrintTo(const perft_case& c, std::ostream* os) {
    *os << c.name;
}

// Trees without castling and without under-promotion.
const perft_case perft_cases[] = {
    {"start", START, 5, 4865609, 4, 197281},
    {"position3", POS3, 5, 674624, 4, 43238},
};

class EgtbPerft : public ::testing::TestWithParam<perft_case> {};

TEST_P(EgtbPerft, MatchesPublishedTotal) {
    const perft_case& c = GetParam();
    ASSERT_EQ(perft_setup(c.fen), "");
    const bool checked = perft_checks_nodes();
    EXPECT_EQ(egtb_perft(checked ? c.checked_depth : c.depth),
              checked ? c.checked_nodes : c.nodes);
}

INSTANTIATE_TEST_SUITE_P(Table, EgtbPerft, ::testing::ValuesIn(perft_cases),
                         [](const ::testing::TestParamInfo<perft_case>& info) {
                             return std::string(info.param.name);
                         });

// ---------------------------------------------------------------------------
// Legal move sets against the main generators.

bool under_promotion(uint32_t kind) {
    return (kind >= MK_PW && kind <= MK_PS) ||
           (kind >= MK_PHxH && kind <= MK_PSxS && (kind - MK_PHxH) % 4 != 0);
}

// The identities of the node's legal moves in `words`, sorted; with
// drop_extras without castling and under-promotions.
std::vector<uint32_t> legal_identities(const std::vector<uint32_t>& words, bool in_check,
                                       bool drop_extras) {
    std::vector<uint32_t> v;
    for (uint32_t m : words) {
        const uint32_t kind = mv_kind(m);
        if (drop_extras && (kind == MK_OO || kind == MK_OOO || under_promotion(kind))) continue;
        if (!in_check && !is_move_legal(m)) continue;
        v.push_back(m & MV_IDENT);
    }
    std::sort(v.begin(), v.end());
    return v;
}

struct compare_state {
    uint64_t nodes = 0;
    std::string first_difference;
};

// At every node: the main generators' legal moves, less castling and
// under-promotions, are exactly the verification generators' legal moves.
bool compare_node(void* ctx) {
    compare_state& st = *static_cast<compare_state*>(ctx);
    ++st.nodes;
    const bool in_check = pos.incheck[pos.ply] != 0;
    gen_legal_moves(0);
    const movlist_t& ml = pos.movlist[pos.ply];
    const std::vector<uint32_t> main_set = legal_identities(all_moves(ml), in_check, true);
    egtb_generate();
    const std::vector<uint32_t> egtb_set =
        legal_identities(move_words(ml.NCP, ml.ncp_cnt), in_check, false);
    if (main_set == egtb_set) return true;
    st.first_difference = "move sets differ at ply " + std::to_string(pos.ply) + ": main " +
                          std::to_string(main_set.size()) + ", verification " +
                          std::to_string(egtb_set.size());
    return false;
}

struct compare_case {
    const char* name;
    const char* fen;
    int depth;
    int checked_depth;  // debug and sanitizer builds
};

const compare_case compare_cases[] = {
    {"kiwipete", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", 3, 2},
    {"position4", "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 3, 3},
    {"position5", "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 3, 2},
    {"illegal_ep_1", "3k4/3p4/8/K1P4r/8/8/8/8 b - - 0 1", 5, 4},
    {"illegal_ep_2", "8/8/4k3/8/2p5/8/B2P2K1/8 w - - 0 1", 5, 4},
    {"promotion_out_of_check", "2K2r2/4P3/8/8/8/8/8/3k4 w - - 0 1", 4, 4},
    {"underpromotion_gives_check", "8/P1k5/K7/8/8/8/8/8 w - - 0 1", 5, 5},
};

class EgtbMoveSets : public ::testing::TestWithParam<compare_case> {};

TEST_P(EgtbMoveSets, EqualTheMainGeneratorsLessCastlingAndUnderPromotions) {
    const compare_case& c = GetParam();
    ASSERT_EQ(perft_setup(c.fen), "");
    compare_state st;
    perft_visit(perft_checks_nodes() ? c.checked_depth : c.depth, compare_node, &st);
    EXPECT_EQ(st.first_difference, "");
    EXPECT_GT(st.nodes, 40u);
}

INSTANTIATE_TEST_SUITE_P(Table, EgtbMoveSets, ::testing::ValuesIn(compare_cases),
                         [](const ::testing::TestParamInfo<compare_case>& info) {
                             return std::string(info.param.name);
                         });

// ---------------------------------------------------------------------------
// Orders, scores and filters.

class EgtbGenerators : public ::testing::Test {
protected:
    void SetUp() override { init_test_tables(); }

    static std::vector<uint32_t> ncp() {
        return move_words(pos.movlist[pos.ply].NCP, pos.movlist[pos.ply].ncp_cnt);
    }
    // The list as move identities with their score bytes and doubt bits.
    static std::vector<uint32_t> words(const std::vector<uint32_t>& list) {
        std::vector<uint32_t> v;
        for (uint32_t m : list) v.push_back(m & (MV_IDENT | MV_CAPT | MV_DOUBT | MV_SCORE));
        return v;
    }
};

uint32_t scored(uint32_t m, int score) {
    return m | score_bits(score);
}

TEST_F(EgtbGenerators, PopFirstBitTakesTheHighestSquareFirst) {
    uint64_t set = sqbit[3] | sqbit[40];
    EXPECT_EQ(pop_first_bit(set), 40);
    EXPECT_EQ(set, sqbit[3]);
    EXPECT_EQ(pop_first_bit(set), 3);
    EXPECT_EQ(set, 0u);
}

// Each kind's recapture class is its victim's: queen 4, rook 3, bishop or
// knight 1, pawn 0; kinds without a plain victim 7.
TEST_F(EgtbGenerators, RecaptureClassFollowsTheKindsVictim) {
    const int by_victim[5] = {0, 1, 1, 3, 4};
    for (int k = 0; k < NUM_KINDS; ++k) {
        const bool plain = (kind_flags[k] & KF_CAPT) != 0;
        const int expected = plain ? by_victim[victim_class[k]] : 7;
        EXPECT_EQ(egtb_recapture_class[k], expected) << "kind " << k;
    }
}

// Every capture group in its order, with its score: pawn captures (2v, less
// 2 when defended) by direction, the capture-promotion (20), the promotion
// push (15), the king's capture of an undefended piece (the defended g2 is
// left), then knight, bishop, rook captures (2v, less the attacker's value
// when defended, at least 0), MV_DOUBT where the mask says (pawns never).
//   White: Kg1 Ra4 Nc3 Bf3, pawns b7 d3 d5
//   Black: Kh8 Ra8 Qc4 Re4 Ne3 Nh2, pawns a6 e6 g2
constexpr const char* CAPTURES = "r6k/1P6/p3p3/3P4/R1q1r3/2NPnB2/6pn/6K1 w - - 0 1";

TEST_F(EgtbGenerators, CaptureGroupsOrdersAndScores) {
    ASSERT_TRUE(prepare_fen(CAPTURES));
    egtb_gen_captures(pos.btbat[1], PAWN, sqbit[SQ_E4]);
    const std::vector<uint32_t> expected = {
        scored(stm_move(MK_PxH, "d3", "c4"), 16),
        scored(stm_move(MK_PxP, "d5", "e6"), 2),
        scored(stm_move(MK_PxW, "d3", "e4"), 8),
        scored(stm_move(MK_PHxW, "b7", "a8"), 20),
        scored(stm_move(MK_PH, "b7", "b8"), 15),
        scored(stm_move(MK_KxS, "g1", "h2"), 6),
        scored(stm_move(MK_SxW, "c3", "e4") | MV_DOUBT, 7),
        scored(stm_move(MK_GxW, "f3", "e4") | MV_DOUBT, 7),
        scored(stm_move(MK_GxP, "f3", "g2"), 1),
        scored(stm_move(MK_WxP, "a4", "a6"), 0),
        scored(stm_move(MK_WxH, "a4", "c4"), 13),
    };
    EXPECT_EQ(words(ncp()), expected);
}

// A least victim class holds back the pawn and piece captures of lesser
// victims, never the king's captures, promotions or capture-promotions.
TEST_F(EgtbGenerators, LeastVictimClassFiltersPawnAndPieceCapturesOnly) {
    ASSERT_TRUE(prepare_fen(CAPTURES));
    egtb_gen_captures(pos.btbat[1], ROOK, 0);
    const std::vector<uint32_t> expected = {
        scored(stm_move(MK_PxH, "d3", "c4"), 16), scored(stm_move(MK_PxW, "d3", "e4"), 8),
        scored(stm_move(MK_PHxW, "b7", "a8"), 20), scored(stm_move(MK_PH, "b7", "b8"), 15),
        scored(stm_move(MK_KxS, "g1", "h2"), 6),  scored(stm_move(MK_SxW, "c3", "e4"), 7),
        scored(stm_move(MK_GxW, "f3", "e4"), 7),  scored(stm_move(MK_WxH, "a4", "c4"), 13),
    };
    EXPECT_EQ(words(ncp()), expected);
}

// The pawn on the seventh promotes through the capture generator only.
// Quiet moves: each piece's targets from the lowest square up, then double
// pushes and single pushes from the highest square down, then the king;
// score 32 each.
TEST_F(EgtbGenerators, QuietOrderAndThePawnOnTheSeventh) {
    ASSERT_TRUE(prepare_fen("4k3/1P6/8/8/8/8/P1P5/1N2K3 w - - 0 1"));
    egtb_gen_captures(pos.btbat[1], PAWN, 0);
    EXPECT_EQ(words(ncp()), std::vector<uint32_t>{scored(stm_move(MK_PH, "b7", "b8"), 15)});

    pos.movlist[1].ncp_cnt = 0;
    egtb_gen_quiets();
    std::vector<uint32_t> expected;
    const char* moves[][3] = {
        {"b1", "a3", "S"}, {"b1", "c3", "S"}, {"b1", "d2", "S"},  // knight
        {"c2", "c4", "P"}, {"a2", "a4", "P"},                     // double pushes
        {"c2", "c3", "P"}, {"a2", "a3", "P"},                     // single pushes, no b8
        {"e1", "d2", "K"}, {"e1", "e2", "K"}, {"e1", "f2", "K"},
        {"e1", "d1", "K"}, {"e1", "f1", "K"},
    };
    for (const auto& m : moves) {
        const uint32_t kind = m[2][0] == 'S' ? MK_S : m[2][0] == 'P' ? MK_PUSH : MK_K;
        expected.push_back(scored(stm_move(kind, m[0], m[1]), 32));
    }
    EXPECT_EQ(words(ncp()), expected);
}

// ---------------------------------------------------------------------------
// Evasions.

struct evasion_case {
    const char* name;
    const char* fen;
    std::vector<const char*> moves;  // every evasion, as from-to pairs
};

void PrintTo(const evasion_case& c, std::ostream* os) {
    *os << c.name;
}

const evasion_case evasion_cases[] = {
    // Double check by a rook and a pawn: the king may step straight away
    // from the pawn (f3), not along the rook's file behind itself (e3).
    {"double_check_with_a_pawn", "4r2k/8/8/3p4/4K3/8/8/8 w - - 0 1",
     {"e4d3", "e4d4", "e4d5", "e4f3", "e4f4", "e4f5"}},
    // The pawn that has just moved two squares gives check; taking it en
    // passant answers the check.
    {"en_passant_of_the_checker", "8/8/8/5k2/3pP3/8/8/4K3 b - e3 0 1",
     {"d4e3", "f5e6", "f5f6", "f5g6", "f5e5", "f5g5", "f5f4", "f5g4", "f5e4"}},
    // Taking the checking pawn en passant would open the bishop's diagonal
    // onto the king: cxd6 is no evasion (nor Kxd5, which the bishop defends).
    {"en_passant_opening_a_diagonal", "8/1b6/8/2Pp4/4K3/8/8/7k w - d6 0 1",
     {"e4d4", "e4f4", "e4d3", "e4e3", "e4f3", "e4e5", "e4f5"}},
};

class EgtbEvasions : public ::testing::TestWithParam<evasion_case> {
protected:
    void SetUp() override { init_test_tables(); }
};

TEST_P(EgtbEvasions, AreExactlyTheLegalReplies) {
    const evasion_case& c = GetParam();
    ASSERT_TRUE(prepare_fen(c.fen));
    ASSERT_NE(pos.incheck[1], 0u);
    egtb_gen_evasions();
    EXPECT_TRUE(same_square_pairs(pos.movlist[1].NCP, pos.movlist[1].ncp_cnt, c.moves));
}

INSTANTIATE_TEST_SUITE_P(Table, EgtbEvasions, ::testing::ValuesIn(evasion_cases),
                         [](const ::testing::TestParamInfo<evasion_case>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace

}  // namespace test_egtb_movegen
