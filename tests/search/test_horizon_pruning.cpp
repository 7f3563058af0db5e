// The horizon pruning of the inner search node: when a node enters the
// material-deficit or the frontier mode, what each mode's filter keeps, the
// threat test of quiet moves beyond the horizon, and a deficit node whose
// every move is pruned. Every position is also searched colour-flipped.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "board/make_unmake.h"
#include "board/move.h"
#include "board/position.h"
#include "eval/evaluate.h"
#include "movegen/attacks.h"
#include "movegen/legal_moves.h"
#include "search/ext_flags.h"
#include "search/history.h"
#include "search/horizon_pruning.h"
#include "search/pv_search.h"
#include "search/search_control.h"
#include "search/search_node.h"
#include "search/search_stats.h"
#include "search/threats.h"
#include "search/transposition_table.h"
#include "tests/movegen/move_lists.h"
#include "tests/search/search_nodes.h"
#include "tests/support.h"

namespace test_horizon_pruning {

namespace {

constexpr uint32_t ORDER_BITS = MV_BAD | MV_DOUBT | MV_GOOD | MV_CHECK;
constexpr int NODE_PLY = 4;

std::string fen_for(const char* fen, bool flipped) {
    return flipped ? colour_flipped(fen) : std::string(fen);
}

// The node at ply 4 of `fen`, the plies before it a quiet path, set up as
// search sets up its nodes, with its threat picture.
::testing::AssertionResult node_of(const std::string& fen, int node_kind) {
    reset_search_state();
    ::testing::AssertionResult set_up = search_root(fen.c_str());
    if (!set_up) return set_up;
    raise_ply(NODE_PLY);
    set_up_node(node_kind);
    movlist_t& ml = pos.movlist[NODE_PLY];
    ml.threats_done = find_threats(pos.stm ^ 1, ml, pos.btbat[NODE_PLY], pos.stm);
    return ::testing::AssertionSuccess();
}

// ---- entering a mode ------------------------------------------------------------

// Rook against rook and queen: White is 1800 ahead. The deficit is how much
// the side to move has lost since the root.
const char* const AHEAD = "3rk3/8/8/8/8/8/8/QR2K3 w - - 0 1";
const char* const LEVEL = "3rk3/8/8/8/8/8/8/R3K3 w - - 0 1";
const char* const IN_CHECK = "3rk3/8/8/8/8/8/8/QR1K4 w - - 0 1";
const char* const WHITE_ON_6TH = "3rk3/8/1P6/8/8/8/8/QR2K3 w - - 0 1";
const char* const BLACK_ON_3RD = "3rk3/8/8/8/8/1p6/8/QR2K3 w - - 0 1";
const char* const WHITE_ON_7TH = "3rk3/1P6/8/8/8/8/8/QR2K3 w - - 0 1";

TEST(HorizonPruning, ModesAreEnteredExactlyUnderTheirConditions) {
    struct mode_case {
        const char* what;
        const char* fen;
        int x;
        int prune_level;
        int iteration;
        int deficit;
        bool endgame;
        bool deficit_mode;
        bool frontier;
        int node_kind = NODE_SCOUT;
    };
    const mode_case cases[] = {
        {"x 0: margin 402 less level 2, a deficit of 400 is not enough", AHEAD, 0, 2, 6, 400, false, false, true},
        {"x 0: 401 is", AHEAD, 0, 2, 6, 401, false, true, false},
        {"x 0, level 0: 402 is not enough", AHEAD, 0, 0, 6, 402, false, false, true},
        {"x 0, level 0: 403 is", AHEAD, 0, 0, 6, 403, false, true, false},
        {"x -1: margin 601 less level 1, 600 is not enough", AHEAD, -1, 1, 6, 600, false, false, true},
        {"x -1: 601 is", AHEAD, -1, 1, 6, 601, false, true, false},
        {"x -2: margin 901 from iteration 9", AHEAD, -2, 0, 9, 902, false, true, false},
        {"x -2: not in iteration 8", AHEAD, -2, 0, 8, 902, false, false, false},
        {"x -2: 901 is not enough", AHEAD, -2, 0, 9, 901, false, false, false},
        {"x -3: margin 1500 whatever the level", AHEAD, -3, 3, 10, 1500, false, false, false},
        {"x -3: 1501 is enough from iteration 10", AHEAD, -3, 3, 10, 1501, false, true, false},
        {"x -3: not in iteration 9", AHEAD, -3, 3, 9, 1501, false, false, false},
        {"x -4: no mode", AHEAD, -4, 0, 12, 5000, false, false, false},
        {"x 1: beyond the deficit mode, in the frontier mode", AHEAD, 1, 3, 6, 5000, false, false, true},
        {"material gained since the root", AHEAD, 0, 2, 6, -1000, false, false, true},
        {"a PV node", AHEAD, 0, 2, 6, 1000, false, false, true, NODE_PV},
        {"level material: |material| within the margin", LEVEL, 0, 2, 6, 1000, false, false, true},
        {"in check: neither mode", IN_CHECK, 0, 2, 6, 1000, false, false, false},
        {"endgame, x 0: a White pawn on the 6th", WHITE_ON_6TH, 0, 2, 6, 1000, true, false, true},
        {"endgame, x 0: a Black pawn on the 3rd", BLACK_ON_3RD, 0, 2, 6, 1000, true, false, true},
        {"middlegame, x 0: the pawn on the 6th does not count", WHITE_ON_6TH, 0, 2, 6, 1000, false, true, false},
        {"endgame, x -1: only the 7th counts for the deficit", WHITE_ON_6TH, -1, 1, 6, 1000, true, true, false},
        {"endgame, frontier: a pawn on the 6th keeps it off", WHITE_ON_6TH, -1, 1, 6, 0, true, false, false},
        {"endgame, frontier: a pawn on the 3rd keeps it off", BLACK_ON_3RD, -1, 1, 6, 0, true, false, false},
        {"middlegame, frontier: the pawn on the 6th does not count", WHITE_ON_6TH, -1, 1, 6, 0, false, false, true},
        {"endgame, x 0: the pawn on the 6th does not stop the frontier mode", WHITE_ON_6TH, 0, 2, 6, 0, true, false,
         true},
        {"endgame, x -1: a pawn on the 7th", WHITE_ON_7TH, -1, 1, 6, 1000, true, false, false},
        {"middlegame, x -1: a pawn on the 7th lets the deficit mode in", WHITE_ON_7TH, -1, 1, 6, 1000, false, true,
         false},
        {"a pawn on the 7th keeps the frontier mode off", WHITE_ON_7TH, 0, 2, 6, 0, false, false, false},
    };
    for (const mode_case& c : cases) {
        for (bool flipped : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (flipped ? ", colour-flipped" : ""));
            ASSERT_TRUE(node_of(fen_for(c.fen, flipped), c.node_kind));
            iter_depth = c.iteration;
            pos.flags = (pos.flags & ~F_PHASE) | (c.endgame ? F_endgame : F_middlegame);
            pos.root_material = pos.material + (pos.stm == WHT ? c.deficit : -c.deficit);
            movlist_t& ml = pos.movlist[NODE_PLY];
            horizon_node h;
            h.x = c.x;
            h.prune_level = c.prune_level;
            h.node_kind = c.node_kind;
            h.in_check = pos.incheck[NODE_PLY] != 0;
            trgtk_t enemy_king{};
            choose_pruning_mode(h, ml, enemy_king);

            EXPECT_EQ(ml.futility_node, c.deficit_mode ? 1 : 0);
            EXPECT_EQ(h.frontier_pruning, c.frontier);
            const bool entered = c.deficit_mode || c.frontier;
            EXPECT_EQ(stats.fut_pos, entered ? 1u : 0u);
            EXPECT_EQ(ml.full_eval, entered ? 1 : 0);
            EXPECT_EQ(enemy_king.valid, entered ? 1 : 0);
            EXPECT_EQ(ml.static_eval, entered ? evaluate(-32000, 32000) : EVAL_NONE);
        }
    }
}

// ---- the filters ------------------------------------------------------------------

enum filter_mode { NO_MODE, DEFICIT, FRONTIER };
constexpr int NO_XV = 99999;
constexpr uint32_t SAME_BITS = ~0u;

// Queen and rook against knight and pawns: Rxa5 wins the knight (+600),
// Qxh5+ a pawn with check (+200), Qxd5 loses the queen for a pawn (-1600);
// Qa4+ is a quiet check, Qd2, Ra1-b1 quiet moves, Qg4 runs into the h5 pawn.
const char* const CAPTURES = "4k3/8/4p3/n2p3p/8/8/8/R2QK3 w - - 0 1";
// Rxe7+ gives check and loses the rook (-700).
const char* const CHECKING_LOSS = "4k3/4p3/8/8/8/8/8/4RK2 w - - 0 1";
// The knight on d4 is attacked by a pawn and undefended (threat 600);
// Rxa7 gains a pawn elsewhere, fxe5 takes the attacker, Nxc6 moves the
// knight.
const char* const KNIGHT_HIT = "6k1/p7/2p5/4p3/3N1P2/8/8/R5K1 w - - 0 1";
const char* const KNIGHT_HIT_ROOK_CHECKS = "8/p6k/2p5/4p3/3N1P2/8/8/R5K1 w - - 0 1";
const char* const KNIGHT_HIT_KNIGHT_TO_TAKE = "6k1/n7/2p5/4p3/3N1P2/8/8/R5K1 w - - 0 1";
// The same knight defended: the threat is 400.
const char* const KNIGHT_HIT_DEFENDED = "6k1/p7/2p5/4p3/3N1P2/2P5/8/R5K1 w - - 0 1";
// The rook on d4 is attacked by the pawn on e5 and the bishop on b6, and
// lost even though the c3 pawn defends it (threat 900): Qxe5 takes an
// attacker along the rook's own kind of line, Bxe5 along a diagonal. With
// the king on g1 the bishop pins the rook, and Qxe5 stays.
const char* const ROOK_HIT = "8/7k/1b6/4p3/3R4/2P3B1/8/4Q2K w - - 0 1";
const char* const ROOK_HIT_PIN = "8/7k/1b6/4p3/3R4/2P5/8/4Q1K1 w - - 0 1";
// The undefended knight on d4 is attacked by a pawn (threat 600): Nf5+
// checks from the threatened square into the g6 pawn, Nc6 moves it away,
// Ra7+ checks, Ra1-b1 does nothing, Rc1 newly attacks the loose bishop on c8.
const char* const KNIGHT_AND_KING = "2b5/6k1/6p1/4p3/3N4/8/8/R5K1 w - - 0 1";
// ... and Ra7+ runs into the bishop on b8.
const char* const KNIGHT_AND_GUARDED_7TH = "1b6/6k1/6p1/4p3/3N4/8/8/R5K1 w - - 0 1";
// The undefended knight on d4 is attacked by the rook on d8 (threat 600):
// Bd5 blocks on a square the e4 pawn guards, Ra4 newly defends d4 along the
// rank, Ba4 does nothing.
const char* const KNIGHT_ON_FILE = "3r3k/8/8/8/3NP3/1B6/8/R5K1 w - - 0 1";
// The undefended rook on d4 is attacked by a knight (threat 900): a rook
// is above a knight, so defending it with Ra4 does not count.
const char* const ROOK_HIT_BY_KNIGHT = "6k1/8/2n5/8/3R4/8/8/R5K1 w - - 0 1";
// No threat: Ra2 is quiet, Ra4 runs into the knight, Ra8+ checks, Rc1
// newly attacks the loose knight.
const char* const QUIET = "6k1/8/8/2n5/8/8/8/R3K3 w - - 0 1";

struct filter_case {
    const char* what;
    const char* fen;
    filter_mode mode;
    uint32_t stage;  // last_stage: where the move came from
    bool second_phase;
    const char* move;  // "null" for the null move
    uint32_t bits;     // ordering bits the word carries when handed out
    int static_eval;
    int alpha;
    int threat_value;  // what find_threats sees (the fixture's check)
    bool kept;
    int xv;            // the exchange value taken, the mover's view
    uint32_t bits_after = SAME_BITS;
    int x = -1;
    int node_kind = NODE_SCOUT;
    uint32_t ext_flags = 0;
    int depth_left = 1;
};

void run_filter_case(const filter_case& c, bool flipped) {
    ASSERT_TRUE(node_of(fen_for(c.fen, flipped), c.node_kind));
    movlist_t& ml = pos.movlist[NODE_PLY];
    EXPECT_EQ(ml.threat_value, c.threat_value);
    ml.static_eval = c.static_eval;
    ml.depth_left = c.depth_left;
    ml.last_stage = c.stage;
    ml.futility_node = c.mode == DEFICIT ? 1 : 0;
    horizon_node h;
    h.x = c.x;
    h.node_kind = c.node_kind;
    h.ext_flags = c.ext_flags;
    h.frontier_pruning = c.mode == FRONTIER;
    trgtk_t enemy_king{};
    fill_trgtk(&enemy_king, pos.ksq[pos.stm ^ 1], pos.stm ^ 1);

    const bool null = std::string(c.move) == "null";
    const uint32_t found =
        null ? null_move_of(pos.stm) : legal_move(flipped ? colour_flipped_move(c.move).c_str() : c.move);
    ASSERT_NE(found, 0u);
    uint32_t m = (found & ~ORDER_BITS) | c.bits;
    exchange_value xv;
    const bool pruned = pruned_by_mode(h, ml, enemy_king, c.alpha, m, c.second_phase, xv);

    EXPECT_EQ(!pruned, c.kept);
    EXPECT_EQ(stats.fut_candidates, c.mode == NO_MODE ? 0u : 1u);
    EXPECT_EQ(stats.fut_moves, pruned ? 1u : 0u);
    if (c.xv == NO_XV) {
        EXPECT_FALSE(xv.taken);
    } else {
        EXPECT_TRUE(xv.taken);
        EXPECT_EQ(pos.stm == WHT ? xv.white_view : -xv.white_view, c.xv);
    }
    EXPECT_TRUE(same_move(m, found));
    EXPECT_EQ(m & ORDER_BITS, c.bits_after == SAME_BITS ? c.bits : c.bits_after);
}

// Each case as given and colour-flipped.
template <std::size_t N>
void run_filter_cases(const filter_case (&cases)[N]) {
    for (const filter_case& c : cases) {
        for (bool flipped : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (flipped ? ", colour-flipped" : ""));
            run_filter_case(c, flipped);
        }
    }
}

