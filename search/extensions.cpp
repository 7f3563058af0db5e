#include "search/extensions.h"

#include <cassert>
#include <cstdlib>

#include "board/bitops.h"
#include "board/position.h"
#include "platform/random.h"
#include "search/threats.h"

int32_t ext_amount[EXT_AMOUNTS];

const double ext_scale_pct[EXT_SCALE_DEPTHS] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0,           // depths 0-8
    9, 18, 27,                           // 9, 10, 11
    32, 32, 32, 32, 32,                  // 12-16
    36, 36, 36, 36, 36, 36, 36, 36, 36,  // 17-25
    36, 36, 36, 36, 36,                  // 26-30
    0, 0, 0, 0, 0, 0, 0, 0,              // 31-38
    10,                                  // 39
};

namespace {

// Full-strength amounts in 1/128 ply, by ext_amount index.
constexpr int32_t EXT_BASE[EXT_AMOUNTS] = {
    128,  // 0 PV middle, imbalance
    160,  // 1 first recapture
    144,  // 2 first recapture after a check; second recapture
    128,  // 3 later recaptures
    160,  // 4 first check
    144,  // 5 first check after a recapture; second check
    128,  // 6 later checks
    64,   // 7 unread
    128,  // 8 unread
    192,  // 9 unread
    160,  // 10 fork
};

// A swing loses this much for the side that started it before it is class 2.
constexpr int32_t LARGE_SWING = 300;

// The ply-3 swing, with the side to move at ply 3 (the root side): its root
// move lost by exchange, and then either the opponent was in check at ply 2,
// or the root move was a capture and the side is down on the root or the
// reply's exchange value for the side is at most what the root move lost.
// move_see is White's view.
int swing_at_ply3() {
    const bool root_capture = (pos.crntmv[1] & MV_CAPT) != 0;
    const bool checked_at_2 = pos.incheck[2] != 0;
    if (pos.stm == 0) {
        if (pos.move_see[1] >= 0) return 0;
        const bool swing = checked_at_2 ||
                           (root_capture && (pos.material < pos.root_material ||
                                             -pos.move_see[1] >= pos.move_see[2]));
        if (!swing) return 0;
        return pos.root_material - pos.material >= LARGE_SWING ? 2 : 1;
    }
    if (pos.move_see[1] <= 0) return 0;
    const bool swing = checked_at_2 ||
                       (root_capture && (pos.material > pos.root_material ||
                                         pos.move_see[1] >= -pos.move_see[2]));
    if (!swing) return 0;
    return pos.material - pos.root_material >= LARGE_SWING ? 2 : 1;
}

// ---- the extension rules ----

constexpr int32_t ONE_PLY = 128;

// The age marks a node hands on (one and two plies up, of both kinds), and
// all three that it clears from its own word.
constexpr uint32_t AGES_HANDED_ON = EXT_RECAP_AGE_1 | EXT_RECAP_AGE_2 | EXT_CHECK_AGE_1 | EXT_CHECK_AGE_2;
constexpr uint32_t AGES_ALL = EXT_RECAP_AGE | EXT_CHECK_AGE;

// The fork extension's limits: what any of the last four moves may have
// lost by exchange, and how far material may stand from the root's.
constexpr int32_t FORK_MOVE_LOSS = 200;
constexpr int32_t FORK_MATERIAL_DRIFT = 200;

inline void grant(uint32_t bits, uint32_t& ext_flags, uint32_t& child_flags) {
    ext_flags |= bits;
    child_flags |= bits;
}

// The later rungs of both ladders: three quarters of the last amount.
inline int32_t three_quarters(int32_t amount) {
    return static_cast<int32_t>(amount * 0.75);
}

// The side to move is in check: the next rung of the check ladder, smaller
// after recapture extensions on the path.
int32_t check_extension(uint32_t& ext_flags, uint32_t& child_flags) {
    child_flags |= EXT_CHECK_AGE_1;
    switch (ext_flags & EXT_CHECK_BITS) {
        case 0:
            grant(EXT_CHECK_1, ext_flags, child_flags);
            return ext_amount[(ext_flags & EXT_RECAP_1) ? 5 : 4];
        case EXT_CHECK_1:
            grant(EXT_CHECK_2, ext_flags, child_flags);
            return ext_amount[(ext_flags & EXT_RECAP_2) ? 6 : 5];
        case EXT_CHECK_1 | EXT_CHECK_2:
            grant(EXT_CHECK_3, ext_flags, child_flags);
            return ext_amount[6];
        default:
            grant(EXT_CHECK_3, ext_flags, child_flags);
            return three_quarters(ext_amount[6]);
    }
}

// The opponent has just taken back on the square where the side to move
// captured a ply earlier; near the root (plies 3-4) any two captures in a
// row count, unless a recapture was extended one or two plies up. Both moves
// must carry the capture bit: a castling or null-move word holds square 0
// in its to-field and must not pass for a recapture on a8.
bool is_recapture(int ply, uint32_t child_flags) {
    const uint32_t own = pos.crntmv[ply - 2];
    const uint32_t reply = pos.crntmv[ply - 1];
    if (!(own & MV_CAPT) || !(reply & MV_CAPT)) return false;
    if (mv_to(reply) == mv_to(own)) return true;
    return ply <= 4 && !(child_flags & (EXT_RECAP_AGE_2 | EXT_RECAP_AGE_3));
}

// The next rung of the recapture ladder, smaller after check extensions.
int32_t recapture_extension(uint32_t& ext_flags, uint32_t& child_flags) {
    child_flags |= EXT_RECAP_AGE_1;
    const uint32_t recaps = ext_flags & EXT_RECAP_BITS;
    if (recaps == 0) {
        grant(EXT_RECAP_1, ext_flags, child_flags);
        return ext_amount[(ext_flags & EXT_CHECK_1) ? 2 : 1];
    }
    if (recaps == EXT_RECAP_1) {
        grant(EXT_RECAP_2, ext_flags, child_flags);
        return ext_amount[(ext_flags & EXT_CHECK_2) ? 3 : 2];
    }
    grant(EXT_RECAP_3, ext_flags, child_flags);
    if (recaps == (EXT_RECAP_1 | EXT_RECAP_2) && (ext_flags & EXT_SWING_SEEN)) return ext_amount[3];
    return three_quarters(ext_amount[3]);
}

// A quiet stretch (no move of the last four lost more than a pawn by
// exchange for its side, material near the root's) ending in a position
// where two pieces of the side to move stand en prise and the opponent's
// last move cost it nothing.
bool fork_applies(int ply, movlist_t& node) {
    // move_see is White's view; `sign` turns it to the side to move's.
    const int sign = pos.stm == 0 ? 1 : -1;
    const int32_t* s = pos.move_see;
    if (sign * s[ply - 4] < -FORK_MOVE_LOSS || sign * s[ply - 2] < -FORK_MOVE_LOSS) return false;
    if (sign * s[ply - 3] > FORK_MOVE_LOSS || sign * s[ply - 1] > FORK_MOVE_LOSS) return false;
    if (std::abs(pos.material - pos.root_material) > FORK_MATERIAL_DRIFT) return false;
    if (popcnt64(ensure_threats(node).en_prise_set) < 2) return false;
    return sign * s[ply - 1] <= 0;
}

}  // namespace

