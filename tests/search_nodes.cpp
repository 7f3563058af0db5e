/*
 * Puts the engine's global state into the shape the node tests need. reset_search_state clears the
 * tables and counters a search reads. search_root loads a FEN and plays text moves through the
 * make functions a search uses. set_up_node, inject_hash_slot and raise_ply then prepare the node
 * at pos.ply by hand. legal_move matches text against the generator's moves, with promotion_class
 * telling promotion pieces apart. All of these share pos and the search globals, so each helper
 * acts on whatever position and ply are current; scoped_log_dir swaps log_dir for a temporary
 * directory.
 */
#include "tests/search_nodes.h"

#include <stdlib.h>

#include <cstring>
#include <filesystem>

#include "board/move.h"
#include "board/position.h"
#include "board/tables.h"
#include "eval/eval_hash.h"
#include "eval/evaluate.h"
#include "movegen/legal_moves.h"
#include "game/command_line.h"
#include "search/hash_tables.h"
#include "search/history.h"
#include "search/move_pickers.h"
#include "search/root_effort.h"
#include "search/search_control.h"
#include "search/search_stats.h"
#include "search/table_upkeep.h"
#include "search/threats.h"
#include "search/transposition_table.h"
#include "tests/eval_positions.h"
#include "tests/move_lists.h"
#include "tests/perft.h"
#include "tests/support.h"
#include "tests/temp_files.h"

namespace {

// The slot inject_hash_slot fills, with room for a read past nothing.
unsigned char test_slot[HT_ENTRY_SIZE];

// The promotion class of a promotion kind (2 rook .. 4 queen, 1 knight), or
// -1 for any other kind.
int promotion_class(uint32_t kind) {
    // Plain promotions run from MK_PH to MK_PS, and the class counts down from 4. MK_PH gives 4,
    // and the kind after it gives 3.
    if (kind >= MK_PH && kind <= MK_PS) return static_cast<int>(4 - (kind - MK_PH));
    // Capturing promotions repeat in runs of four, so the offset taken mod 4 gives the same 4..1
    // class for each captured piece. An offset of 5 gives 4 - 1 = 3.
    if (kind >= MK_PHxH && kind <= MK_PSxS) return static_cast<int>(4 - (kind - MK_PHxH) % 4);
    return -1;
}

}  // namespace

void reset_search_state() {
    // Evaluation is reset first, so the hash and history clears that follow start from fresh
    // evaluation tables.
    reset_evaluation(1 << 12);
    clear_ht();
    clear_history();
    clear_all_killers();
    clear_search_stats();
    ply_limit = 35;
    iter_depth = 5;
    iid_counter = 0;
    // Both banks are emptied before the shared effort_bank is zeroed.
    empty_effort_bank(0);
    empty_effort_bank(1);
    effort_bank = 0;
    ctl_stopnow = 0;
    ctl_time_elapsed = 0;
    time_move_choice = 1;
}

bool is_under_promotion(uint32_t m) {
    const int c = promotion_class(mv_kind(m));
    return c >= 0 && c != QUEEN;
}

uint32_t legal_move(const char* text) {
    const int from = sq(text);
    const int to = sq(text + 2);
    const char promo = text[4];
    // Any fifth character other than n, b or r means a queen. This includes the terminating NUL of
    // a four-letter text such as "e7e8", so a bare promotion square picks the queen.
    const int want = promo == 'n' ? KNIGHT : promo == 'b' ? BISHOP : promo == 'r' ? ROOK : QUEEN;
    for (uint32_t m : legal_moves_here()) {
        if (static_cast<int>(mv_from(m)) != from || static_cast<int>(mv_to(m)) != to) continue;
        const int c = promotion_class(mv_kind(m));
        // A non-promotion move is returned at the first square match. A promotion is returned only
        // when its class is the wanted piece, so "a7a8n" skips the queen, rook and bishop moves.
        if (c < 0 || c == want) return m;
    }
    return 0;
}

