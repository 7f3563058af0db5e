// The horizon pruning of the inner search node: entering the two modes, the
// filters of the modes, and the threat test of quiet moves beyond the
// horizon.

#include "search/horizon_pruning.h"

#include <cassert>
#include <cstdlib>

#include "board/move.h"
#include "board/position.h"
#include "board/tables.h"
#include "eval/evaluate.h"
#include "movegen/attacks.h"
#include "movegen/quiets.h"
#include "movegen/see.h"
#include "search/ext_flags.h"
#include "search/history.h"
#include "search/search_stats.h"
#include "search/threats.h"

namespace {

// ---- constants ------------------------------------------------------------------

// The squares of a rank, 1 (White's back rank) to 8.
constexpr uint64_t rank_squares(int rank) { return 0xFFull << (8 * (8 - rank)); }

// Near the horizon, how far the side to move may stand below the root's
// material (and how far from level material) before its node searches only
// the moves that may win it back, by x, the whole plies left (x = 0: none, at
// the horizon). Deeper rules wait for deeper iterations. In the endgame a
// pawn close to promotion keeps the node out of the mode.
struct deficit_rule {
    int x;
    int margin;
    bool less_prune_level;  // the margin gives up prune_level
    int min_iteration;      // iter_depth must reach it
    uint64_t white_pawns;   // in the endgame, a White pawn here ...
    uint64_t black_pawns;   // ... or a Black pawn here: no deficit mode
};
constexpr deficit_rule DEFICIT_RULES[] = {
    {0, 402, true, 0, rank_squares(6) | rank_squares(7), rank_squares(3) | rank_squares(2)},
    {-1, 601, true, 0, rank_squares(7), rank_squares(2)},
    {-2, 901, true, 9, rank_squares(7), rank_squares(2)},
    {-3, 1500, false, 10, rank_squares(7), rank_squares(2)},
};

// The frontier mode: at the frontier of an endgame, a pawn this far up keeps
// the node out of it.
constexpr uint64_t FRONTIER_WHITE_PAWNS = rank_squares(6);
constexpr uint64_t FRONTIER_BLACK_PAWNS = rank_squares(3);

// A capture must bring the static evaluation back to within a pawn of alpha.
constexpr int CAPTURE_MARGIN = 200;
// A capture that leaves a threat worth more than this standing must answer it.
constexpr int THREAT_IGNORED_ABOVE = 400;
// Without a threat, a quiet move is worth its exchange test while the static
// evaluation stands this close below alpha: beyond the horizon, at the frontier.
constexpr int QUIET_MARGIN_BEYOND = 40;
constexpr int QUIET_MARGIN_FRONTIER = 100;

// ---- entering a mode --------------------------------------------------------------

const deficit_rule* deficit_rule_at(int x) {
    for (const deficit_rule& r : DEFICIT_RULES)
        if (r.x == x) return &r;
    return nullptr;
}

// The material-deficit mode: a node off the principal variation, close to
// the horizon and not in check, whose side to move has lost more than the margin since the root
// and is not near level material either.
bool in_deficit(const horizon_node& h, bool endgame) {
    const deficit_rule* r = deficit_rule_at(h.x);
    if (r == nullptr || iter_depth < r->min_iteration) return false;
    if (endgame && ((pos.brdP[WHT] & r->white_pawns) || (pos.brdP[BLK] & r->black_pawns))) return false;
    if (h.in_check || h.node_kind == NODE_PV) return false;
    const int m = r->margin - (r->less_prune_level ? h.prune_level : 0);
    const int material = pos.material;
    const int root = pos.root_material;
    const bool lost = pos.stm == WHT ? material < root : material > root;
    return lost && std::abs(material - root) > m && std::abs(material) > m;
}

// The frontier mode: the last full ply and beyond, outside check and the
// deficit mode, with no pawn about to promote.
bool in_frontier(const horizon_node& h, bool endgame, bool deficit) {
    if (h.x < -1 || h.in_check || deficit || h.pawn_on_seventh) return false;
    const bool pawn_far_up =
        (pos.brdP[WHT] & FRONTIER_WHITE_PAWNS) || (pos.brdP[BLK] & FRONTIER_BLACK_PAWNS);
    return !(h.x == -1 && endgame && pawn_far_up);
}

// ---- what the filters ask of a move -------------------------------------------------

// The move's exchange value from the mover's view, which the filter keeps:
// see, or on a path of a large material swing the move's nominal gain.
int exchange_for_mover(const horizon_node& h, uint32_t move, exchange_value& xv) {
    const bool white = pos.stm == WHT;
    int32_t white_view;
    if (h.ext_flags & EXT_SWING) {
        const int32_t gain = kind_gain[mv_kind(move)];
        white_view = white ? gain : -gain;
    } else {
        white_view = see(move);
    }
    xv.taken = true;
    xv.white_view = white_view;
    return white ? white_view : -white_view;
}

// The static evaluation plus the exchange brings the node back near alpha.
bool recovers(const horizon_node& h, const movlist_t& ml, int alpha, uint32_t move, exchange_value& xv) {
    return ml.static_eval + exchange_for_mover(h, move, xv) >= alpha - CAPTURE_MARGIN;
}

// The mover gives direct check from its destination (never a king move).
// gives_check finds direct checks only, so the first move of a node and the
// later ones are judged by the same test.
bool checks(uint32_t move, const trgtk_t& enemy_king) {
    return gives_check(move, &enemy_king) != 0;
}

// A killer is judged as a doubtful quiet move, whatever its word said when
// it was stored.
uint32_t as_doubtful(uint32_t move) {
    return (move & ~(MV_GOOD | MV_BAD)) | MV_DOUBT;
}

// ---- the material-deficit filter ------------------------------------------------------

// Only the hash move, checks and captures that win enough back are searched.
bool deficit_keeps(const horizon_node& h, const movlist_t& ml, const trgtk_t& enemy_king, int alpha,
                   uint32_t& move, exchange_value& xv) {
    switch (ml.last_stage) {
        case STAGE_HASH:
            return true;
        case STAGE_KILLERS:
            move = as_doubtful(move);
            [[fallthrough]];
        case STAGE_QUIETS:
            if (!checks(move, enemy_king)) return false;
            move |= MV_CHECK;
            return true;
        case STAGE_CP1:
            return recovers(h, ml, alpha, move, xv) || checks(move, enemy_king);
        case STAGE_CP2:
            if (checks(move, enemy_king)) return true;
            return (ml.depth_left >= 2 || (h.ext_flags & EXT_SWING)) && recovers(h, ml, alpha, move, xv);
        default:
            return false;
    }
}

// ---- the frontier filter ----------------------------------------------------------------

// The rules below read the node's threat picture from `ml`, which the
// frontier filter takes from ensure_threats.

// A later good capture that leaves a serious threat standing: it neither
// moves the threatened piece nor takes the piece that threatens it, gains
// less than the threat costs, and does not take an attacker of the
// threatened piece (unless along a line of the threatened piece's kind with
// no piece pinned).
bool capture_ignores_threat(const movlist_t& ml, uint32_t move) {
    const int from = static_cast<int>(mv_from(move));
    const int to = static_cast<int>(mv_to(move));
    if (ml.threat_value <= THREAT_IGNORED_ABOVE || from == ml.threatened_sq || to == ml.threat_sq ||
        kind_gain[mv_kind(move)] >= ml.threat_value)
        return false;
    const int ply = pos.ply;
    return !(ml.threat_attackers & sqbit[to]) ||
           (reach_tab[ml.threatened_class][from][to][pos.stm] == 0 && pos.bindbrd[ply] == 0);
}

// Rule 2: under a pending threat a quiet move must do something about it, or
// threaten or check in turn. A check from the threatened piece itself is
// kept at once; the others go on to the exchange test.
enum quiet_verdict { QUIET_PRUNED, QUIET_KEPT, QUIET_TO_EXCHANGE };

quiet_verdict answer_to_threat(const movlist_t& ml, const trgtk_t& enemy_king, uint32_t move) {
    const int ply = pos.ply;
    const int from = static_cast<int>(mv_from(move));
    const bool check = checks(move, enemy_king);
    const bool from_threatened = from == ml.threatened_sq;
    if (check && from_threatened) return QUIET_KEPT;
    // A check passes whatever classify_move says of it.
    if (from_threatened || check) return QUIET_TO_EXCHANGE;
    if (classify_move(move, pos.btbat[ply], pos.attack_summary[ply]) >= 3) return QUIET_TO_EXCHANGE;
    if (ml.threat_blocks & sqbit[mv_to(move)]) return QUIET_TO_EXCHANGE;
    if (ml.threatened_class <= ml.attacker_class && hits_threat_square(move, ml)) return QUIET_TO_EXCHANGE;
    return QUIET_PRUNED;
}

// Rule 3: without a threat, a later quiet move is worth its exchange test
// when the node may still need quiet moves (a PV node, a pawn about to
// promote, a static evaluation near alpha), or when it checks or newly
// attacks something.
bool quiet_worth_testing(const horizon_node& h, const movlist_t& ml, const trgtk_t& enemy_king, int alpha,
                         uint32_t move) {
    if (h.pawn_on_seventh || h.node_kind == NODE_PV) return true;
    const int margin = h.x >= 0 ? QUIET_MARGIN_BEYOND : QUIET_MARGIN_FRONTIER;
    if (ml.static_eval >= alpha - margin) return true;
    if (checks(move, enemy_king)) return true;
    const int ply = pos.ply;
    return classify_move(move, pos.btbat[ply], pos.attack_summary[ply]) != 0;
}

// Rule 4: a quiet move the generator found sound is kept; any other must not
// lose material by exchange.
bool survives_exchange(uint32_t move, exchange_value& xv) {
    if (move & MV_GOOD) return true;
    const int v = see(move);
    xv.taken = true;
    xv.white_view = v;
    return pos.stm == WHT ? v >= 0 : v <= 0;
}

// The quiet-move rules in their order.
bool quiet_kept(const horizon_node& h, const movlist_t& ml, const trgtk_t& enemy_king, int alpha,
                uint32_t move, bool second_phase, exchange_value& xv) {
    if (move & MV_BAD) return false;  // rule 1
    if (ml.threat_value != 0) {
        const quiet_verdict v = answer_to_threat(ml, enemy_king, move);
        if (v != QUIET_TO_EXCHANGE) return v == QUIET_KEPT;
    } else if (second_phase && !quiet_worth_testing(h, ml, enemy_king, alpha, move)) {
        return false;
    }
    return survives_exchange(move, xv);
}

// The null move, the hash move and the first good captures always run; then
// captures must not leave a serious threat standing, quiet moves pass the
// quiet-move rules, and losing captures must win enough back or check. The
// rules that weigh the threat picture take it from ensure_threats.
bool frontier_keeps(const horizon_node& h, movlist_t& ml, const trgtk_t& enemy_king, int alpha,
                    uint32_t& move, bool second_phase, exchange_value& xv) {
    switch (ml.last_stage) {
        case STAGE_START:
        case STAGE_HASH:
            return true;
        case STAGE_CP1:
            return !second_phase || !capture_ignores_threat(ensure_threats(ml), move) || checks(move, enemy_king);
        case STAGE_KILLERS:
            move = as_doubtful(move);
            [[fallthrough]];
        case STAGE_QUIETS:
            return quiet_kept(h, ensure_threats(ml), enemy_king, alpha, move, second_phase, xv);
        case STAGE_CP2:
            return recovers(h, ml, alpha, move, xv) || checks(move, enemy_king);
        default:
            return true;
    }
}

// The square a move's piece stands on once it is made, by `mover`:
// castling words carry no squares, and the king stands where it went.
int destination(uint32_t move, int mover) {
    return (kind_flags[mv_kind(move)] & KF_CASTLE) ? pos.ksq[mover] : static_cast<int>(mv_to(move));
}

}  // namespace

