/*
 * Builds the kit's piece lists from pos, gives the kit two accessors that take entries by zeroing
 * them, and probes pos, turning the kit's code into a signed distance; tb_test_distance builds
 * fresh lists for each probe.
 */
#include "tests/search/tb_lists.h"

#include "board/bitops.h"
#include "board/position.h"
#include "platform/tb_kit.h"

void tb_test_lists_from_pos(tb_test_lists& out) {
    for (int side = 0; side < 2; ++side) {
        int32_t* l = out.list[side];
        int n = 0;
        // The king comes first; ^56 flips the rank, so engine square 4 becomes kit square 60.
        l[n++] = static_cast<int32_t>((static_cast<uint32_t>(pos.ksq[side] ^ 56) << 16) | 0xfffa);
        for (int type = 1; type <= 5; ++type) {
            uint64_t b = class_boards(pos, type - 1)[side];
            out.counts[side * 5 + type - 1] = popcnt64(b);
            // Clearing the highest bit each pass lists squares highest first: pawns on 50 and 48
            // give 50, then 48.
            for (; b; b &= ~(1ull << highest_sq(b)))
                l[n++] = static_cast<int32_t>((static_cast<uint32_t>(highest_sq(b) ^ 56) << 16) |
                                              static_cast<uint32_t>(0x10000 - type));
        }
        // The -1 end mark stops tb_test_take_piece's scan.
        l[n] = -1;
    }
}

int tb_test_take_king(int32_t* list) {
    const int sq = static_cast<int>(static_cast<uint32_t>(list[0]) >> 16);
    list[0] = 0;
    return sq;
}

int tb_test_take_piece(int32_t* list, int type) {
    for (int i = 1; list[i] != -1; ++i)
        if (list[i] != 0 && (static_cast<uint32_t>(list[i]) & 0xffff) == static_cast<uint32_t>(0x10000 - type)) {
            const int sq = static_cast<int>(static_cast<uint32_t>(list[i]) >> 16);
            list[i] = 0;
            return sq;
        }
    return 0;
}

void tb_test_use_lists() { tb_set_accessors(tb_test_take_king, tb_test_take_piece); }

// Code 32757 gives 10; code -32760 gives -7.
int tb_distance_of_code(int code) { return code > 0 ? 32767 - code : code < 0 ? -32767 - code : 0; }

bool tb_test_distance(int* d) {
    tb_test_lists l;
    tb_test_lists_from_pos(l);
    int pieces = 0;
    for (int c : l.counts) pieces += c;
    // Bare kings are a draw without a probe.
    if (pieces == 0) {
        *d = 0;
        return true;
    }
    int cls = tb_class_id(l.counts);
    if (cls == 0) return false;
    int side = pos.stm, first = 0;
    // A negative class is stored colour-swapped, so the other side is probed with Black's list
    // first.
    if (cls < 0) {
        cls = -cls;
        side = 1 - side;
        first = 1;
    }
    const tb_desc* desc = tb_descriptor(cls);
    const uint64_t index = desc->index[side](l.list[first], l.list[1 - first], TB_NO_EP, first);
    const int code = tb_probe(cls, side, index);
    if (code == TB_CODE_NONE) return false;
    *d = tb_distance_of_code(code);
    return true;
}
