/*
 * Holds the test backend's registered classes in a fixed array, with call counters that
 * tb_mem_clear resets along with the classes. Class numbers are array slots offset by
 * TB_MEM_FIRST. tb_mem_index turns the taken squares into a base-64 index and records the call,
 * and tb_mem_probe answers from the class's function or from its value array.
 */
#include "platform/tb_memory.h"

namespace {

tb_mem_class specs[TB_MEM_CLASSES];
int registered = 0;
tb_mem_call last_call;
int index_calls = 0;
int probe_calls = 0;

}  // namespace

int tb_mem_add_class(const tb_mem_class& spec) {
    int pieces = 0;
    for (int i = 0; i < 10; ++i) {
        if (spec.counts[i] < 0) return 0;
        pieces += spec.counts[i];
    }
    // A full table or too many men refuses the class: seven pieces plus the two kings make 9 >
    // TB_MAX_MEN, and the answer is 0.
    if (registered == TB_MEM_CLASSES || pieces + 2 > TB_MAX_MEN) return 0;
    specs[registered] = spec;
    return TB_MEM_FIRST + registered++;
}

void tb_mem_clear() {
    registered = 0;
    index_calls = 0;
    probe_calls = 0;
    last_call = tb_mem_call{};
}

int tb_mem_index_calls() { return index_calls; }

const tb_mem_call* tb_mem_last_call() { return index_calls > 0 ? &last_call : nullptr; }

int tb_mem_probe_calls() { return probe_calls; }

const tb_mem_class* tb_mem_spec(int cls) {
    const int k = cls - TB_MEM_FIRST;
    return k >= 0 && k < registered ? &specs[k] : nullptr;
}

uint64_t tb_mem_index(int cls, int side, const int32_t* first, const int32_t* second, int ep,
                      int invert, const int* squares, int men) {
    const tb_mem_class* spec = tb_mem_spec(cls);
    uint64_t index = 0;
    // Walks from the last square so that squares[0] ends as the lowest digit: squares {4, 60} give
    // 60 * 64 + 4 = 3844.
    for (int j = men - 1; j >= 0; --j) index = index * 64 + static_cast<uint64_t>(squares[j] & 63);
    if (spec != nullptr) index += spec->index_offset;
    last_call = tb_mem_call{cls, side, first, second, ep, invert, men, {}, index};
    for (int j = 0; j < men; ++j) last_call.squares[j] = squares[j];
    ++index_calls;
    return index;
}

int tb_mem_probe(int cls, int side, uint64_t index) {
    const tb_mem_class* spec = tb_mem_spec(cls);
    if (spec == nullptr) return TB_CODE_NONE;
    ++probe_calls;
    if (spec->value_fn != nullptr) return spec->value_fn(side, index);
    if (spec->values[side] != nullptr && index < spec->value_count[side]) return spec->values[side][index];
    return TB_CODE_NONE;
}
