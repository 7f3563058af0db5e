// The staged move pickers: one stage function per list, each handing out its
// next move or, once its list is done, naming the stage that follows it.

#include "search/move_pickers.h"

#include <cassert>
#include <cstring>

#include "board/move.h"
#include "board/position.h"
#include "board/tables.h"
#include "eval/evaluate.h"
#include "movegen/attacks.h"
#include "movegen/captures.h"
#include "movegen/evasions.h"
#include "movegen/legality.h"
#include "movegen/move_sort.h"
#include "movegen/qgen.h"
#include "movegen/quiets.h"
#include "movegen/quiets_mid.h"
#include "movegen/see.h"
#include "platform/log_files.h"
#include "search/history.h"
#include "search/killers.h"
#include "search/root_effort.h"
#include "search/search_control.h"
#include "search/search_stats.h"
#include "search/table_prefetch.h"
#include "search/threats.h"
#include "search/transposition_table.h"

namespace {

// ---- constants ----------------------------------------------------------------

// When a node may get the null move, by picker.
struct null_rule {
    int32_t iteration_above;  // iter_depth must be above it
    int32_t material_above;   // pcmat_w + pcmat_b must be above it
    int32_t eval_margin;      // static_eval must reach node_beta + eval_margin
};
constexpr null_rule INNER_NULL = {5, 1200, -100};  // next_move
constexpr null_rule TOP_NULL = {6, 2100, -300};    // next_move_top

// A fresh stored lower bound this far above beta offers the null move at once.
constexpr int32_t NULL_BOUND_MARGIN = 100;
// A threatened loss of this much refuses the null move.
constexpr int32_t NULL_THREAT_LIMIT = 300;
// next_move_top's capture margin at ply p: 399 / (p / 2 + 1).
constexpr int32_t TOP_CAPTURE_MARGIN = 399;
// The top picker's quiet stage gives a losing capture its turn whenever the
// moves it has handed out are a multiple of this.
constexpr int32_t LOSING_CAPTURE_PERIOD = 4;
// Moves are taken by effort at ply 1 from this iteration on.
constexpr int32_t EFFORT_FROM_ITERATION = 8;
// A doubtful quiescence capture that gives no check must gain this much
// while the node has a capture winning a piece outright (qs_see_mode).
constexpr int32_t QS_QUIET_CAPTURE_GAIN = 400;

// ---- what a stage hands out -----------------------------------------------------

// A move and the list it came from (the value of last_stage); move 0: the
// stage has nothing more and has named the stage that follows.
struct picked {
    uint32_t move;
    uint32_t list;
};
constexpr picked NOTHING = {0, STAGE_NONE};

// The one writer of last_stage.
inline uint32_t hand_out(movlist_t& ml, picked p) {
    ml.last_stage = p.list;
    return p.move;
}

// The shared skip test: the move was handed out before at this node as the
// hash move or a tried killer, or it is an emptied entry.
inline bool handed_before(const movlist_t& ml, uint32_t m) {
    return (m & MV_IDENT) == 0 || same_move(m, ml.hash_move) || same_move(m, ml.killer_tried[0]) ||
           same_move(m, ml.killer_tried[1]) || same_move(m, ml.killer_tried[2]);
}

// The next entry of a list from its cursor on that `keep` accepts, or 0.
template <typename Keep>
uint32_t next_kept(const movent* list, int32_t& next, int32_t count, Keep keep) {
    while (next < count) {
        const uint32_t m = list[next++].mv;
        if (keep(m)) return m;
    }
    return 0;
}

// A generated move not handed out before, legal (the side is not in check).
inline bool fresh_and_legal(const movlist_t& ml, uint32_t m) {
    return !handed_before(ml, m) && is_move_legal(m);
}

// ---- early loads of the children's entries -------------------------------------------
// A search node's child reads its transposition-table bucket first thing,
// which comes from memory unless it was asked for well before the make. So
// the children of the moves a node is about to search are asked for as soon
// as the moves are known: the good captures and the evasions once
// generated, the hash move when the node has probed (search), the killers
// with the captures, each quiet move when the one before it goes out.
// Beyond the horizon most children are quiescence nodes, which do not probe
// the table; in a pruning mode (full_eval) most quiet moves and killers are
// never searched, and the search asks for those it keeps. Only the time
// changes: nothing is read or written.

// The killers and quiet moves of this node are asked for ahead.
inline bool prefetch_quiets(const movlist_t& ml) { return !ml.beyond_horizon && !ml.full_eval; }

// The enemy king's check squares, for direct-check tests.
inline void fill_enemy_king(trgtk_t& rec) {
    const int enemy = pos.stm ^ 1;
    fill_trgtk(&rec, pos.ksq[enemy], enemy);
}

// Empties the first unread entry of a list that is the same move.
void remove_unread(movent* list, int32_t next, int32_t count, uint32_t move) {
    for (int32_t i = next; i < count; ++i) {
        if (same_move(list[i].mv, move)) {
            list[i] = movent{0, 0};
            return;
        }
    }
}

// ---- null move ------------------------------------------------------------------------

// The tests run in this order, so that a stored bound spares the threat
// search and the evaluation, and the threat search spares the evaluation.
bool null_move_wanted(movlist_t& ml, int result, const null_rule& rule, bool node_allows) {
    const int ply = pos.ply;
    if (ml.node_kind == NODE_PV || iter_depth <= rule.iteration_above || !node_allows ||
        pos.pcmat_w + pos.pcmat_b <= rule.material_above || (pos.flags & F_null))
        return false;
    if (result & HTR_MOVE) {
        const ht_entry e = ht_read(pos.ht_entry_ptr[ply]);
        if (e.flags & HT_NULL_FAILED) return false;
        if (!(e.flags & (HT_AGE_2 | HT_AGE_3))) {
            if ((e.flags & (HT_LOWER | HT_EXACT)) && e.score >= ml.node_beta + NULL_BOUND_MARGIN)
                return true;
            if ((e.flags & HT_UPPER) && e.score <= ml.node_alpha) return false;
        }
    }
    if (ensure_threats(ml).threat_value >= NULL_THREAT_LIMIT) return false;
    if (ml.static_eval == EVAL_NONE) ml.static_eval = evaluate(-32000, 32000);
    return ml.static_eval >= ml.node_beta + rule.eval_margin;
}

picked null_stage(movlist_t& ml, int result, const null_rule& rule, bool node_allows) {
    ml.stage = STAGE_HASH;
    if (!null_move_wanted(ml, result, rule, node_allows)) return NOTHING;
    ++stats.null_tries;
    return {null_move_of(pos.stm), STAGE_START};
}

// ---- hash move ------------------------------------------------------------------------

// Out of check a stored null move or an empty word is not tried; in check
// the evasion test turns both away.
picked hash_stage(movlist_t& ml, int result, bool in_check) {
    ml.stage = in_check ? STAGE_EVASIONS : STAGE_CAPS;
    if (!(result & HTR_MOVE)) return NOTHING;
    const uint32_t m = ht_hash_move(pos.ht_entry_ptr[pos.ply]);
    if (!in_check && (mv_kind(m) == MK_NONE || mv_kind(m) == MK_NULL)) return NOTHING;
    ++stats.ht_move_tries;
    if (!is_move_valid(m, pos) || !(in_check ? is_evasion_legal(m) : is_stored_move_legal(m)))
        return NOTHING;
    ++stats.ht_moves;
    ml.hash_move = m;
    return {m, STAGE_HASH};
}

// ---- captures and killers -------------------------------------------------------------

picked good_captures(movlist_t& ml, int32_t see_margin) {
    if (ml.cp_done == 0) {
        build_btbat();
        ml.cp1_next = ml.cp1_cnt = 0;
        ml.cp2_next = ml.cp2_cnt = 0;
        gen_captures(0, see_margin);
        ml.cp_done = 1;
        if (!ml.beyond_horizon)
            for (int i = 0; i < ml.cp1_cnt; ++i) prefetch_for_move(ml.CP1[i].mv);
        if (prefetch_quiets(ml))
            for (int i = 0; i < KILLERS_PER_PLY; ++i) prefetch_for_move(ml.killer_copy[i]);
    }
    auto keep = [&ml](uint32_t m) { return fresh_and_legal(ml, m); };
    if (const uint32_t m = next_kept(ml.CP1, ml.cp1_next, ml.cp1_cnt, keep)) return {m, STAGE_CP1};
    ml.stage = STAGE_KILLERS;
    ml.killer_state = 0;
    return NOTHING;
}

// Three tries from killer_idx backwards, the most recent killer first;
// killer_state counts the tries made, and the third names the quiet stage.
picked killer_stage(movlist_t& ml) {
    while (ml.stage == STAGE_KILLERS) {
        const int n = ml.killer_state;
        assert(n >= 0 && n < KILLERS_PER_PLY && ml.killer_idx >= 0 && ml.killer_idx < KILLERS_PER_PLY);
        const uint32_t k = ml.killer_copy[ml.killer_idx];
        ml.killer_idx = static_cast<int8_t>(ml.killer_idx == 0 ? KILLERS_PER_PLY - 1 : ml.killer_idx - 1);
        if (n == KILLERS_PER_PLY - 1)
            ml.stage = STAGE_QUIETS;
        else
            ml.killer_state = static_cast<uint8_t>(n + 1);
        if (k != 0 && !same_move(k, ml.hash_move) && is_move_valid(k, pos) && is_stored_move_legal(k)) {
            ml.killer_tried[n] = k;
            return {k, STAGE_KILLERS};
        }
    }
    return NOTHING;
}

picked losing_captures(movlist_t& ml) {
    auto keep = [&ml](uint32_t m) { return fresh_and_legal(ml, m); };
    if (const uint32_t m = next_kept(ml.CP2, ml.cp2_next, ml.cp2_cnt, keep)) return {m, STAGE_CP2};
    ml.stage = STAGE_END;
    return NOTHING;
}

// ---- quiet moves ----------------------------------------------------------------------

// The next move of a generated and sorted quiet list that was not handed
// out before and is legal, or 0 at its end.
inline uint32_t next_quiet(movlist_t& ml) {
    while (ml.ncp_next < ml.ncp_cnt) {
        const uint32_t m = ml.NCP[ml.ncp_next++].mv;
        if (fresh_and_legal(ml, m)) {
            // The next one, while this one's child is searched.
            if (prefetch_quiets(ml) && ml.ncp_next < ml.ncp_cnt) prefetch_for_move(ml.NCP[ml.ncp_next].mv);
            return m;
        }
    }
    return 0;
}

// A deficit node's quiet list holds no move the stage would hand out that
// gives direct check: the moves it would hand out are added to `passed` and
// the list is left read. Otherwise false, and the list stays as generated.
bool pass_over_quiets(movlist_t& ml, const trgtk_t& enemy_king, int32_t& passed) {
    int32_t fresh = 0;
    for (int32_t i = 0; i < ml.ncp_cnt; ++i) {
        const uint32_t m = ml.NCP[i].mv;
        if (!fresh_and_legal(ml, m)) continue;
        if (gives_check(m, &enemy_king) != 0) return false;
        ++fresh;
    }
    passed += fresh;
    ml.ncp_next = ml.ncp_cnt;
    return true;
}

// next_move: the threat-ordered quiet moves, by score byte and history key.
// The list was designed to be sorted lazily, one bubble pass (sort_pass)
// over the unread entries before each pick. A pass swaps only strictly
// out-of-order neighbours, so equal entries never pass each other, and it
// carries the first of the greatest entries to the front: each pick is the
// earliest generated of the greatest entries left, which is exactly the
// next entry of a stable sort of the whole list. Nothing else reads or
// writes this ply's quiet list between the picks (the child nodes work on
// the plies below; only the top picker removes entries, from its own
// lists), so one stable sort at generation hands out the same moves in the
// same order. Nearly every node that gets here takes every quiet move (most
// are pruned at the frontier), so sorting at once also costs least.
//
// In the material-deficit mode only the quiet moves that give direct check
// are searched, and most lists hold none: such a list is passed over whole
// (pass_over_quiets) instead of being sorted and handed out move by move.
picked lazy_quiets(movlist_t& ml, trgtk_t& enemy_king, int32_t* deficit_passed) {
    if (ml.ncp_done == 0) {
        fill_enemy_king(enemy_king);
        ml.ncp_next = ml.ncp_cnt = 0;
        gen_quiets_mid(&enemy_king);
        ml.ncp_done = 1;
        if (deficit_passed != nullptr && ml.futility_node != 0 && pass_over_quiets(ml, enemy_king, *deficit_passed)) {
            ml.stage = STAGE_CP2;
            return NOTHING;
        }
        sort_by_key(ml.NCP, ml.ncp_cnt);
        ml.ncp_unsorted = 0;  // sorted whole: nothing is left to sort per pick
        if (prefetch_quiets(ml) && ml.ncp_cnt > 0) prefetch_for_move(ml.NCP[0].mv);
    }
    if (const uint32_t m = next_quiet(ml)) return {m, STAGE_QUIETS};
    ml.stage = STAGE_CP2;
    return NOTHING;
}

// At ply 1 from iteration 8 on, up to five of the root moves that cost most
// in the previous iteration, most costly first. Each is taken out of the
// unread lists and goes out untested: it is a legal move of this same root.
uint32_t effort_pick(movlist_t& ml) {
    if (pos.ply != 1 || iter_depth < EFFORT_FROM_ITERATION || time_move_choice == 0) return 0;
    root_effort_bank& bank = previous_effort_bank();
    while (bank.left > 0 && bank.taken < EFFORT_PICKS) {
        const uint32_t m = pop_root_effort();
        if (handed_before(ml, m)) continue;
        ncp_remove(m, ml);
        cp2_remove(m, ml);
        ++bank.taken;
        log_flow("        Ruch wybrany na podstawie czasu\n", 1);
        return m;
    }
    return 0;
}

// The quiet list is done, or it is a losing capture's turn: after the first
// four moves of the stage, one after every three.
inline bool losing_capture_turn(const movlist_t& ml) {
    return ml.ncp_next >= ml.ncp_cnt ||
           (ml.ncp_next != 0 && ml.ncp_handed % LOSING_CAPTURE_PERIOD == 0 && ml.cp2_next < ml.cp2_cnt);
}

// next_move_top: the presorted quiet moves with the losing captures among
// them; ncp_handed counts the moves the stage hands out.
picked interleaved_quiets(movlist_t& ml) {
    if (ml.ncp_done == 0) {
        ml.ncp_next = ml.ncp_cnt = 0;
        ml.ncp_handed = 0;
        gen_quiets();
        ml.ncp_done = 1;
    }
    for (;;) {
        picked p;
        if (losing_capture_turn(ml)) {
            if (ml.cp2_next >= ml.cp2_cnt) break;
            p = {ml.CP2[ml.cp2_next++].mv, STAGE_CP2};
        } else {
            if (const uint32_t m = effort_pick(ml)) return {m, STAGE_QUIETS};
            p = {ml.NCP[ml.ncp_next++].mv, STAGE_QUIETS};
        }
        if (fresh_and_legal(ml, p.move)) {
            ++ml.ncp_handed;
            return p;
        }
    }
    ml.stage = STAGE_END;
    return NOTHING;
}

// ---- evasions -------------------------------------------------------------------------

// Generated legal: only the hash move is skipped.
picked evasions(movlist_t& ml) {
    if (ml.cp_done == 0) {
        build_btbat();
        ml.cp1_next = ml.cp1_cnt = 0;
        gen_evasions(0);
        ml.cp_done = 1;
        if (!ml.beyond_horizon)
            for (int i = 0; i < ml.cp1_cnt; ++i) prefetch_for_move(ml.CP1[i].mv);
    }
    auto keep = [&ml](uint32_t m) { return !handed_before(ml, m); };
    if (const uint32_t m = next_kept(ml.CP1, ml.cp1_next, ml.cp1_cnt, keep)) return {m, STAGE_EVASIONS};
    ml.stage = STAGE_END;
    return NOTHING;
}

// ---- the two search pickers -----------------------------------------------------------

enum picker_kind { INNER_PICKER, TOP_PICKER };

uint32_t run_stages(movlist_t& ml, int result, picker_kind kind, trgtk_t* enemy_king, int32_t* deficit_passed) {
    const int ply = pos.ply;
    assert(ply >= 1 && ply < MAX_PLY && &ml == &pos.movlist[ply]);
    const bool in_check = pos.incheck[ply] != 0;
    const bool top = kind == TOP_PICKER;
    for (;;) {
        picked p = NOTHING;
        switch (ml.stage) {
            case STAGE_START:
                if (!in_check) {
                    p = top ? null_stage(ml, result, TOP_NULL, ply >= 3)
                            : null_stage(ml, result, INNER_NULL, ml.depth_left >= 2 && ml.futility_node == 0);
                    break;
                }
                [[fallthrough]];
            case STAGE_HASH: p = hash_stage(ml, result, in_check); break;
            case STAGE_CAPS: p = good_captures(ml, top ? TOP_CAPTURE_MARGIN / (ply / 2 + 1) : 0); break;
            case STAGE_KILLERS: p = killer_stage(ml); break;
            case STAGE_QUIETS: p = top ? interleaved_quiets(ml) : lazy_quiets(ml, *enemy_king, deficit_passed); break;
            case STAGE_CP2: p = losing_captures(ml); break;
            case STAGE_EVASIONS: p = evasions(ml); break;
            default: ml.stage = STAGE_END; return hand_out(ml, NOTHING);
        }
        if (p.move != 0) return hand_out(ml, p);
    }
}

// ---- quiescence ----------------------------------------------------------------------

// What a capture wins for the mover: the exchange when a second attacker
// makes it worth working out, else the victim less the mover.
int qcapture_gain(uint32_t m) {
    const uint32_t kind = mv_kind(m);
    if (!dest_attacked(m)) return piece_value[victim_class[kind]] - piece_value[kind_class[kind]];
    const int s = see(m);
    return pos.stm == WHT ? s : -s;
}

// Marks the direct checks and empties the doubtful captures that do not gain
// enough; returns how many it emptied.
int screen_qcaptures(movlist_t& ml, const trgtk_t& enemy_king) {
    int dropped = 0;
    for (int32_t i = 0; i < ml.cp1_cnt; ++i) {
        uint32_t m = ml.CP1[i].mv;
        if (m & MV_CHECK) continue;
        m |= gives_check(m, &enemy_king);
        ml.CP1[i].mv = m;
        if (!kind_needs_see[mv_kind(m)] || !(m & MV_DOUBT)) continue;
        const int32_t needed = (ml.qs_see_mode == 0 || (m & MV_CHECK)) ? 0 : QS_QUIET_CAPTURE_GAIN;
        if (qcapture_gain(m) < needed) {
            ml.CP1[i] = movent{0, 0};
            ++dropped;
        }
    }
    return dropped;
}

void generate_qmoves(trgtk_t& enemy_king, movlist_t& ml, int in_check) {
    fill_enemy_king(enemy_king);
    ml.cp1_next = ml.cp1_cnt = 0;
    if (in_check) {
        gen_qevasions();
    } else {
        gen_qcaptures();
        if (ml.qs_checks) gen_qchecks();
    }
    ml.cp_done = 1;
    if (in_check) return;
    const int dropped = screen_qcaptures(ml, enemy_king);
    stats.fut_qsce_moves += dropped;
    stats.qsce_moves += dropped;
    // Emptied entries are words of 0: the sort moves them behind the count.
    sort_by_move(ml.CP1, ml.cp1_cnt);
    ml.cp1_cnt -= dropped;
}

}  // namespace

