#include "movegen/move_sort.h"

#include <cassert>

namespace {

// Score byte first, history key second, as one unsigned number.
inline uint64_t key_order(const movent& e) {
    return (static_cast<uint64_t>(e.mv >> MV_SCORE_SHIFT) << 32) | e.key;
}

// The most entries a list holds (NCP, the longest).
constexpr int MAX_SORTED = 256;

// Stable sort, descending by ord(), which stays below 2^56. Gives exactly the
// result of the bubble sort the lists were designed around (which swaps only
// strictly out-of-order neighbours, so equal entries keep their order).
// Each entry is ranked by (ord << 8) | (255 - place): the ranks are unique
// and put equal entries in the order of their places, so an insertion sort
// of the ranks alone, which moves plain numbers and compares them once
// (behind a rank no entry reaches, so the scan needs no bound test), is the
// stable order; the entries are then gathered by the places in the low byte.
template <typename Ord>
inline void sort_desc(movent* list, int count, Ord ord) {
    if (count < 2) return;
    assert(count <= MAX_SORTED);
    uint64_t ranks[MAX_SORTED + 1];
    movent copy[MAX_SORTED];
    ranks[0] = ~static_cast<uint64_t>(0);
    uint64_t* const sorted = ranks + 1;
    for (int i = 0; i < count; ++i) {
        copy[i] = list[i];
        const uint64_t r = (ord(list[i]) << 8) | static_cast<uint64_t>(MAX_SORTED - 1 - i);
        uint64_t* p = sorted + i;
        while (p[-1] < r) {
            *p = p[-1];
            --p;
        }
        *p = r;
    }
    for (int i = 0; i < count; ++i) list[i] = copy[MAX_SORTED - 1 - static_cast<int>(sorted[i] & 0xFF)];
}

}  // namespace

void sort_by_move(movent* list, int count) {
    sort_desc(list, count, [](const movent& e) { return static_cast<uint64_t>(e.mv); });
}

void sort_by_key(movent* list, int count) {
    sort_desc(list, count, key_order);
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
