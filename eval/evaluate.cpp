#include "eval/evaluate.h"

#include <cstdint>
#include <cstdlib>

#include "board/bitops.h"
#include "board/position.h"
#include "board/tables.h"
#include "eval/eval_hash.h"
#include "eval/eval_stats.h"
#include "eval/king_safety.h"
#include "eval/material.h"
#include "eval/passed_pawns.h"
#include "eval/pawn_structure.h"
#include "eval/piece_terms.h"
#include "eval/recognizers.h"

int lps = 125;
int speed_test = 0;

namespace {

// The first exit's margin is twice lps but never below this (search units).
constexpr int FIRST_EXIT_MIN_MARGIN = 500;
// The second exit's margin is lps but never above this (centipawns).
constexpr int SECOND_EXIT_MAX_MARGIN = 200;

// The largest score s (centipawns) that is handed out, doubled: 30000 keeps
// clear of the mate scores and the stop value, and fits the 16-bit field of
// eht. Only edited or loaded positions with many promoted pieces come near.
// The lazy exits compare the same clamped values, so a full window never
// exits early.
constexpr int SCORE_LIMIT = 15000;

inline int clamp_to(int v, int limit) {
    return v > limit ? limit : v < -limit ? -limit : v;
}

// The doubled score from the side to move's view.
inline int for_side_to_move(int s) {
    const int v = 2 * clamp_to(s, SCORE_LIMIT);
    return pos.stm == WHT ? v : -v;
}

// The recognisers know only positions with little material: less than 900
// of pieces each, or two knights each.
inline bool recognisers_apply() {
    return (pos.pcmat_w < 900 && pos.pcmat_b < 900) ||
           (pos.pcmat_w == 1200 && pos.pcmat_b == 1200 && pos.brdG[WHT] == 0 && pos.brdG[BLK] == 0);
}

// a8 and h1 are light.
inline bool is_light(int sq) { return ((sq_row(sq) + sq_file(sq)) & 1) == 0; }

// One bishop each, on squares of different colours.
inline bool opposite_bishops() {
    const uint64_t w = pos.brdG[WHT];
    const uint64_t b = pos.brdG[BLK];
    if (w == 0 || b == 0 || clear_lowest(w) != 0 || clear_lowest(b) != 0) return false;
    return is_light(lowest_sq(w)) != is_light(lowest_sq(b));
}

// Hands out the full score s and keeps it in the probed slot.
inline int full_score(unsigned char* slot, int s) {
    const int v = for_side_to_move(s);
    if (speed_test == 0) eht_store(slot, pos.flags, v);
    return v;
}

}  // namespace

int scale_opposite_bishops(int s) {
    if (pos.pcmat_w > 2200 || pos.pcmat_b > 2200 || !opposite_bishops()) return s;
    // Only equal piece material is scaled; the products are truncated
    // toward zero.
    if (pos.pcmat_w != pos.pcmat_b) return s;
    const int pieces = pos.pcmat_w;
    const pht_entry e = pht_read(pos.pht_slot);
    const int pw = popcnt16[e.passers[WHT]];
    const int pb = popcnt16[e.passers[BLK]];
    const int d = std::abs(pb - pw);
    if ((pw == 0 && pb == 0) || (d == 0 && !(e.passer_flags & (PF_WHITE_PASSER | PF_BLACK_PASSER)))) {
        if (pieces == 600) return static_cast<int>(s * 0.5);
        if (pieces <= 1500) return static_cast<int>(s * 0.8);
        if (pieces <= 2100) return static_cast<int>(s * 0.9);
        return s;
    }
    if (d <= 1) {
        if (pieces == 600) return static_cast<int>(static_cast<int>(s * 0.7) * 0.9);
        if (pieces <= 1500) return static_cast<int>(s * 0.9);
    }
    return s;
}

int evaluate(int alpha, int beta) {
    // 1. Outside the endgame the material alone may lie far beyond the window.
    if (pos.flags & (F_opening | F_middlegame)) {
        const int m = clamp_to(pos.stm == WHT ? pos.material : -pos.material, 2 * SCORE_LIMIT);
        const int margin = 2 * lps >= FIRST_EXIT_MIN_MARGIN ? 2 * lps : FIRST_EXIT_MIN_MARGIN;
        if (m < alpha - margin) {
            ++eval_stats.ev_fast;
            return alpha;
        }
        if (m > beta + margin) {
            ++eval_stats.ev_fast;
            return beta;
        }
    }

    // 2. The evaluation hash; the speed measurement must time full evaluations.
    ++eval_stats.eht_probes;
    unsigned char* slot;
    if (eht_probe(&slot) && speed_test == 0) {
        ++eval_stats.et_hits;
        return eht_read(slot).value;
    }

    // 3. Material that cannot be won.
    ++eval_stats.ev_true;
    const int rc = recognisers_apply() ? eval_recognizers() : 0;
    if (rc > 0) return full_score(slot, 0);

    // 4.
    int s = eval_material();

    // 5. Without pawns only the mating guide is added; rc is not applied.
    if ((pos.brdP[WHT] | pos.brdP[BLK]) == 0) return full_score(slot, s + eval_pawnless());

    // 6. to 10. The terms before the second exit.
    pht_probe();
    s += pht_read(pos.pht_slot).score;
    s += eval_passer_terms();
    s += eval_trapped_bishops();
    s += eval_development_white();
    s += eval_development_black();
    eval_kings_t& kings = pos.eval_kings;
    kings.king_sq[WHT] = pos.ksq[WHT];
    kings.king_sq[BLK] = pos.ksq[BLK];
    kings.danger[WHT] = 0;
    kings.danger[BLK] = 0;
    if (!(pos.flags & F_endgame)) s += eval_king_safety();

    // 11. lps holds the largest swing the piece terms have shown.
    if (rc == 0) {
        const int m = lps < SECOND_EXIT_MAX_MARGIN ? lps : SECOND_EXIT_MAX_MARGIN;
        const int c = clamp_to(s, SCORE_LIMIT);
        const int v = pos.stm == WHT ? c : -c;
        if (2 * (v - m) >= beta) {
            ++eval_stats.ev_fast;
            return beta;
        }
        if (2 * (v + m) <= alpha) {
            ++eval_stats.ev_fast;
            return alpha;
        }
    }
    const int s0 = s;

    // 12. and 13.
    s = eval_piece_terms(s);
    const int swing = std::abs(s - s0);
    if (swing > lps) lps = swing;

    // 14. to 16.
    s = scale_opposite_bishops(s);
    if (rc == -1 && s > 0) s = 0;  // White cannot win
    if (rc == -2 && s < 0) s = 0;  // Black cannot win
    if (pos.flags & F_endgame) s += eval_heavy_pawns_special();

    // 17.
    return full_score(slot, s);
}
