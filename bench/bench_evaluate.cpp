// Evaluation speed: evaluate with the full window on fixed positions of the
// stored slots (the start position, middlegames, an endgame and a pawn
// ending), each set up as a root before its timed loop, under speed_test as
// the machine speed measurement runs it: the evaluation hash is neither read
// nor written, so every call is a full evaluation. Reported in evaluations
// per second, with the pawn hash warm (the speed measurement's case) and
// with the pawn hash cleared before every call. The score is reported too,
// a signature of the evaluation's terms.

#include <benchmark/benchmark.h>

#include "board/stored_positions.h"
#include "board/tables.h"
#include "eval/eval_hash.h"
#include "eval/eval_tables.h"
#include "eval/evaluate.h"
#include "eval/pawn_hash.h"
#include "game/root_setup.h"
#include "search/hash_tables.h"

namespace {

constexpr int FULL = 32000;

// A small pawn hash for the cleared runs: clearing it costs a few stores.
constexpr int SMALL_PHT = 16;

bool setup_root(int slot) {
    static bool ready = false;
    if (!ready) {
        init_tables();
        init_eval_tables();
        init_positions();
        size_hashtables(1);
        alloc_hashtables();
        ready = true;
    }
    return load_position(slot) == 1;
}

void run_evaluate(benchmark::State& state, bool cleared) {
    if (!setup_root(static_cast<int>(state.range(0)))) {
        state.SkipWithError("position rejected");
        return;
    }
    const int entries = pht_entries;
    if (cleared) pht_entries = SMALL_PHT;
    clear_pht();
    clear_eht();
    speed_test = 1;
    const int score = evaluate(-FULL, FULL);
    for (auto _ : state) {
        if (cleared) clear_pht();
        benchmark::DoNotOptimize(evaluate(-FULL, FULL));
    }
    speed_test = 0;
    pht_entries = entries;
    state.counters["score"] = score;
    state.counters["evals/s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                   benchmark::Counter::kIsRate);
}

void BM_evaluate_pht_warm(benchmark::State& state) { run_evaluate(state, false); }
void BM_evaluate_pht_cleared(benchmark::State& state) { run_evaluate(state, true); }

// Slots: 27 the start position; 10, 38, 44 and 51 middlegames; 63 an
// endgame of rooks and bishops; 57 a pawn ending.
void slots(benchmark::internal::Benchmark* b) {
    b->ArgName("slot");
    for (int slot : {27, 10, 38, 44, 51, 63, 57}) b->Arg(slot);
}

BENCHMARK(BM_evaluate_pht_warm)->Apply(slots);
BENCHMARK(BM_evaluate_pht_cleared)->Apply(slots);

}  // namespace
