/*
 * tb_init reopens every file class and side from the directory list, builds a descriptor for each
 * file class and each class registered in memory, and returns the most men among classes with any
 * data. Probes and class lookups go by class number: file classes to tb_files, later numbers to
 * tb_memory. Index operations are plain function pointers from a compile-time table, each reading
 * squares through the accessors given to tb_set_accessors; tb_class_id and tb_probe answer nothing
 * until tb_init has run.
 */
#include "platform/tb_kit.h"

#include <utility>

#include "platform/tb_classes.h"
#include "platform/tb_files.h"
#include "platform/tb_memory.h"

namespace {

// Class numbers index descs and index_ops directly; slot 0 is unused.
constexpr int CLASS_SLOTS = TB_MEM_FIRST + TB_MEM_CLASSES;  // numbers 1 .. CLASS_SLOTS - 1
static_assert(TB_MEM_FIRST == TB_FILE_CLASSES + 1, "registered classes follow the file classes");

tb_take_king_fn take_king = nullptr;
tb_take_piece_fn take_piece = nullptr;
bool ready = false;  // tb_init has run
int refuse_cache = 0;
tb_desc descs[CLASS_SLOTS];

// The material of a class number, or nullptr.
const int* class_counts(int cls) {
    if (const tb_class_info* c = tb_file_class(cls)) return c->counts;
    if (const tb_mem_class* m = tb_mem_spec(cls)) return m->counts;
    return nullptr;
}

// The index operation of every class, in the order the header documents.
uint64_t index_call(int cls, int side, int32_t* first, int32_t* second, int ep, int invert) {
    // Squares come in slot order: the first king, the second, then pieces side by side and type by
    // type, at most TB_MAX_MEN. invert mirrors the ranks (^56) of on-board squares and of the en
    // passant square. File classes hold no en passant entries, so any ep other than TB_NO_EP gives
    // no index, and side does not change their index.
    const int* counts = class_counts(cls);
    if (take_king == nullptr || take_piece == nullptr || counts == nullptr) return TB_NO_INDEX;
    int sq[TB_MAX_MEN];
    int men = 0;
    sq[men++] = take_king(first);
    sq[men++] = take_king(second);
    for (int s = 0; s < 2; ++s)
        for (int t = 1; t <= 5; ++t)
            for (int k = 0; k < counts[s * 5 + t - 1] && men < TB_MAX_MEN; ++k)
                sq[men++] = take_piece(s == 0 ? first : second, t);
    int kit_ep = ep;
    if (invert) {
        for (int j = 0; j < men; ++j)
            if (sq[j] >= 0 && sq[j] < 64) sq[j] ^= 56;
        if (kit_ep >= 0 && kit_ep < 64) kit_ep ^= 56;
    }
    if (const tb_class_info* c = tb_file_class(cls))
        return kit_ep == TB_NO_EP ? tb_class_index(*c, sq) : TB_NO_INDEX;
    return tb_mem_index(cls, side, first, second, ep, invert, sq, men);
}

// The template fixes class and side so that each descriptor can hold a plain function pointer of
// the kit's signature.
template <int CLS, int SIDE>
uint64_t index_op(int32_t* first, int32_t* second, int ep, int invert) {
    return index_call(CLS, SIDE, first, second, ep, invert);
}

template <int... N>
constexpr auto make_index_ops(std::integer_sequence<int, N...>) {
    struct ops {
        tb_index_fn side[CLASS_SLOTS][2];
    };
    return ops{{{&index_op<N, 0>, &index_op<N, 1>}...}};
}
constexpr auto index_ops = make_index_ops(std::make_integer_sequence<int, CLASS_SLOTS>{});

// With swapped, a's first side is compared with b's second.
bool same_material(const int* a, const int* b, bool swapped) {
    for (int i = 0; i < 10; ++i)
        if (a[i] != b[swapped ? (i + 5) % 10 : i]) return false;
    return true;
}

bool any_part(const tb_desc& d) {
    for (const auto& side : d.part_available)
        for (int marker : side)
            if (marker != 0) return true;
    return false;
}

int men_of(const int* counts) {
    int men = 2;
    for (int i = 0; i < 10; ++i) men += counts[i];
    return men;
}

void describe_file_class(int cls) {
    const tb_class_info* c = tb_file_class(cls);
    tb_desc& d = descs[cls];
    d = tb_desc{};
    for (int side = 0; side < 2; ++side) {
        d.index[side] = index_ops.side[cls][side];
        d.size[side] = c->size;
        d.part_available[side][0] = tb_files_available(cls, side) ? 1 : 0;
    }
}

void describe_mem_class(int cls) {
    const tb_mem_class* m = tb_mem_spec(cls);
    tb_desc& d = descs[cls];
    d = tb_desc{};
    d.flags = m->flags;
    for (int side = 0; side < 2; ++side) {
        d.index[side] = index_ops.side[cls][side];
        d.size[side] = m->size[side];
        for (int k = 0; k < TB_MAX_PARTS; ++k) d.part_available[side][k] = m->part_available[side][k];
    }
}

}  // namespace