void set_extension_amounts(double pct) {
    for (int i = 0; i < EXT_AMOUNTS; ++i)
        ext_amount[i] = EXT_BASE[i] - static_cast<int32_t>(EXT_BASE[i] * pct / 100);
}

void select_extension_scale(int depth) {
    assert(depth >= 0 && depth < EXT_SCALE_DEPTHS);
    double pct = ext_scale_pct[depth];
    // The draw changes nothing here, but the book's move choice takes its
    // numbers from the same sequence: every iteration outside depths 4-7
    // must move it on by one.
    if (depth < 4 || depth > 7) pct += rt_rand() * 0.0;
    set_extension_amounts(pct);
}

int material_swing_class(int mode) {
    const int ply = pos.ply;
    switch (mode) {
        case 0:
            return ply == 3 ? swing_at_ply3() : 0;
        case 1:
            return 1;
        case 2:
            assert(ply >= 2);
            if (pos.move_see[ply - 2] < -pos.move_see[ply - 1]) return 0;
            return pos.material - pos.root_material < LARGE_SWING ? 1 : 2;
        default:
            return 0;
    }
}

void extensions(uint32_t& ext_flags, uint32_t& child_flags, int32_t depth, int32_t& ext,
                movlist_t* movlist) {
    const int ply = pos.ply;
    assert(ply >= 1 && ply < MAX_PLY);
    child_flags |= (ext_flags & AGES_HANDED_ON) << 1;
    ext_flags &= ~AGES_ALL;

    // A swing near the root changes how the rest of the path is pruned; it
    // extends nothing by itself.
    switch (material_swing_class(0)) {
        case 1:
            grant(EXT_SWING_SEEN, ext_flags, child_flags);
            break;
        case 2:
            grant(EXT_SWING | EXT_SWING_SEEN, ext_flags, child_flags);
            break;
        default:
            break;
    }

    if (pos.incheck[ply]) {
        ext += check_extension(ext_flags, child_flags);
        return;
    }
    if (ply <= 2) return;
    if (is_recapture(ply, child_flags)) {
        ext += recapture_extension(ext_flags, child_flags);
        return;
    }

    // The last two only continue a PV line whose node two plies up had
    // nothing en prise, and only once per path for the horizon.
    if (ply < 5 || (ext_flags & EXT_HORIZON)) return;
    const movlist_t& above = movlist[ply - 2];
    if (above.node_kind != NODE_PV || threats_above(above).en_prise_set != 0) return;

    if (ply <= FORK_LAST_PLY && !(ext_flags & EXT_FORK)) {
        if (!fork_applies(ply, movlist[ply])) return;
        grant(EXT_FORK, ext_flags, child_flags);
        // The extended depth ends on a whole ply.
        const int32_t reach = ext_amount[10] + depth;
        ext += ext_amount[10] + ONE_PLY - (reach < 0 ? 0 : reach) % ONE_PLY;
        return;
    }
    if (movlist[ply].depth_left == 0) {
        grant(EXT_HORIZON, ext_flags, child_flags);
        ext += depth < 0 ? ONE_PLY : ONE_PLY - depth % ONE_PLY;
    }
}
