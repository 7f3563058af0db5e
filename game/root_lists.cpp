// The root move lists.

#include "game/root_lists.h"

#include <cstring>

#include "board/position.h"
#include "movegen/attacks.h"
#include "movegen/captures.h"
#include "movegen/evasions.h"
#include "movegen/legality.h"
#include "movegen/quiets.h"

movlist_t root_list;
movlist_t prev_root_list;
std::recursive_mutex root_lists_mutex;

namespace {

// Keeps the legal entries of one list in their order and zeroes the rest.
void compact_legal(movent* list, int32_t& count, int capacity) {
    int n = count < 0 ? 0 : (count > capacity ? capacity : count);
    int kept = 0;
    for (int i = 0; i < n; ++i) {
        if (!is_move_legal(list[i].mv)) continue;
        list[kept++] = list[i];
    }
    for (int i = kept; i < n; ++i) list[i].mv = list[i].key = 0;
    count = kept;
}

}  // namespace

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

void publish_root_list() {
    std::lock_guard<std::recursive_mutex> lock(root_lists_mutex);
    std::memcpy(&root_list, &pos.movlist[1], sizeof(movlist_t));
}

void gen_root_moves(int32_t see_margin) {
    if (pos.incheck[1] != 0) {
        gen_evasions(1);
        pos.movlist[1].cp_done = 1;
    } else {
        gen_captures(1, see_margin);
        gen_quiets();
    }
}

void gen_root_list(int32_t see_margin) {
    gen_root_moves(see_margin);
    remove_illegal_moves(&pos.movlist[1]);
    publish_root_list();
}

void shift_root_lists() {
    std::lock_guard<std::recursive_mutex> lock(root_lists_mutex);
    std::memcpy(&prev_root_list, &root_list, sizeof(movlist_t));
}

void prepare_root_record() {
    pos.ply = 1;
    pos.btbat[1].done = 0;
    check_info(1);
    build_btbat();
    std::memset(&pos.movlist[1], 0, sizeof(movlist_t));
}

void rebuild_root_lists() {
    prepare_root_record();
    gen_root_list(0);
    // The evaluation at the root reads the root's flags from the undo entry
    // of ply 1, as after load_position; without this it would read those of
    // the position before (or 0 after a take-back) until the first make.
    pos.undo_stack[1].flags = pos.flags;
}
