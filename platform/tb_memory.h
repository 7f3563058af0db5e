#pragma once
// The kit's in-memory backend, for tests: classes registered with a
// descriptor of any shape (flags, sizes beyond 2^31, part markers) whose
// values come from an array or a function, and a record of every index call.
//
// Registered classes live beside the file classes until tb_mem_clear: they
// take part in tb_init's men count (when a part marker of theirs is set),
// tb_class_id looks them up before the file classes once tb_init has run,
// and tb_descriptor and tb_probe serve them like any other class. A
// registered class is present for tb_class_id whatever its markers say, so
// that the glue's part test can be exercised.
//
// Index of a registered class: the squares it took (after the invert
// mirroring), in the order taken, as digits base 64, the first one lowest,
// plus index_offset; the en-passant square does not enter it.
#include <cstdint>

#include "platform/tb_kit.h"

struct tb_mem_class {
    int counts[10];                          // material, as tb_class_id takes it
    int flags;                               // TB_FLAG_*
    uint64_t size[2];                        // by side to move
    int part_available[2][TB_MAX_PARTS];     // markers
    uint64_t index_offset;                   // added to every index
    // Values: value_fn when set, else values[side][index] for an index below
    // value_count[side], else 32767.
    int (*value_fn)(int side, uint64_t index);
    const int* values[2];
    uint64_t value_count[2];
};

// Registers a class; answers its class number, or 0 when the kit has no
// room left (28 classes).
int tb_mem_add_class(const tb_mem_class& spec);

// Drops every registered class and the call record.
void tb_mem_clear();

// One index call as the kit saw it.
struct tb_mem_call {
    int cls;
    int side;
    const int32_t* first;     // the lists as passed
    const int32_t* second;
    int ep;                   // as passed
    int invert;
    int men;                  // squares taken
    int squares[TB_MAX_MEN];  // in the order taken, after mirroring
    uint64_t index;           // the answer
};

// Index calls since the last tb_mem_clear, and the latest one (nullptr when
// none).
int tb_mem_index_calls();
const tb_mem_call* tb_mem_last_call();

// tb_probe calls on registered classes since the last tb_mem_clear.
int tb_mem_probe_calls();

// ---- Used by the kit (platform/tb_kit.cpp) ----------------------------------
// Registered classes take the class numbers TB_MEM_FIRST, TB_MEM_FIRST + 1,
// ... in order of registration.
constexpr int TB_MEM_FIRST = 36;
constexpr int TB_MEM_CLASSES = 28;

// The registration of class cls, or nullptr.
const tb_mem_class* tb_mem_spec(int cls);
// Records one index call and answers its index.
uint64_t tb_mem_index(int cls, int side, const int32_t* first, const int32_t* second, int ep,
                      int invert, const int* squares, int men);
int tb_mem_probe(int cls, int side, uint64_t index);
