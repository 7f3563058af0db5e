// The evaluation driver: the evaluation hash and its check word, the two
// lazy exits, the counters, the score limit, and two properties over
// search-like positions that every term of the evaluation must keep: the
// hash changes no result, and a window only ever cuts a result to one of its
// bounds through a counted lazy exit.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "board/position.h"
#include "board/stored_positions.h"
#include "eval/eval_hash.h"
#include "eval/eval_stats.h"
#include "eval/evaluate.h"
#include "game/game_record.h"
#include "tests/eval/eval_positions.h"
#include "tests/movegen/perft.h"
#include "tests/support.h"

namespace test_evaluate {

namespace {

constexpr int FULL = 32000;  // the no-window bounds -FULL, FULL

class Evaluate : public ::testing::Test {
protected:
    void SetUp() override { reset_evaluation(1021); }
    void TearDown() override { speed_test = 0; }

    static void root(const char* fen) { ASSERT_EQ(perft_setup(fen), "") << fen; }

    // The counters moved by one call.
    static eval_counters_t delta(const eval_counters_t& before) {
        eval_counters_t d;
        d.ev_true = eval_stats.ev_true - before.ev_true;
        d.ev_fast = eval_stats.ev_fast - before.ev_fast;
        d.et_hits = eval_stats.et_hits - before.et_hits;
        d.eht_probes = eval_stats.eht_probes - before.eht_probes;
        d.pht_hit = eval_stats.pht_hit - before.pht_hit;
        d.egtb_eval_tries = eval_stats.egtb_eval_tries - before.egtb_eval_tries;
        d.egtb_eval_hits = eval_stats.egtb_eval_hits - before.egtb_eval_hits;
        d.eval_static_promo = eval_stats.eval_static_promo - before.eval_static_promo;
        return d;
    }

    // What one stretch of calls counted: full evaluations, lazy exits, hits
    // and probes.
    static std::string counted(const eval_counters_t& before) {
        const eval_counters_t d = delta(before);
        return "true " + std::to_string(d.ev_true) + " fast " + std::to_string(d.ev_fast) + " hits " +
               std::to_string(d.et_hits) + " probes " + std::to_string(d.eht_probes);
    }

    // The slot of pos and whether it holds pos.
    static unsigned char* slot_of_pos(bool* holds = nullptr) {
        unsigned char* slot;
        const int found = eht_probe(&slot);
        if (holds) *holds = found != 0;
        return slot;
    }

