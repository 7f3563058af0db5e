// The game record: playing and taking back game moves, new game, edited
// position.

#include "game/game_record.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "board/make_unmake.h"
#include "board/move.h"
#include "board/move_notation.h"
#include "board/position.h"
#include "board/repetition.h"
#include "board/stored_positions.h"
#include "board/tables.h"
#include "book/book_files.h"
#include "book/book_probe.h"
#include "eval/eval_hash.h"
#include "eval/eval_tables.h"
#include "eval/pawn_hash.h"
#include "game/root_setup.h"
#include "platform/console.h"
#include "platform/exit_codes.h"
#include "platform/log_files.h"
#include "platform/output.h"
#include "movegen/root_lists.h"
#include "search/search_control.h"
#include "search/table_upkeep.h"

game_node* game_history = nullptr;
int game_ply = 0;
int moves_out_of_book = 0;
int keep_book_count = 0;
uint32_t prev_phase = 0;
int ctl_game_start = 0;

namespace {

void* calloc_node(size_t count, size_t size) {
    return std::calloc(count, size);
}

}  // namespace

void* (*game_node_calloc)(size_t count, size_t size) = calloc_node;

namespace {

// The position fields a node keeps, by their common name in position and
// game_node: saving and restoring walk the same list.
#define GAME_NODE_FIELDS(X)                                                        \
    X(hk1) X(hk2) X(phk) X(material) X(ply) X(stm) X(flags) X(root_stm) X(ksq)    \
    X(fifty) X(brdK) X(brdH) X(brdW) X(brdG) X(brdS) X(brdP) X(brdBC) X(brd)       \
    X(brd45r) X(brd45l) X(brd90l) X(pcmat_b) X(pcmat_w) X(pawnmat_b) X(pawnmat_w) \
    X(minors_w) X(minors_b) X(heavies_w) X(heavies_b)

template <typename T>
void copy_field(T& to, const T& from) {
    to = from;
}
template <typename T, size_t N>
void copy_field(T (&to)[N], const T (&from)[N]) {
    std::copy(from, from + N, to);
}

// The node takes the current position, the move that led to it and the
// current prev_root_list (the input thread only reads it, so no lock).
void save_position(game_node* node) {
#define SAVE_FIELD(f) copy_field(node->f, pos.f);
    GAME_NODE_FIELDS(SAVE_FIELD)
#undef SAVE_FIELD
    node->last_move = pos.crntmv[0];
    std::memcpy(&node->prev_root_list, &prev_root_list, sizeof(movlist_t));
}

// Replaces prev_root_list with `list`, or empties it for nullptr.
void set_prev_root_list(const movlist_t* list) {
    std::lock_guard lock(root_lists_mutex);
    if (list != nullptr)
        std::memcpy(&prev_root_list, list, sizeof(movlist_t));
    else
        std::memset(&prev_root_list, 0, sizeof(movlist_t));
}

// The node's position into pos, which the caller has cleared.
void restore_position(const game_node* node) {
#define RESTORE_FIELD(f) copy_field(pos.f, node->f);
    GAME_NODE_FIELDS(RESTORE_FIELD)
#undef RESTORE_FIELD
    pos.crntmv[0] = node->last_move;
    set_prev_root_list(&node->prev_root_list);
}

#undef GAME_NODE_FIELDS

// Holds the repetition table while backmove clears pos (static: it is large).
rep_table_t saved_rep_table;

// Clears the whole position record but its repetition table.
void clear_position_keeping_repetitions() {
    std::memcpy(saved_rep_table, pos.rep_table, sizeof(rep_table_t));
    clear_position(pos);
    std::memcpy(pos.rep_table, saved_rep_table, sizeof(rep_table_t));
}

// " == <which> : <phase>\n" to flow.1, without a stamp, for each phase bit
// set in `flags`.
void log_phase_lines(const char* which, uint32_t flags) {
    static const struct {
        uint32_t bit;
        const char* name;
    } phases[] = {{F_opening, "otwarcie"}, {F_middlegame, "gra srodkowa"}, {F_endgame, "koncowka"}};
    for (const auto& p : phases) {
        if ((flags & p.bit) == 0) continue;
        char line[64];
        snprintf(line, sizeof line, " == %s : %s\n", which, p.name);
        log_flow(line, 0);
    }
}

// The link that points at the record's last node (game_history itself for
// a record of one node), or nullptr for an empty record.
game_node** last_link() {
    if (game_history == nullptr) return nullptr;
    game_node** link = &game_history;
    while ((*link)->next != nullptr) link = &(*link)->next;
    return link;
}

void append_node(game_node* node) {
    game_node** link = last_link();
    if (link == nullptr)
        game_history = node;
    else
        (*link)->next = node;
}

}  // namespace