TEST(HorizonPruning, DeficitFilter) {
    const filter_case cases[] = {
        {"the hash move always", CAPTURES, DEFICIT, STAGE_HASH, false, "d1d2", 0, -9000, 0, 0, true, NO_XV},
        {"a quiet check, marked MV_CHECK", CAPTURES, DEFICIT, STAGE_QUIETS, false, "d1a4", MV_DOUBT, -9000, 0, 0, true,
         NO_XV, MV_DOUBT | MV_CHECK},
        {"a quiet move without check", CAPTURES, DEFICIT, STAGE_QUIETS, true, "a1b1", MV_GOOD, 9000, 0, 0, false,
         NO_XV},
        {"a sound killer without check: doubtful, pruned", CAPTURES, DEFICIT, STAGE_KILLERS, false, "d1d2", MV_GOOD,
         9000, 0, 0, false, NO_XV, MV_DOUBT},
        {"a bad killer that checks: doubtful, checking, kept", CAPTURES, DEFICIT, STAGE_KILLERS, false, "d1a4", MV_BAD,
         -9000, 0, 0, true, NO_XV, MV_DOUBT | MV_CHECK},
        {"a capture bringing the evaluation to alpha - 200", CAPTURES, DEFICIT, STAGE_CP1, false, "a1a5", MV_GOOD,
         -500, 300, 0, true, 600},
        {"a capture falling 2 short", CAPTURES, DEFICIT, STAGE_CP1, false, "a1a5", MV_GOOD, -502, 300, 0, false, 600},
        {"a capture falling short that checks, first phase", CAPTURES, DEFICIT, STAGE_CP1, false, "d1h5", MV_GOOD,
         -2000, 0, 0, true, 200},
        {"... second phase", CAPTURES, DEFICIT, STAGE_CP1, true, "d1h5", MV_GOOD, -2000, 0, 0, true, 200},
        {"a swing on the path: the nominal gain, not see", CAPTURES, DEFICIT, STAGE_CP1, false, "d1d5", MV_DOUBT, 0,
         400, 0, true, 200, SAME_BITS, -1, NODE_SCOUT, EXT_SWING},
        {"... without it, see", CAPTURES, DEFICIT, STAGE_CP1, false, "d1d5", MV_DOUBT, 0, 400, 0, false, -1600},
        {"a losing capture that checks, without its exchange", CHECKING_LOSS, DEFICIT, STAGE_CP2, false, "e1e7",
         MV_BAD, -5000, 0, 0, true, NO_XV},
        {"a losing capture, one ply left", CAPTURES, DEFICIT, STAGE_CP2, false, "d1d5", MV_BAD, 5000, 0, 0, false,
         NO_XV},
        {"a losing capture, two plies left, restoring", CAPTURES, DEFICIT, STAGE_CP2, false, "d1d5", MV_BAD, 1400, 0,
         0, true, -1600, SAME_BITS, -1, NODE_SCOUT, 0, 2},
        {"... 2 short", CAPTURES, DEFICIT, STAGE_CP2, false, "d1d5", MV_BAD, 1398, 0, 0, false, -1600, SAME_BITS, -1,
         NODE_SCOUT, 0, 2},
        {"a losing capture, one ply left on a swing path: the nominal gain", CAPTURES, DEFICIT, STAGE_CP2, false,
         "d1d5", MV_BAD, -400, 0, 0, true, 200, SAME_BITS, -1, NODE_SCOUT, EXT_SWING},
        {"the null move never", CAPTURES, DEFICIT, STAGE_START, false, "null", 0, 9000, 0, 0, false, NO_XV},
        {"outside the modes nothing is judged", CAPTURES, NO_MODE, STAGE_QUIETS, true, "a1b1", MV_BAD, -9000, 0, 0,
         true, NO_XV},
    };
    run_filter_cases(cases);
}