    static std::vector<unsigned char> table_bytes() {
        return std::vector<unsigned char>(eht, eht + static_cast<size_t>(eht_entries) * EHT_ENTRY_SIZE);
    }
};

// ---------------------------------------------------------------------------
// The entry and its check word.

TEST_F(Evaluate, EntryBytesAndCheckWord) {
    unsigned char slot[EHT_ENTRY_SIZE];
    std::memset(slot, 0xAA, sizeof slot);
    pos.hk1 = 0x0123456789ABCDEFull;
    pos.stm = BLK;
    eht_store(slot, F_Ke1 | F_opening | F_endgame | F_rep, -2);
    const unsigned char golden[EHT_ENTRY_SIZE] = {0xEF, 0xCD, 0xAB, 0x89, 0x67, 0x45,
                                                  0x23, 0x01, 0xFE, 0xFF, 0x03, 0x40};
    EXPECT_EQ(std::memcmp(slot, golden, sizeof slot), 0);
    const eht_entry e = eht_read(slot);
    EXPECT_EQ(e.key_low, 0x89ABCDEFu);
    EXPECT_EQ(e.key_high, 0x01234567u);
    EXPECT_EQ(e.value, -2);
    EXPECT_EQ(e.check, 0x4003);

    // Only bits 1 to 15 of the flags and the side to move take part.
    const uint32_t base = F_Ke8 | F_Wa1 | F_middlegame;
    EXPECT_EQ(eht_check_word(base | F_endgame, WHT), eht_check_word(base, WHT));
    EXPECT_EQ(eht_check_word(base | F_rep, WHT), eht_check_word(base, WHT));
    EXPECT_EQ(eht_check_word(base | 0x1, WHT), eht_check_word(base, WHT));
    EXPECT_EQ(eht_check_word(base | 0x80000000u, WHT), eht_check_word(base, WHT));
    EXPECT_NE(eht_check_word(base, BLK), eht_check_word(base, WHT));
}

TEST_F(Evaluate, ProbeMatchesKeyHalvesAndCheckWord) {
    root("r3k2r/pppq1ppp/2n2n2/3pp3/3PP3/2N2N2/PPPQ1PPP/R3K2R w KQkq - 0 1");
    unsigned char* slot = slot_of_pos();
    eht_store(slot, pos.flags, 1234);
    bool holds = false;
    EXPECT_EQ(slot_of_pos(&holds), slot);
    EXPECT_TRUE(holds);
    EXPECT_EQ(eht_read(slot).value, 1234);

    const position saved = pos;
    struct change {
        const char* what;
        uint32_t flags_xor;
        int stm_xor;
        uint64_t key_xor;
        bool hits;
    };
    const change changes[] = {
        {"side to move", 0, 1, 0, false},
        {"king moved", F_Ke1, 0, 0, false},
        {"a8 rook moved", F_Wa8, 0, 0, false},
        {"castled", W_00, 0, 0, false},
        {"double step", F_Pawn2, 0, 0, false},
        {"capture", F_capt, 0, 0, false},
        {"null move", F_null, 0, 0, false},
        {"middlegame instead of opening", F_opening | F_middlegame, 0, 0, false},
        {"low key half", 0, 0, 0x1ull, false},
        {"high key half", 0, 0, 0x1ull << 40, false},
        {"endgame bit", F_endgame, 0, 0, true},
        {"repetition bit", F_rep, 0, 0, true},
        {"flags bit 0", 0x1, 0, 0, true},
    };
    for (const change& c : changes) {
        pos.flags ^= c.flags_xor;
        pos.stm ^= c.stm_xor;
        pos.hk1 ^= c.key_xor;
        EXPECT_EQ(slot_of_pos(&holds), slot) << c.what;
        EXPECT_EQ(holds, c.hits) << c.what;
        pos = saved;
    }
}

TEST_F(Evaluate, IndexIsUnsignedKeyModuloEntries) {
    root("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    eht_entries = 1000;
    pos.hk2 = 0xFFFFFFFFu;  // negative as a signed word
    EXPECT_EQ(slot_of_pos(), eht + (0xFFFFFFFFu % 1000u) * EHT_ENTRY_SIZE);
    pos.hk2 = 999;
    EXPECT_EQ(slot_of_pos(), eht + 999 * EHT_ENTRY_SIZE);
}

TEST_F(Evaluate, ClearEhtZeroesEveryEntry) {
    std::memset(eht, 0x5C, static_cast<size_t>(eht_entries) * EHT_ENTRY_SIZE);
    clear_eht();
    const std::vector<unsigned char> bytes = table_bytes();
    EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(), [](unsigned char b) { return b == 0; }));
}

// ---------------------------------------------------------------------------
// The driver.

TEST_F(Evaluate, FullWindowStoresAndTheSecondCallHits) {
    root("r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4");
    eval_counters_t before = eval_stats;
    const int v = evaluate(-FULL, FULL);
    EXPECT_EQ(counted(before), "true 1 fast 0 hits 0 probes 1");
    bool holds = false;
    const unsigned char* slot = slot_of_pos(&holds);
    EXPECT_TRUE(holds);
    EXPECT_EQ(eht_read(slot).value, v);

    before = eval_stats;
    EXPECT_EQ(evaluate(-FULL, FULL), v);
    EXPECT_EQ(counted(before), "true 0 fast 0 hits 1 probes 1");
}

// The same board (the same hk1) with another side to move, other castling
// rights or an en-passant chance is another entry.
TEST_F(Evaluate, SameBoardWithOtherFlagsMisses) {
    const char* base = "rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 3";
    const char* variants[] = {
        "rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 3",
        "rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b Kkq e3 0 3",
        "rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 3",
    };
    root(base);
    const uint64_t key = pos.hk1;
    ASSERT_NE(pos.flags & F_Pawn2, 0u);
    for (const char* v : variants) {
        clear_eht();
        root(base);
        evaluate(-FULL, FULL);
        root(v);
        ASSERT_EQ(pos.hk1, key) << v;
        const eval_counters_t before = eval_stats;
        evaluate(-FULL, FULL);
        EXPECT_EQ(counted(before), "true 1 fast 0 hits 0 probes 1") << v;
    }
}

TEST_F(Evaluate, FirstExitOnMaterialBeforeTheProbe) {
    root("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNB1KBNR w KQkq - 0 1");
    ASSERT_NE(pos.flags & (F_opening | F_middlegame), 0u);
    const std::vector<unsigned char> table = table_bytes();
    eval_counters_t before = eval_stats;
    EXPECT_EQ(evaluate(-100, 100), -100);
    EXPECT_EQ(counted(before), "true 0 fast 1 hits 0 probes 0");
    EXPECT_EQ(table_bytes(), table);

    before = eval_stats;
    evaluate(-FULL, FULL);
    EXPECT_EQ(counted(before), "true 1 fast 0 hits 0 probes 1");

    // Strict comparisons against the margin max(2 * lps, 500): material -1800.
    struct row {
        int lps, alpha, beta, expected;
        bool exits;
    };
    const row rows[] = {
        {125, -1300, 0, 0, false},  // -1800 < -1300 - 500 fails
        {125, -1299, 0, -1299, true},
        {300, -1200, 0, 0, false},  // margin 600
        {300, -1199, 0, -1199, true},
        {125, -5000, -2300, 0, false},  // -1800 > -2300 + 500 fails
        {125, -5000, -2301, -2301, true},
    };
    for (const row& r : rows) {
        lps = r.lps;
        speed_test = 1;  // no hits: every call that does not exit is a full one
        before = eval_stats;
        const int v = evaluate(r.alpha, r.beta);
        const std::string row = std::to_string(r.lps) + " " + std::to_string(r.alpha) + " " + std::to_string(r.beta);
        if (r.exits) {
            EXPECT_EQ(counted(before), "true 0 fast 1 hits 0 probes 0") << row;
            EXPECT_EQ(v, r.expected) << row;
        } else {
            // Probed and evaluated (the second exit may still cut it short).
            EXPECT_EQ(delta(before).eht_probes, 1u) << row;
            EXPECT_EQ(delta(before).ev_true, 1u) << row;
        }
    }
}

TEST_F(Evaluate, SecondExitInTheEndgame) {
    root("4k3/pppp4/8/8/8/8/PPPP4/R2K4 w - - 0 1");
    ASSERT_NE(pos.flags & F_endgame, 0u);
    const std::vector<unsigned char> table = table_bytes();
    const eval_counters_t before = eval_stats;
    EXPECT_EQ(evaluate(-100, 100), 100);
    EXPECT_EQ(counted(before), "true 1 fast 1 hits 0 probes 1");
    EXPECT_EQ(table_bytes(), table);
}

// The second exit compares 2 * (v -/+ m) with the bound, not strictly, with
// m = min(lps, 200). Whatever v the terms before the exit give, the last
// beta that exits is then even, and moving lps moves it by twice the change
// of m; the same for alpha. Searched without hits (speed_test).
TEST_F(Evaluate, SecondExitThresholdsAreNotStrict) {
    // The largest beta (or smallest alpha) at which the call exits.
    const auto threshold = [](bool upper) {
        int lo = -FULL + 1, hi = FULL - 1;  // binary search over a monotone test
        while (lo < hi) {
            const int mid = upper ? lo + (hi - lo + 1) / 2 : lo + (hi - lo) / 2;
            const eval_counters_t before = eval_stats;
            evaluate(upper ? -FULL : mid, upper ? mid : FULL);
            const bool exits = eval_stats.ev_fast != before.ev_fast;
            if (upper) {
                if (exits) lo = mid; else hi = mid - 1;
            } else {
                if (exits) hi = mid; else lo = mid + 1;
            }
        }
        return lo;
    };
    for (const char* fen : {"4k3/pppp4/8/8/8/8/PPPP4/R2K4 w - - 0 1", "4k3/pppp4/8/8/8/8/PPPP4/R2K4 b - - 0 1"}) {
        root(fen);
        speed_test = 1;
        const bool white = pos.stm == WHT;
        lps = 125;
        const int t125 = threshold(white);
        EXPECT_EQ(t125 % 2, 0) << fen;
        lps = 150;
        EXPECT_EQ(threshold(white), white ? t125 - 50 : t125 + 50) << fen;
        lps = 1000;
        EXPECT_EQ(threshold(white), white ? t125 - 150 : t125 + 150) << fen;
        EXPECT_EQ(lps, 1000);  // never lowered
    }
}

TEST_F(Evaluate, SpeedTestNeitherHitsNorStores) {
    root("r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4");
    const int v = evaluate(-FULL, FULL);
    speed_test = 1;
    const std::vector<unsigned char> table = table_bytes();
    const eval_counters_t before = eval_stats;
    EXPECT_EQ(evaluate(-FULL, FULL), v);
    root("8/8/8/8/8/8/8/k1K4R w - - 0 1");  // a pawnless store
    evaluate(-FULL, FULL);
    root("k7/8/1K6/8/8/8/8/5B2 w - - 0 1");  // a recognised draw
    EXPECT_EQ(evaluate(-FULL, FULL), 0);
    EXPECT_EQ(counted(before), "true 3 fast 0 hits 0 probes 3");
    EXPECT_EQ(table_bytes(), table);
}

// Ten pieces of a class and nine queens: the sum would wrap the 16-bit
// field and pose as a mate score. The doubled score stops at 30000, and the
// lazy exits compare the same limit, so the full window computes it.
TEST_F(Evaluate, ScoresStopAt30000) {
    const std::string fen = "1NNRRR2/pBNQQQN1/1BQRBRQp/1BNBkBN1/1BQRBRQ1/1BNQNQN1/1BNRRR2/K7 w - - 0 1";
    for (const char* side : {" w ", " b "}) {
        std::string f = fen;
        f.replace(f.find(" w "), 3, side);
        root(f.c_str());
        const int expected = pos.stm == WHT ? 30000 : -30000;
        eval_counters_t before = eval_stats;
        EXPECT_EQ(evaluate(-FULL, FULL), expected) << f;
        EXPECT_EQ(counted(before), "true 1 fast 0 hits 0 probes 1");
        EXPECT_EQ(eht_read(slot_of_pos()).value, expected);
        before = eval_stats;
        EXPECT_EQ(evaluate(-FULL, FULL), expected) << f;
        EXPECT_EQ(counted(before), "true 0 fast 0 hits 1 probes 1");
        speed_test = 1;
        EXPECT_EQ(evaluate(-FULL, FULL), expected) << f;
        speed_test = 0;
        clear_eht();
    }
}

TEST_F(Evaluate, NewGameSetsUpTheStartAndClearsEht) {
    root("8/8/8/8/8/8/8/k1K4R w - - 0 1");
    evaluate(-FULL, FULL);
    root("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    const uint64_t start_key = pos.hk1;
    const uint32_t start_flags = pos.flags;
    root("8/8/8/8/8/8/8/k1K4R w - - 0 1");
    new_game();
    EXPECT_EQ(pos.hk1, start_key);
    EXPECT_EQ(pos.flags, start_flags);
    EXPECT_EQ(pos.ply, 1);
    const std::vector<unsigned char> bytes = table_bytes();
    EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(), [](unsigned char b) { return b == 0; }));
}

