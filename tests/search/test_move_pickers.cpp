// The staged move pickers: every legal move exactly once at every node of
// public perft trees whatever hash move and killers a node is handed, and
// the deficit mode's pass over quiet lists without a check; the
// null-move offer and the order of its tests; the order of the stages; the
// moves chosen by root effort; and the two effort banks.

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "board/move.h"
#include "board/position.h"
#include "movegen/move_sort.h"
#include "movegen/quiets.h"
#include "movegen/quiets_mid.h"
#include "movegen/legality.h"
#include "search/history.h"
#include "search/move_pickers.h"
#include "search/root_effort.h"
#include "search/search_control.h"
#include "search/search_stats.h"
#include "search/transposition_table.h"
#include "tests/movegen/move_lists.h"
#include "tests/movegen/perft.h"
#include "tests/search/search_nodes.h"
#include "tests/support.h"

namespace test_move_pickers {

namespace {

struct handed {
    uint32_t move;
    uint32_t list;  // last_stage after the call
};

enum picker_id { INNER, TOP };
const char* const picker_name[2] = {"next_move", "next_move_top"};

// Every move a picker hands out at the node, with the list each came from;
// stops at 0 (or at a bound no node reaches, so a looping picker fails).
std::vector<handed> drain(picker_id p, int result, trgtk_t& enemy_king) {
    movlist_t& ml = pos.movlist[pos.ply];
    std::vector<handed> out;
    for (int n = 0; n < 400; ++n) {
        const uint32_t m = p == INNER ? next_move(ml, result, enemy_king) : next_move_top(ml, result);
        if (m == 0) break;
        out.push_back({m, ml.last_stage});
    }
    return out;
}

std::vector<handed> drain(picker_id p, int result) {
    trgtk_t rec{};
    return drain(p, result, rec);
}

std::string move_text(uint32_t m) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%s%s(kind %u, 0x%x)", sqname[mv_from(m)], sqname[mv_to(m)], mv_kind(m), m);
    return buf;
}

// ---- every legal move once, at every node of the public trees ----------------

struct walk {
    std::mt19937 rng{20240611};
    std::vector<uint32_t> pool;  // moves of the nodes visited before, newest last
    size_t nodes = 0;
    size_t hash_handed = 0;
    size_t under_promotions_injected = 0;
    size_t under_promotions_handed = 0;
    size_t killers_handed = 0;
    size_t evasion_nodes = 0;
    size_t deficit_passes = 0;
    std::string failure;