TEST(HorizonPruning, FrontierFilter) {
    const filter_case cases[] = {
        {"the null move always", CAPTURES, FRONTIER, STAGE_START, false, "null", 0, -9000, 0, 0, true, NO_XV},
        {"the hash move always", CAPTURES, FRONTIER, STAGE_HASH, true, "d1g4", MV_BAD, -9000, 0, 0, true, NO_XV},
        {"good captures always in the first phase", KNIGHT_HIT, FRONTIER, STAGE_CP1, false, "a1a7", MV_GOOD, -9000, 0,
         600, true, NO_XV},
        {"later: a capture leaving a threat of 600 standing", KNIGHT_HIT, FRONTIER, STAGE_CP1, true, "a1a7", MV_GOOD,
         -9000, 0, 600, false, NO_XV},
        {"... unless it checks", KNIGHT_HIT_ROOK_CHECKS, FRONTIER, STAGE_CP1, true, "a1a7", MV_GOOD, -9000, 0, 600, true,
         NO_XV},
        {"... taking the threatening piece", KNIGHT_HIT, FRONTIER, STAGE_CP1, true, "f4e5", MV_GOOD, -9000, 0, 600,
         true, NO_XV},
        {"... moving the threatened piece", KNIGHT_HIT, FRONTIER, STAGE_CP1, true, "d4c6", MV_GOOD, -9000, 0, 600,
         true, NO_XV},
        {"... gaining as much as the threat", KNIGHT_HIT_KNIGHT_TO_TAKE, FRONTIER, STAGE_CP1, true, "a1a7", MV_GOOD,
         -9000, 0, 600, true, NO_XV},
        {"a threat of only 400", KNIGHT_HIT_DEFENDED, FRONTIER, STAGE_CP1, true, "a1a7", MV_GOOD, -9000, 0, 400, true,
         NO_XV},
        {"taking an attacker along the rook's line", ROOK_HIT, FRONTIER, STAGE_CP1, true, "e1e5", MV_GOOD, -9000, 0,
         900, false, NO_XV},
        {"taking an attacker along a diagonal", ROOK_HIT, FRONTIER, STAGE_CP1, true, "g3e5", MV_GOOD, -9000, 0, 900,
         true, NO_XV},
        {"... along the rook's line with a piece pinned", ROOK_HIT_PIN, FRONTIER, STAGE_CP1, true,
         "e1e5", MV_GOOD, -9000, 0, 900, true, NO_XV},
        {"a bad killer is judged as a doubtful quiet move", CAPTURES, FRONTIER, STAGE_KILLERS, false, "a1b1", MV_BAD,
         -9000, 0, 0, true, 0, MV_DOUBT},
        {"a losing capture restoring the evaluation", CAPTURES, FRONTIER, STAGE_CP2, true, "d1d5", MV_BAD, 1400, 0, 0,
         true, -1600},
        {"... 2 short", CAPTURES, FRONTIER, STAGE_CP2, true, "d1d5", MV_BAD, 1398, 0, 0, false, -1600},
        {"... or checking", CHECKING_LOSS, FRONTIER, STAGE_CP2, false, "e1e7", MV_BAD, -5000, 0, 0, true, -700},
        {"... or checking, second phase", CHECKING_LOSS, FRONTIER, STAGE_CP2, true, "e1e7", MV_BAD, -5000, 0, 0, true,
         -700},
        {"a swing on the path: the nominal gain", CAPTURES, FRONTIER, STAGE_CP2, true, "d1d5", MV_BAD, -400, 0, 0, true,
         200, SAME_BITS, -1, NODE_SCOUT, EXT_SWING},
    };
    run_filter_cases(cases);
}

