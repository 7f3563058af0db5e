#pragma once
// The repetition table: counts of the positions on the current path (game
// positions since the last set-up plus the search line), by side to move and
// the low ten bits of hk2, six slots per bucket.

#include <cstdint>

struct rep_slot {
    uint32_t key;    // hk2 of the counted position; 0 = free
    uint32_t count;  // occurrences on the current path
};

constexpr int REP_BUCKETS = 1024;
constexpr uint32_t REP_MASK = REP_BUCKETS - 1;
constexpr int REP_SLOTS = 6;

typedef rep_slot rep_table_t[2][REP_BUCKETS][REP_SLOTS];
