#include "search/search_node.h"

#include <cstring>

#include "movegen/attacks.h"
#include "search/killers.h"
#include "search/move_pickers.h"
#include "search/threats.h"

bool node_set_up(int ply, movlist_t& ml, int node_kind) {
    check_info(1);
    reset_search_fields(ml, node_kind);
    pos.moves_searched[ply] = 0;
    pos.reduction[ply] = 0;
    pos.attack_summary[ply].built = 0;
    pos.btbat[ply].done = 0;
    build_btbat();

    update_move_masks();
    ml.killer_idx = static_cast<int8_t>(killer_slot[ply] == 0 ? KILLERS_PER_PLY - 1 : killer_slot[ply] - 1);
    std::memcpy(ml.killer_copy, killers[ply], sizeof ml.killer_copy);
    ml.threats_done = find_threats(pos.stm ^ 1, ml, pos.btbat[ply], pos.stm);
    return pos.incheck[ply] != 0;
}