void choose_pruning_mode(horizon_node& h, movlist_t& ml, trgtk_t& enemy_king) {
    const bool endgame = (pos.flags & F_endgame) != 0;
    h.pawn_on_seventh = (pos.brdP[WHT] & rank_squares(7)) || (pos.brdP[BLK] & rank_squares(2));
    ml.futility_node = in_deficit(h, endgame) ? 1 : 0;
    h.frontier_pruning = in_frontier(h, endgame, ml.futility_node != 0);
    if (ml.futility_node || h.frontier_pruning) {
        const int enemy = pos.stm ^ 1;
        fill_trgtk(&enemy_king, pos.ksq[enemy], enemy);
        ++stats.fut_pos;
        ml.full_eval = 1;
        ml.static_eval = evaluate(-32000, 32000);
    }

    // The threat test looks back at the piece that moved last; a null move
    // moved none.
    h.last_to = NO_SQUARE;
    if (h.x >= 0 && !ml.futility_node) {
        const uint32_t last = pos.crntmv[pos.ply - 1];
        const int cls = kind_class[mv_kind(last)];
        if (cls <= KING) {
            h.last_class = cls;
            h.last_to = destination(last, pos.stm ^ 1);
        }
    }
}

bool pruned_by_mode(const horizon_node& h, movlist_t& ml, const trgtk_t& enemy_king, int alpha,
                    uint32_t& move, bool second_phase, exchange_value& xv) {
    if (!ml.futility_node && !h.frontier_pruning) return false;
    ++stats.fut_candidates;
    const bool kept = ml.futility_node ? deficit_keeps(h, ml, enemy_king, alpha, move, xv)
                                       : frontier_keeps(h, ml, enemy_king, alpha, move, second_phase, xv);
    if (!kept) ++stats.fut_moves;
    return !kept;
}

void count_passed_quiets(int count) {
    stats.fut_candidates += static_cast<uint32_t>(count);
    stats.fut_moves += static_cast<uint32_t>(count);
}

uint32_t threat_move_of(const horizon_node& h, uint32_t move) {
    assert(pos.ply >= 2);
    const int opponent = pos.stm;  // the move is made: the opponent is to move
    const int mover = opponent ^ 1;
    const int cls = kind_class[mv_kind(move)];
    const uint64_t attacks = piece_attack_set(pos, cls, destination(move, mover), mover);
    // The opponent's defences as they stood before the move.
    const uint64_t defended = pos.btbat[pos.ply - 1].atkAll[opponent];
    if (h.last_to != NO_SQUARE && (attacks & sqbit[h.last_to]) &&
        (cls < h.last_class || !(defended & sqbit[h.last_to])))
        return EXT_THREAT_MOVE;
    const uint64_t targets = attacks & pos.brdBC[opponent];
    if ((targets & ~defended) || clear_lowest(targets)) return EXT_THREAT_MOVE;
    return 0;
}
