#pragma once
// The evaluation's scratch words kept in the position record; rewritten by
// every full evaluation.

#include <cstdint>

struct eval_kings_t {
    int32_t king_sq[2];  // copies of ksq taken by the evaluation
    int32_t danger[2];   // king-danger indices (0..63)
};
