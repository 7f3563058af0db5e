/*
 * Builds repeatable lines of random legal moves from a list of roots and replays them, as they
 * stand or colour-flipped, on the engine's global position. A root index first runs over the
 * loadable stored slots, found once and cached, then over the public perft positions. eval_lines
 * picks its moves with a seeded generator. go_to and go_to_flipped replay a line, making each move
 * and preparing its node through make_and_prepare. The flipped root is written into the FEN slot
 * of the stored positions and loaded like any stored root.
 */
#include "tests/eval/eval_positions.h"

#include <algorithm>
#include <cctype>
#include <random>

#include "board/make_unmake.h"
#include "board/move.h"
#include "board/position.h"
#include "board/stored_positions.h"
#include "eval/eval_hash.h"
#include "eval/eval_stats.h"
#include "eval/eval_tables.h"
#include "eval/evaluate.h"
#include "eval/pawn_hash.h"
#include "game/root_setup.h"
#include "movegen/game_phase.h"
#include "movegen/legal_moves.h"
#include "search/hash_tables.h"
#include "tests/movegen/move_lists.h"
#include "tests/movegen/perft.h"
#include "tests/support.h"

namespace {

// The stored slots that load (the FEN slot excluded).
const std::vector<int>& stored_roots() {
    // Built once and cached. Each slot is tested by loading it, so pos is left at the last
    // loadable slot and callers must set up their own root afterwards.
    static std::vector<int> slots;
    static bool done = false;
    if (!done) {
        for (int n = 0; n < NUM_STORED_POS; ++n)
            if (n != POS_FEN && load_position(n)) slots.push_back(n);
        done = true;
    }
    return slots;
}

bool set_root(int root) {
    const std::vector<int>& slots = stored_roots();
    // Roots below the slot count are stored slots; past it they index the perft list. With 5
    // loadable slots, root 7 is public_positions[2]. perft_setup reports success with an empty
    // string.
    if (root < static_cast<int>(slots.size())) return load_position(slots[root]) != 0;
    return perft_setup(public_positions[root - slots.size()]).empty();
}

void make_and_prepare(uint32_t m) {
    // The make function is chosen by the move's kind bits; then the attack record and the game
    // phase are recomputed for the new ply.
    make_tab[m & MV_KIND](m);
    build_node_attacks();
    set_game_phase();
}

// The flags word with White's and Black's bits exchanged; the phase bits
// are left for the set-up to decide.
uint32_t flipped_flags(uint32_t flags) {
    static const uint32_t pairs[][2] = {{F_Ke1, F_Ke8}, {F_Wa1, F_Wa8}, {F_Wh1, F_Wh8}, {W_00, B_00}, {W_000, B_000}};
    // The phase and rep bits are dropped. Each pair's bits are swapped: F_Ke1 set with F_Ke8 clear
    // becomes F_Ke8 set with F_Ke1 clear.
    uint32_t out = flags & ~(F_PHASE | F_rep);
    for (const auto& p : pairs) {
        out &= ~(p[0] | p[1]);
        if (flags & p[0]) out |= p[1];
        if (flags & p[1]) out |= p[0];
    }
    return out;
}

// The stored record of the colour flip of pos as it stands at a root.
stored_pos flipped_root_record() {
    static const char letters[] = "PSGWHK";  // by class number
    stored_pos rec{};
    for (int sq = 0; sq < 64; ++sq) rec.board[sq] = ' ';
    for (int cls = 0; cls < 6; ++cls)
        for (int side = 0; side < 2; ++side)
            for (uint64_t b = class_boards(pos, cls)[side]; b; b = clear_lowest(b))
                rec.board[lowest_sq(b) ^ 56] =
                    side == WHT ? static_cast<char>(std::tolower(letters[cls])) : letters[cls];
    rec.side = pos.stm ^ 1;
    const uint32_t last = pos.crntmv[0];
    if (last != 0)
        rec.last_move = ((last & ~(MV_FROM | MV_TO)) ^ MV_BLACK) |
                        move_word(0, static_cast<int>(mv_from(last) ^ 56), static_cast<int>(mv_to(last) ^ 56));
    rec.check_word = pos.incheck[0];
    rec.flags = flipped_flags(pos.flags);
    rec.castling_explicit = 1;
    return rec;
}

// The legal move of pos that mirrors m of the other colour, or 0.
uint32_t mirrored_move(uint32_t m) {
    for (uint32_t c : legal_moves_here()) {
        if (mv_kind(c) != mv_kind(m)) continue;
        // Castling is matched on its kind alone; every other move must match both mirrored
        // squares.
        if (mv_kind(c) == MK_OO || mv_kind(c) == MK_OOO) return c;
        if (mv_from(c) == (mv_from(m) ^ 56) && mv_to(c) == (mv_to(m) ^ 56)) return c;
    }
    return 0;
}

}  // namespace