::testing::AssertionResult search_root(const char* fen, const std::vector<const char*>& moves) {
    init_eval_test_tables();
    const std::string set_up = perft_setup(fen);
    // A non-empty string from perft_setup is its error text, passed on as the failure message.
    if (!set_up.empty()) return ::testing::AssertionFailure() << set_up;
    // Attacks are rebuilt after setup and after each move, so the next legal_move generates from
    // the current board.
    build_node_attacks();
    for (const char* text : moves) {
        const uint32_t m = legal_move(text);
        // Moves before the illegal one stay made on pos.
        if (m == 0) return ::testing::AssertionFailure() << text << " is not legal in " << fen;
        // make_tab is indexed by move kind, the same dispatch a search uses to make a move.
        make_tab[mv_kind(m)](m);
        build_node_attacks();
    }
    return ::testing::AssertionSuccess();
}

void set_up_node(int node_kind, const uint32_t (&killer_copy)[3], int killer_idx) {
    const int ply = pos.ply;
    build_node_attacks();
    movlist_t& ml = pos.movlist[ply];
    // The window and depth are written after the reset, so these fixed values are the ones the
    // picker sees.
    reset_search_fields(ml, node_kind);
    ml.node_alpha = -100;
    ml.node_beta = 100;
    ml.depth_left = 3;
    // Clearing built forces the attack summary for this ply to be rebuilt.
    pos.attack_summary[ply].built = 0;
    update_move_masks();
    ml.killer_idx = static_cast<int8_t>(killer_idx);
    // Copies as many bytes as ml.killer_copy holds from the caller's three-word array.
    std::memcpy(ml.killer_copy, killer_copy, sizeof ml.killer_copy);
}

ht_entry entry_of_position(uint32_t move, uint16_t flags, int16_t score) {
    ht_entry e{};
    // The 64-bit key hk1 is split into low and high 32-bit halves.
    e.key_lo = static_cast<uint32_t>(pos.hk1);
    e.key_hi = static_cast<uint32_t>(pos.hk1 >> 32);
    e.check = ht_check_word();
    e.score = score;
    e.flags = flags;
    e.move = move;
    return e;
}

void inject_hash_slot(uint32_t move, uint16_t flags, int16_t score) {
    // Every call overwrites the single static test_slot, so only the latest injected entry exists.
    ht_write(test_slot, entry_of_position(move, flags, score));
    // Only the current ply's pointer is redirected; other plies keep their slots.
    pos.ht_entry_ptr[pos.ply] = test_slot;
}

void raise_ply(int p) {
    const uint32_t root_flags = pos.flags;
    // Only plies from the current one up to p - 1 are filled. If p is not above pos.ply, nothing
    // is filled, but ply is still set to p.
    for (int q = pos.ply; q < p; ++q) {
        pos.incheck[q] = 0;
        pos.node_type[q] = 0;
        pos.crntmv[q] = 0;
        // Each undo entry gets the flags read before the masking below, so it holds the root's
        // full flags.
        pos.undo_stack[q].flags = root_flags;
    }
    pos.ply = p;
    pos.flags &= ~(F_Pawn2 | F_null);
    build_node_attacks();
}

// saved_ keeps the previous log_dir. copy_ is a heap copy of the path that lives as long as
// log_dir points at it.
scoped_log_dir::scoped_log_dir() : dir_(make_temp_dir("searchlog")), saved_(log_dir), copy_(strdup(dir_.c_str())) {
    log_dir = copy_;
}

scoped_log_dir::~scoped_log_dir() {
    // log_dir is restored before copy_ is freed, so it never points at freed memory.
    log_dir = saved_;
    free(copy_);
    std::filesystem::remove_all(dir_);
}

std::string scoped_log_dir::read(const char* name) const {
    return read_file(dir_ + "/" + name);
}
