// The book during play: the request state machine and the loading of a
// position's candidates.
//
//   request            refused in            leads to
//   OPN_MAKE_MOVE      CLOSED, ERROR (02)    MOVE_MADE
//   OPN_NEXT_MOVE      CLOSED, ERROR (10)    MOVE_GIVEN, EXHAUSTED, OUT_OF_BOOK
//                      EXHAUSTED, OUT_OF_BOOK (17, state kept)
//   OPN_RESET_GAME     never                 NEW_GAME
//   OPN_BACK_MOVE      CLOSED, ERROR (21)    MOVE_TAKEN_BACK
//   OPN_SET_POSITION   never                 POSITION_SET
//   OPN_RECEIVE_RESULT nothing to do in CLOSED, ERROR
//                                            CLOSED
// Every failure that damages the book's picture of the game leads to ERROR.

#include "book/book_probe.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "book/book_files.h"
#include "book/book_layout.h"
#include "book/move_choice.h"
#include "platform/log_files.h"
#include "movegen/root_lists.h"

opn_state_t opn_state = OPN_ST_CLOSED;
book_position opn_position;
move_node* candidates = nullptr;
int32_t opn_tried = 0;
int32_t opn_total = 0;
int rand_seeded = 0;
int candidate_allocs_left = -1;