    uint32_t pick(const std::vector<uint32_t>& from) {
        return from.empty() ? 0 : from[rng() % from.size()];
    }
    uint32_t quiet_from(const std::vector<uint32_t>& from) {
        for (int tries = 0; tries < 8; ++tries) {
            const uint32_t m = pick(from);
            if (m != 0 && !(m & MV_CAPT)) return m;
        }
        return 0;
    }
    void remember(const std::vector<uint32_t>& moves) {
        pool.insert(pool.end(), moves.begin(), moves.end());
        if (pool.size() > 400) pool.erase(pool.begin(), pool.begin() + static_cast<long>(pool.size() - 200));
    }
    bool fail(const std::string& what) {
        if (failure.empty()) failure = what;
        return false;
    }
};

// The words a picker must hand out: each legal move but the under-promotions
// once, plus an injected hash move that is a legal under-promotion.
bool check_drained(walk& w, const char* name, const std::vector<handed>& out,
                   const std::vector<uint32_t>& legal, uint32_t hash_handed_ok) {
    std::vector<uint32_t> expected;
    for (uint32_t m : legal)
        if (!is_under_promotion(m)) expected.push_back(m);
    if (hash_handed_ok) expected.push_back(hash_handed_ok);
    std::vector<uint32_t> seen;
    for (const handed& h : out) {
        if (mv_kind(h.move) == MK_NULL) return w.fail(std::string(name) + " offered the null move");
        if (!has_move(legal, h.move)) return w.fail(std::string(name) + " handed out " + move_text(h.move) + ", not legal");
        if (has_move(seen, h.move)) return w.fail(std::string(name) + " handed out " + move_text(h.move) + " twice");
        if (!has_move(expected, h.move))
            return w.fail(std::string(name) + " handed out the under-promotion " + move_text(h.move));
        seen.push_back(h.move);
    }
    for (uint32_t m : expected)
        if (!has_move(seen, m)) return w.fail(std::string(name) + " never handed out " + move_text(m));
    return true;
}

bool drain_search_picker(walk& w, picker_id p, const std::vector<uint32_t>& legal, bool in_check) {
    const char* name = picker_name[p];
    // The hash move: none allowed, an empty word, the null move, a move of
    // this node, or one of another node (valid, invalid or illegal here);
    // the slot's IID level and ply bits must not reach the word handed out.
    int result = HTR_MOVE | HTR_STORE | HTR_HELD;
    uint32_t stored = 0;
    const uint32_t r = w.rng() % 10;
    if (r == 0) result = HTR_STORE | HTR_HELD, stored = w.pick(legal);
    else if (r == 2) stored = null_move_of(pos.stm);
    else if (r <= 5) stored = w.pick(legal);
    else if (r > 5) stored = w.pick(w.pool);
    stored = (stored & HT_MOVE_BITS) | (w.rng() & 0xFF000000u);
    const uint32_t hash = stored & HT_MOVE_BITS;
    uint32_t killers[3] = {0, 0, 0};
    for (uint32_t& k : killers) {
        const uint32_t kr = w.rng() % 6;
        k = kr == 0 ? 0 : kr <= 2 ? w.quiet_from(legal) : w.quiet_from(w.pool);
    }
    // A ply's killers are distinct moves.
    if (same_move(killers[1], killers[0])) killers[1] = 0;
    if (same_move(killers[2], killers[0]) || same_move(killers[2], killers[1])) killers[2] = 0;

    set_up_node(NODE_SCOUT, killers, static_cast<int>(w.rng() % 3));
    inject_hash_slot(stored);
    trgtk_t rec{};
    const std::vector<handed> out = drain(p, result, rec);
    movlist_t& ml = pos.movlist[pos.ply];

    const bool hash_usable = (result & HTR_MOVE) && mv_kind(hash) != MK_NULL && has_move(legal, hash);
    const uint32_t extra = hash_usable && is_under_promotion(hash) ? hash : 0;
    if (extra) ++w.under_promotions_injected;
    if (!check_drained(w, name, out, legal, extra)) return false;
    if (ml.stage != STAGE_END || ml.last_stage != STAGE_NONE ||
        (p == INNER ? next_move(ml, result, rec) : next_move_top(ml, result)) != 0)
        return w.fail(std::string(name) + " does not stay at its end");

    std::vector<uint32_t> quiets;
    for (size_t i = 0; i < out.size(); ++i) {
        const handed& h = out[i];
        if (h.list == STAGE_HASH) {
            if (i != 0 || h.move != hash || !hash_usable) return w.fail(std::string(name) + " hash move " + move_text(h.move));
            ++w.hash_handed;
            if (is_under_promotion(h.move)) ++w.under_promotions_handed;
        } else if (h.list == STAGE_KILLERS) {
            if (in_check || !(same_move(h.move, killers[0]) || same_move(h.move, killers[1]) || same_move(h.move, killers[2])))
                return w.fail(std::string(name) + " killer " + move_text(h.move));
            ++w.killers_handed;
        } else if (h.list == STAGE_QUIETS) {
            quiets.push_back(h.move);
        } else if (in_check ? h.list != STAGE_EVASIONS : (h.list != STAGE_CP1 && h.list != STAGE_CP2)) {
            return w.fail(std::string(name) + " handed out " + move_text(h.move) + " from list " + std::to_string(h.list));
        }
    }
    if (hash_usable && (out.empty() || out[0].list != STAGE_HASH) && !in_check &&
        is_stored_move_legal(hash) && is_move_valid(hash, pos))
        return w.fail(std::string(name) + " passed over the hash move " + move_text(hash));
    if (in_check) return true;

    // The quiet moves come in the order of a full stable sort of the list
    // (next_move sorts lazily; next_move_top's generator sorts it).
    ml.ncp_next = ml.ncp_cnt = 0;
    if (p == INNER) {
        gen_quiets_mid(&rec);
        sort_by_key(ml.NCP, ml.ncp_cnt);
    } else {
        gen_quiets();
    }
    std::vector<uint32_t> order;
    for (int i = 0; i < ml.ncp_cnt; ++i) {
        const uint32_t m = ml.NCP[i].mv;
        if (!same_move(m, ml.hash_move) && !same_move(m, ml.killer_tried[0]) &&
            !same_move(m, ml.killer_tried[1]) && !same_move(m, ml.killer_tried[2]) && is_move_legal(m))
            order.push_back(m);
    }
    if (order != quiets) return w.fail(std::string(name) + " quiet moves out of order");
    return true;
}

// A node in the material-deficit mode, whose filter keeps only the quiet
// moves that give direct check: next_move with deficit_passed passes over
// the whole quiet list exactly when none of the quiet moves it would hand
// out one by one gives check, counting those moves instead; every other
// move comes out as before.
bool check_deficit_pass_over(walk& w) {
    const int result = HTR_STORE | HTR_HELD;
    const uint32_t killers[3] = {w.quiet_from(w.pool), 0, 0};
    set_up_node(NODE_SCOUT, killers, 0);
    movlist_t& ml = pos.movlist[pos.ply];
    ml.futility_node = 1;
    trgtk_t rec{};
    const std::vector<handed> plain = drain(INNER, result, rec);

    set_up_node(NODE_SCOUT, killers, 0);
    ml.futility_node = 1;
    trgtk_t rec2{};
    int32_t passed = 0;
    std::vector<handed> fast;
    while (const uint32_t m = next_move(ml, result, rec2, &passed)) fast.push_back({m, ml.last_stage});

    std::vector<handed> others;
    int quiets = 0;
    bool quiet_check = false;
    for (const handed& h : plain) {
        if (h.list == STAGE_QUIETS) {
            ++quiets;
            quiet_check = quiet_check || gives_check(h.move, &rec) != 0;
        } else {
            others.push_back(h);
        }
    }
    const auto same = [](const std::vector<handed>& a, const std::vector<handed>& b) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i].move != b[i].move || a[i].list != b[i].list) return false;
        return true;
    };
    if (quiets > 0 && !quiet_check) {
        ++w.deficit_passes;
        if (passed != quiets || !same(fast, others)) return w.fail("deficit pass-over of " + std::to_string(quiets) + " quiet moves");
    } else if (passed != 0 || !same(fast, plain)) {
        return w.fail("deficit quiet stage with a checking move or none");
    }
    return true;
}

