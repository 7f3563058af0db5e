// Perft speed: generation, legality test and make/unmake over the whole
// legal tree, reported as leaf nodes per second.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>

#include "board/fen.h"
#include "board/stored_positions.h"
#include "board/tables.h"
#include "game/root_setup.h"
#include "tests/movegen/perft.h"

namespace {

// The tables and stored positions are filled once per process; each call then parses the FEN into
// its slot and makes it the root, failing when either step rejects it.
bool setup(const char* fen) {
    static bool tables = false;
    if (!tables) {
        init_tables();
        init_positions();
        tables = true;
    }
    return fen2pos(fen) == 0 && load_position(POS_FEN) == 1;
}

void run_perft(benchmark::State& state, const char* fen, int depth, uint64_t expected) {
    if (!setup(fen)) {
        state.SkipWithError("position rejected");
        return;
    }
    uint64_t nodes = 0;
    // Each iteration walks the whole tree again; only the last count is kept for the check.
    for (auto _ : state) {
        nodes = perft(depth);
        benchmark::DoNotOptimize(nodes);
    }
    // A wrong count skips the run with an error, so no speed is reported for a tree that differs.
    if (nodes != expected) {
        char msg[96];
        std::snprintf(msg, sizeof msg, "perft gave %llu, expected %llu",
                      static_cast<unsigned long long>(nodes),
                      static_cast<unsigned long long>(expected));
        state.SkipWithError(msg);
        return;
    }
    state.counters["nodes"] = static_cast<double>(nodes);
    // The rate divides nodes times iterations by the elapsed time; with one iteration that is the
    // nodes of the single walk per second.
    state.counters["nps"] = benchmark::Counter(static_cast<double>(nodes) * state.iterations(),
                                               benchmark::Counter::kIsRate);
}

void BM_perft_start_6(benchmark::State& state) {
    run_perft(state, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 6, 119060324);
}
BENCHMARK(BM_perft_start_6)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_perft_kiwipete_5(benchmark::State& state) {
    run_perft(state, "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", 5,
              193690690);
}
BENCHMARK(BM_perft_kiwipete_5)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
