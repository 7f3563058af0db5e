#include "eval/pawn_hash.h"

#include <cstddef>
#include <cstring>

#include "eval/eval_hash.h"

namespace {

// A probe reads up to two slots beyond its index, so the last index reaches
// slot pht_entries + 2 (the block's spare entries hold them).
constexpr int PHT_PROBE_REACH = 3;

}  // namespace

void clear_pht() {
    std::memset(pht, 0, (static_cast<size_t>(pht_entries) + PHT_PROBE_REACH) * PHT_ENTRY_SIZE);
}
