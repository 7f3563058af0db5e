// Search speed: the move's deepening as the per-move driver runs it
// (start_move_search, then search_iteration from depth 4 to a fixed last
// depth) on fixed positions, each from cleared tables, with the node counter
// as the root's ticks so that the same tree is searched on every run. The
// trees are deterministic, so the time of each is the figure to improve.
// The node total is checked first (a change of what the search does shows
// there and reports no speed); then the time, the nodes, nodes per second
// and the effective branching factor, the nodes of the last iteration over
// those of the depth two before it, to the power 1 / 2.
//
//   build/varnoth_bench --benchmark_filter=BM_search

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "board/fen.h"
#include "board/stored_positions.h"
#include "board/tables.h"
#include "eval/eval_hash.h"
#include "eval/eval_tables.h"
#include "eval/pawn_hash.h"
#include "game/command_line.h"
#include "game/root_setup.h"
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
constexpr int EBF_SPAN = 2;
constexpr int HASH_MB = 64;

struct bench_position {
    const char* fen;
    int last_depth;
    uint64_t nodes;  // top-, mid- and qsce-nodes of every iteration
};

// The six public positions, then a few more kinds of game: a sharp
// middlegame with castling on opposite sides, a queenless one, and a pawn
// ending whose tree lives in the table.
const bench_position START = {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 8, 572350};
const bench_position KIWIPETE = {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", 8,
                                 11290233};
const bench_position ROOK_ENDING = {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", 8, 117710};
const bench_position PROMOTIONS = {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 8, 2347171};
const bench_position CHECKS = {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 8, 2135218};
const bench_position QUIET_MIDDLEGAME = {
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", 8, 2498468};
const bench_position DRAGON = {"r1bq1rk1/pp2ppbp/2np1np1/8/3NP3/2N1BP2/PPPQ2PP/R3KB1R w KQ - 0 9", 8, 1420249};
const bench_position QUEENLESS = {"2r2rk1/pp3ppp/2n1pn2/3p4/3P4/2N1PN2/PP3PPP/2R2RK1 w - - 0 15", 8, 1018601};
const bench_position PAWN_ENDING = {"8/k7/3p4/p2P1p2/P2P1P2/8/8/K7 w - - 0 1", 21, 1503872};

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
    if (mkdtemp(dir) != nullptr) {
        log_dir = dir;
        // The logs are only there for the search to write to.
        std::atexit([] { std::filesystem::remove_all(dir); });
    }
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

void BM_search(benchmark::State& state, const bench_position& p) {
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
        for (int depth = FIRST_DEPTH; depth <= p.last_depth; ++depth) {
            score = search_iteration(depth, score, all_nodes);
            if (depth == p.last_depth - EBF_SPAN) at_ebf_depth = iteration_nodes();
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
                                     1.0 / EBF_SPAN);
}
#define SEARCH_BENCHMARK(name, position) \
    BENCHMARK_CAPTURE(BM_search, name, position)->Unit(benchmark::kMillisecond)->Iterations(1)
SEARCH_BENCHMARK(start, START);
SEARCH_BENCHMARK(kiwipete, KIWIPETE);
SEARCH_BENCHMARK(rook_ending, ROOK_ENDING);
SEARCH_BENCHMARK(promotions, PROMOTIONS);
SEARCH_BENCHMARK(checks, CHECKS);
SEARCH_BENCHMARK(quiet_middlegame, QUIET_MIDDLEGAME);
SEARCH_BENCHMARK(dragon, DRAGON);
SEARCH_BENCHMARK(queenless, QUEENLESS);
SEARCH_BENCHMARK(pawn_ending, PAWN_ENDING);

}  // namespace
