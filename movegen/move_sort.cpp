#include "movegen/move_sort.h"

namespace {

// Score byte first, history key second, as one unsigned number.
inline uint64_t key_order(const movent& e) {
    return (static_cast<uint64_t>(e.mv >> MV_SCORE_SHIFT) << 32) | e.key;
}

// Stable insertion sort, descending by ord(). Gives exactly the result of the
// bubble sort the lists were designed around (which swaps only strictly
// out-of-order neighbours) at a fraction of its cost on long lists.
template <typename Ord>
inline void sort_desc(movent* list, int count, Ord ord) {
    for (int i = 1; i < count; ++i) {
        const movent e = list[i];
        const uint64_t v = ord(e);
        int j = i;
        while (j > 0 && ord(list[j - 1]) < v) {
            list[j] = list[j - 1];
            --j;
        }
        list[j] = e;
    }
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
