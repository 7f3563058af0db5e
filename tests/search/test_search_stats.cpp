#include <gtest/gtest.h>

#include <cstring>

#include "search/search_stats.h"

namespace test_search_stats {

// Every counter of the three parts of the record, the spare word included,
// is zeroed by the one routine.
TEST(SearchStats, ClearZeroesEveryPart) {
    std::memset(&stats, 0xA5, sizeof stats);
    std::memset(&eval_stats, 0x5A, sizeof eval_stats);
    see_calls = 77;
    clear_search_stats();
    const search_counters_t zero_search{};
    const eval_counters_t zero_eval{};
    EXPECT_EQ(std::memcmp(&stats, &zero_search, sizeof stats), 0);
    EXPECT_EQ(std::memcmp(&eval_stats, &zero_eval, sizeof eval_stats), 0);
    EXPECT_EQ(see_calls, 0u);
}

}  // namespace test_search_stats