TEST(HorizonPruning, FrontierQuietMoveRules) {
    const filter_case cases[] = {
        // Rule 1.
        {"1: MV_BAD is pruned, check or not", QUIET, FRONTIER, STAGE_QUIETS, true, "a1a8", MV_BAD, 9000, 0, 0, false,
         NO_XV},
        // Rule 2: a threat is pending.
        {"2: a check from the threatened square, kept without its exchange", KNIGHT_AND_KING, FRONTIER, STAGE_QUIETS,
         true, "d4f5", MV_DOUBT, -9000, 0, 600, true, NO_XV},
        {"2: the threatened piece moves away", KNIGHT_AND_KING, FRONTIER, STAGE_QUIETS, true, "d4c6", MV_DOUBT, -9000,
         0, 600, true, 0},
        {"2: a new attack on a loose piece", KNIGHT_AND_KING, FRONTIER, STAGE_QUIETS, true, "a1c1", MV_DOUBT, -9000, 0,
         600, true, 0},
        {"2: a check", KNIGHT_AND_KING, FRONTIER, STAGE_QUIETS, true, "a1a7", MV_DOUBT, -9000, 0, 600, true, 0},
        {"2: a check into a guard", KNIGHT_AND_GUARDED_7TH, FRONTIER, STAGE_QUIETS, true, "a1a7", MV_DOUBT, -9000, 0,
         600, false, -900},
        {"2: nothing to do with the threat", KNIGHT_AND_KING, FRONTIER, STAGE_QUIETS, false, "a1b1", MV_GOOD, 9000, 0,
         600, false, NO_XV},
        {"2: a block on the attacker's line", KNIGHT_ON_FILE, FRONTIER, STAGE_QUIETS, true, "b3d5", MV_DOUBT, -9000, 0,
         600, true, 0},
        {"2: a new defence, the attacker no cheaper", KNIGHT_ON_FILE, FRONTIER, STAGE_QUIETS, true, "a1a4", MV_DOUBT,
         -9000, 0, 600, true, 0},
        {"2: neither", KNIGHT_ON_FILE, FRONTIER, STAGE_QUIETS, true, "b3a4", MV_DOUBT, -9000, 0, 600, false, NO_XV},
        {"2: a new defence against a cheaper attacker", ROOK_HIT_BY_KNIGHT, FRONTIER, STAGE_QUIETS, true, "a1a4",
         MV_DOUBT, -9000, 0, 900, false, NO_XV},
        // Rule 3: no threat, second phase.
        {"3: a PV node", QUIET, FRONTIER, STAGE_QUIETS, true, "a1a2", MV_DOUBT, -9000, 0, 0, true, 0, SAME_BITS, -1,
         NODE_PV},
        {"3: a PV node, into the knight", QUIET, FRONTIER, STAGE_QUIETS, true, "a1a4", MV_DOUBT, -9000, 0, 0, false,
         -900, SAME_BITS, -1, NODE_PV},
        {"3: beyond the horizon, evaluation alpha - 40", QUIET, FRONTIER, STAGE_QUIETS, true, "a1a2", MV_DOUBT, -40, 0,
         0, true, 0, SAME_BITS, 0},
        {"3: beyond the horizon, alpha - 42", QUIET, FRONTIER, STAGE_QUIETS, true, "a1a2", MV_DOUBT, -42, 0, 0, false,
         NO_XV, SAME_BITS, 0},
        {"3: at the frontier, alpha - 100", QUIET, FRONTIER, STAGE_QUIETS, true, "a1a2", MV_DOUBT, -100, 0, 0, true, 0},
        {"3: at the frontier, alpha - 102", QUIET, FRONTIER, STAGE_QUIETS, true, "a1a2", MV_DOUBT, -102, 0, 0, false,
         NO_XV},
        {"3: a check", QUIET, FRONTIER, STAGE_QUIETS, true, "a1a8", MV_DOUBT, -9000, 0, 0, true, 0},
        {"3: a new attack", QUIET, FRONTIER, STAGE_QUIETS, true, "a1c1", MV_DOUBT, -9000, 0, 0, true, 0},
        {"3: in the first phase the exchange test alone", QUIET, FRONTIER, STAGE_QUIETS, false, "a1a2", MV_DOUBT, -9000,
         0, 0, true, 0},
        // Rule 4.
        {"4: a loss by exchange", QUIET, FRONTIER, STAGE_QUIETS, false, "a1a4", MV_DOUBT, -9000, 0, 0, false, -900},
        {"4: MV_GOOD without see", QUIET, FRONTIER, STAGE_QUIETS, false, "a1a4", MV_GOOD, -9000, 0, 0, true, NO_XV},
    };
    run_filter_cases(cases);
}

