#include "tests/eval/eval_positions.h"

#include <algorithm>
#include <random>

#include "board/make_unmake.h"
#include "board/move.h"
#include "board/position.h"
#include "board/root_setup.h"
#include "board/stored_positions.h"
#include "eval/eval_hash.h"
#include "eval/eval_stats.h"
#include "eval/eval_tables.h"
#include "eval/evaluate.h"
#include "eval/pawn_hash.h"
#include "movegen/game_phase.h"
#include "movegen/legal_moves.h"
#include "search/hash_tables.h"
#include "tests/movegen/move_lists.h"
#include "tests/movegen/perft.h"
#include "tests/support.h"

namespace {

// The stored slots that load (the FEN slot excluded).
const std::vector<int>& stored_roots() {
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
    if (root < static_cast<int>(slots.size())) return load_position(slots[root]) != 0;
    return perft_setup(public_positions[root - slots.size()]).empty();
}

void make_and_prepare(uint32_t m) {
    make_tab[m & MV_KIND](m);
    build_node_attacks();
    set_game_phase();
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
        if (!set_root(r)) continue;
        lines.push_back({r, {}});
        for (int k = 0; k < per_root; ++k) {
            set_root(r);
            eval_line line{r, {}};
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
    std::shuffle(order.begin(), order.end(), rng);
    return order;
}

::testing::AssertionResult go_to(const eval_line& line) {
    if (!set_root(line.root)) return ::testing::AssertionFailure() << "root " << line.root << " did not load";
    build_node_attacks();
    for (uint32_t m : line.moves) make_and_prepare(m);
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
    if (eht_count < eht_entries) eht_entries = eht_count;
    clear_evaluation_hashes();
    lps = 125;
    speed_test = 0;
    eval_stats = eval_counters_t{};
}
