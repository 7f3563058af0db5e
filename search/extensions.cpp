#include "search/extensions.h"

#include <cassert>

#include "board/position.h"
#include "platform/random.h"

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