uint32_t next_move(movlist_t& ml, int result, trgtk_t& enemy_king, int32_t* deficit_passed) {
    // Most moves of a node come from its quiet list: once the list is sorted
    // they are read here, without the stage loop.
    if (ml.stage == STAGE_QUIETS && ml.ncp_done != 0) {
        if (const uint32_t m = next_quiet(ml)) return hand_out(ml, {m, STAGE_QUIETS});
    }
    return run_stages(ml, result, INNER_PICKER, &enemy_king, deficit_passed);
}

uint32_t next_passed_quiet(movlist_t& ml, int32_t& cursor) {
    // The pass left the list as generated; the stage would have sorted it.
    if (cursor == 0) sort_by_key(ml.NCP, ml.ncp_cnt);
    while (cursor < ml.ncp_cnt) {
        const uint32_t m = ml.NCP[cursor++].mv;
        if (fresh_and_legal(ml, m)) return m;
    }
    return 0;
}

uint32_t next_move_top(movlist_t& ml, int result) {
    if (ctl_stopnow) {
        ml.stage = STAGE_END;
        return hand_out(ml, NOTHING);
    }
    return run_stages(ml, result, TOP_PICKER, nullptr, nullptr);
}

uint32_t next_qmove(trgtk_t& enemy_king, movlist_t& ml, int in_check) {
    assert(&ml == &pos.movlist[pos.ply]);
    if (ml.cp_done == 0) generate_qmoves(enemy_king, ml, in_check);
    uint32_t m;
    if (in_check)
        m = next_kept(ml.CP1, ml.cp1_next, ml.cp1_cnt, [](uint32_t) { return true; });
    else
        m = next_kept(ml.CP1, ml.cp1_next, ml.cp1_cnt, [](uint32_t x) { return is_move_legal(x) != 0; });
    return hand_out(ml, m != 0 ? picked{m, STAGE_CP1} : NOTHING);
}

void reset_search_fields(movlist_t& ml, int node_kind) {
    ml.stage = STAGE_START;
    ml.last_stage = STAGE_NONE;
    ml.threats_done = 0;
    ml.full_eval = 0;
    ml.cp_done = 0;
    ml.ncp_done = 0;
    ml.hash_move = 0;
    std::memset(ml.killer_tried, 0, sizeof ml.killer_tried);
    ml.futility_node = 0;
    ml.node_kind = node_kind;
    ml.static_eval = EVAL_NONE;
}

void ncp_remove(uint32_t move, movlist_t& ml) {
    remove_unread(ml.NCP, ml.ncp_next, ml.ncp_cnt, move);
}

void cp2_remove(uint32_t move, movlist_t& ml) {
    remove_unread(ml.CP2, ml.cp2_next, ml.cp2_cnt, move);
}
