/*
 * Walks the open book with the file layer's own routines, leaving cur_dat, cur_dat_index and the
 * probe's position stack as the probe would. book_moves_of finds a position's first record through
 * the index, then follows its slots and links, collecting moves. book_probe_walk pushes the start
 * position, repeatedly takes the first book move and pushes the new position, then pops everything
 * back.
 */
#include "tests/book/book_walk.h"

#include <cstring>

#include "book/book_files.h"
#include "book/pos_stack.h"

int book_moves_of(const book_position& p, std::vector<std::string>* moves) {
    moves->clear();
    const int32_t first = find_position(idx_file, static_cast<uint32_t>(p.key), static_cast<uint32_t>(p.key >> 32), p.flags);
    // -1 is a read error and is reported; POSITION_ABSENT means the book lacks the position, which
    // is not a failure.
    if (first == -1) return -1;
    if (first == POSITION_ABSENT) return 0;
    if (read_dat_entry(dat_file, first, &cur_dat) != 0) return -1;
    cur_dat_index = first;
    // Links point forward only, so the chain ends.
    for (int slot = 0;;) {
        switch (slot_kind(cur_dat, slot)) {
        case SLOT_EMPTY:
            return 1;
        case SLOT_MOVE:
            moves->emplace_back(cur_dat.moves[slot], strnlen(cur_dat.moves[slot], MOVE_SLOT_SIZE));
            // Once the last slot holds a move, the chain has nothing further to read.
            if (++slot == MOVE_SLOTS) return 1;
            break;
        case SLOT_LINK: {
            dat_entry next;
            int32_t next_index;
            if (read_linked_entry(dat_file, cur_dat_index, cur_dat, &next, &next_index) != 0) return -1;
            cur_dat = next;
            cur_dat_index = next_index;
            // The walk restarts at slot 0 of the linked continuation record.
            slot = 0;
            break;
        }
        case SLOT_MALFORMED:
            return -1;
        }
    }
}

int book_probe_walk(int max_plies) {
    book_position p;
    set_start_position(p);
    if (load_root(dat_file) != 0) return -1;
    if (put_pos_on_stack(p) != 0) return -1;
    int made = 0;
    bool failed = false;
    std::vector<std::string> moves;
    while (made < max_plies) {
        const int found = book_moves_of(p, &moves);
        // Only the last lookup can set failed, since any earlier failure would already have ended
        // the loop.
        failed = found < 0;
        if (found <= 0 || moves.empty()) break;
        book_position next = p;
        // A stored move that cannot be made ends the book line.
        if (make_move(next, moves[0].c_str()) != 0 || put_pos_on_stack(next) != 0) break;
        p = next;
        ++made;
    }
    // The made plies come off first, then the start position pushed before the loop, leaving the
    // stack empty.
    for (int i = 0; i < made; ++i) get_pos_from_stack(p);
    pop_position();
    return failed ? -1 : made;
}