namespace {

// Writes the trace, enters the state and fails.
int fail(const char* trace, opn_state_t next) {
    log_error(trace, 1);
    opn_state = next;
    return -1;
}

// No game to follow: nothing has started one, or the book lost track of it.
bool no_game() {
    return opn_state == OPN_ST_CLOSED || opn_state == OPN_ST_ERROR;
}

void empty_pos_stack() {
    while (pop_position() == 0) {
    }
}

// The position's first record; -1 on a file error (a closed book is one),
// POSITION_ABSENT when the book lacks it.
int32_t find_book_position(const book_position& p) {
    if (idx_file == nullptr || dat_file == nullptr) return -1;
    return find_position(idx_file, static_cast<uint32_t>(p.key), static_cast<uint32_t>(p.key >> 32), p.flags);
}

// Picks a candidate and hands its text out in the caller's buffer; when the
// pick gives none, the buffer gets an empty text and the request fails with
// the warning and the state.
int hand_out_pick(char* buf, const char* none_warning, opn_state_t none_state) {
    const move_node* chosen = pick_candidate();
    opn_total = sum_weights();
    if (chosen == nullptr) {
        buf[0] = '\0';
        return fail(none_warning, none_state);
    }
    const size_t n = strnlen(chosen->move, OPENING_TEXT_SIZE - 1);
    memcpy(buf, chosen->move, n);
    buf[n] = '\0';
    opn_state = OPN_ST_MOVE_GIVEN;
    return 0;
}

// ---- loading the candidates ----

move_node* alloc_node() {
    if (candidate_allocs_left == 0) return nullptr;
    if (candidate_allocs_left > 0) --candidate_allocs_left;
    return static_cast<move_node*>(calloc(1, sizeof(move_node)));
}

// The book stores a promotion as the game wrote it ("e7e8Q"); the root lists
// spell it in lower case.
void engine_spelling(const char* slot_text, char* text) {
    snprintf(text, MOVE_SLOT_SIZE, "%s", slot_text);
    if (text[4] != '\0') text[4] = static_cast<char>(tolower(static_cast<unsigned char>(text[4])));
}

// Appends the stored move at *tail when the engine can play it here, with
// the counters of the position it leads to. 0 (appended or passed over) or -1
// (the list freed).
int add_candidate(const book_position& p, const char* slot_text, move_node**& tail) {
    move_node* node = alloc_node();
    if (node == nullptr) {
        log_error(candidates == nullptr ? "load_available_moves() 04\n" : "load_available_moves() 05\n", 1);
        free_candidates();
        return -1;
    }
    *tail = node;
    char text[MOVE_SLOT_SIZE];
    engine_spelling(slot_text, text);
    if (find_move_by_text(text) == 0) {
        *tail = nullptr;
        free(node);
        return 0;
    }
    memcpy(node->move, text, sizeof text);

    book_position child = p;
    make_move(child, slot_text);
    const int32_t record = find_book_position(child);
    if (record < 0) {
        log_error("load_available_moves() 06\n", 1);
        free_candidates();
        return -1;
    }
    // Only damaged files lack the position a stored move leads to: the move
    // is passed over.
    if (record == POSITION_ABSENT) {
        *tail = nullptr;
        free(node);
        return 0;
    }
    dat_entry first;
    if (read_dat_entry(dat_file, record, &first) != 0) {
        log_error("load_available_moves() 07\n", 1);
        free_candidates();
        return -1;
    }
    node->white_wins = first.white_wins;
    node->black_wins = first.black_wins;
    node->draws = first.draws;
    memcpy(node->reserved, first.reserved, sizeof node->reserved);
    tail = &node->next;
    return 0;
}

// ---- one handler per request ----

int make_move_request(const char* text) {
    if (no_game()) return fail("opening_request() 02 - OPN_MAKE_MOVE!\n", OPN_ST_ERROR);
    const bool new_game = opn_state == OPN_ST_NEW_GAME;
    free_candidates();
    // A move of the game: the position follows whatever the result.
    if (text != nullptr) make_move(opn_position, text);
    if (put_pos_on_stack(opn_position) != 0)
        return fail(new_game ? "opening_request() 08 - OPN_MAKE_MOVE!\n" : "opening_request() 05 - OPN_MAKE_MOVE!\n",
                    OPN_ST_ERROR);
    opn_state = OPN_ST_MOVE_MADE;
    return 0;
}

// A further move of a position whose candidates are loaded.
int next_candidate(char* buf) {
    if (count_candidates() <= opn_tried)
        return fail("warning : opening_request() 15 - OPN_NEXT_MOVE!\n", OPN_ST_EXHAUSTED);
    if (hand_out_pick(buf, "warning : opening_request() 16 - OPN_NEXT_MOVE!\n", OPN_ST_EXHAUSTED) != 0) return -1;
    opn_tried += 1;
    return 0;
}

// The first move asked for in this position.
int first_candidate(char* buf) {
    const int32_t record = find_book_position(opn_position);
    if (record < 0) return fail("opening_request() 11 - OPN_NEXT_MOVE!\n", OPN_ST_ERROR);
    if (record == POSITION_ABSENT) {
        opn_state = OPN_ST_OUT_OF_BOOK;
        return -1;
    }
    if (load_available_moves(opn_position, record) != 0)
        return fail("opening_request() 12 - OPN_NEXT_MOVE!\n", OPN_ST_ERROR);
    if (candidates == nullptr) return fail("warning : opening_request() 13 - OPN_NEXT_MOVE!\n", OPN_ST_OUT_OF_BOOK);
    compute_weights(opn_position.flags & F_stm);
    opn_total = sum_weights();
    if (hand_out_pick(buf, "warning : opening_request() 14 - OPN_NEXT_MOVE!\n", OPN_ST_OUT_OF_BOOK) != 0) return -1;
    opn_tried = 1;
    return 0;
}

int next_move_request(char* buf) {
    if (no_game()) return fail("opening_request() 10 - OPN_NEXT_MOVE!\n", OPN_ST_ERROR);
    if (opn_state == OPN_ST_EXHAUSTED || opn_state == OPN_ST_OUT_OF_BOOK) {
        log_error("warning : opening_request() 17 - OPN_NEXT_MOVE!\n", 1);
        return -1;
    }
    return candidates != nullptr ? next_candidate(buf) : first_candidate(buf);
}

// Touches no file: start-up resets before the book is opened.
int reset_game_request() {
    opn_state = OPN_ST_NEW_GAME;
    free_candidates();
    empty_pos_stack();
    set_start_position(opn_position);
    if (put_pos_on_stack(opn_position) != 0) return fail("opening_request() 18 - OPN_RESET_GAME!\n", OPN_ST_ERROR);
    return 0;
}

int back_move_request() {
    if (no_game()) {
        log_error("opening_request() 21 - OPN_BACK_MOVE!\n", 1);
        return -1;
    }
    opn_state = OPN_ST_MOVE_TAKEN_BACK;
    if (get_pos_from_stack(opn_position) != 0) return fail("opening_request() 19 - OPN_BACK_MOVE!\n", OPN_ST_ERROR);
    free_candidates();
    return 0;
}

int set_position_request(const position* engine) {
    opn_state = OPN_ST_POSITION_SET;
    free_candidates();
    empty_pos_stack();
    set_start_position(opn_position);
    if (pos2pos(opn_position, engine) != 0) return fail("opening_request() 22 - OPN_SET_POSITION!\n", OPN_ST_ERROR);
    if (put_pos_on_stack(opn_position) != 0)
        return fail("opening_request() 23 - OPN_SET_POSITION!\n", OPN_ST_ERROR);
    return 0;
}

// The game has ended: the index header goes to the file, so that a crash
// later loses nothing of the book. The result itself is not learned.
int receive_result_request() {
    if (no_game()) return 0;
    if (idx_file == nullptr || !book_seek(idx_file, 0)) {
        log_error("opening_request() 25 Pliki opening book sa niespojne!\n", 1);
        return -1;
    }
    unsigned char b[IDX_HEADER_SIZE];
    encode_idx_header(idx_hdr, b);
    if (fwrite(b, 1, sizeof b, idx_file) != sizeof b || fflush(idx_file) != 0) {
        log_error("opening_request() 26 Pliki opening book sa niespojne!\n", 1);
        return -1;
    }
    opn_state = OPN_ST_CLOSED;
    return 0;
}

}  // namespace

