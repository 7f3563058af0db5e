/*
 * Out-of-line entry points around the inline repetition-table count and uncount.
 */
#include "board/repetition.h"

void rep_add() {
    rep_count_side(pos.stm);
}

void rep_remove() {
    rep_uncount_side(1 - pos.stm);
}
