// Search speed: the move's deepening as the per-move driver runs it
// (start_move_search, then search_iteration from depth 4 to depth 8) on the
// six public positions, each from cleared tables, with the node counter as
// the root's ticks so that the same tree is searched on every run. The node
// total is checked first (a change of what the search does shows there and
// reports no speed); then nodes per second and the effective branching
// factor, the nodes of the last iteration over those of depth 6, to the
// power 1 / (8 - 6).

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "board/fen.h"
#include "board/root_setup.h"
#include "board/stored_positions.h"
#include "board/tables.h"
#include "eval/eval_hash.h"
#include "eval/eval_tables.h"
#include "eval/pawn_hash.h"
#include "game/command_line.h"
#include "movegen/quiets.h"
#include "search/hash_tables.h"
#include "search/history.h"
#include "search/iteration.h"
#include "search/root_effort.h"
#include "search/search_control.h"
#include "search/search_stats.h"
#include "search/search_top.h"
#include "search/table_upkeep.h"

namespace {

constexpr int FIRST_DEPTH = 4;
constexpr int LAST_DEPTH = 8;
constexpr int EBF_FROM_DEPTH = 6;
constexpr int HASH_MB = 64;

struct bench_position {
    const char* fen;
    uint64_t nodes;  // top-, mid- and qsce-nodes of every iteration
};

const bench_position POSITIONS[] = {
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 572350},
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", 11290233},
    {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", 117710},
    {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 2347171},
    {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 2135218},
    {"r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", 2498468},
};

uint64_t iteration_nodes() {
    return static_cast<uint64_t>(stats.top_nodes) + stats.mid_nodes + stats.qsce_nodes;
}

// Tables, hash memory and a log directory of the bench's own (the search
// writes its flow log).
void start_up() {
    static bool ready = false;
    if (ready) return;
    init_tables();
    init_eval_tables();
    init_positions();
    size_hashtables(HASH_MB);
    alloc_hashtables();
    static char dir[] = "/tmp/varnoth-bench-XXXXXX";
    if (mkdtemp(dir) != nullptr) log_dir = dir;
    ctl_xboard = 1;  // no console line per iteration
    root_tick_source = iteration_nodes;
    ready = true;
}

// The position as a new game would start it: every table the search reads
// cleared.
bool set_up(const char* fen) {
    if (fen2pos(fen) != 0 || load_position(POS_FEN) != 1) return false;
    clear_ht();
    clear_eht();
    clear_pht();
    clear_aux_table();
    clear_history();
    clear_all_killers();
    restore_pref_masks();
    empty_effort_bank(0);
    empty_effort_bank(1);
    prev_score_neg = prev_score_neg2 = 0;
    return true;
}

void BM_search(benchmark::State& state) {
    const bench_position& p = POSITIONS[state.range(0)];
    start_up();
    uint64_t total = 0;
    uint64_t at_ebf_depth = 0;
    uint64_t at_last_depth = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const bool ready = set_up(p.fen);
        state.ResumeTiming();
        if (!ready) {
            state.SkipWithError("position rejected");
            return;
        }
        uint32_t all_nodes = 0;
        int score = 0;
        start_move_search();
        for (int depth = FIRST_DEPTH; depth <= LAST_DEPTH; ++depth) {
            score = search_iteration(depth, score, all_nodes);
            if (depth == EBF_FROM_DEPTH) at_ebf_depth = iteration_nodes();
        }
        at_last_depth = iteration_nodes();
        total = all_nodes;
        benchmark::DoNotOptimize(score);
    }
    if (total != p.nodes) {
        const std::string msg = "node total " + std::to_string(total) + ", expected " + std::to_string(p.nodes);
        state.SkipWithError(msg.c_str());
        return;
    }
    state.counters["nodes"] = static_cast<double>(total);
    state.counters["nps"] =
        benchmark::Counter(static_cast<double>(total) * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["ebf"] = std::pow(static_cast<double>(at_last_depth) / static_cast<double>(at_ebf_depth),
                                     1.0 / (LAST_DEPTH - EBF_FROM_DEPTH));
}
BENCHMARK(BM_search)->DenseRange(0, 5)->ArgName("position")->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
