#include "eval/piece_terms.h"

// The pieces are not valued yet.
int eval_trapped_bishops() {
    return 0;
}

int eval_piece_terms(int s) {
    return s;
}
