// Book files: the bytes as the two files of a book, "idx" first: a 16-bit
// little-endian length of idx, idx, then dat. The engine opens the book as
// at start-up and, when it accepts it, plays a short game from it through
// opening_request as game control and the per-move driver do (new game, book
// moves asked for and played, the fixed game's moves where the book has
// none, every move taken back, a set position, the result), walks a short
// fixed game into it as the importer does, sorts the index (which, when the
// sort succeeds, must then be in order), plays from it again and closes it.
// Nothing may crash or hang, whatever the files hold; every book move handed
// out is one of the engine's legal moves, and the book's position stack
// follows the game.

#include <cstdio>
#include <cstring>
#include <string>

#include "board/position.h"
#include "book/add_games.h"
#include "book/book_files.h"
#include "book/book_probe.h"
#include "book/index_sorter.h"
#include "book/pos_stack.h"
#include "game/command_line.h"
#include "game/game_record.h"
#include "platform/random.h"
#include "movegen/root_lists.h"
#include "tests/book/book_checker.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

const char* const fixed_game[] = {"e2e4", "e7e5", "g1f3", "b8c6", "f1b5", "a7a6", "b5a4", "g8f6", "e1g1"};

std::string idx_name, dat_name;

void walk_fixed_game() {
    book_position p;
    set_start_position(p);
    if (load_root(dat_file) != 0) return;
    for (const char* move : fixed_game) {
        if (walk_next_node(idx_file, dat_file, p, move, 1) != 0) return;
        make_move(p, move);
    }
}

// After a sort that succeeded: the header says sorted and the entries ascend.
void check_sorted() {
    book_image image;
    const std::string unread = read_book_image(idx_name, dat_name, &image);
    if (!unread.empty()) fuzz_fail("sorted index", unread);
    if (image.count != idx_hdr.count || image.sorted_count != image.count ||
        static_cast<int64_t>(image.entries.size()) != int64_t{image.count})
        fuzz_fail("sorted index", "the header does not say sorted, or the count is wrong");
    for (size_t i = 1; i < image.entries.size(); ++i) {
        const checked_entry& a = image.entries[i - 1];
        const checked_entry& b = image.entries[i];
        const idx_entry e = {b.dat_index, b.flags, b.key_lo, b.key_hi};
        if (compare_idx_key(a.key_lo, a.key_hi, a.flags, e) > 0) fuzz_fail("sorted index", "entries out of order");
    }
}

int stack_depth() {
    int n = 0;
    for (const pos_stack_node* p = pos_stack; p != nullptr; p = p->next) ++n;
    return n;
}

// While no request failed, the stack holds the position of the last reset or
// set position and one more per move since.
void check_stack(int plies, const char* when) {
    if (opn_state != OPN_ST_ERROR && stack_depth() != plies + 1)
        fuzz_fail("probe", std::string(when) + ": the position stack does not follow the game");
}

// The book's move for pos, as the driver asks for it: 0 when there is none.
// A move handed out must be one of the root moves.
uint32_t ask_book() {
    char text[OPENING_TEXT_SIZE];
    memset(text, '#', sizeof text);
    if (opening_request(OPN_NEXT_MOVE, text) != 0) return 0;
    if (memchr(text, '\0', sizeof text) == nullptr) fuzz_fail("probe", "a book move without its end");
    const uint32_t move = find_move_by_text(text);
    if (move == 0) fuzz_fail("probe", std::string("the book gave ") + text + ", no legal move");
    return move;
}

// A game from the book: each position's book move is asked for twice (the
// second answer is another candidate or none) and the first played; where
// the book has none, the fixed game's move is played while it is legal.
// Then every move is taken back, the start set as an edited position would
// be, and the game ended.
void play_from_book() {
    new_game();
    int plies = 0;
    for (; plies < 16; ++plies) {
        check_stack(plies, "a move");
        uint32_t move = ask_book();
        ask_book();
        if (move == 0 && plies < static_cast<int>(sizeof fixed_game / sizeof fixed_game[0]))
            move = find_move_by_text(fixed_game[plies]);
        if (move == 0) break;
        playmove(move, 0, 0);
    }
    for (; plies > 0; --plies) {
        backmove();
        check_stack(plies - 1, "a take-back");
    }
    opening_request(OPN_SET_POSITION, &pos);
    check_stack(0, "a set position");
    ask_book();
    int32_t result = 0;
    opening_request(OPN_RECEIVE_RESULT, &result);
}

// The probe as at start-up, for the next input.
void reset_probe() {
    free_candidates();
    while (pop_position() == 0) {
    }
    opn_state = OPN_ST_CLOSED;
    opn_tried = opn_total = 0;
    free_game_history();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_init("fuzz_book");
    idx_name = fuzz_path("idx");
    dat_name = fuzz_path("dat");
    idx_dir = strdup(fuzz_dir().c_str());
    dat_dir = strdup(fuzz_dir().c_str());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    size_t idx_size = size >= 2 ? static_cast<size_t>(data[0] | (data[1] << 8)) : 0;
    const uint8_t* rest = data + (size >= 2 ? 2 : size);
    const size_t left = size >= 2 ? size - 2 : 0;
    if (idx_size > left) idx_size = left;
    fuzz_write_file(idx_name, rest, idx_size);
    fuzz_write_file(dat_name, rest + idx_size, left - idx_size);

    // The same choices for the same input.
    rt_srand(1);
    rand_seeded = 1;
    if (init_opening() != 0) {
        if (idx_file != nullptr || dat_file != nullptr) fuzz_fail("init_opening", "a refused book left a file open");
        fuzz_clear_logs();
        return 0;
    }
    play_from_book();
    walk_fixed_game();
    if (merge_do(idx_file) == 0) {
        fflush(idx_file);
        check_sorted();
    }
    // A sort that failed to reopen the index leaves no stream to probe.
    if (idx_file != nullptr) play_from_book();
    close_files();
    reset_probe();
    fuzz_clear_logs();
    return 0;
}