// ---- the threat test ---------------------------------------------------------------

TEST(HorizonPruning, ThreatTestOfQuietMovesBeyondTheHorizon) {
    struct threat_case {
        const char* what;
        const char* fen;   // the opponent to move
        const char* last;  // the opponent's move to the node; "null" for a null move
        const char* move;  // the node's quiet move; "O-O" castles
        bool threat;
    };
    const threat_case cases[] = {
        {"a pawn hits the knight that just came, though defended", "4k3/8/4p3/8/1n6/8/2P5/4K3 b - - 0 1", "b4d5",
         "c2c4", true},
        {"a bishop hits it: neither cheaper nor against a loose piece", "4k3/8/4p3/8/1n6/8/8/4KB2 b - - 0 1", "b4d5",
         "f1c4", false},
        {"the bishop hits it undefended", "4k3/8/8/8/1n6/8/8/4KB2 b - - 0 1", "b4d5", "f1c4", true},
        {"a rook hits a loose knight that did not move", "4k3/8/8/2n5/8/8/8/4KR2 b - - 0 1", "e8d8", "f1f5", true},
        {"a knight forks two defended rooks", "3rkr2/p7/8/6N1/8/8/8/4K3 b - - 0 1", "a7a6", "g5e6", true},
        {"a knight hits one defended rook", "3rk3/p7/8/6N1/8/8/8/4K3 b - - 0 1", "a7a6", "g5e6", false},
        {"defences count as before the move, which opens the rank", "4k3/8/8/8/r1B1n3/8/8/4K3 b - - 0 1", "e8d8",
         "c4d3", true},
        {"castling: the king's attacks from its own square", "4k3/pp6/8/8/8/8/8/4K2R b K - 0 1", "e8d8", "O-O", false},
        {"after a null move nothing moved last", "r3k3/8/1n6/8/8/8/8/1R2K3 b - - 0 1", "null", "b1a1", false},
    };
    for (const threat_case& c : cases) {
        for (bool flipped : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (flipped ? ", colour-flipped" : ""));
            reset_search_state();
            const bool null = std::string(c.last) == "null";
            const std::string last = flipped && !null ? colour_flipped_move(c.last) : std::string(c.last);
            std::vector<const char*> path;
            if (!null) path.push_back(last.c_str());
            ASSERT_TRUE(search_root(fen_for(c.fen, flipped).c_str(), path));
            if (null) {
                make_tab[MK_NULL](null_move_of(pos.stm));
                build_node_attacks();
            }
            set_up_node(NODE_SCOUT);
            iter_depth = 1;
            pos.root_material = pos.material;
            movlist_t& ml = pos.movlist[pos.ply];
            ml.threats_done = find_threats(pos.stm ^ 1, ml, pos.btbat[pos.ply], pos.stm);
            horizon_node h;
            trgtk_t enemy_king{};
            choose_pruning_mode(h, ml, enemy_king);
            ASSERT_EQ(ml.futility_node, 0);
            if (null) {
                EXPECT_EQ(h.last_to, NO_SQUARE);
            }

            const bool castles = std::string(c.move) == "O-O";
            const uint32_t m = castles ? stm_move(MK_OO, nullptr, nullptr)
                                       : legal_move(flipped ? colour_flipped_move(c.move).c_str() : c.move);
            ASSERT_NE(m, 0u);
            make_tab[mv_kind(m)](m);
            const uint32_t threat = threat_move_of(h, m);
            unmake_tab[mv_kind(m)]();
            EXPECT_EQ(threat, c.threat ? EXT_THREAT_MOVE : 0u);
        }
    }
}

