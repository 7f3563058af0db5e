/*
 * Helpers that put the engine's global position and search state into a chosen shape for
 * node-level tests. search_root sets a FEN and plays moves on it, and node_at then lifts it to a
 * deeper ply with raise_ply and fixes the iteration with set_iteration. reset_search_state clears
 * tables, counters and flags, and points the search clock at test_clock_ms and the root tick
 * source at node_ticks, so a test controls time and node budgets. The hash helpers build entries
 * keyed by the current position and write them either to its home slot or to a private slot hooked
 * on the current ply. deepen runs whole iterations and checks after each that the board is
 * unchanged and no hash slot is held.
 */
#include "tests/search/search_nodes.h"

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
#include "movegen/quiets.h"
#include "platform/log_files.h"
#include "search/clock_poll.h"
#include "search/hash_tables.h"
#include "search/extensions.h"
#include "search/history.h"
#include "search/iteration.h"
#include "search/move_pickers.h"
#include "search/pv_table.h"
#include "search/root_effort.h"
#include "search/search_control.h"
#include "search/search_stats.h"
#include "search/search_top.h"
#include "search/table_upkeep.h"
#include "search/threats.h"
#include "search/transposition_table.h"
#include "tests/eval/eval_positions.h"
#include "tests/movegen/move_lists.h"
#include "tests/movegen/perft.h"
#include "tests/support.h"
#include "tests/temp_files.h"

namespace {

// The slot inject_hash_slot fills, with room for a read past nothing.
unsigned char test_slot[HT_ENTRY_SIZE];

// The promotion class of a promotion kind (2 rook .. 4 queen, 1 knight), or
// -1 for any other kind.
int promotion_class(uint32_t kind) {
    // Plain promotion kinds run MK_PH to MK_PS and map to 4 down to 1 in that order.
    // Capture-promotion kinds repeat that group of four once per victim, so the offset is taken
    // mod 4: for example, MK_PHxH + 5 gives 4 - 1 = 3.
    if (kind >= MK_PH && kind <= MK_PS) return static_cast<int>(4 - (kind - MK_PH));
    if (kind >= MK_PHxH && kind <= MK_PSxS) return static_cast<int>(4 - (kind - MK_PHxH) % 4);
    return -1;
}

// Hooked as search_clock_ms, so a test moves the search's time forward by assigning test_clock_ms.
int64_t read_test_clock() { return test_clock_ms; }

}  // namespace

int64_t test_clock_ms = 0;

// Hooked as root_tick_source: every node counted at the top, in the middle or in quiescence is one
// tick. Casting the first term makes the whole sum 64-bit.
uint64_t node_ticks() {
    return static_cast<uint64_t>(stats.top_nodes) + stats.mid_nodes + stats.qsce_nodes;
}

// Gives every test the same fixed limits (ply_limit 35, top_plies 2, iter_depth 5) and empty
// effort banks, so node counts do not depend on an earlier test.
void reset_search_state() {
    reset_evaluation(1 << 12);
    clear_ht();
    clear_history();
    clear_all_killers();
    restore_pref_masks();
    clear_search_stats();
    ply_limit = 35;
    top_plies = 2;
    iter_depth = 5;
    iid_counter = 0;
    empty_effort_bank(0);
    empty_effort_bank(1);
    effort_bank = 0;
    ctl_stopnow = 0;
    ctl_time_elapsed = 0;
    ctl_thinking = 0;
    last_depth = 0;
    prev_score_neg = prev_score_neg2 = 0;
    time_move_choice = 1;
    test_clock_ms = 0;
    search_clock_ms = read_test_clock;
    root_tick_source = node_ticks;
    forget_repeated_errors();
}

// Taking root_material from the current material makes this node the material reference of the
// search. Clearing the statistics last means the counters then cover only what the test runs next.
void set_iteration(int depth) {
    select_extension_scale(depth);
    iter_depth = depth;
    ply_limit = 35;
    pos.root_material = pos.material;
    lps = 125;
    clear_search_stats();
}

::testing::AssertionResult node_at(const char* fen, int ply, int iteration) {
    ::testing::AssertionResult set_up = search_root(fen);
    // A failed setup is passed on with its message, and the ply is left untouched.
    if (!set_up) return set_up;
    if (ply > 1) raise_ply(ply);
    set_iteration(iteration);
    return ::testing::AssertionSuccess();
}

// The home slot is chosen by hk2 modulo the table's entry count, while the stored key comes from
// hk1 (see entry_of_position).
unsigned char* home_slot() {
    return ht_slot(pos.hk2 % static_cast<uint32_t>(ht_entries));
}

void store_home(uint16_t flags, int16_t score, uint32_t move, int ply) {
    // The move keeps only its HT_MOVE_BITS, and the ply is packed above them at HT_PLY_SHIFT.
    const uint32_t word = (move & HT_MOVE_BITS) | (static_cast<uint32_t>(ply) << HT_PLY_SHIFT);
    ht_write(home_slot(), entry_of_position(word, flags, score));
}

bool row_starts(int ply, int w0, int w1, int w2) {
    return pv[ply][0] == w0 && pv[ply][1] == w1 && pv[ply][2] == w2;
}

counter_vector iteration_counters() {
    return {stats.top_nodes, stats.mid_nodes,   stats.qsce_nodes, stats.cut_ht,
            stats.cut_null,  stats.cut_mid_top, stats.cut_qsce,   stats.re_search,
            stats.null_tries, stats.fut_pos,    stats.fut_moves,  stats.fut_qsce_moves};
}