// ---------------------------------------------------------------------------
// Properties over search-like positions.

const std::vector<eval_line>& lines() {
    static const std::vector<eval_line> l = eval_lines(4, 30, 20240611u);
    return l;
}

// Evaluated with eht, in shuffled order and again and again, every position
// gives what it gives without the hash; a tiny table makes slots change
// hands. Each root starts with cleared tables, as game control does.
TEST_F(Evaluate, HashIsTransparent) {
    ASSERT_GT(lines().size(), 250u);
    std::mt19937 rng(7);
    uint32_t hits = 0;
    for (int size : {7, 1021}) {
        eht_entries = size;
        for (const auto& [first, last] : eval_root_groups(lines())) {
            clear_evaluation_hashes();
            speed_test = 1;
            const std::vector<unsigned char> table = table_bytes();
            std::vector<int> reference(last - first);
            for (size_t i = first; i < last; ++i) {
                ASSERT_TRUE(go_to(lines()[i]));
                reference[i - first] = evaluate(-FULL, FULL);
            }
            ASSERT_EQ(table_bytes(), table) << "a store under speed_test";
            speed_test = 0;
            const uint32_t before = eval_stats.et_hits;
            for (size_t i : shuffled_rounds(first, last, 3, rng)) {
                ASSERT_TRUE(go_to(lines()[i]));
                EXPECT_EQ(evaluate(-FULL, FULL), reference[i - first])
                    << "root " << lines()[i].root << " line " << i << " with " << size << " entries";
            }
            hits += eval_stats.et_hits - before;
        }
    }
    EXPECT_GT(hits, 500u);
}