bool visit_node(void* ctx) {
    walk& w = *static_cast<walk*>(ctx);
    ++w.nodes;
    const std::vector<uint32_t> legal = legal_moves_here();
    const bool in_check = pos.incheck[pos.ply] != 0;
    if (!drain_search_picker(w, INNER, legal, in_check)) return false;
    if (!drain_search_picker(w, TOP, legal, in_check)) return false;
    if (!in_check && !check_deficit_pass_over(w)) return false;
    if (in_check) {
        // The quiescence picker hands out the evasions alone.
        ++w.evasion_nodes;
        set_up_node(NODE_SCOUT);
        trgtk_t rec{};
        std::vector<handed> out;
        movlist_t& ml = pos.movlist[pos.ply];
        while (const uint32_t m = next_qmove(rec, ml, 1)) out.push_back({m, ml.last_stage});
        if (!check_drained(w, "next_qmove", out, legal, 0)) return false;
    }
    w.remember(legal);
    return true;
}

class PickerWalk : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override { reset_search_state(); }
};

TEST_P(PickerWalk, EveryLegalMoveOnceAtEveryNode) {
    const char* fen = public_positions[GetParam()];
    ASSERT_TRUE(search_root(fen));
#ifdef VARNOTH_SANITIZED
    const int depth = GetParam() == 2 || GetParam() == 3 || GetParam() == 0 ? 3 : 2;
#else
    const int depth = 3;
#endif
    walk w;
    perft_visit(depth, visit_node, &w);
    EXPECT_EQ(w.failure, "") << fen << " at a node after " << w.nodes << " nodes";
    EXPECT_FALSE(perft_detail::stopped && w.failure.empty()) << perft_failure();
    // The draws reached every path of the pickers.
    EXPECT_GT(w.hash_handed, w.nodes / 4);
    EXPECT_GT(w.killers_handed, w.nodes / 4);
    EXPECT_EQ(w.under_promotions_handed, w.under_promotions_injected);
    EXPECT_GT(w.deficit_passes, w.nodes / 20);
    if (GetParam() == 4) {
        EXPECT_GT(w.under_promotions_handed, 0u) << "position 5 promotes on d8";
    }
    if (GetParam() == 1) {
        EXPECT_GT(w.evasion_nodes, 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(PublicPositions, PickerWalk, ::testing::Range(0, 6));

// ---- the null-move offer ---------------------------------------------------------

constexpr int16_t NO_SLOT = -32000;  // slot_score: no HTR_MOVE in the result

struct null_case {
    const char* what;
    picker_id picker;
    const char* fen;
    std::vector<const char*> moves;  // played from the FEN to reach the node
    int iteration;
    int node_kind;
    int depth_left;
    int futility_node;
    bool null_on_path;     // F_null set
    int static_eval;       // EVAL_NONE: the picker evaluates
    int threat;            // -1: find_threats runs; else threats_done 1 with this threat_value
    uint16_t slot_flags;
    int16_t slot_score;    // NO_SLOT: the result has no HTR_MOVE
    bool offered;
    int threats_done;      // after the first call; -1 not checked
};

constexpr const char* START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
const std::vector<const char*> PLY2 = {"g1f3"};
const std::vector<const char*> PLY3 = {"g1f3", "g8f6"};
// Piece material 1200 and 1500 for next_move; 2100 and 2400 for the top.
constexpr const char* MAT_1200 = "4k3/4n3/8/8/8/8/4N3/4K3 w - - 0 1";
constexpr const char* MAT_1500 = "4k3/4r3/8/8/8/8/4N3/4K3 w - - 0 1";
constexpr const char* MAT_2100 = "4k3/4n3/8/8/8/8/3RN3/4K3 w - - 0 1";
constexpr const char* MAT_2400 = "4k3/4r3/8/8/8/8/3RN3/4K3 w - - 0 1";
const std::vector<const char*> KINGS = {"e1f1", "e8f8"};
// Ply 3, White's knight on c3 hangs to the pawn on b4.
constexpr const char* HANGING = "r3k2r/8/8/8/1p6/2N5/8/R3K2R w - - 0 1";
const std::vector<const char*> ROOKS = {"a1b1", "a8b8"};

const null_case null_cases[] = {
    // The first group of conditions.
    {"top: never at ply 2", TOP, START, PLY2, 7, NODE_SCOUT, 3, 0, false, 1000, 0, 0, NO_SLOT, false, -1},
    {"top: at ply 3", TOP, START, PLY3, 7, NODE_SCOUT, 3, 0, false, 1000, 0, 0, NO_SLOT, true, -1},
    {"top: not in iteration 6", TOP, START, PLY3, 6, NODE_SCOUT, 3, 0, false, 1000, 0, 0, NO_SLOT, false, -1},
    {"top: not at a PV node", TOP, START, PLY3, 7, NODE_PV, 3, 0, false, 1000, 0, 0, NO_SLOT, false, -1},
    {"top: not after a null move", TOP, START, PLY3, 7, NODE_SCOUT, 3, 0, true, 1000, 0, 0, NO_SLOT, false, -1},
    {"top: pieces 2100", TOP, MAT_2100, KINGS, 7, NODE_SCOUT, 3, 0, false, 1000, 0, 0, NO_SLOT, false, -1},
    {"top: pieces 2400", TOP, MAT_2400, KINGS, 7, NODE_SCOUT, 3, 0, false, 1000, 0, 0, NO_SLOT, true, -1},
    {"inner: not in iteration 5", INNER, START, PLY3, 5, NODE_SCOUT, 3, 0, false, 1000, 0, 0, NO_SLOT, false, -1},
    {"inner: iteration 6", INNER, START, PLY3, 6, NODE_SCOUT, 3, 0, false, 1000, 0, 0, NO_SLOT, true, -1},
    {"inner: at ply 2", INNER, START, PLY2, 6, NODE_SCOUT, 3, 0, false, 1000, 0, 0, NO_SLOT, true, -1},
    {"inner: 2 plies left", INNER, START, PLY3, 6, NODE_SCOUT, 2, 0, false, 1000, 0, 0, NO_SLOT, true, -1},
    {"inner: 1 ply left", INNER, START, PLY3, 6, NODE_SCOUT, 1, 0, false, 1000, 0, 0, NO_SLOT, false, -1},
    {"inner: not in material-deficit mode", INNER, START, PLY3, 6, NODE_SCOUT, 3, 1, false, 1000, 0, 0, NO_SLOT, false, -1},
    {"inner: not at a PV node", INNER, START, PLY3, 6, NODE_PV, 3, 0, false, 1000, 0, 0, NO_SLOT, false, -1},
    {"inner: not after a null move", INNER, START, PLY3, 6, NODE_SCOUT, 3, 0, true, 1000, 0, 0, NO_SLOT, false, -1},
    {"inner: pieces 1200", INNER, MAT_1200, KINGS, 6, NODE_SCOUT, 3, 0, false, 1000, 0, 0, NO_SLOT, false, -1},
    {"inner: pieces 1500", INNER, MAT_1500, KINGS, 6, NODE_SCOUT, 3, 0, false, 1000, 0, 0, NO_SLOT, true, -1},
    // The stored slot, before the threats and the evaluation.
    {"a failed null move in the slot", INNER, START, PLY3, 6, NODE_SCOUT, 3, 0, false, 1000, -1,
     HT_LOWER | HT_NULL_FAILED, 1000, false, 0},
    {"... read only when the move may be tried", INNER, START, PLY3, 6, NODE_SCOUT, 3, 0, false, 1000, 0,
     HT_LOWER | HT_NULL_FAILED, NO_SLOT, true, -1},
    {"fresh lower bound at beta + 100", TOP, START, PLY3, 7, NODE_SCOUT, 3, 0, false, -1000, -1, HT_LOWER, 200,
     true, 0},
    {"fresh exact score at beta + 100", INNER, START, PLY3, 6, NODE_SCOUT, 3, 0, false, -1000, -1, HT_EXACT, 200,
     true, 0},
    {"lower bound of age 1 at beta + 100", INNER, START, PLY3, 6, NODE_SCOUT, 3, 0, false, -1000, -1,
     HT_LOWER | HT_AGE_1, 200, true, 0},
    {"lower bound at beta + 99", INNER, START, PLY3, 6, NODE_SCOUT, 3, 0, false, -1000, -1, HT_LOWER, 199, false,
     1},
    {"lower bound of age 2 at beta + 100", INNER, START, PLY3, 6, NODE_SCOUT, 3, 0, false, -1000, -1,
     HT_LOWER | HT_AGE_1 | HT_AGE_2, 200, false, 1},
    {"upper bound at alpha", TOP, START, PLY3, 7, NODE_SCOUT, 3, 0, false, 1000, -1, HT_UPPER, -100, false, 0},
    {"upper bound above alpha", TOP, START, PLY3, 7, NODE_SCOUT, 3, 0, false, 1000, -1, HT_UPPER, -99, true, 1},
    // The threat and the evaluation.
    {"threat 300", INNER, START, PLY3, 6, NODE_SCOUT, 3, 0, false, 1000, 300, 0, NO_SLOT, false, 1},
    {"threat 299", INNER, START, PLY3, 6, NODE_SCOUT, 3, 0, false, 1000, 299, 0, NO_SLOT, true, 1},
    {"a hanging knight found by find_threats", TOP, HANGING, ROOKS, 7, NODE_SCOUT, 3, 0, false, 1000, -1, 0,
     NO_SLOT, false, 1},
    {"inner: evaluation at beta - 100", INNER, START, PLY3, 6, NODE_SCOUT, 3, 0, false, 0, 0, 0, NO_SLOT, true, -1},
    {"inner: evaluation at beta - 101", INNER, START, PLY3, 6, NODE_SCOUT, 3, 0, false, -1, 0, 0, NO_SLOT, false, -1},
    {"top: evaluation at beta - 300", TOP, START, PLY3, 7, NODE_SCOUT, 3, 0, false, -200, 0, 0, NO_SLOT, true, -1},
    {"top: evaluation at beta - 301", TOP, START, PLY3, 7, NODE_SCOUT, 3, 0, false, -201, 0, 0, NO_SLOT, false, -1},
    {"evaluated when not yet known", TOP, START, PLY3, 7, NODE_SCOUT, 3, 0, false, EVAL_NONE, 0, 0, NO_SLOT, true,
     -1},
};

TEST(NullMoveOffer, ConditionsAndTheOrderOfTheirTests) {
    for (const null_case& c : null_cases) {
        SCOPED_TRACE(c.what);
        reset_search_state();
        ASSERT_TRUE(search_root(c.fen, c.moves));
        iter_depth = c.iteration;
        set_up_node(c.node_kind);
        movlist_t& ml = pos.movlist[pos.ply];
        ml.depth_left = c.depth_left;
        ml.futility_node = c.futility_node;
        ml.static_eval = c.static_eval;
        if (c.threat >= 0) {
            ml.threats_done = 1;
            ml.threat_value = c.threat;
        }
        if (c.null_on_path) pos.flags |= F_null;
        const int result = c.slot_score == NO_SLOT ? HTR_STORE | HTR_HELD : HTR_MOVE | HTR_STORE | HTR_HELD;
        inject_hash_slot(0, c.slot_flags, c.slot_score == NO_SLOT ? 0 : c.slot_score);
        const uint32_t tries = stats.null_tries;

        trgtk_t rec{};
        const uint32_t m = c.picker == INNER ? next_move(ml, result, rec) : next_move_top(ml, result);
        if (c.offered) {
            EXPECT_EQ(m, null_move_of(pos.stm));
            EXPECT_EQ(ml.last_stage, STAGE_START);
            EXPECT_EQ(ml.stage, STAGE_HASH);
            EXPECT_EQ(stats.null_tries, tries + 1);
        } else {
            EXPECT_NE(mv_kind(m), static_cast<uint32_t>(MK_NULL));
            EXPECT_NE(ml.last_stage, STAGE_START);
            EXPECT_EQ(stats.null_tries, tries);
        }
        if (c.threats_done >= 0) {
            EXPECT_EQ(ml.threats_done, c.threats_done);
        }
        if (c.threats_done == 0) {
            EXPECT_EQ(ml.static_eval, c.static_eval) << "evaluated before the slot decided";
        }
        if (c.static_eval == EVAL_NONE) {
            EXPECT_NE(ml.static_eval, EVAL_NONE);
        }
        // After the offer the node goes on with its moves.
        const uint32_t next = c.picker == INNER ? next_move(ml, result, rec) : next_move_top(ml, result);
        EXPECT_NE(next, 0u);
        EXPECT_NE(mv_kind(next), static_cast<uint32_t>(MK_NULL));
    }
}

// The null move of Black carries the colour bit.
TEST(NullMoveOffer, BlackNullMoveWord) {
    reset_search_state();
    ASSERT_TRUE(search_root(START, {"g1f3", "g8f6", "b1c3"}));
    iter_depth = 7;
    set_up_node(NODE_SCOUT);
    pos.movlist[pos.ply].static_eval = 500;
    EXPECT_EQ(next_move_top(pos.movlist[pos.ply], 0), MV_NULL_B);
}

// ---- the order of the stages ----------------------------------------------------------

// Drains the picker at the node set up with the given hash move and killers.
std::vector<handed> drain_node(picker_id p, uint32_t hash, const uint32_t (&killers)[3], int killer_idx) {
    set_up_node(NODE_SCOUT, killers, killer_idx);
    inject_hash_slot(hash);
    return drain(p, hash ? HTR_MOVE | HTR_STORE | HTR_HELD : HTR_STORE | HTR_HELD);
}

std::vector<uint32_t> moves_of(const std::vector<handed>& out) {
    std::vector<uint32_t> v;
    for (const handed& h : out) v.push_back(h.move);
    return v;
}

TEST(PickerOrder, KillersMostRecentFirst) {
    for (picker_id p : {INNER, TOP}) {
        SCOPED_TRACE(picker_name[p]);
        reset_search_state();
        ASSERT_TRUE(search_root(START));
        const uint32_t a = legal_move("g1f3"), b = legal_move("b1c3"), c = legal_move("e2e4");
        const struct {
            int idx;
            uint32_t first, second, third;
        } cases[] = {{1, b, a, c}, {0, a, c, b}, {2, c, b, a}};
        for (const auto& k : cases) {
            const std::vector<handed> out = drain_node(p, 0, {a, b, c}, k.idx);
            ASSERT_EQ(out.size(), 20u);
            EXPECT_EQ(out[0].move, k.first);
            EXPECT_EQ(out[1].move, k.second);
            EXPECT_EQ(out[2].move, k.third);
            for (int i = 0; i < 3; ++i) EXPECT_EQ(out[i].list, STAGE_KILLERS);
            for (size_t i = 3; i < out.size(); ++i) {
                EXPECT_EQ(out[i].list, STAGE_QUIETS);
                EXPECT_FALSE(same_move(out[i].move, a) || same_move(out[i].move, b) || same_move(out[i].move, c));
            }
        }
    }
}

TEST(PickerOrder, TwoKillersEqualToTheHashMove) {
    for (picker_id p : {INNER, TOP}) {
        SCOPED_TRACE(picker_name[p]);
        reset_search_state();
        ASSERT_TRUE(search_root(START));
        const uint32_t h = legal_move("e2e4") & HT_MOVE_BITS, k = legal_move("g1f3");
        const std::vector<handed> out = drain_node(p, h, {h, h | MV_GOOD, k}, 1);
        ASSERT_EQ(out.size(), 20u);
        EXPECT_EQ(out[0].move, h);
        EXPECT_EQ(out[0].list, STAGE_HASH);
        EXPECT_EQ(out[1].move, k);
        EXPECT_EQ(out[1].list, STAGE_KILLERS);
        EXPECT_EQ(out[2].list, STAGE_QUIETS);
        const movlist_t& ml = pos.movlist[pos.ply];
        EXPECT_EQ(ml.killer_tried[0], 0u);
        EXPECT_EQ(ml.killer_tried[1], 0u);
        EXPECT_EQ(ml.killer_tried[2], k);
        for (size_t i = 2; i < out.size(); ++i) EXPECT_FALSE(same_move(out[i].move, h) || same_move(out[i].move, k));
    }
}

// Good captures, killers, quiet moves, losing captures: the inner picker
// hands out every losing capture after the quiet moves, the top picker one
// after the first four quiet moves and then one after every three.
TEST(PickerOrder, LosingCaptures) {
    // The queen takes pawns defended by pawns on b5, d6 and f5 (CP2); Rxa6
    // wins a pawn (CP1).
    constexpr const char* fen = "7k/4p3/p1pp2p1/1p3p2/8/3Q4/8/R5K1 w - - 0 1";
    for (picker_id p : {INNER, TOP}) {
        SCOPED_TRACE(picker_name[p]);
        reset_search_state();
        ASSERT_TRUE(search_root(fen));
        const std::vector<handed> out = drain_node(p, 0, {0, 0, 0}, 2);
        const movlist_t& ml = pos.movlist[pos.ply];
        ASSERT_GE(ml.cp2_cnt, 3);
        std::string lists;
        for (const handed& h : out)
            lists += h.list == STAGE_CP1 ? 'C' : h.list == STAGE_CP2 ? 'L' : h.list == STAGE_QUIETS ? 'q' : '?';
        std::string want(static_cast<size_t>(ml.cp1_cnt), 'C');
        const int quiets = static_cast<int>(out.size()) - ml.cp1_cnt - ml.cp2_cnt;
        if (p == INNER) {
            want += std::string(static_cast<size_t>(quiets), 'q') + std::string(static_cast<size_t>(ml.cp2_cnt), 'L');
        } else {
            int q = 0, l = 0;
            while (q < quiets || l < ml.cp2_cnt) {
                const bool turn = q >= quiets || (q > 0 && (q + l) % 4 == 0 && l < ml.cp2_cnt);
                want += turn ? 'L' : 'q';
                turn ? ++l : ++q;
            }
            EXPECT_EQ(want.substr(ml.cp1_cnt, 13), "qqqqLqqqLqqqL");
        }
        EXPECT_EQ(lists, want);
        EXPECT_EQ(out.size(), legal_moves_here().size());
    }
}

// At ply 1 from iteration 8 the quiet stage starts with the moves that cost
// most in the previous iteration, five at most, skipping the hash move and
// the killers; each is taken out of the quiet list and logged.
TEST(PickerOrder, RootEffortFirst) {
    reset_search_state();
    scoped_log_dir logs;
    ASSERT_TRUE(search_root(START));
    const char* const texts[] = {"e2e4", "b1c3", "c2c4", "g1f3", "a2a3", "h2h3", "d2d4", "f2f4", "g2g3"};
    const uint64_t ticks[] = {70, 90, 60, 50, 30, 20, 10, 5, 0};
    effort_bank = 0;
    for (int i = 0; i < 9; ++i) {
        root_effort[1].move[i] = legal_move(texts[i]);
        root_effort[1].ticks[i] = ticks[i];
    }
    root_effort[1].left = root_effort[1].stored = 9;
    iter_depth = 8;

    const uint32_t hash = legal_move("b1c3") & HT_MOVE_BITS, killer = legal_move("g1f3");
    const std::vector<handed> out = drain_node(TOP, hash, {killer, 0, 0}, 0);
    ASSERT_EQ(out.size(), 20u);
    const std::vector<uint32_t> want_first = {hash, killer, legal_move("e2e4"), legal_move("c2c4"),
                                              legal_move("a2a3"), legal_move("h2h3"), legal_move("d2d4")};
    const std::vector<uint32_t> got = moves_of(out);
    EXPECT_EQ(std::vector<uint32_t>(got.begin(), got.begin() + 7), want_first);
    for (size_t i = 2; i < out.size(); ++i) EXPECT_EQ(out[i].list, STAGE_QUIETS);
    for (size_t i = 0; i < got.size(); ++i)
        for (size_t j = i + 1; j < got.size(); ++j) EXPECT_FALSE(same_move(got[i], got[j])) << move_text(got[i]);
    EXPECT_EQ(root_effort[1].taken, EFFORT_PICKS);
    EXPECT_EQ(root_effort[1].left, 2);  // f2f4 and g2g3 were never popped

    const std::string flow = logs.read("flow.1");
    const std::string line = "        Ruch wybrany na podstawie czasu\n";
    size_t lines = 0;
    for (size_t at = flow.find(line); at != std::string::npos; at = flow.find(line, at + 1)) ++lines;
    EXPECT_EQ(lines, 5u);
    EXPECT_EQ(flow.find("===> "), 0u) << flow;

    // Not before iteration 8, not without the option, not below ply 1.
    for (int variant = 0; variant < 3; ++variant) {
        SCOPED_TRACE(variant);
        empty_effort_bank(1);
        root_effort[1].move[0] = legal_move("h2h4");
        root_effort[1].ticks[0] = 100;
        root_effort[1].left = root_effort[1].stored = 1;
        iter_depth = variant == 0 ? 7 : 8;
        time_move_choice = variant == 1 ? 0 : 1;
        ASSERT_TRUE(search_root(START, variant == 2 ? std::vector<const char*>{"g1f3"} : std::vector<const char*>{}));
        const std::vector<handed> plain = drain_node(TOP, 0, {0, 0, 0}, 0);
        ASSERT_FALSE(plain.empty());
        EXPECT_EQ(root_effort[1].left, 1);
        EXPECT_EQ(pos.movlist[pos.ply].NCP[0].mv, plain[0].move);
        EXPECT_FALSE(same_move(plain[0].move, root_effort[1].move[0]));
    }
}

TEST(PickerOrder, TopPickerStopsAtOnceOnAStopRequest) {
    reset_search_state();
    ASSERT_TRUE(search_root(START));
    set_up_node(NODE_PV);
    ctl_stopnow = 1;
    movlist_t& ml = pos.movlist[pos.ply];
    EXPECT_EQ(next_move_top(ml, 0), 0u);
    EXPECT_EQ(ml.stage, STAGE_END);
    EXPECT_EQ(ml.last_stage, STAGE_NONE);
    EXPECT_EQ(ml.cp_done, 0);
    ctl_stopnow = 0;
}

// In check: the hash move when it answers the check, then the evasions
// without it.
TEST(PickerOrder, EvasionsAfterTheHashMove) {
    for (picker_id p : {INNER, TOP}) {
        SCOPED_TRACE(picker_name[p]);
        reset_search_state();
        ASSERT_TRUE(search_root("4k3/8/8/8/8/8/4r3/R3K3 w Q - 0 1"));
        const uint32_t kxe2 = legal_move("e1e2") & HT_MOVE_BITS;
        const std::vector<handed> out = drain_node(p, kxe2, {legal_move("a1a2"), 0, 0}, 0);
        ASSERT_EQ(out.size(), legal_moves_here().size());
        EXPECT_EQ(out[0].move, kxe2);
        EXPECT_EQ(out[0].list, STAGE_HASH);
        for (size_t i = 1; i < out.size(); ++i) {
            EXPECT_EQ(out[i].list, STAGE_EVASIONS);
            EXPECT_FALSE(same_move(out[i].move, kxe2));
        }
        // Castling out of check is no evasion.
        EXPECT_TRUE(drain_node(p, MV_W_OOO, {0, 0, 0}, 0)[0].list == STAGE_EVASIONS);
    }
}

// ---- taking entries out of the unread lists ------------------------------------------

TEST(PickerLists, RemovingClearsTheFirstUnreadEntry) {
    movlist_t ml{};
    const uint32_t m = named_move(MK_S, "g1f3", WHT);
    const uint32_t words[] = {m | score_bits(9), named_move(MK_P, "e2e4", WHT), m | MV_GOOD, m, m};
    for (uint32_t w : words) {
        append_move(ml.NCP, ml.ncp_cnt, w, 7);
        append_move(ml.CP2, ml.cp2_cnt, w, 7);
    }
    ml.ncp_next = ml.cp2_next = 1;
    ncp_remove(m, ml);
    cp2_remove(m | MV_BLACK, ml);  // another move: Black's
    EXPECT_EQ(ml.NCP[0].mv, words[0]);  // already handed out
    EXPECT_EQ(ml.NCP[2].mv, 0u);
    EXPECT_EQ(ml.NCP[2].key, 0u);
    EXPECT_EQ(ml.NCP[3].mv, m);
    EXPECT_EQ(ml.CP2[2].mv, words[2]);
    cp2_remove(m, ml);
    EXPECT_EQ(ml.CP2[2].mv, 0u);
    EXPECT_EQ(ml.CP2[3].mv, m);
    EXPECT_EQ(ml.ncp_cnt, 5);
}

// ---- the effort banks ------------------------------------------------------------------

TEST(RootEffort, PopTakesTheMostTicks) {
    reset_search_state();
    effort_bank = 1;  // the picker reads bank 0
    const uint32_t a = 0x1000 | MK_S, b = 0x2000 | MK_S, c = 0x3000 | MK_S, d = 0x4000 | MK_S;
    const uint32_t moves[] = {a, b, c, d};
    const uint64_t ticks[] = {5, 9, 9, 0};
    for (int i = 0; i < 4; ++i) {
        root_effort[0].move[i] = moves[i];
        root_effort[0].ticks[i] = ticks[i];
    }
    root_effort[0].left = root_effort[0].stored = 4;
    EXPECT_EQ(pop_root_effort(), b);  // the first of two equal
    EXPECT_EQ(pop_root_effort(), c);
    EXPECT_EQ(pop_root_effort(), a);
    EXPECT_EQ(pop_root_effort(), 0u);  // index 0, emptied: d has no ticks
    EXPECT_EQ(root_effort[0].left, 0);
    EXPECT_EQ(root_effort[0].move[3], d);
    EXPECT_EQ(root_effort[1].stored, 0);

    // Without ticks anywhere the entry at index 0 is the one taken.
    empty_effort_bank(0);
    root_effort[0].move[0] = a;
    root_effort[0].move[1] = b;
    root_effort[0].left = root_effort[0].stored = 2;
    EXPECT_EQ(pop_root_effort(), a);
    EXPECT_EQ(pop_root_effort(), 0u);
}

TEST(RootEffort, AFullBankDropsFurtherEntries) {
    reset_search_state();
    effort_bank = 0;
    for (uint32_t i = 0; i < 200; ++i) store_root_effort(0x1000 + i, 1000 + i);
    const root_effort_bank& bank = root_effort[0];
    EXPECT_EQ(bank.stored, EFFORT_BANK_SIZE);
    EXPECT_EQ(bank.left, EFFORT_BANK_SIZE);
    for (uint32_t i = 0; i < EFFORT_BANK_SIZE; ++i) {
        EXPECT_EQ(bank.move[i], 0x1000 + i);
        EXPECT_EQ(bank.ticks[i], 1000 + i);
    }
    const root_effort_bank empty{};
    EXPECT_EQ(std::memcmp(&root_effort[1], &empty, sizeof empty), 0);
    // The stores go to the bank being filled, the pops come from the other.
    effort_bank = 1;
    store_root_effort(0x2000, 5);
    EXPECT_EQ(root_effort[1].move[0], 0x2000u);
    EXPECT_EQ(pop_root_effort(), 0x1000u + EFFORT_BANK_SIZE - 1);
}

}  // namespace

}  // namespace test_move_pickers
