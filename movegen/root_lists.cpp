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
    char coord[MOVE_TEXT_SIZE];
    return find_listed_move(ml, [&](uint32_t mv) {
               return strcmp(move2coord(mv, coord, sizeof coord), text) == 0;
           }) & MV_IDENT;
}
