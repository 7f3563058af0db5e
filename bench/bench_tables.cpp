/*
 * Times the start-up of the board tables and Zobrist keys, queen attack look-ups on random
 * occupancies, and bit walks with the builtin lowest-square form against the table form. Fixed
 * seeds give the same boards on every run, and init_tables() runs before the bit walks because
 * popcnt64 and lowest_sq_table read the byte tables it fills.
 */
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>

#include "board/bitops.h"
#include "board/tables.h"
#include "board/zobrist.h"

// Start-up cost of every board table and the Zobrist keys.
static void BM_init_tables(benchmark::State& state) {
    for (auto _ : state) {
        init_tables();
        // Keeps the table writes from being dropped as unused.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_init_tables)->Unit(benchmark::kMillisecond);

static void BM_init_zobrist(benchmark::State& state) {
    for (auto _ : state) {
        init_zobrist();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_init_zobrist);

namespace {

struct occupancy {
    uint64_t brd, brd90l, brd45r, brd45l;
};

occupancy random_occupancy(std::mt19937_64& rng) {
    // Each bit survives two ANDed draws with chance 1/4, about 16 squares; the three rotated
    // boards get each set square through its map.
    occupancy o{rng() & rng(), 0, 0, 0};
    for (int sq = 0; sq < 64; ++sq)
        if (o.brd & sqbit[sq]) {
            o.brd90l |= sqbit[rot90_map[sq]];
            o.brd45r |= sqbit[rot45r_map[sq]];
            o.brd45l |= sqbit[rot45l_map[sq]];
        }
    return o;
}

}  // namespace

// Queen attacks from every square of a few random boards: four look-ups each.
static void BM_queen_lookups(benchmark::State& state) {
    init_tables();
    std::mt19937_64 rng(1);
    occupancy boards[16];
    for (auto& b : boards) b = random_occupancy(rng);
    for (auto _ : state) {
        uint64_t acc = 0;
        for (const auto& b : boards)
            for (int sq = 0; sq < 64; ++sq)
                acc ^= queen_attacks(sq, b.brd, b.brd90l, b.brd45r, b.brd45l);
        benchmark::DoNotOptimize(acc);
    }
    // Sixteen boards of 64 squares: 1024 look-ups per iteration.
    state.SetItemsProcessed(state.iterations() * 16 * 64);
}
BENCHMARK(BM_queen_lookups);

// Walking bitboards square by square: the builtin form against the table form.
template <int (*Lowest)(uint64_t)>
static void BM_bit_walk(benchmark::State& state) {
    init_tables();
    std::mt19937_64 rng(2);
    uint64_t boards[64];
    for (auto& b : boards) b = rng() & rng();
    int64_t squares = 0;
    for (auto _ : state) {
        int acc = 0;
        for (uint64_t b : boards)
            for (; b; b = clear_lowest(b)) acc += Lowest(b);
        benchmark::DoNotOptimize(acc);
    }
    for (uint64_t b : boards) squares += popcnt64(b);
    state.SetItemsProcessed(state.iterations() * squares);
}
BENCHMARK_TEMPLATE(BM_bit_walk, lowest_sq);
BENCHMARK_TEMPLATE(BM_bit_walk, lowest_sq_table);