void init_eval_test_tables() {
    init_test_tables();
    static bool done = false;
    if (!done) {
        init_eval_tables();
        done = true;
    }
}

int eval_root_count() {
    init_eval_test_tables();
    return static_cast<int>(stored_roots().size() + sizeof public_positions / sizeof public_positions[0]);
}

std::vector<eval_line> eval_lines(int per_root, int max_plies, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<eval_line> lines;
    const int roots = eval_root_count();
    for (int r = 0; r < roots; ++r) {
        // A root that fails to load gets no lines at all; for the others, the no-move line comes
        // first.
        if (!set_root(r)) continue;
        lines.push_back({r, {}});
        for (int k = 0; k < per_root; ++k) {
            // Every line restarts from a fresh root, because the previous line left pos advanced.
            set_root(r);
            eval_line line{r, {}};
            // Gives 1 to max_plies plies: with max_plies 40, a draw of 39 gives 40. A line whose
            // root has no legal move is dropped.
            const int plies = 1 + static_cast<int>(rng() % static_cast<uint32_t>(max_plies));
            for (int p = 0; p < plies; ++p) {
                const std::vector<uint32_t> moves = legal_moves_here();
                if (moves.empty()) break;
                const uint32_t m = moves[rng() % moves.size()];
                line.moves.push_back(m);
                make_and_prepare(m);
            }
            if (!line.moves.empty()) lines.push_back(line);
        }
    }
    return lines;
}

std::vector<std::pair<size_t, size_t>> eval_root_groups(const std::vector<eval_line>& lines) {
    std::vector<std::pair<size_t, size_t>> groups;
    for (size_t i = 0; i < lines.size();) {
        size_t j = i;
        while (j < lines.size() && lines[j].root == lines[i].root) ++j;
        groups.emplace_back(i, j);
        i = j;
    }
    return groups;
}

std::vector<size_t> shuffled_rounds(size_t first, size_t last, int rounds, std::mt19937& rng) {
    std::vector<size_t> order;
    for (int round = 0; round < rounds; ++round)
        for (size_t i = first; i < last; ++i) order.push_back(i);
    // rng is taken by reference, so the caller's generator advances.
    std::shuffle(order.begin(), order.end(), rng);
    return order;
}

::testing::AssertionResult go_to(const eval_line& line) {
    if (!set_root(line.root)) return ::testing::AssertionFailure() << "root " << line.root << " did not load";
    // The root's attack record is built before the first move, as make_and_prepare does for each
    // later ply.
    build_node_attacks();
    for (uint32_t m : line.moves) make_and_prepare(m);
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult go_to_flipped(const eval_line& line) {
    if (!set_root(line.root)) return ::testing::AssertionFailure() << "root " << line.root << " did not load";
    // The flipped record overwrites the FEN slot, which stored_roots never uses as a root.
    stored_positions[POS_FEN] = flipped_root_record();
    if (!load_position(POS_FEN))
        return ::testing::AssertionFailure() << "the flip of root " << line.root << " did not load";
    build_node_attacks();
    for (size_t i = 0; i < line.moves.size(); ++i) {
        const uint32_t m = mirrored_move(line.moves[i]);
        if (m == 0)
            return ::testing::AssertionFailure() << "root " << line.root << ": no mirror of move " << i;
        make_and_prepare(m);
    }
    return ::testing::AssertionSuccess();
}

void clear_evaluation_hashes() {
    clear_eht();
    clear_pht();
}

void reset_evaluation(int eht_count) {
    init_eval_test_tables();
    size_hashtables(1);
    alloc_hashtables();
    // eht_count can only shrink eht_entries, never enlarge it.
    if (eht_count < eht_entries) eht_entries = eht_count;
    clear_evaluation_hashes();
    lps = 125;
    speed_test = 0;
    eval_stats = eval_counters_t{};
}
