// Root set-up of a stored position.

#include "game/root_setup.h"

#include "board/position.h"
#include "board/stored_positions.h"
#include "eval/eval_tables.h"
#include "game/edit_position.h"
#include "movegen/root_lists.h"

int load_position(int n) {
    clear_position(pos);
    if (!positions_ready) init_positions();
    const stored_pos* rec = stored_position(n);
    if (!rec) return 0;
    set_position(*rec);
    if (!check_edited_pos()) return 0;
    if (pos.flags == 0 && !rec->castling_explicit) set_castling_flags();
    // The evaluation reads the root's flags from the undo entry of ply 1.
    pos.undo_stack[1].flags = pos.flags;

    // The phase tables read only the board; the root list's generation
    // rebuilds the attack record (deciding the same phase) and the check
    // information itself.
    init_phase_tables();
    gen_root_list(399);
    return 1;
}
