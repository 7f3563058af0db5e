#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "platform/tb_classes.h"
#include "platform/tb_kit.h"

// Probes per second through the kit's file backend: random entries of the
// KBNK tables that the test fixture generates (run the tests once first),
// through a cache large enough to hold them (warm) and through one of 64
// blocks (most probes read a block).
namespace {

bool open_tables(benchmark::State& state, std::vector<unsigned char>& cache) {
    if (tb_init(VARNOTH_TB_FIXTURE_DIR) < 4 || tb_set_cache(cache.data(), cache.size()) == 0) {
        state.SkipWithError("no KBNK tables in " VARNOTH_TB_FIXTURE_DIR " (run ctest once to generate them)");
        return false;
    }
    return true;
}

void BM_tb_probe_file(benchmark::State& state) {
    std::vector<unsigned char> cache(static_cast<size_t>(state.range(0)) * TB_CACHE_MIN);
    if (!open_tables(state, cache)) return;
    const int cls = tb_file_class_by_name("KBNK");
    const uint64_t size = tb_file_class(cls)->size;
    std::mt19937_64 rng(38);
    std::vector<uint64_t> entries(1 << 16);
    for (auto& e : entries) e = rng() % size;
    size_t k = 0;
    int64_t sum = 0;
    for (auto _ : state) {
        sum += tb_probe(cls, static_cast<int>(k & 1), entries[k & 0xffff]);
        ++k;
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(static_cast<int64_t>(k));
}
BENCHMARK(BM_tb_probe_file)->Arg(64)->Arg(2 * 1024)->ArgName("cache_blocks");

}  // namespace