void tb_set_accessors(tb_take_king_fn king, tb_take_piece_fn piece) {
    take_king = king;
    take_piece = piece;
}

int tb_init(const char* dirs) {
    tb_files_close();
    int men = 0;
    for (int cls = 1; cls <= TB_FILE_CLASSES; ++cls) {
        bool found = false;
        // tb_files_open stands before || so that the second side is tried even when the first was
        // found.
        for (int side = 0; side < 2; ++side) found = tb_files_open(dirs ? dirs : "", cls, side) || found;
        describe_file_class(cls);
        if (found && tb_file_class(cls)->men > men) men = tb_file_class(cls)->men;
    }
    // The scan stops at the first number tb_mem_spec does not know.
    for (int cls = TB_MEM_FIRST; tb_mem_spec(cls) != nullptr; ++cls) {
        describe_mem_class(cls);
        if (any_part(descs[cls]) && men_of(tb_mem_spec(cls)->counts) > men) men = men_of(tb_mem_spec(cls)->counts);
    }
    ready = true;
    return men;
}

int tb_set_cache(void* buffer, uint64_t bytes) {
    // 1 when the buffer is taken; 0 under the test switch, for a null buffer or for one below
    // TB_CACHE_MIN.
    if (refuse_cache || buffer == nullptr || bytes < TB_CACHE_MIN) return 0;
    tb_files_set_cache(static_cast<unsigned char*>(buffer), bytes);
    return 1;
}

int tb_class_id(const int* counts) {
    if (!ready) return 0;
    // Registered classes are searched first, and regardless of their data, so one with a file
    // class's material is found instead; a file class counts only when a file of either side is
    // open.
    for (int cls = TB_MEM_FIRST; const tb_mem_class* m = tb_mem_spec(cls); ++cls) {
        if (same_material(m->counts, counts, false)) return cls;
        if (same_material(m->counts, counts, true)) return -cls;
    }
    const int n = tb_find_file_class(counts);
    const int cls = n < 0 ? -n : n;
    return n != 0 && (tb_files_available(cls, 0) || tb_files_available(cls, 1)) ? n : 0;
}

const tb_desc* tb_descriptor(int cls) {
    // The descriptor is rebuilt on each call so availability is current; the returned storage is
    // shared and overwritten by the next call for the class.
    if (tb_file_class(cls) != nullptr) {
        describe_file_class(cls);
        return &descs[cls];
    }
    if (tb_mem_spec(cls) != nullptr) {
        describe_mem_class(cls);
        return &descs[cls];
    }
    return nullptr;
}

int tb_probe(int cls, int side, uint64_t index) {
    if (!ready || side < 0 || side > 1 || index == TB_NO_INDEX) return TB_CODE_NONE;
    if (tb_file_class(cls) != nullptr) return tb_files_probe(cls, side, index);
    return tb_mem_probe(cls, side, index);
}

void tb_test_refuse_cache(int on) { refuse_cache = on; }