// The position is copied first so that every iteration can be compared with it. Each iteration
// gets the previous iteration's score, starting from 0. The value returned is the last score
// negated.
int deepen(int depth, std::vector<counter_vector>* counts) {
    static position before;
    std::memcpy(&before, &pos, sizeof pos);
    start_move_search();
    int score = 0;
    uint32_t all_nodes = 0;
    for (int d = FIRST_DEPTH; d <= depth; ++d) {
        score = search_iteration(d, score, all_nodes);
        EXPECT_EQ(compare_board_state(before, pos), "") << "iteration " << d;
        EXPECT_EQ(ht_held_slots(), 0) << "iteration " << d;
        if (counts != nullptr) counts->push_back(iteration_counters());
    }
    return -score;
}

// Queen promotions and every move that is not a promotion give false.
bool is_under_promotion(uint32_t m) {
    const int c = promotion_class(mv_kind(m));
    return c >= 0 && c != QUEEN;
}

// Text is coordinate notation such as "e7e8n". A missing fifth letter reads as the NUL character
// and so selects a queen. A non-promotion with matching squares is taken at once. Returns 0 when
// no legal move matches.
uint32_t legal_move(const char* text) {
    const int from = sq(text);
    const int to = sq(text + 2);
    const char promo = text[4];
    const int want = promo == 'n' ? KNIGHT : promo == 'b' ? BISHOP : promo == 'r' ? ROOK : QUEEN;
    for (uint32_t m : legal_moves_here()) {
        if (static_cast<int>(mv_from(m)) != from || static_cast<int>(mv_to(m)) != to) continue;
        const int c = promotion_class(mv_kind(m));
        if (c < 0 || c == want) return m;
    }
    return 0;
}

::testing::AssertionResult search_root(const char* fen, const std::vector<const char*>& moves) {
    // perft_setup returns an error text, or an empty string when the position was set.
    init_eval_test_tables();
    const std::string set_up = perft_setup(fen);
    if (!set_up.empty()) return ::testing::AssertionFailure() << set_up;
    build_node_attacks();
    for (const char* text : moves) {
        const uint32_t m = legal_move(text);
        if (m == 0) return ::testing::AssertionFailure() << text << " is not legal in " << fen;
        make_tab[mv_kind(m)](m);
        // Attacks are rebuilt after every move, so that the next legal_move and the node that
        // follows see the new position.
        build_node_attacks();
    }
    return ::testing::AssertionSuccess();
}

// Gives the current ply's move list a fixed window of -100..100 with 3 plies left. The attack
// summary is marked unbuilt before update_move_masks runs. The killer index and the three killer
// moves come from the caller.
void set_up_node(int node_kind, const uint32_t (&killer_copy)[3], int killer_idx) {
    const int ply = pos.ply;
    build_node_attacks();
    movlist_t& ml = pos.movlist[ply];
    reset_search_fields(ml, node_kind);
    ml.node_alpha = -100;
    ml.node_beta = 100;
    ml.depth_left = 3;
    pos.attack_summary[ply].built = 0;
    update_move_masks();
    ml.killer_idx = static_cast<int8_t>(killer_idx);
    std::memcpy(ml.killer_copy, killer_copy, sizeof ml.killer_copy);
}

// The 64-bit hk1 is split into its low and high halves for the key fields.
ht_entry entry_of_position(uint32_t move, uint16_t flags, int16_t score) {
    ht_entry e{};
    e.key_lo = static_cast<uint32_t>(pos.hk1);
    e.key_hi = static_cast<uint32_t>(pos.hk1 >> 32);
    e.check = ht_check_word();
    e.score = score;
    e.flags = flags;
    e.move = move;
    return e;
}

// The entry never enters the shared table: the ply's entry pointer is aimed at test_slot, so the
// node reads this entry in place of a table lookup.
void inject_hash_slot(uint32_t move, uint16_t flags, int16_t score) {
    ht_write(test_slot, entry_of_position(move, flags, score));
    pos.ht_entry_ptr[pos.ply] = test_slot;
}

void raise_ply(int p) {
    const uint32_t root_flags = pos.flags;
    // Each skipped ply is filled as if reached without check, node type or move, with the root's
    // flags in its undo entry.
    for (int q = pos.ply; q < p; ++q) {
        pos.incheck[q] = 0;
        pos.node_type[q] = 0;
        pos.crntmv[q] = 0;
        pos.undo_stack[q].flags = root_flags;
    }
    pos.ply = p;
    // F_Pawn2 and F_null are cleared so the raised node has no double pawn step and no null move
    // behind it.
    pos.flags &= ~(F_Pawn2 | F_null);
    build_node_attacks();
}

// log_dir is given a strdup copy owned by this object; the old pointer is kept to be put back.
scoped_log_dir::scoped_log_dir() : dir_(make_temp_dir("searchlog")), saved_(log_dir), copy_(strdup(dir_.c_str())) {
    log_dir = copy_;
}

// The old log_dir is put back before the copy is freed, so log_dir never points at freed memory;
// the directory is removed last.
scoped_log_dir::~scoped_log_dir() {
    log_dir = saved_;
    free(copy_);
    std::filesystem::remove_all(dir_);
}

// The name is taken as relative to the temporary log directory.
std::string scoped_log_dir::read(const char* name) const {
    return read_file(dir_ + "/" + name);
}
