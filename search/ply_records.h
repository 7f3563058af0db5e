#pragma once
// Per-ply records of the move classifier kept in the position record.

#include <cstdint>

// The node's attack summary, built on the first classification at a node.
struct attack_summary_t {
    int32_t built;              // 1 = filled for the node now at this ply
    uint64_t safe_squares;      // squares the opponent does not attack
    uint64_t attacked_targets;  // opponent pieces the side to move attacks
};

// Squares touched by knights, bishops, rooks and queens moved on the current
// path, by mover's colour and class (1..4; slot 0 unused).
struct moved_masks_t {
    uint64_t mask[2][5];
};