// ---- a whole node ---------------------------------------------------------------------

// Down a thousand on the root with no capture or check to play: at the
// horizon every move is pruned, no null move is offered, and the static
// score stands; the node's slot is emptied.
TEST(HorizonPruning, DeficitNodeWithEveryMovePruned) {
    for (bool flipped : {false, true}) {
        SCOPED_TRACE(flipped ? "colour-flipped" : "as given");
        reset_search_state();
        // Iteration 4: depth 0 at ply 4 is at the horizon.
        ASSERT_TRUE(node_at(fen_for("7k/8/8/8/8/8/8/1N2K3 w - - 0 1", flipped).c_str(), NODE_PLY, NODE_PLY));
        const uint32_t moves = static_cast<uint32_t>(legal_moves_here().size());
        pos.root_material = pos.material + (pos.stm == WHT ? 1000 : -1000);
        clear_search_stats();

        const int v = search(-3000, 3000, 0, 0, NODE_SCOUT);
        EXPECT_EQ(v, std::max(-3000, evaluate(-3000, 3000)));
        EXPECT_EQ(pos.movlist[NODE_PLY].futility_node, 1);
        EXPECT_EQ(stats.fut_pos, 1u);
        EXPECT_EQ(stats.null_tries, 0u);
        EXPECT_EQ(stats.fut_candidates, moves);
        EXPECT_EQ(stats.fut_moves, moves);
        EXPECT_EQ(stats.leaf_count, 1u);
        EXPECT_EQ(stats.leaf_ply_sum, static_cast<uint32_t>(NODE_PLY));
        EXPECT_EQ(stats.qsce_nodes, 0u);
        EXPECT_EQ(ht_flags(home_slot()), 0);
    }
}

