// The pawn-structure term and the pawn hash: hand-worked entries of small
// positions (every term and field), the shelter cases, the root-side terms,
// the probe over four slots and its clear, and three properties over
// search-like positions: a hit gives what a recomputation gives, the pieces
// never matter, and the colour-flipped position gives the mirrored entry.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "board/position.h"
#include "board/tables.h"
#include "eval/eval_stats.h"
#include "eval/evaluate.h"
#include "eval/pawn_structure.h"
#include "tests/eval/eval_positions.h"
#include "tests/movegen/perft.h"
#include "tests/support.h"

namespace test_pawn_structure {

namespace {

constexpr int FULL = 32000;

using entry_bytes = std::vector<unsigned char>;

entry_bytes bytes_at(const unsigned char* s) { return entry_bytes(s, s + PHT_ENTRY_SIZE); }

class PawnStructure : public ::testing::Test {
protected:
    void SetUp() override { reset_evaluation(1021); }

    static void root(const std::string& fen) { ASSERT_EQ(perft_setup(fen.c_str()), "") << fen; }

    // The entry of pos made afresh.
    static pht_entry fresh_entry() {
        clear_pht();
        pht_probe();
        return pht_read(pos.pht_slot);
    }

    static pht_entry entry_of(const std::string& fen) {
        root(fen);
        return fresh_entry();
    }