// For random windows around and away from the full score f: the result is
// alpha, beta or f; anything but f comes from a counted lazy exit that
// stored nothing; the first exit fires exactly when the material is beyond
// the window by the margin; and every call counts exactly one of a first
// exit (no probe), a hit or a full evaluation. A lazy exit may cut a score
// that lies inside the window: it trusts the margins, not the terms after it.
TEST_F(Evaluate, WindowOnlyCutsThroughLazyExits) {
    std::mt19937 rng(11);
    const auto pick = [&rng](int lo, int hi) { return lo + static_cast<int>(rng() % static_cast<uint32_t>(hi - lo + 1)); };
    int inside_full = 0;
    int calls = 0;
    for (const auto& [first, last] : eval_root_groups(lines())) {
        clear_evaluation_hashes();
        std::vector<int> full(last - first);
        for (size_t i = first; i < last; ++i) {
            ASSERT_TRUE(go_to(lines()[i]));
            full[i - first] = evaluate(-FULL, FULL);
        }
        for (int k = 0; k < 6; ++k) {
            for (size_t i = first; i < last; ++i) {
                const int f = full[i - first];
                const int centre = k % 3 == 0 ? f : f + pick(-1500, 1500);
                const int half = k % 2 == 0 ? pick(1, 40) : pick(1, 1500);
                const int alpha = std::max(-FULL, centre - half);
                const int beta = std::min(FULL, centre + half);
                ASSERT_TRUE(go_to(lines()[i]));

                const bool opening = (pos.flags & (F_opening | F_middlegame)) != 0;
                const int m = std::clamp(pos.stm == WHT ? pos.material : -pos.material, -30000, 30000);
                const int margin = std::max(2 * lps, 500);
                const bool first_low = opening && m < alpha - margin;
                const bool first_high = opening && !first_low && m > beta + margin;

                unsigned char* slot = slot_of_pos();
                unsigned char bytes[EHT_ENTRY_SIZE];
                std::memcpy(bytes, slot, sizeof bytes);
                const eval_counters_t before = eval_stats;
                const int v = evaluate(alpha, beta);
                const eval_counters_t d = delta(before);
                ++calls;
                const std::string where = "line " + std::to_string(i) + " window " + std::to_string(alpha) +
                                          " " + std::to_string(beta) + " full " + std::to_string(f);

                EXPECT_TRUE(v == alpha || v == beta || v == f) << where << " gave " << v;
                if (first_low || first_high) {
                    EXPECT_EQ(v, first_low ? alpha : beta) << where;
                    EXPECT_EQ(d.eht_probes, 0u) << where;
                    EXPECT_EQ(d.ev_fast, 1u) << where;
                    EXPECT_EQ(d.ev_true + d.et_hits, 0u) << where;
                } else {
                    EXPECT_EQ(d.eht_probes, 1u) << where;
                    EXPECT_EQ(d.ev_true + d.et_hits, 1u) << where;
                    EXPECT_LE(d.ev_fast, d.ev_true) << where;  // only a full evaluation takes the second exit
                }
                if (v != f) {
                    EXPECT_EQ(d.ev_fast, 1u) << where << " gave " << v;
                    EXPECT_EQ(std::memcmp(bytes, slot, sizeof bytes), 0) << where << ": a lazy exit stored";
                }
                if (d.ev_fast == 0 && alpha < f && f < beta) ++inside_full;
            }
        }
    }
    EXPECT_GT(inside_full, calls / 10);
}

}  // namespace

}  // namespace test_evaluate
