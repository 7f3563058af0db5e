// Adding games to the book: reading the `-a` file and walking each added
// move into the record chains and the index.

#include "book/add_games.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>

#include "book/book_files.h"
#include "book/pgn_import.h"
#include "platform/file_options.h"
#include "platform/log_files.h"

namespace {

inline uint32_t key_lo(const book_position& p) { return static_cast<uint32_t>(p.key); }
inline uint32_t key_hi(const book_position& p) { return static_cast<uint32_t>(p.key >> 32); }

int fail(const char* trace) {
    log_error_keep(trace, 1);
    return -1;
}

// One more game of the result: 1 White won, -1 Black won, 0 drawn.
void count_result(dat_entry& rec, int32_t result) {
    int32_t* counter = result == 1 ? &rec.white_wins : result == -1 ? &rec.black_wins : result == 0 ? &rec.draws : nullptr;
    if (counter != nullptr && *counter < INT32_MAX) *counter += 1;
}

// The traces of a step that runs before the child is created or counted:
// the first when the child is new, the second when the book holds it.
struct step_traces {
    const char* new_child;
    const char* known_child;
};

// Puts the move into the chain's first free slot of cur_dat. Slot 2 takes a
// link to a new continuation record (the position's key and flags, the
// counters and reserved words of cur_dat) that holds the move in its slot 0.
int add_to_chain(FILE* dat, const book_position& p, const char* move, int slot, int32_t result, bool child_new) {
    const auto trace = [child_new](const step_traces& t) { return fail(child_new ? t.new_child : t.known_child); };
    if (slot != LINK_SLOT) {
        set_slot_move(cur_dat, slot, move);
        if (write_dat_entry(dat, cur_dat_index, cur_dat) != 0)
            return trace({"walk_next_node() 16\n", "walk_next_node() 09\n"});
        return 0;
    }
    const int32_t next = create_dat_entry(dat, key_lo(p), key_hi(p), p.flags, result);
    if (next < 0) return trace({"walk_next_node() 12\n", "walk_next_node() 03\n"});
    dat_entry cont;
    if (read_dat_entry(dat, next, &cont) != 0) return trace({"walk_next_node() 13\n", "walk_next_node() 04\n"});
    set_slot_link(cur_dat, next);
    if (write_dat_entry(dat, cur_dat_index, cur_dat) != 0)
        return trace({"walk_next_node() 14\n", "walk_next_node() 05\n"});
    cont.white_wins = cur_dat.white_wins;
    cont.black_wins = cur_dat.black_wins;
    cont.draws = cur_dat.draws;
    for (int i = 0; i < DAT_RESERVED_COUNT; ++i) cont.reserved[i] = cur_dat.reserved[i];
    set_slot_move(cont, 0, move);
    if (write_dat_entry(dat, next, cont) != 0) return trace({"walk_next_node() 15\n", "walk_next_node() 06\n"});
    return 0;
}

// The child is new: its record (counting the result) and its index entry;
// the record is read back and its counters written again.
int create_child(FILE* idx, FILE* dat, const book_position& child, int32_t result) {
    const int32_t n = create_dat_entry(dat, key_lo(child), key_hi(child), child.flags, result);
    if (n < 0) return fail("walk_next_node() 17\n");
    cur_dat_index = n;
    if (create_idx_entry(idx, key_lo(child), key_hi(child), child.flags, n) != 0) return fail("walk_next_node() 18\n");
    if (read_dat_entry(dat, n, &cur_dat) != 0) return fail("walk_next_node() 19\n");
    cur_dat.white_wins = result == 1 ? 1 : 0;
    cur_dat.black_wins = result == -1 ? 1 : 0;
    cur_dat.draws = result == 0 ? 1 : 0;
    if (write_dat_entry(dat, n, cur_dat) != 0) return fail("walk_next_node() 20\n");
    return 0;
}

// The child is in the book, its first record at `first`: count the result.
int count_child(FILE* dat, int32_t first, int32_t result, const char* read_trace, const char* write_trace) {
    cur_dat_index = first;
    if (read_dat_entry(dat, first, &cur_dat) != 0) return fail(read_trace);
    count_result(cur_dat, result);
    if (write_dat_entry(dat, first, cur_dat) != 0) return fail(write_trace);
    return 0;
}

}  // namespace

int add_pgn_file(const char** why) {
    if (why != nullptr) *why = nullptr;
    char* text = nullptr;
    if (pgn_file == nullptr || load_pgn_file(pgn_file, &text, why) != 0) return fail("add_pgn_file() 01\n");
    // Nothing to import: the same as an empty file, though the file could be
    // read.
    if (!pgn_holds_game(text)) {
        free(text);
        errno = 0;
        if (why != nullptr) *why = PGN_NO_GAME;
        return -1;
    }
    book_position p;
    pgn_tally tally;
    const int result = parse_pgn_file(p, text, why, &tally);
    const int cause = errno;
    free(text);
    errno = cause;
    if (result != 0) return fail("add_pgn_file() 02\n");
    // An import that added nothing is no success, whatever it passed over:
    // standard output has said why game by game.
    if (tally.added == 0) {
        errno = 0;
        if (why != nullptr) *why = tally.skipped == 0 ? PGN_NO_FINISHED_GAME : PGN_NO_GAME_ADDED;
        return -1;
    }
    return 0;
}

int walk_next_node(FILE* idx, FILE* dat, const book_position& p, const char* move, int32_t result) {
    // The importer has made this move on this position already.
    book_position child = p;
    make_move(child, move);

    int slot = -1;
    const int found = find_move_in_position(dat, move, &slot);
    if (found < 0) return fail("walk_next_node() 01\n");
    const int32_t at = find_position(idx, key_lo(child), key_hi(child), child.flags);

    if (found == 1) {
        if (at == -1) return fail("walk_next_node() 21\n");
        // The slot was written but the child never created: create it now.
        if (at == POSITION_ABSENT) return create_child(idx, dat, child, result);
        return count_child(dat, at, result, "walk_next_node() 22\n", "walk_next_node() 23\n");
    }

    if (at == -1) return fail("walk_next_node() 02\n");
    const bool child_new = at == POSITION_ABSENT;
    if (add_to_chain(dat, p, move, slot, result, child_new) != 0) return -1;
    if (child_new) return create_child(idx, dat, child, result);
    if (slot == LINK_SLOT) return count_child(dat, at, result, "walk_next_node() 07\n", "walk_next_node() 08\n");
    return count_child(dat, at, result, "walk_next_node() 10\n", "walk_next_node() 11\n");
}
