#pragma once
// Depth extensions: the amounts, in 1/128 ply, that the extension rules add,
// scaled down per iteration so that deep iterations extend less, and the
// material-swing test near the root. select_extension_scale runs before
// every iteration (the per-move driver); the search reads ext_amount.
// Main thread only.
#include <cstdint>

#include "search/ext_flags.h"

constexpr int EXT_AMOUNTS = 11;
constexpr int EXT_SCALE_DEPTHS = 40;

// The amounts of the running iteration, by rule: 0 PV middle and imbalance;
// 1-3 recaptures; 4-6 checks; 7-9 unread; 10 fork.
extern int32_t ext_amount[EXT_AMOUNTS];

// Per iteration depth, the percentage taken off every base amount.
extern const double ext_scale_pct[EXT_SCALE_DEPTHS];

// ext_amount[i] = base[i] - truncate(base[i] * pct / 100).
void set_extension_amounts(double pct);

// The amounts for an iteration of `depth` (0 .. 39).
void select_extension_scale(int depth);

// Material swing class at the current ply (0 none, 1, 2 large). Mode 0: the
// swing the extension rules look for at ply 3 (0 at other plies). Mode 1:
// always 1. Mode 2 (ply >= 2): 0 when move_see[ply - 2] < -move_see[ply - 1],
// else 2 when material - root_material is 300 or more, else 1. Other modes
// give 0.
int material_swing_class(int mode);
