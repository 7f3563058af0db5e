#include "movegen/move_sort.h"

#include <cassert>
#include <cstring>

namespace {

// Score byte first, history key second, as one unsigned number.
inline uint64_t key_order(const movent& e) {
    return (static_cast<uint64_t>(e.mv >> MV_SCORE_SHIFT) << 32) | e.key;
}

// The most entries a list holds (NCP, the longest).
constexpr int MAX_SORTED = 256;

// Stable sort, descending by key_order, which stays below 2^56. Gives exactly the
// result of the bubble sort the lists were designed around (which swaps only
// strictly out-of-order neighbours, so equal entries keep their order).
// Each entry is ranked by (ord << 8) | (255 - place): the ranks are unique
// and put equal entries in the order of their places, so an insertion sort
// of the ranks alone, which moves plain numbers and compares them once
// (behind a rank no entry reaches, so the scan needs no bound test), is the
// stable order; the entries are then gathered by the places in the low byte.
inline void sort_desc(movent* list, int count) {
    if (count < 2) return;
    assert(count <= MAX_SORTED);
    uint64_t ranks[MAX_SORTED + 1];
    movent copy[MAX_SORTED];
    ranks[0] = ~static_cast<uint64_t>(0);
    uint64_t* const sorted = ranks + 1;
    for (int i = 0; i < count; ++i) {
        copy[i] = list[i];
        const uint64_t r = (key_order(list[i]) << 8) | static_cast<uint64_t>(MAX_SORTED - 1 - i);
        uint64_t* p = sorted + i;
        while (p[-1] < r) {
            *p = p[-1];
            --p;
        }
        *p = r;
    }
    for (int i = 0; i < count; ++i) list[i] = copy[MAX_SORTED - 1 - static_cast<int>(sorted[i] & 0xFF)];
}

// The quiet lists' sort by ranks instead of moves. An entry's place in the
// stable descending order is the number of entries that go before it: those
// with a greater (score, key), and those with an equal one generated
// earlier. Packed as score << 24 | key << 6 | (63 - place), one 32-bit word
// per entry says both at once, and the words are unique: an entry goes
// before another exactly when its word is greater. So each entry's place is
// a count of greater words, which compares whole groups of words at a time
// and takes no branch that depends on the data, where an insertion sort
// mispredicts about once per entry. It needs keys below 2^18 (history
// counters nearly always are) and at most 64 entries; other lists take the
// insertion sort, which gives the same order.
constexpr int RANKED_MAX = 64;
constexpr int RANK_PLACE_BITS = 6;
constexpr int RANK_KEY_BITS = MV_SCORE_SHIFT - RANK_PLACE_BITS;
static_assert(RANKED_MAX <= (1 << RANK_PLACE_BITS), "places fit their bits");

// Four words compared at once (GCC and Clang vector extensions: SSE2 on any
// x86-64). Signed lanes: the words are flipped at the top bit, which orders
// them as unsigned numbers.
typedef int32_t rank_lanes __attribute__((vector_size(16)));
constexpr int LANES = 4;

bool sort_by_rank(movent* list, int count) {
    alignas(16) int32_t word[RANKED_MAX];
    movent copy[RANKED_MAX];
    uint32_t keys = 0;
    for (int i = 0; i < count; ++i) {
        const movent e = list[i];
        copy[i] = e;
        keys |= e.key;
        const uint32_t w = (e.mv >> MV_SCORE_SHIFT) << MV_SCORE_SHIFT | e.key << RANK_PLACE_BITS |
                           static_cast<uint32_t>(RANKED_MAX - 1 - i);
        word[i] = static_cast<int32_t>(w ^ 0x80000000u);
    }
    if (keys >> RANK_KEY_BITS) return false;
    // Padding below every word counts for no entry.
    const int groups = (count + LANES - 1) / LANES;
    for (int i = count; i < groups * LANES; ++i) word[i] = INT32_MIN;
    for (int i = 0; i < count; ++i) {
        const int32_t w = word[i];
        rank_lanes before = {0, 0, 0, 0};
        for (int g = 0; g < groups; ++g) {
            rank_lanes other;
            std::memcpy(&other, word + LANES * g, sizeof other);
            before -= other > w;  // a true lane is -1
        }
        list[before[0] + before[1] + before[2] + before[3]] = copy[i];
    }
    return true;
}

}  // namespace

// The capture and evasion lists are short and come out of the generators
// nearly in order: a plain insertion sort of the entries, which passes an
// entry only over smaller words (so equal ones keep their order), costs half
// the instructions of sort_desc's ranks and gathering.
void sort_by_move(movent* list, int count) {
    for (int i = 1; i < count; ++i) {
        const movent e = list[i];
        int j = i;
        while (j > 0 && list[j - 1].mv < e.mv) {
            list[j] = list[j - 1];
            --j;
        }
        list[j] = e;
    }
}

void sort_by_key(movent* list, int count) {
    if (count < 2) return;
    if (count <= RANKED_MAX && sort_by_rank(list, count)) return;
    sort_desc(list, count);
}

int32_t sort_pass(movent* list, int count) {
    int32_t swapped = 0;
    for (int i = count - 1; i > 0; --i) {
        if (key_order(list[i]) > key_order(list[i - 1])) {
            const movent t = list[i];
            list[i] = list[i - 1];
            list[i - 1] = t;
            swapped = 1;
        }
    }
    return swapped;
}
