/*
 * Times release_name() per call, its result kept live by DoNotOptimize.
 */
#include <benchmark/benchmark.h>
#include "board/release.h"

static void BM_release_name(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(release_name());
}
BENCHMARK(BM_release_name);
