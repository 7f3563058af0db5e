// The quiescence search.

#include "search/quiescence.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>

#include "board/move.h"
#include "board/position.h"
#include "eval/evaluate.h"
#include "movegen/attacks.h"
#include "movegen/game_phase.h"
#include "platform/log_files.h"
#include "search/clock_poll.h"
#include "search/move_pickers.h"
#include "search/pv_table.h"
#include "search/search_control.h"
#include "search/search_stats.h"
#include "search/table_prefetch.h"

namespace {

constexpr uint64_t RANK_7 = 0xFF00ull;
constexpr uint64_t RANK_2 = 0xFF000000000000ull;

// The stand-pat evaluation's window starts this far below alpha.
constexpr int STAND_PAT_MARGIN = 601;
// A node whose stand-pat lies this far below alpha cannot get there by a
// capture of less than a rook.
constexpr int FUTILE_NODE_MARGIN = 600;
constexpr int NO_WINDOW = 32000;

// A node ended by its static score.
inline void count_leaf(int ply) {
    ++stats.leaf_count;
    stats.leaf_ply_sum += static_cast<uint32_t>(ply - 1);
}

// The stand-pat is not trusted when the parent, a search node, was in check
// and doing nothing here loses: the side to move then counts as mated (the
// check it gave may have been a mating attack). The null move is made and
// taken back around the test. SEARCH_STOPPED when a stop came meanwhile.
int mate_threat_test(int alpha, int beta, int depth, int node_kind, int e) {
    const int ply = pos.ply;
    if (pos.incheck[ply - 1] == 0 || pos.node_type[ply - 1] != 1 || ply > QS_LAST_MOVING_PLY) return e;
    const uint32_t null_move = null_move_of(pos.stm);
    make_tab[MK_NULL](null_move);
    const int v = -Quiescence(-beta, -alpha, depth, node_kind, 0);
    unmake_tab[MK_NULL]();
    if (is_stop_value(v)) return SEARCH_STOPPED;
    return v <= alpha ? mated_at(ply) : e;
}

}  // namespace

bool pawn_on_seventh() {
    return (pos.brdP[WHT] & RANK_7) != 0 || (pos.brdP[BLK] & RANK_2) != 0;
}

int Quiescence(int alpha, int beta, int depth, int node_kind, int qs_checks) {
    const int ply = pos.ply;
    assert(ply >= 1 && ply <= QS_LAST_MOVING_PLY + 1);
    if ((pos.flags & F_rep) || pos.fifty >= 100) return 0;
    // A single quiescence tree on a board packed with pieces can outlast the
    // move's time many times over without returning to a search node, so
    // these nodes look at the clock and the input too (the poll reads the
    // clock only every few thousand nodes).
    if (!poll_unless_stopped()) return SEARCH_STOPPED;

    movlist_t& ml = pos.movlist[ply];
    pos.node_type[ply] = 2;
    pos.TrgtK[ply].valid = 0;
    ++stats.qsce_nodes;
    pos.btbat[ply].done = 0;
    ml.node_alpha = alpha;
    ml.node_beta = beta;
    pv[ply][0] = 0;

    const int check = in_check();
    int best;
    int e = 0;
    if (check) {
        check_info(0);
        build_btbat();
        best = mated_at(ply);
        ml.static_eval = best;
    } else {
        set_game_phase();
        e = evaluate(std::max(alpha - STAND_PAT_MARGIN, -NO_WINDOW), beta);
        ml.static_eval = e;
        best = e;
        if (e >= beta) {
            best = mate_threat_test(alpha, beta, depth, node_kind, e);
            if (best == SEARCH_STOPPED) return SEARCH_STOPPED;
        }

        // Stand pat.
        if (best > alpha) {
            if (best >= beta) {
                ++stats.cut_qsce;
                count_leaf(ply);
                return best;
            }
            alpha = best;
        }

        // Nothing to capture, or nothing that could reach alpha.
        const int side = pos.stm;
        const int enemy = side ^ 1;
        build_btbat_side(side);
        const uint64_t attacks = pos.btbat[ply].atkAll[side];
        const bool seventh = pawn_on_seventh();
        if ((attacks & pos.brdBC[enemy]) == 0 && !seventh) {
            count_leaf(ply);
            return best;
        }
        if (!seventh && e <= alpha - FUTILE_NODE_MARGIN &&
            (attacks & (pos.brdH[enemy] | pos.brdW[enemy])) == 0)
            return alpha;
        build_btbat_side(enemy);
        check_info(0);
    }

    // The ply limit; below the per-ply arrays whatever depth the caller has.
    const int limit = std::min(depth / 128 + ply_limit, QS_LAST_MOVING_PLY);
    if (ply > limit) {
        if (check) {
            // Once a move: on a packed board nearly every node of a tree ends
            // here, and the log would fill the disk.
            log_error_once_a_move("Warning: Quiescence() - przekroczenie glebokosci.\n", 0);
            // The evasions were never tried: no mate can be told from here,
            // so the static score stands, as for a node out of check.
            set_game_phase();
            return evaluate(std::max(alpha - STAND_PAT_MARGIN, -NO_WINDOW), beta);
        }
        count_leaf(ply);
        // A mate-threat score says nothing once the node cannot look further.
        return std::abs(best) == 2 * (16000 - ply) ? alpha : best;
    }

    ml.cp_done = 0;
    ml.qs_see_mode = 0;
    ml.qs_checks = qs_checks;
    trgtk_t enemy_king{};
    bool any_move = false;
    while (const uint32_t m = next_qmove(enemy_king, ml, check)) {
        any_move = true;
        ++stats.qsce_moves;
        if (!check && !(m & MV_CHECK) && kind_gain[mv_kind(m)] + e < alpha) {
            ++stats.fut_qsce_moves;
            continue;
        }
        const uint32_t kind = mv_kind(m);
        make_tab[kind](m);
        prefetch_child_entries(true);
        const int v = -Quiescence(-beta, -alpha, depth, node_kind, 0);
        unmake_tab[kind]();
        if (is_stop_value(v)) return SEARCH_STOPPED;
        best = std::max(best, v);
        if (v >= beta) {
            ++stats.cut_qsce;
            return best;
        }
        if (v > alpha) alpha = v;
    }
    if (!any_move) {
        count_leaf(ply);
        return check ? mated_at(ply) : best;
    }
    return best;
}
