#include "eval/king_safety.h"

// Castling, development and king safety are not valued yet; the danger
// indices stay as evaluate leaves them (0).
int eval_development_white() {
    return 0;
}

int eval_development_black() {
    return 0;
}

int eval_king_safety() {
    return 0;
}