int opening_request(int code, void* arg) {
    // The request runs among the engine's other calls: a trace of its own
    // names the cause its own failed call left, or none, never a left-over.
    errno = 0;
    switch (code) {
    case OPN_MAKE_MOVE: return make_move_request(static_cast<const char*>(arg));
    case OPN_NEXT_MOVE: return next_move_request(static_cast<char*>(arg));
    case OPN_RESET_GAME: return reset_game_request();
    case OPN_BACK_MOVE: return back_move_request();
    case OPN_SET_POSITION: return set_position_request(static_cast<const position*>(arg));
    case OPN_RECEIVE_RESULT: return receive_result_request();
    default: return 0;
    }
}

int load_available_moves(const book_position& p, int32_t record) {
    if (candidates != nullptr) {
        log_error("load_available_moves() 01\n", 1);
        return -1;
    }
    dat_entry rec;
    if (dat_file == nullptr || read_dat_entry(dat_file, record, &rec) != 0) {
        log_error("load_available_moves() 02\n", 1);
        return -1;
    }
    int32_t rec_index = record;
    move_node** tail = &candidates;
    for (int slot = 0; slot < MOVE_SLOTS;) {
        switch (slot_kind(rec, slot)) {
        case SLOT_MOVE:
            if (add_candidate(p, rec.moves[slot], tail) != 0) return -1;
            ++slot;
            break;
        case SLOT_LINK: {
            dat_entry next;
            int32_t next_index;
            if (read_linked_entry(dat_file, rec_index, rec, &next, &next_index) != 0) {
                log_error("load_available_moves() 03\n", 1);
                free_candidates();
                return -1;
            }
            rec = next;
            rec_index = next_index;
            slot = 0;
            break;
        }
        // A damaged slot ends the chain as an empty one does; the moves
        // before it stay offered.
        case SLOT_EMPTY:
        case SLOT_MALFORMED:
            return 0;
        }
    }
    return 0;
}

void free_candidates() {
    while (candidates != nullptr) {
        move_node* next = candidates->next;
        free(candidates);
        candidates = next;
    }
}