void clear_game_tables() {
    clear_ht();
    clear_all_killers();
    clear_aux_table();
    clear_history();
    clear_pht();
    clear_eht();
}

game_node* alloc_game_node() {
    void* node = game_node_calloc(1, sizeof(game_node));
    if (node == nullptr) {
        if (ctl_xboard.load() != 0)
            tell_error("Calloc failed!", "Terminating.");
        else
            log_error("\nCalloc failed! Terminating.\n", 1);
        close_opening();
        // Running out of memory is a failure, whatever the book says.
        end_process(EXIT_FAILED);
    }
    return static_cast<game_node*>(node);
}

void free_game_history() {
    while (game_history != nullptr) {
        game_node* next = game_history->next;
        std::free(game_history);
        game_history = next;
    }
}

int playmove(uint32_t move, int phase_log, int phase_reset) {
    if (phase_reset) prev_phase = 0;
    game_node* node = alloc_game_node();
    append_node(node);
    if (pos.stm == BLK) ctl_game_start = 0;

    save_position(node);
    shift_root_lists();
    if (!phase_log) prev_phase = pos.flags & F_PHASE;

    // F_rep describes the position before the move. No make clears it, so
    // kept here it would mark every later game position a repetition; the
    // make sets it again when the new position repeats.
    pos.flags &= ~F_rep;
    make_tab[mv_kind(move)](move);

    pos.crntmv[0] = move;
    pos.root_stm = pos.stm;
    rebuild_root_lists();
    game_ply += 1;
    clear_history();

    if (phase_log) {
        log_phase_lines("poprzednia faza", prev_phase);
        log_phase_lines("nowa faza", pos.flags);
        log_flow("playmove() : przeliczam tablice zaleznie od fazy gry\n", 0);
        const uint32_t phase = pos.flags & F_PHASE;
        init_phase_tables();
        if (phase != prev_phase) {
            clear_pht();
            clear_eht();
            clear_aux_table();
            log_flow("playmove() : czyszczenie pht (pawn hash table) i eht (evaluate hash table)\n", 1);
        }
    }

    char text[MOVE_TEXT_SIZE];
    move2coord(move, text, sizeof text);
    opening_request(OPN_MAKE_MOVE, text);
    return 1;
}

int backmove() {
    game_node** link = last_link();
    if (link == nullptr) return 0;
    game_node* node = *link;
    *link = nullptr;

    if (keep_book_count == 0 && moves_out_of_book > 0) moves_out_of_book -= 1;
    keep_book_count = 0;

    // The current position was counted under its side to move by the make.
    pos.stm ^= 1;
    rep_remove();
    pos.stm ^= 1;

    clear_position_keeping_repetitions();
    restore_position(node);
    rebuild_root_lists();
    game_ply -= 1;

    log_flow("backmove() : przeliczam tablice zaleznie od fazy gry\n", 1);
    init_phase_tables();
    log_flow("backmove() : czyszczenie ht, eht, pht, history\n", 0);
    clear_game_tables();

    std::free(node);
    opening_request(OPN_BACK_MOVE, nullptr);
    return 1;
}

int new_game() {
    free_game_history();
    clear_position(pos);
    load_position(POS_START);
    ctl_game_start = 1;
    moves_out_of_book = 0;
    game_ply = 0;
    // Ply 1's record once more, with every generated move and unpublished:
    // the per-move driver's one-move test reads it (root_list keeps the
    // legal moves load_position gave).
    prepare_root_record();
    gen_root_moves(0);
    init_phase_tables();
    clear_game_tables();
    opening_request(OPN_RESET_GAME, nullptr);
    return 1;
}

void initialize_edited_pos() {
    set_prev_root_list(nullptr);
    pos.crntmv[0] = 0;
    pos.root_stm = pos.stm;
    game_ply = 0;
    rebuild_root_lists();

    init_phase_tables();
    log_phase_lines("nowa faza", pos.flags);
    log_flow("initialize_edited_pos() : przeliczam tablice zaleznie od fazy gry\n", 1);
    clear_game_tables();
}
