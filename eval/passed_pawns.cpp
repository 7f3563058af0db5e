#include "eval/passed_pawns.h"

// Passed pawns are not valued yet.
int eval_passer_terms() {
    return 0;
}
