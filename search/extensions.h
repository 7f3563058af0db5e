#pragma once
// Depth extensions: the amounts, in 1/128 ply, that the extension rules add,
// scaled down per iteration so that deep iterations extend less, the
// material-swing test near the root, and the rules themselves.
// select_extension_scale runs before every iteration (the per-move driver);
// the search nodes call extensions once each. Main thread only.
#include <cstdint>

#include "movegen/movlist.h"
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

// The fork extension looks at nodes up to this ply.
constexpr int FORK_LAST_PLY = 6;

// The extension of the node at pos.ply, once per node of search and (from
// ply 2) search_top, after the node's set-up, which builds the threat
// picture of every PV node (the node two plies down reads its en_prise_set
// when the board has moved on); the fork rule builds its own node's picture
// when it gets that far. Moves the recapture and check age
// marks of ext_flags one ply on into child_flags (they fall off after three
// plies); marks a material swing at ply 3; then grants at most one of: the
// check ladder (in check), the recapture ladder (from ply 3), the fork
// extension (plies 5-6) or the PV horizon extension (ply 7 on, or 5-6 once a
// fork was extended), each adding its reason bits to both words and its
// amount in 1/128 ply to `ext`. `movlist` is pos.movlist: the node's own
// record (its threat picture, and depth_left as written at entry, before the
// extension) and that of the node two plies up. Reads incheck[ply], crntmv,
// move_see (White's view), material and root_material.
void extensions(uint32_t& ext_flags, uint32_t& child_flags, int32_t depth, int32_t& ext,
                movlist_t* movlist);