// After 1.Rh8+ Bxh8 2.Qxg5+ Bg7 3.Bxf6 Black has a rook for two pawns, but
// Qxg7 mates unless Ng6 or Bg6 blocks the file, and either block loses its
// piece to fxg6. At the frontier (two plies left in iteration 5) the threat
// rules prune both blocks for that loss, and every move searched is met by
// the mate. The node left moves untried, so it searches them before it
// claims the mate; a block holds. It answers the block's score (a fail-high
// where the window's top lies below it) and stores it.
TEST(HorizonPruning, FrontierNodeLeavingDefencesUntriedClaimsNoMate) {
    const char* const fen = "r3rnk1/1pq2bb1/p4p2/3p1Pp1/3B2P1/1NP4R/P1PQB3/2K4R w - - 0 1";
    const char* const line[] = {"h3h8", "g7h8", "d2g5", "h8g7", "d4f6"};
    const int two_plies = 2 * 128;
    struct window {
        int alpha, beta;
        bool fails_high;
    };
    const window windows[] = {{-31998, -644, true}, {-31984, -31982, true}, {-31998, 31998, false}};
    for (bool flipped : {false, true}) {
        for (const window& w : windows) {
            SCOPED_TRACE(::testing::Message() << (flipped ? "colour-flipped" : "as given") << ", window "
                                              << w.alpha << ", " << w.beta);
            reset_search_state();
            std::vector<std::string> moves;
            for (const char* m : line) moves.push_back(flipped ? colour_flipped_move(m) : std::string(m));
            std::vector<const char*> texts;
            for (const std::string& m : moves) texts.push_back(m.c_str());
            ASSERT_TRUE(search_root(fen_for(fen, flipped).c_str(), texts));
            const int ply = pos.ply;
            ASSERT_EQ(ply, 6);
            set_iteration(5);
            const int v = search(w.alpha, w.beta, two_plies, 0, NODE_PV);
            EXPECT_GT(stats.fut_moves, 0u) << "the frontier mode pruned the blocks";
            if (w.fails_high) {
                EXPECT_EQ(v, w.beta);
                EXPECT_EQ(ht_flags(home_slot()) & (HT_LOWER | HT_UPPER | HT_EXACT), HT_LOWER);
            } else {
                EXPECT_GT(v, MATED_FROM);
                EXPECT_EQ(ht_flags(home_slot()) & (HT_LOWER | HT_UPPER | HT_EXACT), HT_EXACT);
            }
            EXPECT_EQ(ht_read(home_slot()).score, v);
        }
    }
}

