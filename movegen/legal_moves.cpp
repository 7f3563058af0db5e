// The legal moves of a node.

#include "movegen/legal_moves.h"

#include "board/move.h"
#include "board/position.h"
#include "board/tables.h"
#include "movegen/attacks.h"
#include "movegen/captures.h"
#include "movegen/evasions.h"
#include "movegen/legality.h"
#include "movegen/quiets.h"

namespace {

// Can is_move_legal turn the move away? Only an ordinary move of a pinned
// piece, an en-passant capture or a null move: it accepts king moves and
// castling as generated, and every other move of an unpinned piece.
inline bool may_be_illegal(uint32_t move, uint64_t pinned) {
    const uint8_t lc = legal_class[move & MV_KIND];
    if (lc == LC_ORDINARY) return (pinned & sqbit[mv_from(move)]) != 0;
    return lc == LC_EP || lc == LC_NULL;
}

// Keeps the legal entries of one list in their order and zeroes the rest.
// Most moves need no test at all (see may_be_illegal).
void compact_legal(movent* list, int32_t& count, int capacity) {
    const uint64_t pinned = pos.bindbrd[pos.ply];
    const int n = count < 0 ? 0 : (count > capacity ? capacity : count);
    // Up to the first move that needs a test, every entry stays where it is.
    int first = 0;
    while (first < n && !may_be_illegal(list[first].mv, pinned)) ++first;
    if (first == n) {
        count = n;
        return;
    }
    int kept = first;
    for (int i = first; i < n; ++i) {
        const uint32_t m = list[i].mv;
        if (may_be_illegal(m, pinned) && !is_move_legal(m)) continue;
        if (kept != i) list[kept] = list[i];
        ++kept;
    }
    for (int i = kept; i < n; ++i) list[i].mv = list[i].key = 0;
    count = kept;
}

}  // namespace

int build_node_attacks() {
    pos.btbat[pos.ply].done = 0;
    build_btbat();
    return check_info(1);
}

void remove_illegal_moves(movlist_t* ml) {
    if (pos.incheck[pos.ply] != 0) return;
    ml->cp_done = 1;
    ml->ncp_done = 1;
    // A sort that pushes the emptied entries last could reorder a legal move
    // that ties with an emptied one; compacting keeps every legal move.
    compact_legal(ml->CP1, ml->cp1_cnt, CP1_CAP);
    compact_legal(ml->CP2, ml->cp2_cnt, CP2_CAP);
    compact_legal(ml->NCP, ml->ncp_cnt, NCP_CAP);
}

void gen_pseudo_legal_moves(int32_t see_margin) {
    if (pos.incheck[pos.ply] != 0) {
        gen_evasions(1);
        pos.movlist[pos.ply].cp_done = 1;
    } else {
        gen_captures(1, see_margin);
        gen_quiets();
    }
}

int gen_legal_moves(int32_t see_margin) {
    build_node_attacks();
    movlist_t& ml = pos.movlist[pos.ply];
    ml.cp_done = ml.ncp_done = 0;
    ml.cp1_next = ml.cp1_cnt = 0;
    ml.cp2_next = ml.cp2_cnt = 0;
    ml.ncp_next = ml.ncp_cnt = 0;
    gen_pseudo_legal_moves(see_margin);
    // Without a pinned piece the generators' moves can fail the legality
    // test only as en-passant captures, which they give only after a double
    // step: then the lists are legal as they stand.
    if (pos.bindbrd[pos.ply] == 0 && !(pos.flags & F_Pawn2)) {
        if (pos.incheck[pos.ply] == 0) ml.cp_done = ml.ncp_done = 1;
    } else {
        remove_illegal_moves(&ml);  // nothing to remove in check
    }
    return ml.cp1_cnt + ml.cp2_cnt + ml.ncp_cnt;
}