    static unsigned char* slot(int n) { return pht + static_cast<size_t>(n) * PHT_ENTRY_SIZE; }
};

std::string describe(const pht_entry& e) {
    std::string s = "score " + std::to_string(e.score);
    s += " passers " + std::to_string(e.passers[WHT]) + "/" + std::to_string(e.passers[BLK]);
    s += " candidates " + std::to_string(e.candidate_files[WHT]) + "/" + std::to_string(e.candidate_files[BLK]);
    s += " protected " + std::to_string(e.protected_passer);
    s += " shelter " + std::to_string(e.shelter[WHT][KING_SIDE]) + "," + std::to_string(e.shelter[WHT][QUEEN_SIDE]) +
         "/" + std::to_string(e.shelter[BLK][KING_SIDE]) + "," + std::to_string(e.shelter[BLK][QUEEN_SIDE]);
    s += " flags " + std::to_string(e.passer_flags);
    return s;
}

// ---------------------------------------------------------------------------
// Hand-worked entries. Only kings and pawns: the endgame pawn tables (three
// points a rank on every file plus the file base 0 3 6 9 9 6 3 0, +10 on the
// sixth and seventh ranks, -16 on d2 and e2; Black's mirrored). White is the
// root side. Shelter is left to its own test.

struct worked_case {
    const char* what;
    const char* fen;
    int score;
    uint8_t passers_w, passers_b, candidates_w, candidates_b, protected_passer, flags;
};

const worked_case worked_cases[] = {
    // a2: table 0, isolated -10 and open -5 (both tables), passed +8.
    {"isolated with nothing in front", "7k/8/8/8/8/8/P7/K7 w - - 0 1", -7, 0x01, 0, 0, 0, 0, 0},
    // b2: 3 - 5 + 8; b3: 6 - 5 + 17 - 8 (half the bonus behind an own pawn);
    // two isolated, both open: -18 - 10.
    {"two doubled pawns cost 5 each", "7k/8/8/8/8/1P6/1P6/K7 w - - 0 1", -12, 0x02, 0, 0, 0, 0, 0},
    // b2: 3 - 15 + 8; b3: 6 - 15 + 17 - 8; b4: 9 - 15 + 32 - 16; three
    // isolated, all open: -36 - 16.
    {"three doubled pawns cost 15 each", "7k/8/8/8/1P6/1P6/1P6/K7 w - - 0 1", -46, 0x02, 0, 0, 0, 0, 0},
    // c5: 15, backward -10 (c6 held by d7, no pawn behind on b or d); d6:
    // 31 + 48 (c5 behind it, nothing in front of c5 or on b6-b8, nothing on
    // c8-e8). d7: -7, isolated -10.
    {"breakthrough on d6 with c5", "7k/3p4/3P4/2P5/8/8/8/K7 w - - 0 1", 101, 0, 0, 0, 0, 0, 0},
    // d3: 12, backward -15 (d4 held by c5 and e5, guarded by none) and -10 on
    // the third rank of the centre; not a d-pawn candidate (c5 in front on
    // the c-file); e4: 15. c5: 12, e5: 15, both isolated, c5 open: -18 - 5.
    {"backward twice attacked in the centre", "7k/8/8/2p1p3/4P3/3P4/8/K7 w - - 0 1", -2, 0, 0, 0, 0, 0, 0},
    // White: h2 0 + 2 + 8, g2 3 + 2 + 8 (both passed and protected), a2 0 - 5,
    // c3 9, a3 3 - 5; three isolated. Black: a7 0 - 5, c7 6 - 5, e7 -7 + 8
    // (passed, open), a5 6 - 5, c5 12 - 5; five isolated, one open: 20 + 20
    // + 5. Mobile: White g2, h2 (-12), Black e7 alone (+24). Flag 1: the g/h
    // passers lie beyond e toward h with pawns two files or more toward a
    // and no Black pawn beyond them.
    {"mobility, passers and an outside passer", "7k/p1p1p3/8/p1p5/8/P1P5/P5PP/K7 w - - 0 1", 57, 0xC0, 0x10, 0, 0,
     PP_WHITE, PF_WHITE_PASSER},
    // c4: 12 + 2, backward -10 (c5 held by d6, guarded once by d4, no
    // pawn behind on b or d); attacked nowhere, its walk stops on c5
    // (attacked by d6, guarded from the span square d4): a candidate,
    // outside with nothing against it. d4: 15 + 2. d6: 12, isolated -10.
    {"candidate by the walk", "7k/8/3p4/8/2PP4/8/8/K7 w - - 0 1", 19, 0, 0, 0x04, 0, 0, PF_WHITE_CANDIDATES},
    // d4 (15) attacked by e5, e3 (12) behind it on the e-file, nothing on
    // the c-file. e5: 15, isolated -10.
    {"d-pawn candidate", "7k/8/8/4p3/3P4/4P3/8/K7 w - - 0 1", 22, 0, 0, 0x08, 0, 0, PF_WHITE_CANDIDATES},
    // e4 (15) attacked by d5, d3 (12) behind it on the d-file, nothing on
    // the f-file. d5: 15, isolated -10.
    {"e-pawn candidate", "7k/8/8/3p4/4P3/3P4/8/K7 w - - 0 1", 22, 0, 0, 0x10, 0, 0, PF_WHITE_CANDIDATES},
    // b4 (9 + 2) attacked by a5, a4 (6 + 2) level with it, one Black
    // a-pawn. a5: 6, isolated -10.
    {"b-pawn candidate", "7k/8/8/p7/PP6/8/8/K7 w - - 0 1", 23, 0, 0, 0x02, 0, 0, PF_WHITE_CANDIDATES},
    // g4 (9 + 2) attacked by h5, level with h4 (6 + 2), one Black h-pawn.
    // h5: 6, isolated -10.
    {"g-pawn candidate", "7k/8/8/7p/6PP/8/8/K7 w - - 0 1", 23, 0, 0, 0x40, 0, 0, PF_WHITE_CANDIDATES},
    // d5 (18 + 65) guarded by e4 (15 + 32): White alone has a protected
    // passer. Neither side's passers are outside (a7 and h7 stand beyond
    // White's, d and e beyond h7 toward a), so no flag but the fallback 1.
    // a2: 0, isolated; a7: 0, isolated; h7: 0 + 8, isolated and open:
    // -10 + 18 + 5.
    {"protected passer fallback", "7k/p6p/8/3P4/4P3/8/P7/K7 w - - 0 1", 135, 0x18, 0x80, 0, 0, PP_WHITE,
     PF_WHITE_PASSER},
};

TEST_F(PawnStructure, HandWorkedEntries) {
    for (const worked_case& c : worked_cases) {
        const pht_entry e = entry_of(c.fen);
        ASSERT_NE(pos.flags & F_endgame, 0u) << c.what;
        EXPECT_EQ(e.key, pos.phk) << c.what;
        EXPECT_EQ(e.score, c.score) << c.what << ": " << describe(e);
        EXPECT_EQ(e.passers[WHT], c.passers_w) << c.what;
        EXPECT_EQ(e.passers[BLK], c.passers_b) << c.what;
        EXPECT_EQ(e.candidate_files[WHT], c.candidates_w) << c.what;
        EXPECT_EQ(e.candidate_files[BLK], c.candidates_b) << c.what;
        EXPECT_EQ(e.protected_passer, c.protected_passer) << c.what;
        EXPECT_EQ(e.passer_flags, c.flags) << c.what;
    }
}

// ---------------------------------------------------------------------------
// The root side.

TEST_F(PawnStructure, StartPosition) {
    const char* start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR ";
    for (const auto& [side, score] : {std::pair<const char*, int>{"w", -14}, {"b", 14}}) {
        const std::string fen = std::string(start) + side + " KQkq - 0 1";
        const pht_entry e = entry_of(fen);
        EXPECT_EQ(e.score, score) << describe(e);
        const pht_entry empty{e.key, e.score, {0, 0}, {0, 0}, 0, {{0, 0}, {0, 0}}, 0};
        EXPECT_EQ(describe(e), describe(empty));

        // With the castling terms (-24 and +24) and the root side's king
        // safety (+2): -12 for the root side, doubled.
        clear_evaluation_hashes();
        EXPECT_EQ(evaluate(-FULL, FULL), -24) << side;
    }
}

// With eight White and seven Black pawns and two rams, the root side pays
// the rams (6), and White as the root side its all-eight 14.
TEST_F(PawnStructure, RootSideTermsChangeSign) {
    const std::string board = "rnbqkbnr/ppp2pp1/8/3pp3/3PP3/8/PPP2PPP/RNBQKBNR ";
    const int white_root = entry_of(board + "w KQkq - 0 1").score;
    const int black_root = entry_of(board + "b KQkq - 0 1").score;
    EXPECT_EQ(white_root - black_root, -14 - 6 - 6);
}

// ---------------------------------------------------------------------------
// Shelter.

TEST_F(PawnStructure, Shelter) {
    struct row {
        const char* what;
        const char* fen;
        int white_king_side, black_king_side;
        int white_queen_side = 0, black_queen_side = 0;
    };
    const row rows[] = {
        {"both wings at home", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 0, 0},
        {"no White g-pawn", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPP1P/RNBQKBNR w KQkq - 0 1", 3, 1},
        {"no g-pawn at all", "rnbqkbnr/pppppp1p/8/8/8/8/PPPPPP1P/RNBQKBNR w KQkq - 0 1", 8, 8},
        // h3 1, g3 1 + 1 on the g-file, one off for g3 and h3 together.
        {"g3 and h3", "rnbqkbnr/pppppppp/8/8/8/6PP/PPPPPP2/RNBQKBNR w KQkq - 0 1", 2, 0},
        // g3 1 + 1, f3 looked at (White's count is not 0) 1, one off for f3
        // and g3 together; the same on the queen side with b3 and c3.
        {"f3 and g3", "rnbqkbnr/pppppppp/8/8/8/5PP1/PPPPP2P/RNBQKBNR w KQkq - 0 1", 2, 0},
        {"b3 and c3", "rnbqkbnr/pppppppp/8/8/8/1PP5/P2PPPPP/RNBQKBNR w KQkq - 0 1", 0, 0, 2, 0},
        // h6 1, g5 2 + 1 on the g-file, f7 looked at (Black's count is not
        // 0) and fine; g3 and h3 do not help Black.
        {"Black's g5 and h6", "rnbqkbnr/pppppp2/7p/6p1/8/6PP/PPPPPP2/RNBQKBNR w KQkq - 0 1", 2, 4},
        // The Black wedge d5, e6, f5 against the root side White: +5. Black's
        // f-pawn has left f7, but h7 and g7 are at home, so f is not looked at.
        {"wedge, White the root side", "rnbqkbnr/ppp3pp/4p3/3p1p2/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 5, 0},
        {"wedge, Black the root side", "rnbqkbnr/ppp3pp/4p3/3p1p2/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1", 0, 0},
        // White's wedge d4, e3, f4 against the root side Black.
        {"White's wedge", "rnbqkbnr/pppppppp/8/8/3P1P2/4P3/PPP3PP/RNBQKBNR b KQkq - 0 1", 0, 5},
    };
    for (const row& r : rows) {
        const pht_entry e = entry_of(r.fen);
        EXPECT_EQ(e.shelter[WHT][KING_SIDE], r.white_king_side) << r.what << ": " << describe(e);
        EXPECT_EQ(e.shelter[BLK][KING_SIDE], r.black_king_side) << r.what << ": " << describe(e);
        EXPECT_EQ(e.shelter[WHT][QUEEN_SIDE], r.white_queen_side) << r.what << ": " << describe(e);
        EXPECT_EQ(e.shelter[BLK][QUEEN_SIDE], r.black_queen_side) << r.what << ": " << describe(e);
    }
}

// ---------------------------------------------------------------------------
// The probe and the clear.

// Four slots from the index: the first holding the key or empty is taken;
// when all four hold other keys, the fourth.
TEST_F(PawnStructure, ProbeTakesTheFirstMatchingOrEmptySlotOfFour) {
    root("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    pht_entries = 8;
    const uint32_t key = pos.phk;
    const int index = static_cast<int>(key % 8u);
    enum { O, E, M };  // another key, empty, the key of pos
    struct row {
        int slots[4];
        int taken;
        bool hit;
    };
    const row rows[] = {
        {{O, O, O, O}, 3, false}, {{E, O, O, O}, 0, false}, {{O, E, M, O}, 1, false},
        {{O, O, M, E}, 2, true},  {{M, O, O, O}, 0, true},  {{O, O, O, M}, 3, true},
    };
    for (const row& r : rows) {
        const std::string what = std::to_string(r.slots[0]) + std::to_string(r.slots[1]) +
                                 std::to_string(r.slots[2]) + std::to_string(r.slots[3]);
        clear_pht();
        for (int k = 0; k < 4; ++k) {
            if (r.slots[k] == E) continue;
            pht_entry e{};
            e.key = r.slots[k] == M ? key : key + 1 + static_cast<uint32_t>(k);
            e.score = static_cast<int16_t>(1000 + k);  // not what the start position scores
            pht_write(slot(index + k), e);
        }
        std::vector<entry_bytes> others;
        for (int k = 0; k < 4; ++k) others.push_back(bytes_at(slot(index + k)));
        const uint32_t hits = eval_stats.pht_hit;
        pht_probe();
        EXPECT_EQ(pos.pht_slot, slot(index + r.taken)) << what;
        EXPECT_EQ(eval_stats.pht_hit - hits, r.hit ? 1u : 0u) << what;
        const pht_entry e = pht_read(pos.pht_slot);
        EXPECT_EQ(e.key, key) << what;
        EXPECT_EQ(e.score, r.hit ? 1000 + r.taken : -14) << what;  // a hit is used as it stands
        for (int k = 0; k < 4; ++k) {
            if (k == r.taken) continue;
            EXPECT_EQ(bytes_at(slot(index + k)), others[k]) << what << " slot " << k;
        }
    }
}

TEST_F(PawnStructure, EntryBytes) {
    unsigned char bytes[PHT_ENTRY_SIZE];
    std::memset(bytes, 0xAA, sizeof bytes);
    const pht_entry e{0x89ABCDEFu, -3, {0x11, 0x22}, {0x33, 0x44}, 3, {{5, 6}, {7, 8}}, 9};
    pht_write(bytes, e);
    const unsigned char golden[PHT_ENTRY_SIZE] = {0xEF, 0xCD, 0xAB, 0x89, 0xFD, 0xFF, 0x11, 0x22,
                                                  0x33, 0x44, 0x03, 0x05, 0x06, 0x07, 0x08, 0x09};
    EXPECT_EQ(std::memcmp(bytes, golden, sizeof bytes), 0);
    EXPECT_EQ(describe(pht_read(bytes)), describe(e));
}

// A probe from the last index reaches slot pht_entries + 2; clear_pht
// empties it too, so an entry made under another phase or root side cannot
// come back.
TEST_F(PawnStructure, ClearReachesTheLastProbeSlot) {
    root("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    pht_entries = 8;
    pos.phk = 0x12345677u;  // index 7, the last
    for (int k = 7; k < 10; ++k) {
        pht_entry other{};
        other.key = 0x1000u + static_cast<uint32_t>(k);
        pht_write(slot(k), other);
    }
    pht_probe();
    ASSERT_EQ(pos.pht_slot, slot(pht_entries + 2));
    ASSERT_EQ(pht_read(slot(pht_entries + 2)).key, pos.phk);
    clear_pht();
    for (int k = 0; k < pht_entries + 3; ++k) EXPECT_EQ(pht_read(slot(k)).key, 0u) << k;
    const uint32_t hits = eval_stats.pht_hit;
    pht_probe();
    EXPECT_EQ(pos.pht_slot, slot(7));
    EXPECT_EQ(eval_stats.pht_hit, hits);
}

// White takes the pawns of a rank from h to a, Black from a to h. c3 gets
// its bit from the a-file rule (own pawns on d and e, nothing of Black's on
// c, e, f) before a3 becomes a candidate by its walk; in the colour flip
// Black's a6 comes first, and its a-file bit bars c6.
TEST_F(PawnStructure, LoopOrderDecidesTheAFileRule) {
    const std::string fen = "7k/8/1p1p4/3P4/4P3/P1P5/1P6/K7 w - - 0 1";
    EXPECT_EQ(entry_of(fen).candidate_files[WHT], 0x05);
    EXPECT_EQ(entry_of(colour_flipped(fen)).candidate_files[BLK], 0x01);
}

// ---------------------------------------------------------------------------
// Properties over search-like positions.

const std::vector<eval_line>& lines() {
    static const std::vector<eval_line> l = eval_lines(4, 30, 20240611u);
    return l;
}

// Within one root (one set of phase tables and one root side): entries made
// afresh depend on the pawns alone, and a table of 7 entries probed over and
// over in shuffled order, its slots changing hands, always hands out what a
// recomputation gives.
TEST_F(PawnStructure, HitsEqualRecomputation) {
    std::mt19937 rng(5);
    uint32_t hits = 0;
    int same_pawns = 0;
    for (const auto& [first, last] : eval_root_groups(lines())) {
        pht_entries = 1021;
        std::vector<entry_bytes> fresh;
        std::map<std::pair<uint64_t, uint64_t>, entry_bytes> by_pawns;
        for (size_t i = first; i < last; ++i) {
            ASSERT_TRUE(go_to(lines()[i]));
            fresh_entry();
            fresh.push_back(bytes_at(pos.pht_slot));
            const auto [it, added] = by_pawns.emplace(std::make_pair(pos.brdP[WHT], pos.brdP[BLK]), fresh.back());
            if (!added) {
                ++same_pawns;
                EXPECT_EQ(it->second, fresh.back()) << "line " << i;
            }
        }
        pht_entries = 7;
        clear_pht();
        const uint32_t before = eval_stats.pht_hit;
        for (size_t i : shuffled_rounds(first, last, 3, rng)) {
            ASSERT_TRUE(go_to(lines()[i]));
            pht_probe();
            EXPECT_EQ(bytes_at(pos.pht_slot), fresh[i - first]) << "line " << i;
        }
        hits += eval_stats.pht_hit - before;
    }
    EXPECT_GT(same_pawns, 20);
    EXPECT_GT(hits, 300u);
}

pht_entry mirrored(const pht_entry& e) {
    pht_entry m = e;
    m.score = static_cast<int16_t>(-e.score);
    for (int side = 0; side < 2; ++side) {
        m.passers[side] = e.passers[side ^ 1];
        m.candidate_files[side] = e.candidate_files[side ^ 1];
        m.shelter[side][KING_SIDE] = e.shelter[side ^ 1][KING_SIDE];
        m.shelter[side][QUEEN_SIDE] = e.shelter[side ^ 1][QUEEN_SIDE];
    }
    m.protected_passer = static_cast<uint8_t>(((e.protected_passer & PP_WHITE) ? PP_BLACK : 0) |
                                              ((e.protected_passer & PP_BLACK) ? PP_WHITE : 0));
    const uint8_t f = e.passer_flags;
    m.passer_flags = static_cast<uint8_t>(((f & 1) << 1) | ((f & 2) >> 1) | ((f & 4) << 1) | ((f & 8) >> 1));
    return m;
}

// White takes a rank from h to a, Black from a to h, so the pawns of a rank
// that come after an a-file candidate differ between the colours, and with
// them the pawns that see the a-file bit set. Only a side with an a-file
// candidate (a bit that does not depend on the order) and an a-file pawn
// sharing its rank with another of its pawns can tell the colours apart.
bool loop_orders_meet(const pht_entry& e, int side) {
    if (!(e.candidate_files[side] & 1)) return false;
    const uint64_t pawns = pos.brdP[side];
    const uint64_t file_a = 0x0101010101010101ull;
    for (uint64_t a = pawns & file_a; a; a = clear_lowest(a)) {
        const uint64_t rank = 0xFFull << (8 * sq_row(lowest_sq(a)));
        if (popcnt64(pawns & rank) > 1) return true;
    }
    return false;
}

// Each position and its colour flip, both set up as roots (the root side
// flips with them), give mirrored entries.
TEST_F(PawnStructure, ColourFlipGivesTheMirroredEntry) {
    int compared = 0, skipped = 0;
    for (size_t i = 0; i < lines().size(); ++i) {
        ASSERT_TRUE(go_to(lines()[i]));
        if ((pos.brdP[WHT] | pos.brdP[BLK]) == 0) continue;
        const std::string fen = pos_fen();
        const pht_entry e = entry_of(fen);
        if (loop_orders_meet(e, WHT) || loop_orders_meet(e, BLK)) {
            ++skipped;
            continue;
        }
        const pht_entry flipped = entry_of(colour_flipped(fen));
        EXPECT_EQ(describe(flipped), describe(mirrored(e))) << fen;
        ++compared;
    }
    EXPECT_GT(compared, 3 * skipped);
}

}  // namespace

}  // namespace test_pawn_structure
