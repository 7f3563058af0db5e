#include "diag/xray_steps.h"

#include "board/position.h"
#include "board/tables.h"

namespace {

// The piece found (at most one: the look along one line beyond s) leaves the
// hidden mask and joins its side as `cls`, lowering the side's next class.
void add_attacker(uint64_t found, int cls, uint64_t* hidden, xray_record* rec) {
    *hidden &= ~found;
    const int side = (found & pos.brdBC[WHT]) ? WHT : BLK;
    rec->atk[side][XRAY_UNION] |= found;
    rec->atk[side][cls] |= found;
    if (rec->next[side] > cls) rec->next[side] = cls;
}

// The class the piece joins as: a bishop or rook when the routine tests for
// one and finds it, else a queen.
int joining_class(uint64_t found, bool test_bishop, bool test_rook) {
    const int side = (found & pos.brdBC[WHT]) ? WHT : BLK;
    if (test_bishop && (found & pos.brdG[side])) return BISHOP;
    if (test_rook && (found & pos.brdW[side])) return ROOK;
    return QUEEN;
}

void join_behind(int t, int s, uint64_t look, uint64_t* hidden, xray_record* rec, bool test_bishop,
                 bool test_rook) {
    const uint64_t found = look & *hidden & line_beyond[t][s];
    if (found) add_attacker(found, joining_class(found, test_bishop, test_rook), hidden, rec);
}

}  // namespace

void xray_line_attackers(int t, int s, uint64_t* hidden, uint64_t rook_mask, uint64_t bishop_mask,
                         xray_record* rec) {
    uint64_t look;
    switch (line_kind[t][s]) {
        case LINE_RANK: look = rank_attacks(s, pos.brd) & rook_mask; break;
        case LINE_FILE: look = file_attacks(s, pos.brd90l) & rook_mask; break;
        case LINE_DIAG_R: look = diag45r_attacks(s, pos.brd45r) & bishop_mask; break;
        case LINE_DIAG_L: look = diag45l_attacks(s, pos.brd45l) & bishop_mask; break;
        default: return;
    }
    join_behind(t, s, look, hidden, rec, true, true);
}

void xray_rook_attackers(int t, int s, uint64_t* hidden, uint64_t mask, xray_record* rec) {
    const uint64_t look = line_kind[t][s] == LINE_FILE ? file_attacks(s, pos.brd90l) : rank_attacks(s, pos.brd);
    join_behind(t, s, look & mask, hidden, rec, false, true);
}

void xray_bishop_attackers(int t, int s, uint64_t* hidden, uint64_t mask, xray_record* rec) {
    const uint64_t look =
        line_kind[t][s] == LINE_DIAG_R ? diag45r_attacks(s, pos.brd45r) : diag45l_attacks(s, pos.brd45l);
    join_behind(t, s, look & mask, hidden, rec, true, false);
}
