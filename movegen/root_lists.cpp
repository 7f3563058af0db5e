// The root move lists.

#include "movegen/root_lists.h"

#include <cstring>

#include "board/move.h"
#include "board/move_notation.h"
#include "board/position.h"
#include "movegen/legal_moves.h"

movlist_t root_list;
movlist_t prev_root_list;
std::recursive_mutex root_lists_mutex;
std::atomic<int> ctl_pondering{0};

void publish_root_list() {
    std::lock_guard<std::recursive_mutex> lock(root_lists_mutex);
    std::memcpy(&root_list, &pos.movlist[1], sizeof(movlist_t));
}

void gen_root_moves(int32_t see_margin) {
    gen_pseudo_legal_moves(see_margin);
}

void gen_root_list(int32_t see_margin) {
    gen_legal_moves(see_margin);
    publish_root_list();
}

void shift_root_lists() {
    std::lock_guard<std::recursive_mutex> lock(root_lists_mutex);
    std::memcpy(&prev_root_list, &root_list, sizeof(movlist_t));
}

void prepare_root_record() {
    pos.ply = 1;
    build_node_attacks();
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

uint32_t find_move_by_text(const char* text) {
    std::lock_guard<std::recursive_mutex> hold(root_lists_mutex);
    // While pondering the board holds the guessed reply; the opponent's moves
    // are those of the position before it.
    const movlist_t& ml = ctl_pondering.load() != 0 ? prev_root_list : root_list;
    const struct {
        const movent* moves;
        int32_t count;
        int capacity;
    } lists[3] = {{ml.CP1, ml.cp1_cnt, CP1_CAP}, {ml.CP2, ml.cp2_cnt, CP2_CAP}, {ml.NCP, ml.ncp_cnt, NCP_CAP}};
    char coord[MOVE_TEXT_SIZE];
    for (const auto& l : lists) {
        const int n = l.count < 0 ? 0 : l.count > l.capacity ? l.capacity : l.count;
        for (int i = 0; i < n; ++i)
            if (strcmp(move2coord(l.moves[i].mv, coord, sizeof coord), text) == 0) return l.moves[i].mv & MV_IDENT;
    }
    return 0;
}