// Positions where the side to move is mated whatever it does: the moves the
// pruning left untried lose to the mate as well. The node searches them and
// then claims the mate it found, in a zero window at the mate and in PV
// windows whose alpha the mate raised, and stores it as a node that pruned
// nothing would.
TEST(HorizonPruning, NodeLeavingMovesUntriedBehindARealMateClaimsIt) {
    const char* const rook_lift = "rq3rk1/1p1bpp1p/3p2pQ/p2N3n/2BnP1P1/5P2/PPP5/2KR3R w - - 1 1";
    const char* const knight_takes = "2rq1rk1/pp4p1/2pb1pN1/n2p3Q/3P4/2N1B3/PPP2PP1/2K4R w - - 1 1";
    const struct {
        const char* fen;
        std::vector<const char*> line;
        int depth;
        uint32_t ext_flags;
        int node_kind;
        int alpha, beta;
        int mated_ply;
        uint16_t bound;
    } cases[] = {
        {rook_lift, {"h1h5", "d7e8", "d1d4"}, 0, EXT_SWING_SEEN, NODE_SCOUT, -31984, -31982, 8, HT_UPPER},
        {rook_lift, {"d5e7", "g8h8", "h1h5"}, 224, EXT_PV_MIDDLE | EXT_CHECK_1, NODE_PV, -31998, -866, 9, HT_EXACT},
        {knight_takes, {"g6h8", "a5b3", "c2b3", "d6h2", "h1h2"}, 352, EXT_PV_MIDDLE | EXT_CHECK_1, NODE_PV, -31986, -446, 8, HT_EXACT},
    };
    for (bool flipped : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(::testing::Message() << (flipped ? "colour-flipped " : "as given ") << c.fen << " after "
                                              << c.line.size() << " moves");
            reset_search_state();
            std::vector<std::string> moves;
            for (const char* m : c.line) moves.push_back(flipped ? colour_flipped_move(m) : std::string(m));
            std::vector<const char*> texts;
            for (const std::string& m : moves) texts.push_back(m.c_str());
            ASSERT_TRUE(search_root(fen_for(c.fen, flipped).c_str(), texts));
            set_iteration(4);
            const int v = search(c.alpha, c.beta, c.depth, c.ext_flags, c.node_kind);
            EXPECT_GT(stats.fut_moves, 0u) << "a pruning mode left moves untried";
            EXPECT_EQ(v, mated_at(c.mated_ply));
            EXPECT_EQ(ht_flags(home_slot()) & (HT_LOWER | HT_UPPER | HT_EXACT), c.bound);
            EXPECT_EQ(ht_read(home_slot()).score, v);
        }
    }
}

// After 1.Nxh8 Be5 2.dxe5 Nb3+ 3.cxb3 Black, a rook down at two plies
// before the horizon, is in the material-deficit mode; no quiet move gives
// check, so its quiet list is passed over whole, and the captures and checks
// it searches all run into a mate. The node searches the quiet moves before
// it claims the mate, and one of them holds at the top of the zero window.
TEST(HorizonPruning, DeficitNodeSearchesTheQuietListItPassedOver) {
    const char* const fen = "2rq1rk1/pp4p1/2pb1pN1/n2p3Q/3P4/2N1B3/PPP2PP1/2K4R w - - 1 1";
    const char* const line[] = {"g6h8", "d6e5", "d4e5", "a5b3", "c2b3"};
    for (bool flipped : {false, true}) {
        SCOPED_TRACE(flipped ? "colour-flipped" : "as given");
        reset_search_state();
        std::vector<std::string> moves;
        for (const char* m : line) moves.push_back(flipped ? colour_flipped_move(m) : std::string(m));
        std::vector<const char*> texts;
        for (const std::string& m : moves) texts.push_back(m.c_str());
        ASSERT_TRUE(search_root(fen_for(fen, flipped).c_str()));
        const int root_material = pos.material;
        ASSERT_TRUE(search_root(fen_for(fen, flipped).c_str(), texts));
        set_iteration(4);
        pos.root_material = root_material;
        const int alpha = mated_at(8);
        const int v = search(alpha, alpha + ZERO_WINDOW, 352, EXT_PV_MIDDLE | EXT_CHECK_1, NODE_SCOUT);
        EXPECT_EQ(pos.movlist[pos.ply].futility_node, 1);
        EXPECT_EQ(v, alpha + ZERO_WINDOW);
        EXPECT_EQ(ht_flags(home_slot()) & (HT_LOWER | HT_UPPER | HT_EXACT), HT_LOWER);
    }
}

}  // namespace

}  // namespace test_horizon_pruning
